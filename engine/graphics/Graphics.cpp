#include "engine/graphics/Graphics.h"

#include "platform/Present.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace
{

// Each channel trunc(value x 255), kept to its low 8 bits.
uint32_t ChannelByte(float value)
{
    return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu;
}

// The first pixel whose centre lies at or after the edge.
int FirstPixel(float edge)
{
    return static_cast<int>(std::ceil(edge - 0.5f));
}

} // namespace

Graphics::Graphics()
{
    Reset();
}

Graphics::~Graphics()
{
    Shutdown();
    ClearStacks();
}

void Graphics::Reset()
{
    ClearStacks();
    mSafeMode = false;
    mInitialised = false;
    mShutDown = false;
    mWindowedImpossible = false;
    mUseCustomCursors = false;
    mCursorSuppressed = false;
    mInPresent = false;
    mRotationOn = false;
    mNeedsRecovery = false;
    mDisplayLost = false;
    mHardwareTransform = true;
    mModeChangeDepth = 0;
    mRotation = 0.0f;
    mColorStack.Reserve(50);
    mClipStack.Reserve(50);
    mFilterStack.Reserve(50);
    SetLogicalSize(800, 600);
    SetDefaultMode(800, 600, false, 16);
}

void Graphics::Shutdown()
{
    if (mShutDown)
        return;
    mShutDown = true;
    mInitialised = false;
    mFrameOpen = false;
    ClearStacks();
    mPixels.clear();
    mPixels.shrink_to_fit();
    mWindow = plat::WindowHandle::None;
}

void Graphics::ClearStacks()
{
    for (int i = 0; i < mColorStack.mCount; ++i)
        delete mColorStack.Get<Color>(i);
    mColorStack.Clear();
    for (int i = 0; i < mClipStack.mCount; ++i)
        delete mClipStack.Get<Rect>(i);
    mClipStack.Clear();
    for (int i = 0; i < mFilterStack.mCount; ++i)
        delete mFilterStack.Get<int32_t>(i);
    mFilterStack.Clear();
}

void Graphics::SetColor(float alpha)
{
    mColor = Color(1.0f, 1.0f, 1.0f, alpha);
}

void Graphics::ResetColor()
{
    mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void Graphics::SetColor(float r, float g, float b, float a)
{
    mColor = Color(r, g, b, a);
}

void Graphics::SetColor(const Color& color, float alpha)
{
    mColor = Color(color.r, color.g, color.b, alpha);
}

void Graphics::SetColor(const Color& color)
{
    mColor = color;
}

void Graphics::PushColor()
{
    mColorStack.Add(new Color(mColor));
}

void Graphics::PopColor()
{
    if (mColorStack.mCount == 0)
        return;
    Color* last = mColorStack.Get<Color>(mColorStack.mCount - 1);
    mColorStack.RemoveAt(mColorStack.mCount - 1);
    mColor = *last;
    delete last;
}

void Graphics::PushFiltering()
{
    mFilterStack.Add(new int32_t(mFilterState));
}

void Graphics::PopFiltering()
{
    if (mFilterStack.mCount == 0)
        return;
    int32_t* last = mFilterStack.Get<int32_t>(mFilterStack.mCount - 1);
    mFilterStack.RemoveAt(mFilterStack.mCount - 1);
    SetFiltering(*last == 1);
    delete last;
}

void Graphics::SetFiltering(bool linear)
{
    mFilterState = linear ? 1 : 2;
}

void Graphics::SetRotation(float degrees)
{
    mRotation = degrees;
    mRotationOn = degrees != 0.0f;
}

bool Graphics::Init(plat::WindowHandle window)
{
    mWindow = window;
    mShutDown = false;
    if (plat::NativeWindow(window) == nullptr)
        return false;
    mWidth = mDefaultWidth;
    mHeight = mDefaultHeight;
    mFullscreen = mDefaultFullscreen;
    mColorDepth = mDefaultColorDepth;
    ++mModeChangeDepth;
    CreateDisplay();
    --mModeChangeDepth;
    return mInitialised;
}

void Graphics::CreateDisplay()
{
    mInitialised = false;
    if (mSafeMode)
    {
        mWidth = 640;
        mHeight = 480;
    }
    if (mFullscreen)
    {
        plat::SetWindowFullscreen(mWindow, true);
    }
    else
    {
        plat::SetWindowFullscreen(mWindow, false);
        plat::ScreenRect client;
        int32_t left = 64;
        int32_t top = 64;
        if (plat::GetClientRectOnScreen(mWindow, client))
        {
            left = client.left;
            top = client.top;
        }
        plat::SetWindowBordered(mWindow, true);
        plat::SetWindowBounds(mWindow, left, top, mWidth, mHeight);
    }
    plat::ShowWindow(mWindow, plat::ShowCommand::Show);
    // A new display starts black; the game does not clear every frame.
    mPixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), 0u);
    SetLogicalSize(mLogicalWidth, mLogicalHeight);
    mPresentCount = 0;
    ResetColor();
    mFilterState = 0;
    mInitialised = true;
}

void Graphics::SetFullscreen(bool fullscreen)
{
    if (mModeChangeDepth != 0)
        return;
    mModeChangeDepth = 1;
    if (fullscreen != mFullscreen)
    {
        mFullscreen = fullscreen;
        CreateDisplay();
        mNeedsRecovery = false;
    }
    mModeChangeDepth = 0;
}

void Graphics::SetLogicalSize(int width, int height)
{
    mLogicalWidth = width;
    mLogicalHeight = height;
    mScaleWidth = static_cast<float>(mWidth) / static_cast<float>(width);
    mScaleHeight = static_cast<float>(mHeight) / static_cast<float>(height);
    mSafeScaleWidth = 640.0f / static_cast<float>(width);
    mSafeScaleHeight = 480.0f / static_cast<float>(height);
}

void Graphics::SetDefaultMode(int width, int height, bool fullscreen, int depth)
{
    mDefaultWidth = width;
    mDefaultHeight = height;
    mDefaultFullscreen = fullscreen;
    mDefaultColorDepth = depth;
}

void Graphics::BeginFrame()
{
    if (mNeedsRecovery)
    {
        // Nothing to rebuild yet: every resource of this device lives in CPU memory.
        if (mInitialised)
            mNeedsRecovery = false;
        if (mNeedsRecovery)
            return;
    }
    mFrameOpen = true;
    mFilterState = 1;
    ResetClipRect();
}

void Graphics::EndFrame()
{
    if (IsDrawingBlocked())
        return;
    mFrameOpen = false;
}

void Graphics::Present()
{
    if (mDisplayLost)
    {
        if (!mInitialised || mModeChangeDepth != 0)
            return;
        mDisplayLost = false;
        mNeedsRecovery = false;
        return;
    }
    if (mNeedsRecovery)
    {
        if (!mInitialised)
            return;
        mNeedsRecovery = false;
    }
    if (!mInitialised || mPixels.empty())
        return;
    mInPresent = true;
    if (!plat::PresentPixels(mWindow, mPixels.data(), mWidth, mHeight, mWidth * 4))
        mDisplayLost = true;
    mInPresent = false;
    ++mPresentCount;
}

void Graphics::SetActive(bool active)
{
    if (active)
    {
        if (mModeChangeDepth == 0)
            mNeedsRecovery = true;
    }
    else
    {
        mNeedsRecovery = false;
    }
}

void Graphics::Clear(const Color& color)
{
    const uint32_t packed = (ChannelByte(color.r) << 16) | (ChannelByte(color.g) << 8) | ChannelByte(color.b);
    std::fill(mPixels.begin(), mPixels.end(), packed);
}

void Graphics::ResetClipRect()
{
    mClipRect = Rect(0.0f, 0.0f, static_cast<float>(mLogicalWidth), static_cast<float>(mLogicalHeight));
}

void Graphics::SetClipRect(float x, float y, float w, float h)
{
    mClipRect = Rect(x + mOffsetX, y + mOffsetY, w, h);
}

void Graphics::SetClipRect(const Rect& rect)
{
    SetClipRect(std::trunc(rect.x), std::trunc(rect.y), std::trunc(rect.w), std::trunc(rect.h));
}

void Graphics::PushClipRect()
{
    mClipStack.Add(new Rect(mClipRect));
}

void Graphics::PopClipRect()
{
    if (mClipStack.mCount == 0)
        return;
    Rect* last = mClipStack.Get<Rect>(mClipStack.mCount - 1);
    mClipStack.RemoveAt(mClipStack.mCount - 1);
    SetClipRect(std::trunc(last->x - mOffsetX), std::trunc(last->y - mOffsetY), std::trunc(last->w),
                std::trunc(last->h));
    delete last;
}

void Graphics::Translate(float dx, float dy)
{
    mOffsetX += dx;
    mOffsetY += dy;
}

void Graphics::FillRect(float x, float y, float w, float h)
{
    if (mColor.a == 0.0f || mPixels.empty())
        return;
    // Logical, offset and clipped; then physical pixels whose centres lie inside.
    float left = std::max(x + mOffsetX, mClipRect.x);
    float top = std::max(y + mOffsetY, mClipRect.y);
    float right = std::min(x + mOffsetX + w, mClipRect.x + mClipRect.w);
    float bottom = std::min(y + mOffsetY + h, mClipRect.y + mClipRect.h);
    if (!(right > left) || !(bottom > top))
        return;
    const int x0 = std::max(0, FirstPixel(left * mScaleWidth));
    const int y0 = std::max(0, FirstPixel(top * mScaleHeight));
    const int x1 = std::min(mWidth, FirstPixel(right * mScaleWidth));
    const int y1 = std::min(mHeight, FirstPixel(bottom * mScaleHeight));
    const uint32_t r = ChannelByte(mColor.r);
    const uint32_t g = ChannelByte(mColor.g);
    const uint32_t b = ChannelByte(mColor.b);
    const uint32_t a = ChannelByte(mColor.a);
    for (int py = y0; py < y1; ++py)
    {
        uint32_t* row = mPixels.data() + static_cast<size_t>(py) * static_cast<size_t>(mWidth);
        for (int px = x0; px < x1; ++px)
        {
            if (a == 255)
            {
                row[px] = (r << 16) | (g << 8) | b;
                continue;
            }
            const uint32_t old = row[px];
            auto mix = [a](uint32_t src, uint32_t dst) { return (src * a + dst * (255 - a)) / 255; };
            row[px] =
                (mix(r, (old >> 16) & 0xFF) << 16) | (mix(g, (old >> 8) & 0xFF) << 8) | mix(b, old & 0xFF);
        }
    }
}

void Graphics::SetCursor(int index)
{
    mCursorImage = index;
}

void Graphics::SetUseCustomCursors(bool on)
{
    mUseCustomCursors = on;
}

void Graphics::SetCursorSuppressed(bool suppressed)
{
    mCursorSuppressed = suppressed;
}

uint32_t Graphics::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mPixels.empty())
        return 0;
    return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}
