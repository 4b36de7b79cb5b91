/*
 * Maps a value to a thumb position in GetThumbX and inverts that mapping in DragMove, which acts
 * only after DragStart has hit the thumb.
 */
#include "engine/gui/Slider.h"

#include "engine/base/Rect.h"

Slider::Slider()
{
    mTypeName = "Slider";
}

Slider::~Slider() = default;

void Slider::SetOwner(Gadget* owner, bool addAsChild)
{
    mOwner = owner;
    if (addAsChild && owner != nullptr)
        owner->AddChild(this);
}

float Slider::GetThumbX() const
{
    // Width 200, thumb 10, margin 5 and value 0.5 give 180 × 0.5 + 5 + 5 = 100.
    return (mRect.w - mThumbWidth - 2.0f * mMargin) * mValue + mMargin + mThumbWidth * 0.5f;
}

bool Slider::HitThumb(int x, int y) const
{
    const Rect thumb(GetThumbX() - mThumbWidth * 0.5f, 0.0f, mThumbWidth, mRect.h);
    return thumb.Contains(static_cast<float>(x), static_cast<float>(y));
}

void Slider::MouseMove(int x, int y)
{
    mHover = HitThumb(x, y);
    if (mHover)
        UseDragCursor();
    else
        UseArrowCursor();
}

void Slider::MouseLeave()
{
    mHover = false;
}

void Slider::DragStart(int x, int y)
{
    if (!HitThumb(x, y))
        return;
    mDragging = true;
    // Without it the thumb would jump to the pointer: grabbed at 97 with its centre at 100, it
    // keeps the offset 3.
    mGrabOffset = GetThumbX() - static_cast<float>(x);
}

void Slider::DragMove(int x, int)
{
    if (!mDragging)
        return;
    const float travel = mRect.w - mThumbWidth - 2.0f * mMargin;
    // A slider no wider than its thumb has nowhere to go.
    float v = 0.0f;
    if (travel > 0.0f)
        v = (static_cast<float>(x) + mGrabOffset - (mThumbWidth * 0.5f + mMargin)) / travel;
    if (v < 0.0f)
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    mValue = v;
    // Sent after mValue is stored, and also when the value did not change.
    if (mOwner != nullptr)
        mOwner->SendNotify(this);
}

void Slider::DragEnd(int, int)
{
    mDragging = false;
}
