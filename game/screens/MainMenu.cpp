/*
 * Shows the main menu, animates its centre panel and turns button presses into the next screen.
 * The constructor makes this object the owner of its buttons, so presses arrive in Notify, which
 * clears the mode flags, runs the dialogs a choice needs and calls one of the app's Goto methods.
 * Update watches the hovered gadget and sets the panel item and its fade, which Draw then reads.
 * Hover detection, context pictures and labels share one order of modes: classic, speed, zen,
 * rarudu. A choice that leaves the menu also disables it, while a dialog returns to a menu that is
 * still active.
 */
#include "game/screens/MainMenu.h"

#include "engine/DebugLog.h"
#include "engine/base/Math.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/ProfileManager.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Animator_Light.h"
#include "game/dialogs/ContinueGame.h"
#include "game/dialogs/DifficultyDialog.h"
#include "game/dialogs/Options.h"
#include "game/dialogs/ProfilesDialog.h"
#include "game/dialogs/ReallyQuitDialog.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/PuzzleFile.h"
#include "game/screens/SavedGame.h"
#include "platform/Files.h"

namespace
{

// Loads the config file afresh on each call, so the answer comes from the file as it is now and
// not from a copy held by the menu.
bool ReadSetting(const char* key)
{
    Registry config;
    config.Load(GameApp::kConfigFile);
    const bool value = config.GetBool(key);
    config.Close();
    return value;
}

// The tutorial as the menu shows it before a new game.
void RunTutorial(GameApp* app)
{
    (new HowToPlay(app, false, false))->RunModal();
}

} // namespace

MainMenu::MainMenu(GameApp* app) : mApp(app)
{
    mTypeName = "MainMenu";
    SetFullScreen();
    app->mMusic2.Play("Main Menu Theme", true);
    mWelcomeSign.Load(app->mProfiles.mJustCreated ? "textures\\mainmenuwelcome"
                                                  : "textures\\mainmenuwelcomeback");

    Sound* select = &app->mSoundGameSelect;
    mOptionsButton.SetupFromStrip(this, &app->mOptionsButton, 10, 420, select, &app->mSoundHiliteLow);
    mQuitButton.SetupFromStrip(this, &app->mQuitButton, 673, 420, select, &app->mSoundHiliteLow);
    mTrophyRoomButton.SetupFromStrip(this, &app->mTrophyRoomButton, 614, 512, select, &app->mSoundHiliteLow);
    mHighScoresButton.SetupFromStrip(this, &app->mHighScoresButton, 105, 512, select, &app->mSoundHiliteLow);
    mClassicButton.SetupFromStrip(this, &app->mGameButton, 43, 203, select, &app->mSoundHilite);
    mRaruduButton.SetupFromStrip(this, &app->mGameButton, 557, 203, select, &app->mSoundHilite);
    mSpeedButton.SetupFromStrip(this, &app->mGameButton, 195, 361, select, &app->mSoundHilite);
    mZenButton.SetupFromStrip(this, &app->mGameButton, 408, 361, select, &app->mSoundHilite);
    // When locked, the button is never set up and does not get this menu as its parent, which is
    // what DrawOverlay tests before it draws the swirl.
    if (app->mGlimmerjigUnlocked)
    {
        mGlimmerjigButton.SetupFromStrip(this, &app->mSecretButton, 369, 537, select, &app->mSoundHilite);
        // Not drawn until the reveal, but it takes presses meanwhile.
        mGlimmerjigButton.mHidden = app->mGlimmerjigJustUnlocked;
    }

    mBackground.UseSoftwareInSafeMode();
    mBackground.SetImage(app->mMainMenuBackground);
    // Draw paints the caption for this button at (405, 315), next to the rectangle's centre at 339
    // + 65 = 404 and 293 + 21 = 314. Move both together.
    mProfileButton.SetRect(339, 293, 130, 42);
    mProfileButton.SetClickSound(&app->mSoundClick);
    mProfileButton.SetOwner(this, true);

    for (int i = 0; i < kModes; ++i)
    {
        mGlowAngles[i] = static_cast<float>(gRandom.Get(360));
        const float r = gRandom.GetFloat(true);
        // Keeps each candy turning at 0.015 or more per update in one direction or the other, so
        // none stands still. An r of 0.4 gives 0.03 * 0.7 = 0.021, -0.4 gives -0.021, and 0 gives
        // -0.015.
        mGlowSpeeds[i] = 0.5f * r > 0.0f ? 0.03f * (0.5f * r + 0.5f) : 0.03f * (0.5f * r - 0.5f);
    }
    UpdateWelcomeText();
}

MainMenu::~MainMenu()
{
    mEffects.DeleteAll();
    // A menu replaced by a menu dies after its successor was stored.
    if (mApp->mMainMenu == this)
        mApp->mMainMenu = nullptr;
}

// Adds up glyph advances and cuts the name at the first glyph that reaches kNameWidth, even
// exactly. With advances of 20 and a limit of 100, the fifth glyph (i = 4) reaches it, so four
// characters and a "~" remain. The "~" itself is not measured. A null name becomes an empty one.
String MainMenu::ShownName(const Font& font, const String& name)
{
    String shown = name.IsNull() ? String("") : name;
    float width = 0.0f;
    for (int i = 0; i < shown.Length(); ++i)
    {
        // The cast keeps characters above 127 from turning into negative glyph numbers where char
        // is signed.
        width += font.GetGlyphAdvance(static_cast<uint8_t>(shown.CharAt(i)));
        if (width >= static_cast<float>(kNameWidth))
        {
            shown.Truncate(i);
            shown.Append("~");
            break;
        }
    }
    return shown;
}

void MainMenu::UpdateWelcomeText()
{
    const Font& font = mApp->mBauhaus9336;
    const String name = ShownName(font, mApp->mProfiles.mCurrent);
    ImageCanvas canvas;
    canvas.CreateFromText(name, font, 20, true);
    canvas.Glow(Color(0.0f, 0.0f, 0.0f, 1.0f), 5, 0.01f, false);
    canvas.Glow(Color(1.0f, 0.8f, 0.0f, 0.5f), 3, 0.01f, false);
    canvas.Smooth();
    // The text is drawn a second time, after both glows and the smoothing, so that sharp letters
    // lie on top of the softened ones.
    canvas.DrawText(name, font, 20, 20, Color(1.0f, 0.8f, 0.0f, 1.0f));
    mNameSprite.SetImage(canvas);
    mApp->ResetTimer();
}

void MainMenu::Update()
{
    mEffects.UpdateAll();

    // The reveal waits until no transition is running, then clears the flag first thing so that it
    // happens once.
    if (mApp->mGlimmerjigJustUnlocked && mApp->mTransition == nullptr)
    {
        mApp->mSoundFlash.Play(1.0f);
        mApp->mGlimmerjigJustUnlocked = false;
        mGlimmerjigButton.mHidden = false;
        const Rect& r = mGlimmerjigButton.mRect;
        const Point centre(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
        static constexpr float kSpeeds[3] = {5.0f, 3.0f, 2.0f};
        // 24 headings with three speeds each make 72 lights. Each starts 0 to 49 pixels out along
        // its heading, so the burst is not a set of clean rings.
        for (int a = 0; a < 360; a += 15)
        {
            const Point v = gMath.AngleToVector(static_cast<float>(a));
            for (float speed : kSpeeds)
            {
                auto* light = new Animator_Light(mApp);
                const float n = static_cast<float>(gRandom.Get(50));
                light->mPosition = Point(centre.x + v.x * n, centre.y + v.y * n);
                light->mVelocity = Point(v.x * speed, v.y * speed);
                light->mBrightness *= 0.5f;
                mEffects.Add(light);
            }
        }
    }

    for (int i = 0; i < kModes; ++i)
        mGlowAngles[i] += mGlowSpeeds[i];
    mSwirlAngle += 1.0f;

    // A target of -1 means that no fade is running. Fading out goes first, and fading in resumes
    // on the update after it finishes. Either way takes about 20 updates for the full range.
    if (mPanelFadeOutTo != -1.0f)
    {
        mPanelAlpha -= 0.05f;
        if (mPanelAlpha <= mPanelFadeOutTo)
        {
            mPanelAlpha = mPanelFadeOutTo;
            mPanelFadeOutTo = -1.0f;
        }
    }
    else if (mPanelFadeInTo != -1.0f)
    {
        mPanelAlpha += 0.05f;
        if (mPanelAlpha >= mPanelFadeInTo)
        {
            mPanelAlpha = mPanelFadeInTo;
            mPanelFadeInTo = -1.0f;
        }
    }
    // Set again on every update, which makes fading in the resting state: whenever no fade out is
    // pending, the panel climbs back to full.
    mPanelFadeInTo = 1.0f;

    Gadget* hover = mChildren != nullptr ? mChildren->mHover : nullptr;
    // The profile button lies on the welcome panel, so hovering it must not change the panel.
    // mLastHover is not updated for it either, so going back to the gadget hovered before counts
    // as no change.
    if (hover != mLastHover && hover != &mProfileButton)
    {
        mLastHover = hover;
        UpdateHoverIndex();
        // Moving from the welcome panel onto something without a panel keeps the welcome up, with
        // no fade.
        if (mPreviousPanelItem == kPanelWelcome && mPanelItem == kPanelNone)
            mPanelItem = kPanelWelcome;
        else if (mPanelItem != mPreviousPanelItem)
            mPanelFadeOutTo = 0.0f;
    }

    if (mPanelItem == kPanelNone)
    {
        // With no item chosen, the welcome returns on the 26th update in a row, so crossing the
        // gaps between mode buttons does not bring it up at once.
        ++mIdleUpdates;
        if (mIdleUpdates > 25)
            mPanelItem = kPanelWelcome;
    }
    else
    {
        mIdleUpdates = 0;
    }
}

void MainMenu::UpdateHoverIndex()
{
    // Saved before the item changes, because Draw goes on showing the old item until its fade out
    // ends. On the early return below both are equal, so Update starts no fade.
    mPreviousPanelItem = mPanelItem;
    const bool keepsWelcome = mProfileButton.mMouseOver || mQuitButton.mMouseOver ||
                              mOptionsButton.mMouseOver || mTrophyRoomButton.mMouseOver ||
                              mHighScoresButton.mMouseOver || mGlimmerjigButton.mMouseOver;
    if (mPanelItem == kPanelWelcome && keepsWelcome)
        return;
    // The position in this array becomes the panel item, and Draw uses it as the frame number in
    // mMainMenuContext. A new order here needs the same order in that strip and in DrawOverlay.
    const Button* modes[kModes] = {&mClassicButton, &mSpeedButton, &mZenButton, &mRaruduButton};
    mPanelItem = kPanelNone;
    for (int i = 0; i < kModes; ++i)
        if (modes[i]->mMouseOver)
            mPanelItem = i;
}

void MainMenu::Draw()
{
    gGraphics.SetColor(1.0f);
    mBackground.Draw(0.0f, 0.0f);
    if (mPanelAlpha == 0.0f)
        return;
    // While fading out, the old item is still the one to show; the new item appears only once the
    // alpha starts to rise again.
    const int item = mPanelFadeOutTo != -1.0f ? mPreviousPanelItem : mPanelItem;
    gGraphics.SetColor(mPanelAlpha);
    if (item == kPanelWelcome)
    {
        mWelcomeSign.DrawCentered(403.0f, 175.0f);
        if (mProfileButton.mMouseOver)
            gGraphics.SetColor(1.0f, 1.0f, 0.0f, mPanelAlpha);
        else
            gGraphics.SetColor(0.75f, 0.75f, 0.75f, mPanelAlpha);
        mApp->mChangeProfile.DrawCentered(405.0f, 315.0f);
        gGraphics.SetColor(mPanelAlpha);
        mNameSprite.DrawCentered(405.0f, 245.0f);
    }
    else if (item >= 0 && item < kModes)
    {
        Sprite* frame = mApp->mMainMenuContext.GetFrame(item);
        if (frame != nullptr)
            frame->DrawCentered(403.0f, 224.0f);
    }
    gGraphics.SetColor(1.0f);
}

void MainMenu::DrawOverlay()
{
    Button* modes[kModes] = {&mClassicButton, &mSpeedButton, &mZenButton, &mRaruduButton};
    gGraphics.SetColor(0.5f);
    for (int i = 0; i < kModes; ++i)
    {
        const Rect& r = modes[i]->mRect;
        Matrix m;
        // In safe mode the candies are drawn without rotation, though their angles still advance
        // in Update.
        if (!gGraphics.mSafeMode)
            m.Rotate(mGlowAngles[i]);
        m.Translate(r.x + r.w * 0.5f, r.y + r.h * 0.5f, 0.0f);
        mApp->mCandy.DrawTransformed(m);
    }
    if (mGlimmerjigButton.mParent == this && !mGlimmerjigButton.mHidden)
    {
        // Additive drawing is switched off again right away, or the labels and effects below would
        // be added to the picture too.
        gGraphics.SetAdditive(true);
        mApp->mSecretSwirl.DrawRotated(400.0f, 568.0f, mSwirlAngle, 1.0f);
        gGraphics.SetAdditive(false);
    }
    gGraphics.SetColor(1.0f);
    Sprite* labels[kModes] = {&mApp->mClassicMoppletMenu, &mApp->mSpeedMoppletMenu, &mApp->mZenMoppletMenu,
                              &mApp->mRaruduMenu};
    for (int i = 0; i < kModes; ++i)
    {
        const Rect& r = modes[i]->mRect;
        labels[i]->DrawCentered(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    }
    mEffects.DrawAll();
}

void MainMenu::Notify(Object* sender)
{
    {
        // Runs for each notification, whoever sent it. The inner block closes this Registry before
        // ReadSetting opens the same file further down.
        Registry config;
        config.Load(GameApp::kConfigFile);
        config.SetBool("AllowTrophies", true);
        config.Close();
    }

    if (sender == &mQuitButton)
    {
        (new ReallyQuitDialog(mApp, true))->RunModal();
    }
    else if (sender == &mOptionsButton)
    {
        mApp->mGadgets.Add(new Options(mApp));
    }
    else if (sender == &mProfileButton)
    {
        mApp->mProfilesDialog = new ProfilesDialog(mApp);
        mApp->mGadgets.Add(mApp->mProfilesDialog);
        mApp->mProfilesDialog->RunModal();
        // The dialog may have changed the current profile, so both the sign and the name are built
        // again once it returns.
        mWelcomeSign.Load(mApp->mProfiles.mJustCreated ? "textures\\mainmenuwelcome"
                                                       : "textures\\mainmenuwelcomeback");
        UpdateWelcomeText();
    }

    // Reached by the quit, options and profile buttons as well, since their branches do not
    // return. Each game branch below then sets just the flags it needs.
    mApp->mExpert = false;
    mApp->mContinueSavedGame = false;
    mApp->mClassicMode = false;
    mApp->mSpeedMode = false;
    mApp->mRaruduMode = false;
    mApp->mZenMode = false;
    mApp->mGlimmerjigMode = false;

    if (sender == &mGlimmerjigButton)
    {
        // This mode runs on the classic game's screen, with mClassicMode left false to tell the
        // two apart.
        mApp->mGlimmerjigMode = true;
        mApp->GotoClassicGame();
    }
    else if (sender == &mClassicButton || sender == &mSpeedButton)
    {
        const bool classic = sender == &mClassicButton;
        const bool found = HasValidSavedGame(
            mApp->mProfiles.GetPath(classic ? "SAVEGAME-MOPPLETPUZZLE.DAT" : "SAVEGAME-SPEEDMOPPLET.DAT"));
        if (found)
        {
            mApp->mContinueSavedGame = false;
            if ((new ContinueGame(mApp))->RunModal() == 1)
                mApp->mContinueSavedGame = true;
        }
        // Entered both when there is no valid save and when the player declines to continue one.
        // The dialog's second argument tells these cases apart.
        if (!mApp->mContinueSavedGame)
        {
            mApp->mExpert = false;
            // Read before the difficulty dialog runs, so a change to the setting made meanwhile
            // does not affect this start.
            const bool skipTutorial = ReadSetting("SkipTutorial");
            auto* difficulty = new DifficultyDialog(mApp, !found);
            if (difficulty->RunModal() == 1)
                mApp->mExpert = true;
            if (!skipTutorial)
            {
                difficulty->mDimBackground = false;
                RunTutorial(mApp);
            }
        }
        if (classic)
        {
            mApp->mClassicMode = true;
            mApp->GotoClassicGame();
        }
        else
        {
            mApp->mSpeedMode = true;
            mApp->GotoSpeedGame();
        }
    }
    else if (sender == &mZenButton)
    {
        // Unlike classic and speed, a valid save is continued without asking, and the tutorial
        // setting is checked even then.
        mApp->mContinueSavedGame = HasValidSavedGame(mApp->mProfiles.GetPath("SAVEGAME-ZENMOPPLET.DAT"));
        if (!ReadSetting("SkipTutorial"))
            RunTutorial(mApp);
        mApp->mZenMode = true;
        mApp->GotoZenGame();
    }
    else if (sender == &mRaruduButton)
    {
        // A damaged puzzle file is told before anything else; the menu and the saved game stay as they are.
        PuzzleRecords records;
        PuzzleFileFault fault;
        if (!ReadPuzzleFile(records, fault))
        {
            ShowPuzzleFileFault(mApp, fault);
            return;
        }
        mApp->mContinueSavedGame = HasValidSavedGame(mApp->mProfiles.GetPath("SAVEGAME-RARUDU.DAT"));
        mApp->mRaruduMode = true;
        mApp->GotoRaruduGame();
    }
    else if (sender == &mTrophyRoomButton)
    {
        mApp->GotoTrophyRoom();
    }
    else if (sender == &mHighScoresButton)
    {
        mApp->GotoHighScores();
    }
    else
    {
        // Senders that only opened a dialog end here, which leaves the menu enabled for the next
        // press.
        return;
    }
    // Leaving: no further input while the transition replaces the menu.
    HandleMouseLeave();
    mDisabled = true;
}

bool MainMenu::HasValidSavedGame(const String& path)
{
    return SavedGame::HasValidSavedGame(*mApp, path);
}
