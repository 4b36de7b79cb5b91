// Frames held while they repeat the last drawn one, so that a still screen is not rasterised again.
#include "engine/graphics/Texture.h"
#include "engine/softrender/SoftwareDevice.h"

#include <cstring>
#include <utility>

// The graphics device as a held drawing saw it: its clip rectangle, drawing offset and material colour
// then, everything else as it is.
class SoftwareDevice::HeldHost final : public SoftwareHost
{
public:
    // Keeps only references, so the real host and the op must both outlive it; ReplayHeld builds
    // one on the stack for each op.
    HeldHost(SoftwareHost& real, const HeldOp& op) : mReal(real), mOp(op) {}

    bool IsSafeMode() const override { return mReal.IsSafeMode(); }
    int DisplayWidth() const override { return mReal.DisplayWidth(); }
    int DisplayHeight() const override { return mReal.DisplayHeight(); }
    float ScaleX() const override { return mReal.ScaleX(); }
    float ScaleY() const override { return mReal.ScaleY(); }
    void GetClipRect(float& x, float& y, float& w, float& h) const override
    {
        x = mOp.clip[0];
        y = mOp.clip[1];
        w = mOp.clip[2];
        h = mOp.clip[3];
    }
    void GetDrawOffset(float& x, float& y) const override
    {
        x = mOp.offset[0];
        y = mOp.offset[1];
    }
    const Matrix& WorldTransform() const override { return mReal.WorldTransform(); }
    const Matrix& ViewTransform() const override { return mReal.ViewTransform(); }
    const Matrix& ProjectionTransform() const override { return mReal.ProjectionTransform(); }
    Color MaterialColor() const override { return mOp.material; }
    uint32_t PackColor(int r, int g, int b) const override { return mReal.PackColor(r, g, b); }
    int32_t CreateSurface(const plat::SurfaceDesc& desc, plat::Surface** out) override
    {
        return mReal.CreateSurface(desc, out);
    }
    plat::Surface* PresentSurface() const override { return mReal.PresentSurface(); }
    std::string ErrorName(int32_t code) const override { return mReal.ErrorName(code); }
    void MoveToSystemMemory(Texture& texture) override { mReal.MoveToSystemMemory(texture); }

private:
    SoftwareHost& mReal;
    const HeldOp& mOp;
};

namespace
{
// Compares bits, not values: 0.0 and -0.0 count as different, which costs a redraw but never skips
// a changed frame.
bool SameMatrix(const Matrix& a, const Matrix& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

bool SameColor(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

uint32_t VertexBytes(uint32_t format)
{
    // The coloured vertex is three floats, a 32-bit colour and two floats, 24 bytes; any other
    // format is taken as five floats, 20 bytes.
    return format == SoftwareDevice::kFormatVertex2D ? 24u : 20u;
}
} // namespace

bool SoftwareDevice::HeldOp::SameAs(const HeldOp& o) const
{
    // Every field is compared whatever the kind, since those a kind does not use keep their
    // defaults and match. dataAt is left out because it is only a position; Hold compares the
    // bytes themselves.
    return kind == o.kind && SameMatrix(transform, o.transform) && plainScale == o.plainScale &&
           filterTexels == o.filterTexels && texture == o.texture && current == o.current &&
           textureSurface == o.textureSurface && textureGeneration == o.textureGeneration &&
           SameColor(material, o.material) && std::memcmp(clip, o.clip, sizeof clip) == 0 &&
           std::memcmp(offset, o.offset, sizeof offset) == 0 && format == o.format && count == o.count &&
           x == o.x && y == o.y && blit == o.blit && blitSurface == o.blitSurface &&
           blitGeneration == o.blitGeneration && SameColor(clear, o.clear) && rows == o.rows &&
           dataBytes == o.dataBytes;
}

void SoftwareDevice::Clear(Color c)
{
    HeldOp op;
    op.kind = HeldOp::Kind::Clear;
    op.clear = c;
    // False from Hold means the drawing is due now; true means it is stored, to be replayed later
    // or dropped if the whole frame repeats.
    if (!Hold(op, nullptr, 0))
        ClearNow(c);
}

void SoftwareDevice::BlitTexture(Texture& texture, int x, int y)
{
    HeldOp op;
    op.kind = HeldOp::Kind::Blit;
    op.blit = &texture;
    op.blitSurface = texture.mSurface;
    // The same texture and surface with another generation count as a different drawing, so the
    // blit is done again.
    op.blitGeneration = texture.mSurface != nullptr ? texture.mSurface->Generation() : 0;
    op.x = x;
    op.y = y;
    if (!Hold(op, nullptr, 0))
        BlitTextureNow(texture, x, y);
}

void SoftwareDevice::DrawPrimitive(const void* vertices, int count, uint32_t format)
{
    // Fewer than three vertices make no triangle, so such a call is not recorded. The check also
    // keeps a negative count from becoming a huge size_t below.
    if (count < 3 || vertices == nullptr)
    {
        DrawPrimitiveNow(vertices, count, format);
        return;
    }
    HeldOp op;
    op.kind = HeldOp::Kind::Primitive;
    op.format = format;
    op.count = count;
    if (!Hold(op, vertices, static_cast<size_t>(count) * VertexBytes(format)))
        DrawPrimitiveNow(vertices, count, format);
}

bool SoftwareDevice::HoldRows(RowDraw draw, const void* data, size_t bytes, int x, int y)
{
    HeldOp op;
    op.kind = HeldOp::Kind::Rows;
    op.rows = draw;
    op.x = x;
    op.y = y;
    return Hold(op, data, bytes);
}

bool SoftwareDevice::Hold(HeldOp op, const void* data, size_t bytes)
{
    // Without an open frame, with holding off or without a host, nothing is recorded and the last
    // frame can no longer be compared against.
    if (!mInFrame || !mHoldFrames || mHost == nullptr)
    {
        // The surface changes behind the frames' backs.
        TargetChanged();
        return false;
    }
    op.transform = mTransform;
    op.plainScale = mPlainScale;
    op.filterTexels = mFilterTexels;
    op.texture = mTexture;
    op.current = mCurrentTexture;
    op.textureSurface = mTexture != nullptr ? mTexture->mSurface : nullptr;
    op.textureGeneration = op.textureSurface != nullptr ? op.textureSurface->Generation() : 0;
    op.material = mHost->MaterialColor();
    mHost->GetClipRect(op.clip[0], op.clip[1], op.clip[2], op.clip[3]);
    mHost->GetDrawOffset(op.offset[0], op.offset[1]);
    // An offset rather than a pointer, because the vector may move as it grows. A first strip of
    // four coloured vertices takes bytes 0 to 95, so the next data starts at 96.
    op.dataAt = mFrame.data.size();
    op.dataBytes = bytes;
    if (bytes != 0)
    {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        mFrame.data.insert(mFrame.data.end(), from, from + bytes);
    }
    // Recorded even when it is drawn at once, since this list becomes what the next frame is
    // compared with.
    mFrame.ops.push_back(op);
    if (!mHolding)
        return false;
    const size_t index = mFrame.ops.size() - 1;
    // The op must match the one at the same index, so the same drawings in another order count as
    // a change.
    if (index < mLast.ops.size() && op.SameAs(mLast.ops[index]) &&
        (bytes == 0 || std::memcmp(mFrame.data.data() + op.dataAt,
                                   mLast.data.data() + mLast.ops[index].dataAt, bytes) == 0))
        return true;
    // Everything before this one is drawn now; this one goes the usual way.
    mFrame.ops.pop_back();
    // The new op is off the list here, or the replay would draw it and the caller would draw it
    // again. If the sixth op differs, the first five are replayed, the caller draws the sixth, and
    // the rest of the frame is drawn as it comes.
    ReplayHeld();
    mFrame.ops.push_back(op);
    return false;
}

void SoftwareDevice::ReplayHeld()
{
    if (!mHolding)
        return;
    // Cleared before any drawing, so a nested call returns at once and later ops of this frame are
    // no longer held.
    mHolding = false;
    if (mFrame.ops.empty() || mHost == nullptr)
        return;
    SoftwareHost* const host = mHost;
    const Matrix transform = mTransform;
    const bool plainScale = mPlainScale;
    const bool filterTexels = mFilterTexels;
    Texture* const texture = mTexture;
    const Texture* const current = mCurrentTexture;
    for (const HeldOp& op : mFrame.ops)
    {
        HeldHost held(*host, op);
        mHost = &held;
        mTransform = op.transform;
        mPlainScale = op.plainScale;
        mFilterTexels = op.filterTexels;
        SetTexture(op.texture);
        mCurrentTexture = op.current;
        const uint8_t* data = mFrame.data.data() + op.dataAt;
        switch (op.kind)
        {
        case HeldOp::Kind::Primitive:
            // The Now variants bypass Hold, which would append to the list being walked.
            DrawPrimitiveNow(data, op.count, op.format);
            break;
        case HeldOp::Kind::Blit:
            BlitTextureNow(*op.blit, op.x, op.y);
            break;
        case HeldOp::Kind::Clear:
            ClearNow(op.clear);
            break;
        case HeldOp::Kind::Rows:
            // For the same reason a row callback must not call the device's holding methods, such
            // as Clear or DrawPrimitive.
            op.rows(*this, data, op.dataBytes, op.x, op.y);
            break;
        }
        mHost = host;
    }
    // The caller may be midway through its own drawing, so it gets back the state it had set.
    mTransform = transform;
    mPlainScale = plainScale;
    mFilterTexels = filterTexels;
    SetTexture(texture);
    mCurrentTexture = current;
}

void SoftwareDevice::BeginHold()
{
    mFrame.ops.clear();
    mFrame.data.clear();
    mInFrame = true;
    mSkipped = false;
    // With no known last frame, ops are recorded but drawn directly.
    mHolding = mHoldFrames && mLastKnown;
}

void SoftwareDevice::EndHold()
{
    if (!mInFrame)
        return;
    mInFrame = false;
    if (!mHoldFrames)
        return;
    // Still holding means every op matched its counterpart; equal counts rule out a shorter frame.
    // Three matching ops after a frame of five are replayed, not skipped.
    if (mHolding && mLastKnown && mFrame.ops.size() == mLast.ops.size())
    {
        mHolding = false;
        mSkipped = true;
    }
    // Does nothing for a skipped frame, as mHolding is already off.
    ReplayHeld();
    // Swapped even after a skip, as both records are then equal; BeginHold clears the older one.
    std::swap(mFrame, mLast);
    mLastKnown = true;
}

void SoftwareDevice::TargetChanged()
{
    mLastKnown = false;
    mSkipped = false;
}

void SoftwareDevice::ForceNextFrame()
{
    // Work held so far stays held: only what the frame ends as is judged anew.
    mLast.ops.clear();
    TargetChanged();
}

void SoftwareDevice::SetHoldFrames(bool on)
{
    // Held work is drawn before the switch changes, so none of it is lost.
    ReplayHeld();
    mHoldFrames = on;
    TargetChanged();
}

void SoftwareDevice::Touch()
{
    // Drawn first, so the surface holds everything asked for so far before it is read or written.
    ReplayHeld();
    TargetChanged();
}

void SoftwareDevice::ForgetTexture(const Texture* texture)
{
    const auto uses = [texture](const HeldFrame& frame)
    {
        for (const HeldOp& op : frame.ops)
        {
            if (op.texture == texture || op.current == texture || op.blit == texture)
                return true;
        }
        return false;
    };
    // The replay may draw with the texture, so this must be called while it is still alive.
    if (uses(mFrame))
        ReplayHeld();
    // A texture made later at the same address is not the one the last frame drew.
    if (uses(mLast))
        ForceNextFrame();
}
