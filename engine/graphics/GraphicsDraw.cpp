// The drawing state (colour, clip, offset, transforms, render-state caches) and the device's primitives.
#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MatrixMath.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "platform/Device3D.h"
#include "platform/Files.h"
#include "platform/System.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
// The display's answer while a mode change is under way: wait and try again.
constexpr int32_t kUnsupportedMode = static_cast<int32_t>(0x8876024Eu);

uint32_t ChannelByte(float value)
{
    return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu;
}

uint32_t ToARGB(const Color& c)
{
    return (ChannelByte(c.a) << 24) | (ChannelByte(c.r) << 16) | (ChannelByte(c.g) << 8) | ChannelByte(c.b);
}

// Rows stay rows and columns stay columns, so the translation remains in row 3, where the clipping
// code also reads it.
plat::Matrix4 ToMatrix4(const Matrix& m)
{
    plat::Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.at(r, c) = m.m[r][c];
    return out;
}

plat::ColorValue ToColorValue(const Color& c)
{
    return plat::ColorValue{c.r, c.g, c.b, c.a};
}

// Alpha is multiplied like the colours, so a half-transparent tint halves the alpha of whatever it
// is applied to.
Color Times(const Color& a, const Color& b)
{
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The software-transform path moves the vertices itself: the device must not move them again, whatever
// world an earlier hardware-transform frame left on it.
void KeepIdentityWorld(plat::Device3D& device)
{
    // The default-built matrix serves as the identity. Comparing first spares the device a state
    // change on the many draws where nothing has to be put right.
    const plat::Matrix4 identity;
    if (device.GetTransform(plat::TRANSFORM_WORLD).m != identity.m)
        device.SetTransform(plat::TRANSFORM_WORLD, identity);
}
} // namespace

// ---- Colour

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
    mColorStack.push_back(mColor);
}

void Graphics::PopColor()
{
    // A pop without a matching push leaves the current colour alone.
    if (mColorStack.empty())
        return;
    mColor = mColorStack.back();
    mColorStack.pop_back();
}

void Graphics::PushFiltering()
{
    mFilterStack.push_back(mFilterState);
}

void Graphics::PopFiltering()
{
    if (mFilterStack.empty())
        return;
    const int32_t last = mFilterStack.back();
    mFilterStack.pop_back();
    // Going through SetFiltering instead of assigning the member keeps the device and the cache in
    // step, and sends nothing when the two states already agree.
    SetFiltering(last == 1);
}

// ---- Clipping and offset

void Graphics::ResetClipRect()
{
    // The draw offset is deliberately not added: the rectangle is the whole logical screen
    // wherever drawing has been moved to.
    mClipRect = Rect(0.0f, 0.0f, static_cast<float>(mLogicalWidth), static_cast<float>(mLogicalHeight));
    SetClipPlanes();
}

// The rectangle comes in relative to the draw offset and is stored with the offset added. With an
// offset of (10, 20), a call with (5, 5, 100, 50) stores (15, 25, 100, 50). A later Translate does
// not move the stored rectangle.
void Graphics::SetClipRect(float x, float y, float w, float h)
{
    mClipRect = Rect(x + mOffsetX, y + mOffsetY, w, h);
    SetClipPlanes();
}

// The clip rectangle as four user clip planes of the 3D device, in logical (world) space. The software
// path clips on the CPU, so the planes stay off there.
void Graphics::SetClipPlanes()
{
    if (mDevice == nullptr)
        return;
    if (!mHardwareTransform)
    {
        mDevice->SetRenderState(plat::RS_CLIPPLANEENABLE, 0);
        return;
    }
    const float x = mClipRect.x;
    const float y = mClipRect.y;
    const float w = mClipRect.w;
    const float h = mClipRect.h;
    const Vec3 tl{x, y, 0}, tr{x + w, y, 0}, bl{x, y + h, 0}, br{x + w, y + h, 0};
    const Vec3 tl1{x, y, 1}, br1{x + w, y + h, 1};
    // Each row holds the two ends of one edge and a third point one unit away in z, so the plane
    // stands upright on that edge. The edges run round the rectangle in one direction, from top
    // right to top left, bottom left, bottom right and back. Swapping two points in a row would
    // turn that plane's kept side outwards.
    const Vec3 planes[4][3] = {{tr, tl, tl1}, {br, tr, br1}, {bl, br, br1}, {tl, bl, tl1}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        Plane p;
        PlaneFromPoints(p, planes[i][0], planes[i][1], planes[i][2]);
        mDevice->SetClipPlane(i, {p.a, p.b, p.c, p.d});
    }
    // The value is a bit mask with one bit for each plane index: 15 is binary 1111 and switches on
    // planes 0 to 3.
    mDevice->SetRenderState(plat::RS_CLIPPLANEENABLE, 15);
}

// Truncation goes towards zero, so 10.9 becomes 10 and -0.5 becomes 0. It happens before the
// four-value overload adds the draw offset, so a fraction in the offset itself is kept.
void Graphics::SetClipRect(const Rect& rect)
{
    SetClipRect(std::trunc(rect.x), std::trunc(rect.y), std::trunc(rect.w), std::trunc(rect.h));
}

// The saved rectangle already contains the draw offset, which is why PopClipRect takes the offset
// off again.
void Graphics::PushClipRect()
{
    mClipStack.push_back(mClipRect);
}

void Graphics::PopClipRect()
{
    if (mClipStack.empty())
        return;
    const Rect last = mClipStack.back();
    mClipStack.pop_back();
    // SetClipRect adds the present offset, so it is subtracted here first. For a saved x of 15 and
    // an offset that has meanwhile become 30, -15 is passed and 15 is stored again: the rectangle
    // returns to its old place on screen even after a Translate in between.
    SetClipRect(std::trunc(last.x - mOffsetX), std::trunc(last.y - mOffsetY), std::trunc(last.w),
                std::trunc(last.h));
}

// Offsets add up, so a caller goes back by translating the opposite amount. The world matrix and
// clip rectangle already set are unaffected; the new offset counts from the next SetWorldTransform
// or SetClipRect.
void Graphics::Translate(float dx, float dy)
{
    mOffsetX += dx;
    mOffsetY += dy;
}

void Graphics::GetClipRect(float& x, float& y, float& w, float& h) const
{
    x = mClipRect.x, y = mClipRect.y, w = mClipRect.w, h = mClipRect.h;
}

void Graphics::GetDrawOffset(float& x, float& y) const
{
    x = mOffsetX, y = mOffsetY;
}

// ---- Transforms

void Graphics::SetWorldTransform(const Matrix& m)
{
    Matrix offset;
    MatrixTranslation(offset, mOffsetX, mOffsetY, 0.0f);
    // The offset is applied after the caller's matrix, so a rotation or scale in that matrix does
    // not turn or stretch the offset.
    MatrixMultiply(mWorld, m, offset);
    // With hardware transforms the device gets the matrix now. Otherwise it is only kept in
    // mWorld, and ClipStrip or ClipTexStrip applies it to the vertices at draw time.
    if (mDevice != nullptr && mHardwareTransform)
        mDevice->SetTransform(plat::TRANSFORM_WORLD, ToMatrix4(mWorld));
    else if (mDevice != nullptr)
        KeepIdentityWorld(*mDevice);
    if (mSafeMode)
        mSoftwareDevice.UpdateTransform();
}

void Graphics::SetViewTransform(const Matrix& m)
{
    mView = m;
    if (mDevice != nullptr)
        mDevice->SetTransform(plat::TRANSFORM_VIEW, ToMatrix4(mView));
    if (mSafeMode)
        mSoftwareDevice.UpdateTransform();
}

void Graphics::SetProjectionTransform(const Matrix& m)
{
    mProjection = m;
    if (mDevice != nullptr)
        mDevice->SetTransform(plat::TRANSFORM_PROJECTION, ToMatrix4(mProjection));
    if (mSafeMode)
        mSoftwareDevice.UpdateTransform();
}

// Rebuilds both matrices from the display size, the logical size and the rotation. The projection
// works in display pixels, and the view takes logical coordinates there, so callers draw in
// logical units at any display size.
void Graphics::UpdateTransforms()
{
    // The viewport covers the whole display.
    const float vpW = static_cast<float>(mWidth);
    const float vpH = static_cast<float>(mHeight);
    Matrix projection;
    MatrixOrthoOffCenter(projection, 0.0f, vpW, 0.0f, vpH, 0.0f, 100.0f);
    // Negating the y column turns the picture over, so that y grows downwards: y = 0 lands on the
    // top edge of the display and y = vpH on the bottom edge.
    for (int r = 0; r < 4; ++r)
        projection.m[r][1] = -projection.m[r][1];
    SetProjectionTransform(projection);

    Matrix view;
    view.Identity();
    Matrix step;
    if (mRotationOn)
    {
        // The halves are integer divisions, so the pivot lies on a whole logical pixel: a width of
        // 801 gives 400.
        const float hw = static_cast<float>(mLogicalWidth / 2);
        const float hh = static_cast<float>(mLogicalHeight / 2);
        // The steps must stay in this order: the screen's centre moves to the origin, the turn is
        // made there, and the centre moves back. Without the two moves the picture would swing
        // round its top left corner.
        MatrixMultiply(view, view, MatrixTranslation(step, -hw, -hh, 0.0f));
        if (mRotation != 0.0f)
            MatrixMultiply(view, view, MatrixRotationZ(step, mRotation * 3.14159265358979f / 180.0f));
        MatrixMultiply(view, view, MatrixTranslation(step, hw, hh, 0.0f));
    }
    // Scaling comes last, so the rotation is done in logical units and is not skewed when the two
    // axes scale differently. A logical 800 x 600 on a 1600 x 1200 display gets a factor of 2 on
    // both axes.
    MatrixMultiply(view, view,
                   MatrixScaling(step, vpW / static_cast<float>(mLogicalWidth),
                                 vpH / static_cast<float>(mLogicalHeight), 1.0f));
    SetViewTransform(view);
}

// This only stores the angle. The view matrix changes when UpdateTransforms next runs, for example
// from the first Enter2D after BeginFrame has cleared m2DState.
void Graphics::SetRotation(float degrees)
{
    mRotation = degrees;
    mRotationOn = degrees != 0.0f;
    mTransformActive = mRotationOn;
}

// Answers whether drawing needs more than a whole-pixel move: the display differs in size from the
// logical screen, the matrix rotates, scales or shifts by part of a pixel, or the screen is
// rotated. A null matrix is allowed and leaves just the two screen-wide tests.
bool Graphics::NeedsTransform(const Matrix* m) const
{
    if (mLogicalWidth != mWidth || mLogicalHeight != mHeight)
        return true;
    if (m != nullptr && (m->HasRotationOrScale() || m->HasSubpixelTranslation()))
        return true;
    return mRotationOn;
}

// ---- Render-state caches (no 3D device yet: only the caches change)

void Graphics::Enter2D()
{
    // BeginFrame and SetDefaultStates set this to 0, so the first draw after either goes through
    // the full setup and the following ones return here.
    if (m2DState == 1)
        return;
    if (mDevice != nullptr)
    {
        mDevice->SetRenderState(plat::RS_SPECULARENABLE, 0);
        mDevice->SetRenderState(plat::RS_LIGHTING, 1);
        mDevice->SetRenderState(plat::RS_AMBIENT, 0xFFFFFFFFu);
    }
    SetCullNone();
    SetZEnable(false);
    // Zero matches neither the on nor the off value, which forces the next SetAlphaBlend to send
    // its state to the device.
    mAlphaBlendState = 0;
    UpdateTransforms();
    m2DState = 1;
}

void Graphics::SetCullNone()
{
    if (mCullState != 1 && mDevice != nullptr)
        mDevice->SetRenderState(plat::RS_CULLMODE, plat::CULL_NONE);
    mCullState = 1;
}

void Graphics::SetZEnable(bool on)
{
    // The caches use 1 for on and 2 for off. SetDefaultStates writes 0, meaning unknown, so the
    // next setter call always reaches the device.
    const int32_t state = on ? 1 : 2;
    if (mZState != state && mDevice != nullptr)
        mDevice->SetRenderState(plat::RS_ZENABLE, on ? 1 : 0);
    mZState = state;
}

void Graphics::SetAlphaBlend(bool on)
{
    const int32_t state = on ? 1 : 2;
    if (mAlphaBlendState != state && mDevice != nullptr)
    {
        mDevice->SetRenderState(plat::RS_ALPHABLENDENABLE, on ? 1 : 0);
        // With blending on, the stage multiplies its two alpha arguments; with it off, the first
        // argument's alpha passes through unchanged.
        mDevice->SetTextureStageState(0, plat::TSS_ALPHAOP, on ? plat::TOP_MODULATE : plat::TOP_SELECTARG1);
    }
    mAlphaBlendState = state;
}

void Graphics::SetAdditive(bool on)
{
    const int32_t state = on ? 1 : 2;
    if (mAdditiveState != state && mDevice != nullptr)
    {
        mDevice->SetRenderState(plat::RS_SRCBLEND, plat::BLEND_SRCALPHA);
        // Additive drawing keeps the whole destination and adds to it, while normal drawing first
        // weakens it by the source's alpha. A source of 200 at alpha 0.5 over 100 gives 200 when
        // additive and 150 otherwise.
        mDevice->SetRenderState(plat::RS_DESTBLEND, on ? plat::BLEND_ONE : plat::BLEND_INVSRCALPHA);
    }
    mAdditiveState = state;
}

void Graphics::SetTextureAddress(int mode)
{
    // This check also guards the table below, which is indexed by the mode.
    if (mode < 1 || mode > 3)
        return;
    if (mAddressState != mode && mDevice != nullptr)
    {
        // Slot 0 is a filler so that modes 1 to 3 index directly: mode 2 gives clamping.
        const uint32_t address[] = {0, plat::TADDRESS_WRAP, plat::TADDRESS_CLAMP, plat::TADDRESS_MIRROR};
        mDevice->SetTextureStageState(0, plat::TSS_ADDRESS, address[mode]);
    }
    mAddressState = mode;
}

// Sets magnifying and minifying together. BeginFrame sets both to linear on the device itself and
// writes 1 to the cache, so the two must be changed together there as well.
void Graphics::SetFiltering(bool linear)
{
    const int32_t state = linear ? 1 : 2;
    if (mFilterState != state && mDevice != nullptr)
    {
        const uint32_t filter = linear ? plat::TFILTER_LINEAR : plat::TFILTER_POINT;
        mDevice->SetTextureStageState(0, plat::TSS_MAGFILTER, filter);
        mDevice->SetTextureStageState(0, plat::TSS_MINFILTER, filter);
    }
    mFilterState = state;
}

// ---- Material

void Graphics::SetMaterial(const Material& m)
{
    Texture* t = m.mTexture;
    if (t != nullptr)
    {
        // Atlas sprites share one surface: blending follows the sprite drawn, not the surface bound.
        SetAlphaBlend(t->mHasAlpha || m.mBlend || mColor.a != 1.0f);
        // The comparison is between surfaces, not textures, so successive sprites from one atlas
        // page do not bind it again.
        if (t->mSurface != mCurrentTexture)
        {
            if (mDevice != nullptr)
            {
                mDevice->SetTexture(0, t->mSurface);
                mDevice->SetTextureStageState(0, plat::TSS_MIPFILTER, plat::TFILTER_NONE);
            }
            // Filtering past a clamped picture's edge must not fetch texels from its opposite edge.
            SetTextureAddress(t->mAddressMode);
            if (mSafeMode)
                mSoftwareDevice.SetTexture(t);
            mCurrentTexture = t->mSurface;
        }
        // This is told on every call, outside the surface check, because another sprite may be in
        // use on the same surface.
        if (mSafeMode)
            mSoftwareDevice.SetCurrentTexture(t);
    }
    else
    {
        SetAlphaBlend(m.mBlend || mColor.a != 1.0f);
        // The unbinding calls depend on mCurrentTexture, so it may be cleared only after both of
        // them.
        if (mCurrentTexture != nullptr && mSafeMode)
            mSoftwareDevice.UnsetTexture();
        if (mCurrentTexture != nullptr && mDevice != nullptr)
            mDevice->SetTexture(0, nullptr);
        mCurrentTexture = nullptr;
        if (mSafeMode)
            mSoftwareDevice.SetCurrentTexture(nullptr);
    }
    // The current colour tints diffuse and ambient only: a diffuse alpha of 1 under a colour alpha
    // of 0.5 is applied as 0.5. Specular and emissive keep what mAppliedMaterial already held.
    mAppliedMaterial.power = m.mD3D.power;
    mAppliedMaterial.diffuse = Times(m.mD3D.diffuse, mColor);
    mAppliedMaterial.ambient = Times(m.mD3D.ambient, mColor);
    if (mDevice != nullptr)
    {
        plat::Material3D material;
        material.diffuse = ToColorValue(mAppliedMaterial.diffuse);
        material.ambient = ToColorValue(mAppliedMaterial.ambient);
        material.specular = ToColorValue(mAppliedMaterial.specular);
        material.emissive = ToColorValue(mAppliedMaterial.emissive);
        material.power = mAppliedMaterial.power;
        mDevice->SetMaterial(material);
    }
    // The caller's material is remembered untinted; the tinted values are in mAppliedMaterial.
    mMaterial = m;
}

// ---- Primitives

void Graphics::FillRect(float x, float y, float w, float h)
{
    // A fully transparent fill leaves before it touches the world matrix or any device state.
    if (mColor.a == 0.0f)
        return;
    const uint32_t c = ToARGB(mColor);
    // The corners are in strip order: top left, top right, bottom left, bottom right. They start
    // at zero because the world matrix below carries the position.
    const float xs[4] = {0.0f, w, 0.0f, w};
    const float ys[4] = {0.0f, 0.0f, h, h};
    for (int i = 0; i < 4; ++i)
        mFillQuad[i] = Vertex2D{xs[i], ys[i], 1.0f, c, 0.0f, 0.0f};
    Matrix world;
    MatrixTranslation(world, x, y, 0.0f);
    SetWorldTransform(world);
    // This has to come before lighting is switched off and before SetMaterial, since Enter2D may
    // switch lighting on and forget the blend state.
    Enter2D();
    // Fills take the vertex colour.
    if (mDevice != nullptr)
        mDevice->SetRenderState(plat::RS_LIGHTING, 0);
    SetMaterial(Material(mColor));
    DrawStrip(mFillQuad, 4);
    // Lighting returns to the value Enter2D gave it. Later draws in the frame skip that setup and
    // would otherwise stay unlit.
    if (mDevice != nullptr)
        mDevice->SetRenderState(plat::RS_LIGHTING, 1);
}

// The points are joined as a strip, into triangles 0-1-2 and 1-2-3, so they must come in strip
// order; going round the outline would fold the shape over itself.
void Graphics::DrawGradientQuad(const Point p[4], const Color c[4])
{
    for (int i = 0; i < 4; ++i)
        mGradientQuad[i] = Vertex2D{p[i].x, p[i].y, 1.0f, ToARGB(c[i]), 0.0f, 0.0f};
    // A zero translation is still set, because SetWorldTransform adds the draw offset and replaces
    // the matrix left by the previous draw.
    Matrix world;
    MatrixTranslation(world, 0.0f, 0.0f, 0.0f);
    SetWorldTransform(world);
    Enter2D();
    if (mDevice != nullptr)
        mDevice->SetRenderState(plat::RS_LIGHTING, 0);
    SetMaterial(Material(mColor));
    DrawStrip(mGradientQuad, 4);
    if (mDevice != nullptr)
        mDevice->SetRenderState(plat::RS_LIGHTING, 1);
}

// Takes one of three routes: the software device in safe mode, the 3D device with its own
// transform and clip planes, or the 3D device after the vertices have been moved and clipped on
// the CPU.
void Graphics::DrawStrip(const Vertex2D* vertices, int count)
{
    if (vertices == nullptr || count < 3)
        return;
    if (mSafeMode)
    {
        mSoftwareDevice.DrawPrimitive(vertices, count, kVertexFormat2D);
        return;
    }
    if (mDevice == nullptr)
        return;
    // Coloured vertices keep their own colours, as the software device draws them.
    const uint32_t lighting = mDevice->GetRenderState(plat::RS_LIGHTING);
    mDevice->SetRenderState(plat::RS_LIGHTING, 0);
    if (mHardwareTransform)
    {
        DeviceDraw(plat::PRIM_TRIANGLESTRIP, kVertexFormat2D, vertices, count);
    }
    else
    {
        KeepIdentityWorld(*mDevice);
        ClipStrip(*mDevice, mClipRect, vertices, count, mWorld);
        // ClipStrip draws straight to the device and bypasses DeviceDraw, which would have set
        // this. Without the flag, ReadDevicePixels would keep returning the picture from before
        // the draw.
        mPixelsStale = true;
    }
    mDevice->SetRenderState(plat::RS_LIGHTING, lighting);
}

// The count is in vertices, not triangles: a quad strip passes 4.
void Graphics::DeviceDraw(uint32_t type, uint32_t format, const void* vertices, int count)
{
    if (mDevice == nullptr)
        return;
    mDevice->DrawPrimitive(type, format, vertices, static_cast<uint32_t>(count));
    mPixelsStale = true;
}

// Draws a run of the buffer's vertices as one strip by the same three routes as DrawStrip, but
// leaves lighting as the caller set it. The range is added up in 64 bits, as a large first plus
// count could overflow an int and slip past the test.
void Graphics::DrawVertexBuffer(VertexBuffer& buffer, int count, int first)
{
    // A range outside the buffer would read past its memory.
    if (first < 0 || count < 3 || static_cast<int64_t>(first) + count > buffer.mCount)
        return;
    uint8_t* memory = static_cast<uint8_t*>(buffer.Lock());
    // The offset is in bytes: starting at vertex 4 with 24-byte vertices skips 96. If the lock
    // gave no memory the pointer stays null and none of the branches below draws.
    const uint8_t* from =
        memory == nullptr ? nullptr
                          : memory + static_cast<size_t>(first) * static_cast<size_t>(buffer.VertexSize());
    if (from != nullptr && mSafeMode)
    {
        mSoftwareDevice.DrawPrimitive(from, count, buffer.mFormat);
    }
    else if (from != nullptr && mDevice != nullptr && !mHardwareTransform)
    {
        KeepIdentityWorld(*mDevice);
        // A coloured buffer (the quad buffer) would be misread as textured vertices.
        if (buffer.mFormat == kVertexFormat2D)
            ClipStrip(*mDevice, mClipRect, reinterpret_cast<const Vertex2D*>(from), count, mWorld);
        else
            ClipTexStrip(*mDevice, mClipRect, reinterpret_cast<const TexVertex*>(from), count, mWorld);
        mPixelsStale = true;
    }
    else if (from != nullptr)
    {
        DeviceDraw(plat::PRIM_TRIANGLESTRIP, buffer.mFormat, from, count);
    }
    // The unlock waits until the draw is done, because the vertices are read directly from the
    // locked memory.
    buffer.Unlock();
}

void Graphics::DrawSoftwareTexture(Texture& texture, int x, int y)
{
    if (mSafeMode)
        mSoftwareDevice.BlitTexture(texture, x, y);
}

// ---- Device resources

int32_t Graphics::CreateSurface(const plat::SurfaceDesc& desc, plat::Surface** out)
{
    return plat::CreateSurface(desc, DisplayFormat(), out);
}

// Works down a ladder of memory kinds. Outside safe mode it tries a plain texture first, then one
// in system memory, and a second failure asks for a mode change and a restart. Safe mode starts in
// system memory and ends with an offscreen surface at attempt 2. Null comes back when that last
// step fails or the application is gone or quitting.
plat::Surface* Graphics::CreateTexture(int width, int height, plat::SurfaceDesc* desc)
{
    bool recorded = false;
    for (int attempt = 0;; ++attempt)
    {
        plat::SurfaceDesc want;
        want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_CAPS | plat::DDSD_PIXELFORMAT;
        want.width = width;
        want.height = height;
        if (attempt == 0 && !mSafeMode)
            want.caps = plat::DDSCAPS_TEXTURE;
        else if (attempt <= 1)
            want.caps = plat::DDSCAPS_TEXTURE | plat::DDSCAPS_SYSTEMMEMORY;
        else
            want.caps = plat::DDSCAPS_OFFSCREENPLAIN | plat::DDSCAPS_SYSTEMMEMORY;
        plat::DescribeFormat(plat::PixelFormat::Argb8888, want);
        plat::Surface* surface = nullptr;
        int32_t hr = plat::CreateSurface(want, plat::PixelFormat::Argb8888, &surface);
        // Waiting does not use up an attempt: the same request is repeated every 250 ms until the
        // answer changes or the application quits.
        while (hr == kUnsupportedMode && gApp != nullptr && !gApp->mQuit)
        {
            plat::Sleep(250);
            hr = plat::CreateSurface(want, plat::PixelFormat::Argb8888, &surface);
        }
        if (hr == plat::DD_OK && surface != nullptr)
        {
            if (desc != nullptr)
                surface->GetSurfaceDesc(*desc);
            return surface;
        }
        const bool appGone = gApp == nullptr || gApp->mQuit;
        // Safe mode has no restart to ask for: its ladder ends with the plain system-memory attempt.
        if (appGone || (mSafeMode && attempt >= 2))
        {
            gDebugLog.Log("CreateTexture Error: %s", ErrorName(hr).c_str());
            return nullptr;
        }
        if (attempt >= 1 && !mSafeMode)
        {
            RequestModeChange(true, mWidth, mHeight);
            gApp->Restart();
        }
        // Running out of memory is written to the hardware registry once, and not when safe mode
        // is already recommended. The members are set too, so the running program sees the same
        // answer as the file.
        if (hr == plat::DDERR_OUTOFMEMORY && !mSafeModeRecommended && !recorded)
        {
            recorded = true;
            Registry hw;
            hw.Load("HardwareTestResults\\Hardware.registry");
            hw.SetBool("HWTEST::SafeModeRequired", true);
            hw.SetBool("HWTEST::SafeModeRecommended", true);
            hw.Close();
            mSafeModeRecommended = true;
            mSafeModeRequired = true;
        }
    }
}

// Makes a single attempt, unlike CreateTexture: a failure is logged and returned as null, which
// callers have to check.
plat::Surface* Graphics::CreateSurface(int width, int height, plat::SurfaceDesc* desc)
{
    plat::SurfaceDesc want;
    want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_CAPS;
    want.width = width;
    want.height = height;
    // System memory is requested in safe mode only; otherwise the placement is left open.
    want.caps = plat::DDSCAPS_OFFSCREENPLAIN | (mSafeMode ? plat::DDSCAPS_SYSTEMMEMORY : 0u);
    plat::Surface* surface = nullptr;
    const int32_t hr = CreateSurface(want, &surface);
    if (hr != plat::DD_OK || surface == nullptr)
    {
        gDebugLog.Log("CreateSurface Error: %s", ErrorName(hr).c_str());
        return nullptr;
    }
    if (desc != nullptr)
        surface->GetSurfaceDesc(*desc);
    return surface;
}

plat::Surface* Graphics::CreatePlainSurface(int width, int height, plat::SurfaceDesc* desc)
{
    return CreateSurface(width, height, desc);
}

// Gives the texture a plain offscreen copy of its picture. The copy comes from CreateSurface, so
// system memory is requested only in safe mode.
void Graphics::MoveToSystemMemory(Texture& texture)
{
    // An atlas page is shared by every sprite on it, so it stays where it is.
    if (texture.mSurface == nullptr || texture.mInAtlas)
        return;
    plat::Surface* copy =
        CreateSurface(texture.mSurface->Desc().width, texture.mSurface->Desc().height, nullptr);
    // On failure the texture keeps its present surface and stays usable.
    if (copy == nullptr)
        return;
    // The pixels must be copied before the old surface is released. The copy converts them, since
    // the new surface has the display's format and the old one may not.
    copy->BltConverted(nullptr, texture.mSurface, nullptr);
    // A surface the texture was lent stays its lender's to release.
    if (texture.mOwnsSurface)
        texture.mSurface->Release();
    texture.mSurface = copy;
    texture.mOwnsSurface = true;
    // The stored description is read again because the pixel format may have changed with the
    // surface.
    copy->GetSurfaceDesc(texture.mDesc);
}

uint32_t Graphics::PackColor(int r, int g, int b) const
{
    return plat::PackRgb(mDisplayDesc, r, g, b);
}

bool Graphics::SaveSurfaceBMP(const char* fileName, plat::Surface* surface)
{
    // A null surface means the current render surface, which makes this a screenshot.
    if (surface == nullptr)
        surface = mRenderSurface;
    std::vector<uint32_t> argb;
    if (surface == nullptr || fileName == nullptr || !plat::SurfaceToArgb(*surface, argb))
        return false;
    const int64_t width = surface->Desc().width;
    const int64_t height = surface->Desc().height;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const int64_t rowSize = ((width * 24 + 31) / 32) * 4;
    const int64_t imageSize = rowSize * height;
    // The limit keeps the whole file, header included, within a signed 32-bit size. The product
    // was formed in 64 bits so that it can be tested here.
    if (width <= 0 || height <= 0 || imageSize > INT32_MAX - 54)
        return false;
    // Zero-filling supplies the row padding and the header fields that are not written below.
    std::vector<uint8_t> file(static_cast<size_t>(54 + imageSize), 0);
    auto put16 = [&file](size_t at, uint32_t v)
    {
        file[at] = static_cast<uint8_t>(v);
        file[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // Values are stored low byte first, as the format requires, whatever the machine's own byte
    // order.
    auto put32 = [&put16](size_t at, uint32_t v)
    {
        put16(at, v & 0xFFFFu);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    // The header is 54 bytes, 14 for the file and 40 for the picture, so the pixels start at
    // offset 54.
    put32(2, static_cast<uint32_t>(54 + imageSize));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<uint32_t>(imageSize));
    // Bottom-up rows of blue, green, red.
    for (int64_t y = 0; y < height; ++y)
    {
        // The first picture row goes last in the file: with a height of 3, y = 0 is written to row
        // 2.
        uint8_t* row = file.data() + 54 + (height - 1 - y) * rowSize;
        for (int64_t x = 0; x < width; ++x)
        {
            const uint32_t p = argb[static_cast<size_t>(y * width + x)];
            row[x * 3] = static_cast<uint8_t>(p);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return plat::WriteWholeFile(fileName, file.data(), file.size());
}

// ---- Texture atlas

void Graphics::SetTextureSplatter(TextureSplatter* atlas)
{
    // The atlas is ignored while atlas use is off, so PushForceSplatter(true) has to come before
    // this call when it is needed.
    if (mUseSplatter)
        mTextureSplatter = atlas;
}

namespace
{
// Each thread has its own copy, starting as null, so one thread's atlas never affects another's.
thread_local TextureSplatter* tThreadSplatter = nullptr;
// Fonts force atlas use from the loader thread and the main thread.
std::mutex gForceSplatterLock;
} // namespace

// The calling thread's own atlas wins over the shared one. SetThreadSplatter(nullptr) returns the
// thread to the shared atlas.
TextureSplatter* Graphics::CurrentSplatter() const
{
    return tThreadSplatter != nullptr ? tThreadSplatter : mTextureSplatter;
}

void Graphics::SetThreadSplatter(TextureSplatter* atlas)
{
    tThreadSplatter = atlas;
}

TextureSplatter* Graphics::ThreadSplatter()
{
    return tThreadSplatter;
}

// Null means that no space was obtained, for instance because no atlas is set, so the caller must
// be ready for it.
plat::Surface* Graphics::AddToSplatter(int w, int h, Rect* rect, plat::SurfaceDesc* desc)
{
    TextureSplatter* atlas = CurrentSplatter();
    if (atlas == nullptr)
        return nullptr;
    return atlas->Insert(w, h, rect, desc);
}

void Graphics::PushForceSplatter(bool force)
{
    std::lock_guard<std::mutex> hold(gForceSplatterLock);
    if (force)
    {
        // The previous setting is saved only when nothing is forced yet; a second force would
        // otherwise save the forced value and lose the original.
        if (mForceSplatterDepth == 0)
        {
            mSavedUseSplatter = mUseSplatter;
            mUseSplatter = true;
            mForceSplatterDepth = 1;
        }
        return;
    }
    // A release with nothing forced fails the first test, so the depth cannot go below zero.
    if (mForceSplatterDepth > 0 && --mForceSplatterDepth == 0)
        mUseSplatter = mSavedUseSplatter;
}
