// The settings dialog: sound and music volumes, windowed mode, program-drawn cursors, hardware
// acceleration, colour-blind symbols and the screen resolution, with the credits, the update check, the
// tutorial and Done. Added to the application's gadgets without a modal run; as the top full-screen
// gadget it takes every click until it has faded out. Volumes and cursors apply at once; the display
// and colour-blind choices when the dialog is deleted; acceleration at the next start.
#pragma once

#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"
#include "engine/gui/Slider.h"

class GameApp;
class SoundChannel;

class Options : public Gadget
{
public:
    static constexpr int kResolutions = 4;
    static constexpr int kResolutionWidths[kResolutions] = {640, 800, 1024, 1280};
    static constexpr int kResolutionHeights[kResolutions] = {480, 600, 768, 1024};
    static constexpr float kVeilMax = 0.76f;

    explicit Options(GameApp* app);
    ~Options() override;

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    // Enables, places and presses the resolution buttons; a chosen resolution that cannot be shown with
    // acceleration on falls to the next smaller one.
    void UpdateResolutionButtons();

    GameApp* mApp;
    // The in-game menu brings its own veil.
    bool mDimBackground = true;
    float mFade = 0.0f;
    float mVeil = 0.0f;
    bool mClosing = false;
    Button mWindowedBox;
    Button mCursorBox;
    Button mAccelerationBox;
    Button mColorBlindBox;
    // 640 x 480, 800 x 600, 1024 x 768, 1280 x 1024.
    Button mResolutionButtons[kResolutions];
    Button mDoneButton;
    Button mCreditsButton;
    // Placed only while update checks are allowed.
    Button mUpdateButton;
    Button mHelpButton;
    Slider mSoundSlider;
    Slider mMusicSlider;
    // The choices.
    bool mFullScreen = false;
    bool m32BitColor = false;
    bool mColorBlind = false;
    // Hardware acceleration off.
    bool mSoftware = false;
    int mWidth = 800;
    int mHeight = 600;
    // The acceleration choice changed and the restart was declined.
    bool mDeferred = false;
    bool mRestart = false;
    // Set by every notice; while set, the panel hides under a screen the dialog opened.
    bool mPanelMayHide = true;
    // One channel of the pop, so the volume preview never plays over itself; null without sound.
    SoundChannel* mPreviewChannel = nullptr;

private:
    bool WindowedImpossible() const;
    void Acceleration();
    void Done();
    // Runs a message over the dialog without a veil of its own.
    void ShowOops(const char* text);
};
