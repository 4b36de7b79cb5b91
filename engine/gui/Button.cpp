/*
 * Implements a clickable button drawn from a strip of state frames. Loading or assigning a strip
 * also sets the hit shape, and mouse events change mDown and mArmed, from which ChooseFrame picks
 * the picture. The owner is notified either on the press or on the release, depending on mSticky
 * and mClickOnPress. A strip is deleted here only if the button made it itself, which
 * mFramesShared records.
 */
#include "engine/gui/Button.h"

#include "engine/App.h"
#include "engine/audio/Sound.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"

#include <cmath>

namespace
{
// Rounds down for negative positions too: -0.5 becomes -1, where a plain cast would give 0.
int Whole(float v)
{
    return static_cast<int>(std::floor(v));
}
} // namespace

Button::Button()
{
    mTypeName = "button";
    UseHandCursor();
}

Button::~Button()
{
    DropFrames();
}

void Button::DropFrames()
{
    if (!mFramesShared)
        delete mFrames;
    mFrames = nullptr;
    mFramesShared = false;
}

void Button::SetPosition(float x, float y)
{
    SetImageHitMask(Whole(x), Whole(y), &mMask);
    // Written after the mask call, which gets whole pixels, so the exact fractional position is
    // what remains.
    mRect.x = x;
    mRect.y = y;
}

void Button::TakeShapeFromFrames()
{
    if (mFrames == nullptr || mFrames->mFrameCount <= 0)
        return;
    const float x = mRect.x;
    const float y = mRect.y;
    SetSpriteHitMask(Whole(x), Whole(y), mFrames->GetFrame(0));
    mRect.x = x;
    mRect.y = y;
}

void Button::LoadImage(const String& file)
{
    Image image;
    image.Load(file.c_str());
    // The old frames go even if the new picture failed to load; the button then draws nothing.
    DropFrames();
    // A picture that did not load gives no frames rather than a strip of empty ones.
    if (image.mPixels == nullptr || image.mWidth <= 0)
        return;
    auto* strip = new SpriteStrip();
    strip->FromImageHorizontal(image, FrameCountForWidth(image.mWidth));
    mFrames = strip;
    mFramesShared = false;
    mFrames->Prepare();
    TakeShapeFromFrames();
}

void Button::SetSpriteStrip(SpriteStrip* strip)
{
    DropFrames();
    mFrames = strip;
    mFramesShared = true;
    if (mFrames != nullptr)
        mFrames->Prepare();
    TakeShapeFromFrames();
}

void Button::SetOwner(Gadget* owner, bool addAsChild)
{
    mOwner = owner;
    if (addAsChild && owner != nullptr)
        owner->AddChild(this);
}

void Button::SetupFromFile(Gadget* owner, const String& file, float x, float y, Sound* click, Sound* hover)
{
    // The position comes first because taking the shape from the frames reads it back from mRect.
    SetPosition(x, y);
    LoadImage(file);
    SetOwner(owner, true);
    SetClickSound(click);
    SetHoverSound(hover);
}

void Button::SetupFromStrip(Gadget* owner, SpriteStrip* strip, float x, float y, Sound* click, Sound* hover)
{
    SetPosition(x, y);
    SetSpriteStrip(strip);
    SetOwner(owner, true);
    SetClickSound(click);
    SetHoverSound(hover);
}

void Button::SetPressed(bool pressed)
{
    if (!pressed)
    {
        ClearPressed();
        return;
    }
    mDown = true;
    UseArrowCursor();
}

void Button::ClearPressed()
{
    mDown = false;
    UseHandCursor();
}

int Button::ChooseFrame(int frameCount) const
{
    // A strip with fewer than four frames has no disabled picture, so a disabled button falls
    // through to the ordinary states.
    if (mDisabled && frameCount >= 4)
        return kFrameDisabled;
    if (mMouseOver)
        return mDown ? kFrameDown : kFrameHover;
    if (mSticky && mDown)
        return kFrameDown;
    return kFrameNormal;
}

void Button::ButtonDown(int, int, int button)
{
    if (button != kButtonLeft)
        return;
    // A press on a button that is already down leaves it unarmed, so the release that follows does
    // nothing.
    mArmed = false;
    if (mDown)
        return;
    if (mClickSound != nullptr)
        mClickSound->Play(1.0f);
    mDown = true;
    mArmed = true;
    if (mSticky)
    {
        UseArrowCursor();
        if (mOwner != nullptr)
            mOwner->SendNotify(this);
    }
    else if (mClickOnPress && mOwner != nullptr)
        mOwner->SendNotify(this);
}

void Button::ButtonUp(int, int, int button)
{
    // A sticky button stays down after the release, until SetPressed(false) or ClearPressed lifts
    // it.
    if (button != kButtonLeft || !mArmed || mSticky)
        return;
    const bool wasDown = mDown;
    // Cleared before the owner is told, so a state the owner sets in its handler is not
    // overwritten.
    mDown = false;
    if (mMouseOver && mOwner != nullptr && !mClickOnPress && wasDown && gApp != nullptr)
        mOwner->SendNotify(this);
}

void Button::ButtonDoubleClick(int x, int y, int button)
{
    // The second press of a quick pair arrives here, and a button that acts on the press must
    // count it as well.
    if (mClickOnPress)
        ButtonDown(x, y, button);
}

void Button::MouseEnter()
{
    if (mHoverSound != nullptr)
        mHoverSound->Play(1.0f);
}

void Button::Draw()
{
    if (mFrames == nullptr)
        return;
    mFrames->Prepare();
    const int count = mFrames->mFrameCount;
    const int frame = ChooseFrame(count);
    // A strip too short for the chosen state draws nothing.
    if (frame >= count)
        return;
    Sprite* sprite = mFrames->GetFrame(frame);
    if (sprite != nullptr)
        sprite->Draw(0.0f, 0.0f);
}
