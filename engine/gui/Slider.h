// A horizontal slider holding a value from 0 to 1. It handles the mouse (hover over the thumb, dragging
// it) and tells its owner of every drag move; the owner draws track and thumb, placing the thumb with
// GetThumbX and choosing its look from mHover and mDragging.
#pragma once

#include "engine/base/Color.h"
#include "engine/gui/Gadget.h"

class Sprite;
class SpriteStrip;

class Slider : public Gadget
{
public:
    Slider();
    ~Slider() override;

    void SetOwner(Gadget* owner, bool addAsChild);
    // The thumb's centre in the slider's own coordinates.
    float GetThumbX() const;
    bool HitThumb(int x, int y) const;

    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void DragStart(int x, int y) override;
    void DragMove(int x, int y) override;
    void DragEnd(int x, int y) override;
    void Draw() override {}

    // The owner draws the slider; the pictures and colours below are its to use.
    bool mOwnerDrawn = true;
    float mValue = 0.0f;
    float mThumbWidth = 10.0f;
    float mThumbHeight = 10.0f;
    // Free space at each end of the track.
    float mMargin = 0.0f;
    Gadget* mOwner = nullptr;
    Color mTrackColor;
    Color mThumbColor;
    Color mThumbHoverColor;
    Color mThumbDragColor;
    Sprite* mTrackSprite = nullptr;
    SpriteStrip* mThumbStrip = nullptr;
    // The thumb is held; unlike the routing's own drag flag, a drag that began on the track leaves it
    // false.
    bool mDragging = false;
    // Thumb centre minus the pointer x when the drag began.
    float mGrabOffset = 0.0f;
    bool mHover = false;
};
