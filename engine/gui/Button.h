// A picture button drawn from a strip of frames (normal, hover, down, and disabled in strips of four),
// with click and hover sounds. A click tells the owner through SendNotify with the button as sender.
#pragma once

#include "engine/base/String.h"
#include "engine/graphics/Image.h"
#include "engine/gui/Gadget.h"

class Sound;
class SpriteStrip;

class Button : public Gadget
{
public:
    enum Frame : int
    {
        kFrameNormal = 0,
        kFrameHover = 1,
        kFrameDown = 2,
        kFrameDisabled = 3,
    };

    Button();
    ~Button() override;

    // Until frames are given the button has no size and is never hit.
    void SetPosition(float x, float y);
    // Cuts the picture into frames side by side: 3 when its width divides by 3, else 4.
    void LoadImage(const String& file);
    // The strip stays its giver's.
    void SetSpriteStrip(SpriteStrip* strip);
    void SetOwner(Gadget* owner, bool addAsChild);
    void SetClickSound(Sound* sound) { mClickSound = sound; }
    void SetHoverSound(Sound* sound) { mHoverSound = sound; }
    void SetupFromFile(Gadget* owner, const String& file, float x, float y, Sound* click, Sound* hover);
    void SetupFromStrip(Gadget* owner, SpriteStrip* strip, float x, float y, Sound* click, Sound* hover);
    void SetPressed(bool pressed);
    void ClearPressed();

    static int FrameCountForWidth(int width) { return width % 3 == 0 ? 3 : 4; }
    // The frame Draw shows in the present state, for a strip of frameCount frames.
    int ChooseFrame(int frameCount) const;

    void ButtonDown(int x, int y, int button) override;
    void ButtonUp(int x, int y, int button) override;
    void ButtonDoubleClick(int x, int y, int button) override;
    void MouseEnter() override;
    void Draw() override;

    SpriteStrip* mFrames = nullptr;
    bool mFramesShared = false;
    // Stays empty: the shape SetPosition gives until frames arrive.
    Image mMask;
    Sound* mClickSound = nullptr;
    Sound* mHoverSound = nullptr;
    // The last left press reached this button.
    bool mArmed = false;
    bool mDown = false;
    // Latches down and reports on the press.
    bool mSticky = false;
    bool mClickOnPress = false;
    Gadget* mOwner = nullptr;

private:
    void DropFrames();
    // Hit shape and size from the strip's first frame.
    void TakeShapeFromFrames();
};
