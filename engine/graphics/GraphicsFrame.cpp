// The frame cycle, presenting and the two kinds of device trouble: a display lost at present time and a
// device to re-establish after the application was reactivated.
#include "engine/App.h"
#include "engine/graphics/GraphicDevice.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MatrixMath.h"
#include "engine/softrender/ShownPicture.h"
#include "platform/Device3D.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
uint32_t ChannelByte(float value)
{
    return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu;
}

bool AppInactive()
{
    return gApp != nullptr && !gApp->mActive;
}
} // namespace

void Graphics::BeginFrame()
{
    mCurrentTexture = nullptr;
    mLastFrameDrawn = false;
    if (mNeedsRecovery)
    {
        RecoverDevice();
        if (mNeedsRecovery)
            return;
    }
    if (mSafeMode)
    {
        mSoftwareDevice.LockSurface();
        mSoftwareDevice.BeginHold();
    }
    else if (mDevice != nullptr)
    {
        // A device that cannot draw into its target now skips the frame and asks for recovery.
        if (mDevice->SetRenderTarget() != plat::DD_OK)
        {
            mNeedsRecovery = true;
            return;
        }
        mDevice->BeginScene();
        mDevice->SetTexture(0, nullptr);
        mDevice->SetTextureStageState(0, plat::TSS_MAGFILTER, plat::TFILTER_LINEAR);
        mDevice->SetTextureStageState(0, plat::TSS_MINFILTER, plat::TFILTER_LINEAR);
    }
    mFrameOpen = true;
    m2DState = 0;
    mFilterState = 1;
    ResetClipRect();
}

void Graphics::EndFrame()
{
    if (IsDrawingBlocked())
        return;
    if (mSafeMode)
    {
        mSoftwareDevice.EndHold();
        mSoftwareDevice.UnsetTexture();
        mSoftwareDevice.UnlockAll();
    }
    else if (mDevice != nullptr)
    {
        mDevice->SetTexture(0, nullptr);
        mDevice->EndScene();
        if (!mDevice->LastSceneSkipped())
            mPixelsStale = true;
    }
    mLastFrameDrawn =
        mSafeMode ? !mSoftwareDevice.LastFrameSkipped() : mDevice == nullptr || !mDevice->LastSceneSkipped();
    mFrameOpen = false;
}

void Graphics::ShowAgain()
{
    mShownCurrent = false;
    mSoftwareDevice.ForceNextFrame();
    if (mDevice != nullptr)
        mDevice->ForceNextScene();
}

void Graphics::FlushRenderTarget()
{
    void* pixels = nullptr;
    if (mRenderSurface != nullptr && mRenderSurface->Lock(&pixels, plat::DDLOCK_WAIT) == plat::DD_OK)
        mRenderSurface->Unlock();
}

void Graphics::Present()
{
    mLastPresentChanged = false;
    if (mDisplayLost)
    {
        RestoreLostDisplay();
        if (mDisplayLost)
            return;
    }
    if (mNeedsRecovery)
    {
        RecoverDevice();
        if (mNeedsRecovery)
            return;
    }
    if (!mInitialised || mRenderSurface == nullptr)
        return;
    mInPresent = true;
    // A safe-mode frame equal to the one on show was not drawn: the window already shows it.
    const bool unchanged = mSafeMode && mSoftwareDevice.LastFrameSkipped() && mShownCurrent &&
                           !mDisplay.IsLost() && !mUseCustomCursors;
    if (mSafeMode && !unchanged)
    {
        mSoftwareDevice.Present();
        // The outermost rows and columns are black.
        const plat::SurfaceRect edges[4] = {{0, 0, mWidth, 1},
                                            {0, mHeight - 1, mWidth, mHeight},
                                            {0, 0, 1, mHeight},
                                            {mWidth - 1, 0, mWidth, mHeight}};
        for (const plat::SurfaceRect& r : edges)
            mRenderSurface->Fill(0, &r);
    }
    bool shown = false;
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> hold(mCursorManager.Mutex());
        // The shown picture stays readable (PixelAt) and is what the program-drawn cursor is composed on.
        changed = mSafeMode && !unchanged && ShowRenderSurface();
        if (mUseCustomCursors)
        {
            ReadDevicePixels();
            UpdateCursorState();
            mCursorManager.TakeFrame(mPixels.data(), mWidth, mHeight);
            shown = mDisplay.PresentPicture(mCursorManager.Shown().data(), mWidth * 4) == plat::DD_OK;
            // The window shows the cursor over the frame, not the frame.
            mShownCurrent = false;
        }
        else if (mSafeMode)
        {
            // A frame like the one on show is not sent again: a still screen would otherwise cost the
            // full upload to the window every update.
            if (changed || !mShownCurrent || mDisplay.IsLost())
                shown = mDisplay.PresentPicture(mPixels.data(), mWidth * 4) == plat::DD_OK;
            else
                shown = true;
            mShownCurrent = shown;
        }
        else
        {
            shown = mDisplay.Present() == plat::DD_OK;
        }
    }
    if (!shown)
        mDisplayLost = true;
    if (mCountChanges)
        CountChange(changed);
    mInPresent = false;
    ++mPresentCount;
}

// Only for the frame statistics: a hardware frame is read back and compared with the last one.
void Graphics::CountChange(bool safeChanged)
{
    if (mSafeMode || mDevice == nullptr)
    {
        mLastPresentChanged = safeChanged;
        return;
    }
    if (mDevice->LastSceneSkipped() && !mCountedPixels.empty())
    {
        mLastPresentChanged = false;
        return;
    }
    ReadDevicePixels();
    mLastPresentChanged = mCountedPixels != mPixels;
    mCountedPixels = mPixels;
}

void Graphics::UpdateCursorState()
{
    // The window's mouse events place the cursor; before the first of them, the system's position does.
    plat::PointerPosition pointer;
    // The cursor is drawn into the picture, which a scaled full screen does not show pixel for pixel.
    plat::PictureArea area;
    if (!mDisplay.ShownArea(area))
        area = plat::PictureArea{0, 0, mWidth, mHeight};
    mCursorManager.SetPointerMapping(area, mWidth, mHeight);
    if (!mCursorManager.FollowPointer() && plat::GetPointerPosition(mWindow, pointer))
        mCursorManager.PublishPointer(pointer.clientX, pointer.clientY);
    mCursorManager.SetVisible(mUseCustomCursors && !mCursorSuppressed && !AppInactive());
}

// The cursor is composed on a CPU copy of the shown frame in both modes, so the 3D device's persistent
// target never carries it.
void Graphics::PumpCursor()
{
    if (!mInitialised || mRenderSurface == nullptr || mInPresent || IsDrawingBlocked())
        return;
    UpdateCursorState();
    std::lock_guard<std::recursive_mutex> hold(mCursorManager.Mutex());
    const uint32_t* picture = mCursorManager.TakeComposed();
    if (picture != nullptr && mDisplay.PresentPicture(picture, mWidth * 4) != plat::DD_OK)
        mDisplayLost = true;
}

void Graphics::ShowLastPictureAgain()
{
    if (!mInitialised || mRenderSurface == nullptr || mInPresent || IsDrawingBlocked() || mPresentCount == 0)
        return;
    // A frame being drawn has not reached the window: the device's target would show half of it.
    if (!mFrameOpen)
        ReadDevicePixels();
    if (mPixels.size() != static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight))
        return;
    // The frame without the program-drawn cursor: the pointer is the box's meanwhile.
    std::lock_guard<std::recursive_mutex> hold(mCursorManager.Mutex());
    if (mDisplay.PresentPicture(mPixels.data(), mWidth * 4) != plat::DD_OK)
        mDisplayLost = true;
    mShownCurrent = false;
}

// The safe-mode render surface in the display format, converted to the 32-bit picture that is shown.
bool Graphics::ShowRenderSurface()
{
    if (!mSafeMode)
        return false;
    MakePixels();
    const uint8_t* drawn = mRenderSurface->Memory();
    if (drawn == nullptr)
        return false;
    const size_t size = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    const bool resized = mPixels.size() != size;
    mPixels.resize(size);
    const bool differs = WidenToShown(drawn, mRenderSurface->Desc(), mWidth, mHeight, mPixels.data(), mWidth);
    return resized || differs;
}

void Graphics::SetActive(bool active)
{
    ShowAgain();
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

void Graphics::RecoverDevice()
{
    if (!mInitialised)
        return;
    if ((mFullscreen && AppInactive()) || mDisplayLost)
        return;
    if (gApp != nullptr)
        gApp->Lock(true);
    {
        std::lock_guard<std::recursive_mutex> hold(mCursorManager.Mutex());
        // Full screen: re-create the display, whose own nested recovery rebuilds the objects, so each
        // of them is rebuilt once.
        if (mFullscreen && !mForceRecreate && mModeChangeDepth == 0)
        {
            mForceRecreate = true;
            mKeepWindowStyle = true;
            SetFullscreen(true);
            mForceRecreate = false;
            mKeepWindowStyle = false;
        }
        else
        {
            // By index: an object may leave the list while it rebuilds.
            for (int i = 0; i < mGraphicDevices.mCount; ++i)
                mGraphicDevices.Get<GraphicDevice>(i)->RecoverMe();
            SetDefaultStates();
        }
    }
    if (gApp != nullptr)
        gApp->Lock(false);
    mNeedsRecovery = false;
    mShownCurrent = false;
}

void Graphics::RestoreLostDisplay()
{
    if (AppInactive() || mModeChangeDepth != 0)
        return;
    if (gApp != nullptr)
        gApp->Lock(true);
    FitWindowSize();
    mForceRecreate = true;
    mDisplayLost = false;
    SetFullscreen(mFullscreen);
    mForceRecreate = false;
    mNeedsRecovery = false;
    mDisplayLost = false;
    if (gApp != nullptr)
        gApp->Lock(false);
}

void Graphics::SetDefaultStates()
{
    ResetColor();
    mAppliedMaterial = DeviceMaterial();
    if (mDevice != nullptr)
    {
        const uint32_t states[][2] = {{plat::RS_DITHERENABLE, 1},
                                      {plat::RS_SHADEMODE, plat::SHADE_GOURAUD},
                                      {plat::RS_CLIPPING, 1},
                                      {plat::RS_SRCBLEND, plat::BLEND_SRCALPHA},
                                      {plat::RS_DESTBLEND, plat::BLEND_INVSRCALPHA},
                                      {plat::RS_COLORVERTEX, 1},
                                      {plat::RS_DIFFUSEMATERIALSOURCE, plat::MCS_MATERIAL},
                                      {plat::RS_AMBIENTMATERIALSOURCE, plat::MCS_MATERIAL}};
        for (const auto& st : states)
            mDevice->SetRenderState(st[0], st[1]);
        mDevice->SetTextureStageState(0, plat::TSS_MAGFILTER, plat::TFILTER_LINEAR);
        mDevice->SetTextureStageState(0, plat::TSS_MINFILTER, plat::TFILTER_LINEAR);
        mDevice->SetMaterial(plat::Material3D());
    }
    m2DState = 0;
    mCullState = 0;
    mZState = 0;
    mAlphaBlendState = 0;
    mAddressState = 0;
    mAdditiveState = 0;
    mFilterState = 0;
    Matrix identity;
    identity.Identity();
    mWorld = identity;
    SetViewTransform(identity);
    SetProjectionTransform(identity);
    UpdateTransforms();
}

void* Graphics::LockSurface(plat::Surface* surface, bool wait)
{
    if (mDisplayLost)
        RestoreLostDisplay();
    if (mNeedsRecovery)
        RecoverDevice();
    if (surface == nullptr)
        return nullptr;
    void* pixels = nullptr;
    if (surface->Lock(&pixels, wait ? plat::DDLOCK_WAIT : 0) != plat::DD_OK)
        return nullptr;
    return pixels;
}

void Graphics::UnlockSurface(plat::Surface* surface)
{
    if (mNeedsRecovery || mDisplayLost || surface == nullptr)
        return;
    surface->Unlock();
}

void Graphics::Clear(const Color& color)
{
    if (mSafeMode)
    {
        mSoftwareDevice.Clear(color);
        return;
    }
    if (mDevice != nullptr)
    {
        const uint32_t argb = (ChannelByte(color.a) << 24) | (ChannelByte(color.r) << 16) |
                              (ChannelByte(color.g) << 8) | ChannelByte(color.b);
        mDevice->Clear(argb, 1.0f, 0);
        mPixelsStale = true;
    }
}

void Graphics::MakePixels() const
{
    if (mPixelsToMake == 0)
        return;
    mPixels.assign(mPixelsToMake, 0u);
    mPixelsToMake = 0;
}

void Graphics::ReadDevicePixels() const
{
    MakePixels();
    if (mDevice == nullptr || !mPixelsStale || mRenderSurface == nullptr)
        return;
    mPixelsStale = false;
    // ReadBack changes only the CPU copy of the target, which this device object owns.
    if (const_cast<plat::Display&>(mDisplay).ReadBack() != plat::DD_OK)
        return;
    if (!plat::SurfaceToArgb(*mRenderSurface, mPixels))
        return;
    for (uint32_t& p : mPixels)
        p &= 0xFFFFFFu;
}

const uint32_t* Graphics::Pixels() const
{
    ReadDevicePixels();
    return mPixels.empty() ? nullptr : mPixels.data();
}

uint32_t Graphics::PixelAt(int x, int y) const
{
    ReadDevicePixels();
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mPixels.empty())
        return 0;
    return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}
