/*
 * Copies the current display, acceleration and colour-blind state into the dialog's own fields,
 * lets clicks change those copies, and applies them when the gadget is destroyed. Clicks and
 * slider moves arrive in Notify, which ends by refreshing the resolution buttons, since window
 * mode and acceleration decide which sizes can be had. Done sets mClosing; from then on Notify
 * ignores its senders while Update fades the panel and kills the gadget. Volumes and the cursor
 * setting skip the copies and go straight to gAudio and gGraphics.
 */
#include "game/dialogs/Options.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/base/String.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/CreditsScreen.h"
#include "game/dialogs/DialogLook.h"
#include "game/dialogs/OKDialog.h"
#include "game/dialogs/UpdateCheckDialog.h"
#include "game/dialogs/YesNoDialog.h"
#include "game/screens/HowToPlay.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBoxX = 228;
constexpr int kBoxSize = 28;
constexpr int kResolutionX = 436;
constexpr int kResolutionW = 130;
constexpr int kResolutionH = 18;

void SetupBox(Button& box, Gadget* owner, GameApp* app, int y)
{
    box.SetRect(kBoxX, y, kBoxSize, kBoxSize);
    box.mClickOnPress = true;
    box.SetClickSound(&app->mSoundClick);
    box.SetOwner(owner, true);
}

void SetupBottom(Button& button, Gadget* owner, GameApp* app, int x, int y, int w)
{
    button.SetRect(x, y, w, 41);
    button.SetClickSound(&app->mSoundGameSelect);
    button.SetOwner(owner, true);
}

void SetupSlider(Slider& slider, Gadget* owner, const Sprite& track, int y, float value)
{
    // The slider's area takes the size of the track picture, so the two stay equal if the art
    // changes. The thumb width and margin are tied to Draw, which keeps the thumb's centre 5 + 25
    // / 2 = 17.5 from either end.
    slider.SetRect(380, y, track.mWidth, track.mHeight);
    slider.mThumbWidth = 25.0f;
    slider.mThumbHeight = 10.0f;
    slider.mMargin = 5.0f;
    slider.mValue = value;
    slider.SetOwner(owner, true);
}

// Safe mode shrinks the glyphs to the 640 x 480 display: a label starting part-way into a display row
// loses its lowest row of ink, so it starts on the nearest whole one.
float LabelTop(float y)
{
    // With a height scale of 0.8, a label at 314 would fall on display row 251.2; it is rounded to
    // row 251 and handed back as 313.75 in layout units.
    if (!gGraphics.mSafeMode)
        return y;
    return std::round(y * gGraphics.mSafeScaleHeight) / gGraphics.mSafeScaleHeight;
}

// The tutorial as the options show it: one close button, isolated on top without a run of its own.
void ShowTutorial(GameApp* app)
{
    auto* tutorial = new HowToPlay(app, true, false);
    app->mGadgets.Add(tutorial);
    app->mGadgets.SetModal(tutorial);
    // Listed as open, so the screen switch and the exit close it.
    app->mTutorial = tutorial;
}

} // namespace

// The controls are placed first, then the choices are read from the running state. The resolution
// buttons come last because their state depends on mFullScreen, mSoftware and the size.
Options::Options(GameApp* app) : mApp(app)
{
    mTypeName = "Options";
    SetFullScreen();
    SetupBox(mWindowedBox, this, app, 281);
    SetupBox(mCursorBox, this, app, 311);
    SetupBox(mAccelerationBox, this, app, 341);
    SetupBox(mColorBlindBox, this, app, 371);
    for (int i = 0; i < kResolutions; ++i)
    {
        // The rows start at 301, 321, 341 and 361. The buttons are sticky so that the chosen size
        // stays pressed; releasing the others is left to Notify.
        Button& b = mResolutionButtons[i];
        b.SetRect(kResolutionX, 301 + 20 * i, kResolutionW, kResolutionH);
        b.mSticky = true;
        b.SetClickSound(&app->mSoundClick);
        b.SetOwner(this, true);
    }
    SetupBottom(mDoneButton, this, app, 293, 453, 213);
    // Three buttons at a step of 106 span 245 to 565; without the update check, two span 290 to
    // 507. The update button then gets neither place nor owner, and Draw leaves it out under the
    // same condition.
    if (app->mUpdateChecksAllowed)
    {
        SetupBottom(mCreditsButton, this, app, 245, 411, 108);
        SetupBottom(mUpdateButton, this, app, 351, 411, 108);
        SetupBottom(mHelpButton, this, app, 457, 411, 108);
    }
    else
    {
        SetupBottom(mCreditsButton, this, app, 290, 411, 108);
        SetupBottom(mHelpButton, this, app, 399, 411, 108);
    }
    SetupSlider(mSoundSlider, this, app->mOptionSliderbar, 223, gAudio.mSoundVolume);
    SetupSlider(mMusicSlider, this, app->mOptionSliderbar, 248, gAudio.mMusicVolume);
    mPreviewChannel = app->mSoundPops[0].GetNextChannel();

    mFullScreen = gGraphics.mFullscreen;
    m32BitColor = gGraphics.mColorDepth == 32;
    mColorBlind = app->mColorBlind;
    // A mode change that is requested but not yet carried out counts as the present choice.
    // Otherwise a dialog opened again after a declined restart would show the running mode and
    // forget the answer.
    mSoftware = gGraphics.mPendingModeChange ? gGraphics.mPendingSafeMode : gGraphics.mSafeMode;
    mWidth = gGraphics.mWidth;
    mHeight = gGraphics.mHeight;
    // The software display's 640 x 480 is not the player's choice: start from the one asked for.
    if (gGraphics.mSafeMode)
    {
        mWidth =
            gGraphics.mPendingModeChange ? static_cast<int>(gGraphics.mPendingWidth) : gGraphics.mStoredWidth;
        mHeight = gGraphics.mPendingModeChange ? static_cast<int>(gGraphics.mPendingHeight)
                                               : gGraphics.mStoredHeight;
    }
    // This can already lower the size just read, if the display cannot show it in the chosen
    // window mode.
    UpdateResolutionButtons();
}

// Applies the choices in a fixed order: the display first, then the request for the other
// acceleration mode, and the restart last, when the request is already made. The colour-blind
// choice and the request go through even after a quit.
Options::~Options()
{
    // After the quit the window is gone; there is no display left to re-create.
    if (!mApp->mQuit)
    {
        // No control here changes m32BitColor, so the depth goes back as the constructor found it,
        // as 32 or 16.
        const int depth = m32BitColor ? 32 : 16;
        // The software device keeps its resolution; the chosen size goes with the mode request below.
        if (gGraphics.mSafeMode)
            gGraphics.SetFullscreen(mFullScreen);
        else
            gGraphics.SetDisplayMode(mWidth, mHeight, depth, mFullScreen);
    }
    mApp->mColorBlind = mColorBlind;
    // The pending test matters when the player returns to the running mode: the choice then equals
    // mSafeMode, but the earlier request still stands and has to be replaced. It also passes on a
    // newly chosen size.
    if (mSoftware != gGraphics.mSafeMode || gGraphics.mPendingModeChange)
        gGraphics.RequestModeChange(mSoftware, mWidth, mHeight);
    if (mRestart)
        mApp->Restart();
}

void Options::Update()
{
    // The veil reaches 0.76 in about 16 updates and the panel full strength in about 14. Closing
    // takes about 20 from full strength. The veil itself is not lowered, as Draw multiplies it by
    // mFade.
    mVeil = std::min(mVeil + 0.05f, kVeilMax);
    if (mClosing)
    {
        mFade -= 0.05f;
        if (mFade <= 0.0f)
            Kill();
    }
    else
    {
        mFade = std::min(mFade + 0.075f, 1.0f);
    }
}

bool Options::WindowedImpossible() const
{
    return gGraphics.mWindowedImpossible;
}

void Options::ShowOops(const char* text)
{
    auto* oops = new OKDialog(mApp, false);
    oops->mPicture = &mApp->mOops;
    oops->SetText(text);
    oops->RunModal();
}

// Finds the control by its address. A sender that matches none of the named controls is looked up
// among the resolution buttons, and one unknown there as well changes no choice.
void Options::Notify(Object* sender)
{
    // A click in the fade would change what the destructor applies.
    if (mClosing)
        return;
    // Set before the branches, so that a screen opened by one of them hides the panel. Branches
    // whose message should appear over the visible panel clear it again before the message goes
    // up.
    mPanelMayHide = true;
    if (sender == &mWindowedBox)
    {
        if (WindowedImpossible())
        {
            mPanelMayHide = false;
            String text;
            text.Format("Mopplet cannot run in windowed mode because: %s.",
                        gGraphics.mWindowedImpossibleReason.c_str());
            ShowOops(text.c_str());
        }
        else
        {
            mFullScreen = !mFullScreen;
        }
    }
    else if (sender == &mCursorBox)
    {
        // No copy is kept of this setting, so Draw reads the tick from gGraphics and it cannot be
        // undone by closing.
        gGraphics.SetUseCustomCursors(!gGraphics.mUseCustomCursors);
    }
    else if (sender == &mColorBlindBox)
    {
        mColorBlind = !mColorBlind;
    }
    else if (sender == &mAccelerationBox)
    {
        Acceleration();
    }
    else if (sender == &mDoneButton)
    {
        Done();
    }
    else if (sender == &mSoundSlider)
    {
        gAudio.SetSoundVolume(mSoundSlider.mValue, false);
        // A notice that comes while the last pop still sounds starts no new one, so moving the
        // slider does not cut the sound off again and again.
        if (mPreviewChannel != nullptr && !mPreviewChannel->IsPlaying())
            mPreviewChannel->Play(1.0f);
    }
    else if (sender == &mMusicSlider)
    {
        gAudio.SetMusicVolume(mMusicSlider.mValue);
    }
    else if (sender == &mCreditsButton)
    {
        (new CreditsScreen(mApp))->RunModal();
    }
    else if (sender == &mHelpButton)
    {
        ShowTutorial(mApp);
    }
    else if (sender == &mUpdateButton)
    {
        // This dialog is added without waiting for a result, so the flag has to be cleared
        // beforehand to keep the panel drawn beneath it.
        mPanelMayHide = false;
        mApp->mGadgets.Add(new UpdateCheckDialog(mApp));
    }
    else
    {
        for (int i = 0; i < kResolutions; ++i)
        {
            // While acceleration is off, a press on one of the three larger sizes changes nothing.
            if (sender != &mResolutionButtons[i] || (i > 0 && mSoftware))
                continue;
            mWidth = kResolutionWidths[i];
            mHeight = kResolutionHeights[i];
            // The buttons know nothing of each other, so the group is kept to one choice here.
            // Without this, an earlier sticky button would stay pressed beside the new one.
            for (int j = 0; j < kResolutions; ++j)
                if (j != i)
                    mResolutionButtons[j].ClearPressed();
        }
    }
    UpdateResolutionButtons();
}

// Switches mSoftware unless the machine rules acceleration out or the player answers No. The
// question comes up just when turning acceleration on against the recommendation; turning it off
// needs no answer.
void Options::Acceleration()
{
    if (gGraphics.mSafeModeRequired)
    {
        mPanelMayHide = false;
        ShowOops("This machine and/or video card cannot use hardware acceleration.");
        return;
    }
    if (gGraphics.mSafeModeRecommended && mSoftware)
    {
        mPanelMayHide = false;
        auto* question = new YesNoDialog(mApp, false);
        question->mPicture = &mApp->mAreYouSure;
        question->SetText(
            "Hardware Acceleration is not recommended for this system.  Turn acceleration on anyway?");
        const int answer = question->RunModal();
        gGraphics.ConfirmHardware();
        if (answer == 0)
            return;
    }
    mSoftware = !mSoftware;
    if (mSoftware)
        gGraphics.UnconfirmHardware();
}

// Asks about a restart when the chosen mode differs from the running one. Either answer closes the
// dialog: 1 makes the destructor restart the game, any other leaves the change as a request.
// mClosing is set after the answer, so the fade-out starts with the question settled.
void Options::Done()
{
    if (mSoftware != gGraphics.mSafeMode)
    {
        auto* question = new YesNoDialog(mApp, true);
        question->mPicture = &mApp->mContinueDialog;
        question->mPictureOffset = -5;
        question->SetText(
            "Changing HW Acceleration requires a restart.  Restart the game now (If you do not, "
            "this change will take effect next time you play)?");
        if (question->RunModal() == 1)
            mRestart = true;
        else
            mDeferred = true;
    }
    mClosing = true;
}

void Options::UpdateResolutionButtons()
{
    // Runs from the largest size down so that a fall can go on. If 1280 cannot be shown, mWidth
    // becomes 1024, which the next pass tests and may lower to 800. Counting upwards would stop
    // after one step. Index 0 is not tested and is the floor.
    for (int i = kResolutions - 1; i > 0; --i)
    {
        Button& b = mResolutionButtons[i];
        const int w = kResolutionWidths[i];
        const int h = kResolutionHeights[i];
        b.HandleMouseLeave();
        b.mDisabled = false;
        // The start-up's own test: what the dialog offers is what the display is then made at.
        const bool available = gGraphics.CanShow(w, h, mFullScreen) && !mSoftware;
        if (available)
            continue;
        b.HandleMouseLeave();
        b.mDisabled = true;
        b.ClearPressed();
        // With acceleration off the size is left alone although its button is disabled, so the
        // player's choice is still there when acceleration is turned on again.
        if (mWidth == w && !mSoftware)
        {
            mWidth = kResolutionWidths[i - 1];
            mHeight = kResolutionHeights[i - 1];
        }
    }
    Button& smallest = mResolutionButtons[0];
    smallest.mDisabled = mSoftware;
    if (mSoftware)
        smallest.ClearPressed();

    // The list disappears when the software display is running and stays chosen. If software is
    // merely chosen, the list remains, disabled and dimmed. Draw uses the same condition, and the
    // two must agree.
    const bool hidden = gGraphics.mSafeMode && mSoftware;
    for (int i = 0; i < kResolutions; ++i)
    {
        Button& b = mResolutionButtons[i];
        if (hidden)
            b.SetRect(kResolutionX, 301 + 20 * i, -1, -1);
        else
            b.SetRect(kResolutionX, 301 + 20 * i, kResolutionW, kResolutionH);
    }
    // Done last, when the loop above has settled the width. Width alone identifies a size because
    // the four widths differ.
    for (int i = 0; i < kResolutions; ++i)
        if (kResolutionWidths[i] == mWidth)
            mResolutionButtons[i].SetPressed(true);
}

void Options::Draw()
{
    // Drawn before the test that may leave the method, so the darkening stays while the panel is
    // hidden under another screen.
    if (mDimBackground)
        DialogLook::DrawBackdrop(mVeil * mFade);
    const List& gadgets = mApp->mGadgets.mList;
    // The last gadget in the list counts as the top one.
    const bool topmost = gadgets.mCount > 0 && gadgets.Get<Gadget>(gadgets.mCount - 1) == this;
    if (mPanelMayHide && !topmost)
        return;
    // Reached on top, or with the flag already clear. Clearing it here means that a gadget put
    // over the dialog later, without a notice from it, does not hide the panel.
    mPanelMayHide = false;

    const float fade = mFade;
    gGraphics.SetColor(fade);
    DialogLook::DrawLargeBox(mApp);
    mApp->mGameOptions.DrawCentered(400.0f, 170.0f);

    for (Slider* slider : {&mSoundSlider, &mMusicSlider})
    {
        const Rect& r = slider->mRect;
        mApp->mOptionSliderbar.Draw(r.x, r.y);
        // The thumb's centre runs from x + 17.5 at value 0 to x + w - 17.5 at value 1. On a track
        // 200 wide, 0.5 gives 17.5 + 82.5 = 100, the middle. Half the height is cut to a whole
        // number, so a height of 21 counts as 10.
        mApp->mSliderThumb.DrawCentered(r.x + 17.5f + slider->mValue * (r.w - 35.0f),
                                        r.y + static_cast<float>(static_cast<int>(r.h) / 2) - 1.0f);
    }
    const Font& font = mApp->mBauhaus9316;
    font.DrawRightAligned("FX Volume:", 374.0f, 222.0f);
    font.DrawRightAligned("Music Volume:", 374.0f, 247.0f);

    const bool windowedImpossible = WindowedImpossible();
    // The windowed and acceleration ticks are the opposite of the stored flags, since the fields
    // hold full screen and software.
    const struct
    {
        Button* box;
        bool ticked;
        const char* label;
        float labelY;
    } boxes[] = {
        {&mWindowedBox, !mFullScreen, "Windowed Mode", 285.0f},
        {&mCursorBox, gGraphics.mUseCustomCursors, "Custom Cursors", 314.0f},
        {&mAccelerationBox, !mSoftware, "HW Acceleration", 343.0f},
        {&mColorBlindBox, mColorBlind, "Colorblind Mode", 373.0f},
    };
    for (const auto& b : boxes)
    {
        // The windowed box is dimmed but not disabled, so that a click on it can still bring up
        // the reason. Under the mouse its frame turns yellow like the others, while its label
        // stays dim.
        const bool dim = b.box == &mWindowedBox && windowedImpossible;
        if (b.box->mMouseOver)
            gGraphics.SetColor(1.0f, 1.0f, 0.0f, fade);
        else if (dim)
            gGraphics.SetColor(1.0f, 1.0f, 1.0f, fade * 0.5f);
        Sprite* frame = mApp->mOptionCheckbox.GetFrame(b.ticked ? 1 : 0);
        if (frame != nullptr)
            frame->Draw(b.box->mRect.x, b.box->mRect.y);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, dim ? fade * 0.5f : fade);
        font.Draw(b.label, 261.0f, LabelTop(b.labelY));
        gGraphics.SetColor(fade);
    }

    if (!(gGraphics.mSafeMode && mSoftware))
    {
        static const char* const kLabels[kResolutions] = {"640 X 480", "800 X 600", "1024 X 768",
                                                          "1280 X 1024"};
        // The marker is painted before the list's picture, so the picture and the labels lie over
        // it.
        for (int i = 0; i < kResolutions; ++i)
            if (kResolutionWidths[i] == mWidth)
            {
                gGraphics.SetColor(1.0f, 1.0f, 1.0f, fade * 0.4f);
                gGraphics.FillRect(mResolutionButtons[i].mRect);
            }
        gGraphics.SetColor(fade);
        mApp->mOptionDisplayBox.Draw(430.0f, 278.0f);
        for (int i = 0; i < kResolutions; ++i)
        {
            const Button& b = mResolutionButtons[i];
            // Being disabled is tested before the mouse, so a size that cannot be chosen does not
            // light up.
            if (b.mDisabled || (i > 0 && mSoftware))
                gGraphics.SetColor(1.0f, 1.0f, 1.0f, fade * 0.5f);
            else if (b.mMouseOver)
                gGraphics.SetColor(1.0f, 1.0f, 0.0f, fade);
            else
                gGraphics.SetColor(fade);
            font.Draw(kLabels[i], 440.0f, 298.0f + 20.0f * static_cast<float>(i));
        }
        gGraphics.SetColor(fade);
    }

    DialogLook::DrawFrame(mApp->mOptionsCredits, mCreditsButton, true, mCreditsButton.mRect.x,
                          mCreditsButton.mRect.y);
    if (mApp->mUpdateChecksAllowed)
        DialogLook::DrawFrame(mApp->mOptionsUpdate, mUpdateButton, true, mUpdateButton.mRect.x,
                              mUpdateButton.mRect.y);
    DialogLook::DrawFrame(mApp->mOptionsHelp, mHelpButton, true, mHelpButton.mRect.x, mHelpButton.mRect.y);
    DialogLook::DrawFrame(mApp->mOptionsDone, mDoneButton, true, mDoneButton.mRect.x, mDoneButton.mRect.y);
    // The drawing colour is shared state; left at the fade value, it would carry over to whatever
    // is drawn next.
    gGraphics.SetColor(1.0f);
}
