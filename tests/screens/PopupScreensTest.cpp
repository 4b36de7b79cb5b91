// The popups, menus and end-of-game screens over a game screen in the real loaded game, safe mode: the
// level-up's rising dings, the in-game menu's and the save notice's answers, the pause, the name entry
// typed into and the high-score tables; each writes a picture next to the test binary. And the game quit
// with any of its dialogs or popups open leaves nothing of them behind.
#include "engine/audio/Sound.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/dialogs/ContinueGame.h"
#include "game/dialogs/CreditsScreen.h"
#include "game/dialogs/DifficultyDialog.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/GameWillBeSaved.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/OKDialog.h"
#include "game/dialogs/Options.h"
#include "game/dialogs/PauseScreen.h"
#include "game/dialogs/ProfilesDialog.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/dialogs/UpdateCheckDialog.h"
#include "game/dialogs/YesNoDialog.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "game/screens/GameScreenPopups.h"
#include "game/screens/HighScores.h"
#include "platform/Messages.h"
#include "platform/Sound.h"
#include "platform/Window.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// Defined only where the compiler knows __has_feature and builds with the address sanitizer.
// Elsewhere the macro stays undefined, and the quit test at the end runs without its leak count.
#define MOPPLET_LEAK_CHECK 1
#endif
#endif

using testing_support::Scenario;

namespace
{

// Read once before the tests run, so a later change of the working directory does not move the
// pictures.
const std::string gShotFolder = std::filesystem::current_path().string();

using screen_driver::kNoAnswer;

// Builds the game screen by hand instead of through the menus. The fixture owns the scenario and
// the probe; what is added with new belongs to the game's gadget list and leaves through it.
class PopupScreensTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in here skips the test body, but TearDown still runs, which is why
        // that one checks mGame for null.
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        ASSERT_TRUE(gGraphics.mSafeMode);
        mGame->mProfiles.Load("Profiles\\CONFIG.CFG");
        // The name entry test expects this name already in the box and deletes it letter by
        // letter.
        mGame->mProfiles.Add("Tester");
        mProbe = std::make_unique<screen_driver::Backstop>();
        // The list gets a bare pointer to an object the fixture owns, so TearDown must take it out
        // again before the probe is reset.
        mGame->mGadgets.Add(mProbe.get());
        mGame->mClassicMode = true;
        mGame->mCurrentHighScores = &mGame->mPuzzleHighScores;
        mScreen = new GameInterface(mGame);
        mScreen->mMenuButton.SetRect(0, 550, 113, 49);
        mGame->mGameScreen = mScreen;
        mGame->mGadgets.Add(mScreen);
        Passes(5);
    }
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            // The popups go with their screen, and the screens as a switch would take them.
            if (GameInterface* screen = mGame->mGameScreen)
            {
                if (screen->mNoMovesPopup != nullptr)
                    screen->mNoMovesPopup->Kill();
                if (screen->mLevelupPopup != nullptr)
                    screen->mLevelupPopup->Kill();
            }
            // Copied before the close, so that the wait below asks about the same three screens
            // whatever the close does to the game's own pointers.
            Gadget* const screens[3] = {mGame->mGameScreen, mGame->mGameOverScreen, mGame->mHighScoresScreen};
            mGame->CloseAllScreens();
            for (int i = 0; i < 100 && (Held(screens[0]) || Held(screens[1]) || Held(screens[2])); ++i)
                Passes(1);
            // Taken out at one update, deleted at the next.
            Passes(2);
            mGame->mGadgets.Remove(mProbe.get());
        }
        mProbe.reset();
        mScenario.Finish();
    }

    // One Advance counts as one pass and moves the clock by 10: Passes(40) is 40 passes and 400 on
    // the clock.
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            mScenario.Advance(10);
    }
    void Click(float x, float y) { screen_driver::Click(mScenario, x, y); }
    // Hands back the answer of the modal run. A run nobody answers within bound updates is ended
    // by the probe and gives kNoAnswer, so a broken button fails the test instead of hanging it.
    int Run(Gadget* g, const std::function<int()>& run, int bound)
    {
        return mProbe->Run(mScenario, g, run, bound);
    }
    bool Held(const Gadget* g) const { return screen_driver::Held(mGame, g); }
    // Looks for at most 300 updates and returns how many it took, which lets the tests tell a
    // gadget that goes at once from one that fades.
    int PassesUntilGone(const Gadget* g) { return mProbe->UpdatesUntilGone(mScenario, mGame, g, 300); }
    // The assertion returns from this helper only: a picture that cannot be written fails the
    // test, but the lines after the call still run.
    void Shot(const char* name) { ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/" + name)); }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    // Borrowed, and dangling once the screens are closed. TearDown therefore goes by
    // mGame->mGameScreen.
    GameInterface* mScreen = nullptr;
    std::unique_ptr<screen_driver::Backstop> mProbe;
};

TEST_F(PopupScreensTest, LevelupDingsClimbInNinthsAndTheReleaseIsShown)
{
    mScreen->mLevel = 12;
    mScreen->mCapacity = 120.0f;
    mScreen->mFill = 119.0f;
    auto* popup = new Levelup(mScreen);
    // The screen is told of the popup as well, so that TearDown can kill it when an assertion ends
    // the test early.
    mScreen->mLevelupPopup = popup;
    mGame->mGadgets.Add(popup);
    Sound& ding = mGame->mSoundBonusTing;
    // The probe's callback below reads a channel of this sound, so there has to be one.
    ASSERT_GT(ding.mChannels.mCount, 0);
    std::vector<double> rates;
    int lastFlash = 0;
    // A ding restarts the glowing picture's timer; the channel it played on is the last one taken.
    mProbe->mEach = [&]
    {
        // Held comes first: once the popup is out of the list it may be deleted, and mKilled must
        // not be read then.
        if (!Held(popup) || popup->mKilled)
            return;
        // Between dings the timer does not rise, so a higher reading than last time is a new ding.
        // Readings of 30, 29, 28, 30 after a 0 count as two.
        if (popup->mFlashTimer > lastFlash)
        {
            auto* channel = ding.mChannels.Get<SoundChannel>(ding.mNextChannel - 1);
            uint32_t hz = 0;
            channel->mBuffer->GetFrequency(&hz);
            // Stored as a ratio to the channel's base frequency, so 1.0 is the sound at its own
            // pitch.
            rates.push_back(static_cast<double>(hz) / channel->mBaseFrequency);
        }
        lastFlash = popup->mFlashTimer;
    };
    for (int i = 0; i < 2000 && popup->mState < 7; ++i)
        Passes(1);
    ASSERT_EQ(popup->mState, 7);
    // At least, not exactly: the screen may hold other effects besides the released eyes.
    EXPECT_GE(mScreen->mEffects.Count(), Levelup::kReleasedEyes);
    Passes(120);
    Shot("Popups_LevelupRelease.png");
    for (int i = 0; i < 2000 && Held(popup); ++i)
        Passes(1);
    // The callback holds references to locals of this test, and the probe goes on updating during
    // TearDown, so it is cleared before they go out of scope.
    mProbe->mEach = nullptr;
    ASSERT_EQ(rates.size(), 10u);
    // Each ding is a ninth higher than the one before: 1.0 for k = 0, about 1.333 for k = 3 and
    // about 2.0 for k = 9, the last of the ten.
    for (size_t k = 0; k < rates.size(); ++k)
        EXPECT_NEAR(rates[k], 1.0 + 0.111111 * static_cast<double>(std::min<size_t>(k, 9)), 0.002) << k;
}

TEST_F(PopupScreensTest, NoMovesSignAndButtonAreShown)
{
    mScreen->mScrambles = 1;
    auto* popup = new NoMoves(mScreen);
    mScreen->mNoMovesPopup = popup;
    mGame->mGadgets.Add(popup);
    // The sign waits for its button in state 3. The press below has to move it on to state 4.
    for (int i = 0; i < 400 && popup->mState != 3; ++i)
        Passes(1);
    ASSERT_EQ(popup->mState, 3);
    Passes(20);
    Shot("Popups_NoMoves.png");
    // The button takes its press; the menu button is left to the screen.
    const Rect& b = popup->mScrambleButton.mRect;
    Click(b.x + b.w / 2, b.y + b.h / 2);
    Passes(2);
    EXPECT_EQ(popup->mState, 4);
}

TEST_F(PopupScreensTest, InGameMenuAnswersAndGoesOrFades)
{
    // Added to the list without a modal run, so the test itself counts the passes and can take the
    // picture at rest.
    auto* shown = new GameMenu(mGame);
    mGame->mGadgets.Add(shown);
    Passes(40);
    // Both are compared exactly: 40 passes must be enough for the menu to stop sliding and for the
    // darkness to stop at its end value.
    EXPECT_EQ(shown->mSlide, 0.0f);
    EXPECT_EQ(shown->mFade, 0.76f);
    Shot("Popups_GameMenu.png");
    shown->Kill();
    PassesUntilGone(shown);

    // Choosing the main menu answers 1 and normally kills the menu at once. In zen mode the same
    // answer lets it fade, as the return button does with its 0.
    struct
    {
        const char* name;
        float x, y;
        bool zen;
        int result;
        bool goesAtOnce;
    } const cases[] = {{"return", 400, 277, false, 0, false},
                       {"main menu", 400, 419, false, 1, true},
                       {"main menu in zen", 400, 419, true, 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mGame->mZenMode = c.zen;
        auto* menu = new GameMenu(mGame);
        // Clicked before the run starts, because RunModal comes back only with an answer.
        Click(c.x, c.y);
        ASSERT_EQ(Run(
                      menu, [menu] { return menu->RunModal(); }, 300),
                  c.result);
        // The menu can still be read here: a killed gadget is deleted by a later update, not
        // inside the run. That takes 1 update when killed, 20 when fading.
        EXPECT_EQ(menu->mKilled, c.goesAtOnce);
        EXPECT_EQ(PassesUntilGone(menu), c.goesAtOnce ? 1 : 20);
    }
    mGame->mZenMode = false;

    // Off the buttons nothing answers.
    auto* menu = new GameMenu(mGame);
    // The first point lies below the main menu button, the second level with the return button but
    // left of it. The run must last until the probe ends it after 80 updates.
    Click(400, 500);
    Click(150, 277);
    EXPECT_EQ(Run(
                  menu, [menu] { return menu->RunModal(); }, 80),
              kNoAnswer);
    PassesUntilGone(menu);
}

TEST_F(PopupScreensTest, SaveNoticeKeepsTheMenusDarknessAndClosesOnOK)
{
    auto* notice = new GameWillBeSaved(mGame);
    // The darkness at which the in-game menu comes to rest. The notice must hold it over the next
    // passes rather than darken again from nothing.
    notice->mFade = 0.76f;
    mGame->mGadgets.Add(notice);
    Passes(3);
    EXPECT_EQ(notice->mFade, 0.76f);
    Shot("Popups_SaveNotice.png");
    EXPECT_LE(mGame->mBauhaus9316.GetTextSize(notice->mText).x, 250.0f);
    // Taken out again so that it enters its modal run from outside the list, as the menus above
    // do.
    mGame->mGadgets.Remove(notice);
    Click(400, 406);
    ASSERT_EQ(Run(
                  notice, [notice] { return notice->RunModal(); }, 300),
              1);
    EXPECT_TRUE(notice->mClosing);
    EXPECT_EQ(PassesUntilGone(notice), 20);
}

TEST_F(PopupScreensTest, PauseTakesTheFirstKeyOrClickAndOnlyResumes)
{
    // Losing the focus sends the loop to sleep; the paused picture is still drawn and shown once, at once.
    mGame->mActive = false;
    mGame->mSuspendWhenInactive = true;
    // Counted before the pause: the first pass may add one shown picture, the three after it none.
    const int presents = gGraphics.mPresentCount;
    mScreen->SetPaused(1);
    Passes(1);
    EXPECT_EQ(gGraphics.mPresentCount, presents + 1);
    Passes(3);
    EXPECT_EQ(gGraphics.mPresentCount, presents + 1);
    // PixelAt takes pixels of the real picture, so the game coordinates (50, 240) are scaled
    // first. The mask below drops the top byte and leaves only the colour, which must be black.
    const uint32_t band = gGraphics.PixelAt(static_cast<int>(50 * gGraphics.mScaleWidth),
                                            static_cast<int>(240 * gGraphics.mScaleHeight));
    EXPECT_EQ(band & 0xFFFFFFu, 0u);
    // Made active again before resuming, so that the key and click cases below run with a loop
    // that is awake.
    mGame->mActive = true;
    mGame->mSuspendWhenInactive = false;
    mGame->mGadgets.mList.Get<PauseScreen>(mGame->mGadgets.mList.mCount - 1)->Resume();
    ASSERT_FALSE(mScreen->IsPaused());
    Passes(2);

    for (const bool byKey : {true, false})
    {
        SCOPED_TRACE(byKey ? "key" : "click");
        mScreen->SetPaused(1);
        ASSERT_TRUE(mScreen->IsPaused());
        // The pause was added last and so is the last in the list. The type name is checked before
        // the pointer is used further.
        auto* pause = mGame->mGadgets.mList.Get<PauseScreen>(mGame->mGadgets.mList.mCount - 1);
        ASSERT_STREQ(pause->mTypeName, "PauseScreen");
        EXPECT_EQ(mGame->mKeyboardFocus, pause);
        Passes(3);
        if (byKey)
            Shot("Popups_Pause.png");
        if (byKey)
            mScenario.Post(plat::WM_CHAR, 'p', 0);
        else
            Click(400, 300);
        Passes(1);
        EXPECT_TRUE(pause->mKilled);
        EXPECT_FALSE(mScreen->IsPaused());
        EXPECT_EQ(mGame->mKeyboardFocus, mScreen);
        Passes(3);
        // Still running three passes later: the key or click that ended the pause must not reach
        // the screen as well and pause it again.
        EXPECT_FALSE(mScreen->IsPaused());
    }
}

TEST_F(PopupScreensTest, GameOverRingThenTheTypedNameEntersTheTable)
{
    mScreen->mScore = 1234567;
    mScreen->AddScore(0);
    auto* over = new GameOver(mGame);
    mGame->mGameOverScreen = over;
    mGame->mGadgets.Add(over);
    EXPECT_STREQ(over->mScoreText.c_str(), "1,234,567");
    for (int i = 0; i < 400 && !over->mAskName; ++i)
        Passes(1);
    ASSERT_TRUE(over->mAskName);
    Passes(60);
    Shot("Popups_GameOver.png");

    HighScoreDialog* dialog = nullptr;
    int shown = 0;
    bool typed = false;
    // The game-over screen runs the dialog from inside its own update, so the test gets no turn
    // until it closes. All typing is therefore done from this callback.
    mProbe->mEach = [&]
    {
        if (typed)
            return;
        auto* top = mGame->mGadgets.mList.Get<Gadget>(mGame->mGadgets.mList.mCount - 1);
        if (dialog == nullptr && std::string(top->mTypeName) == "HighScoreDialog")
        {
            dialog = static_cast<HighScoreDialog*>(top);
            // From here the dialog has 2000 updates to be answered before the probe ends its run.
            mProbe->Watch(dialog, 2000);
        }
        if (dialog == nullptr || dialog->mIntro)
            return;
        // True once only, at the tenth update after the intro. If the picture then fails, the
        // assertion leaves the callback with nothing typed, and the watch ends the run.
        if (++shown == 10)
        {
            EXPECT_STREQ(dialog->mNameBox.mText.c_str(), "Tester");
            ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Popups_NameEntry.png"));
            // Six backspaces for the six letters of Tester.
            for (int i = 0; i < 6; ++i)
                mScenario.Post(plat::WM_CHAR, plat::VK_BACK, 0);
            for (const char ch : std::string("Zoe"))
                mScenario.Post(plat::WM_CHAR, static_cast<uint32_t>(ch), 0);
            mScenario.Post(plat::WM_CHAR, plat::VK_RETURN, 0);
            typed = true;
        }
    };
    // The name entry runs modally inside an update; its passes need the clock to move by itself.
    mScenario.Clock().SetStep(5);
    for (int i = 0; i < 600 && !over->mDisabled; ++i)
        Passes(1);
    mScenario.Clock().SetStep(0);
    mProbe->mEach = nullptr;
    mProbe->Watch(nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(over->mDisabled);
    // The entry fades out and goes by itself.
    EXPECT_TRUE(Held(dialog));
    // At most 20, not exactly: part of the fade may be over before the counting starts.
    EXPECT_LE(PassesUntilGone(dialog), 20);
    EXPECT_FALSE(Held(dialog));
    EXPECT_STREQ(mGame->mPuzzleHighScores.GetName(0).c_str(), "Zoe");
    EXPECT_EQ(mGame->mPuzzleHighScores.GetScore(0), 1234567);
    EXPECT_EQ(mGame->mPuzzleHighScores.GetScore(4), 37220);
}

TEST_F(PopupScreensTest, HighScoresShowBothTablesAndCutLongNamesToTheirBox)
{
    const String longName("Wilhelmina Wallaby-Wobblesworth the Third");
    // A name that fitted would come back whole, and the checks below would prove nothing.
    ASSERT_GT(mGame->mBauhaus9316.GetTextWidth(longName), HighScores::kNameWidth);
    mGame->mPuzzleHighScores.Insert(longName, 99999);
    const String cut = HighScores::FittingName(mGame, longName);
    EXPECT_LE(mGame->mBauhaus9316.GetTextWidth(cut), HighScores::kNameWidth);
    EXPECT_GT(cut.Length(), 5);
    // Found at position 0, so the cut name is a plain beginning of the long one with nothing put
    // in its place.
    EXPECT_EQ(std::string(longName.c_str()).rfind(cut.c_str(), 0), 0u);
    EXPECT_STREQ(HighScores::FittingName(mGame, "Ann").c_str(), "Ann");

    mGame->CloseAllScreens();
    Passes(2);
    mGame->OpenHighScores();
    HighScores* scores = mGame->mHighScoresScreen;
    ASSERT_NE(scores, nullptr);
    Passes(100);
    Shot("Popups_HighScores.png");
    Click(400, 560);
    Passes(2);
    EXPECT_TRUE(scores->mDisabled);
}

// Among the application's objects, which update inside every modal run: once the dialog has been up a
// while, the window's close; a run the close did not end is ended later so the test cannot hang.
class QuitLater : public Object
{
public:
    QuitLater(GameApp* app, Scenario& scenario, std::function<bool()> open)
        : mApp(app), mScenario(scenario), mOpen(std::move(open))
    {
    }
    // Update 60 notes whether the dialog is open and then posts the close, in that order, so the
    // note cannot be spoiled by the quit. From update 600 on, whatever is still in a modal run is
    // ended and marked as stuck.
    void Update() override
    {
        ++mUpdates;
        if (mUpdates == kQuitAt)
        {
            mWasOpen = mOpen();
            mScenario.Post(plat::WM_CLOSE);
        }
        if (mUpdates < kGiveUpAt)
            return;
        for (int i = 0; i < mApp->mGadgets.mList.mCount; ++i)
            if (Gadget* g = mApp->mGadgets.mList.Get<Gadget>(i); g->mInModal)
            {
                g->EndModal(kNoAnswer);
                mStuck = true;
            }
    }
    static constexpr int kQuitAt = 60;
    static constexpr int kGiveUpAt = 600;
    GameApp* mApp;
    Scenario& mScenario;
    std::function<bool()> mOpen;
    int mUpdates = 0;
    bool mWasOpen = false;
    bool mStuck = false;
};

using QuitWithADialogOpen = screen_driver::LoadedGameTest<>;

// Makes the check for one dialog type, to be called later: the game it looks into does not exist
// yet when the table of cases is built.
template <typename T> std::function<bool(GameApp&)> Shows()
{
    return [](GameApp& app) { return screen_driver::Live<T>(&app) != nullptr; };
}

// Whatever is open when the game quits (its run ended by the quit, or none running) is deleted with the
// game, once: the sanitizers find nothing left and nothing freed twice.
TEST_F(QuitWithADialogOpen, NothingOfItIsLeftBehind)
{
    using screen_driver::GameMode;
    const struct
    {
        const char* name;
        bool inGame;
        std::function<void(GameApp&)> open; // returns when the dialog is up, or when its run has ended
        std::function<bool(GameApp&)> shown;
    } cases[] = {
        // Those without a run of their own, several at once.
        {"options, name entry and update check", false,
         [](GameApp& a)
         {
             a.mGadgets.Add(new Options(&a));
             a.mGadgets.Add(new NewProfileDialog(&a));
             a.mGadgets.Add(new UpdateCheckDialog(&a));
         },
         [](GameApp& a)
         { return Shows<Options>()(a) && Shows<NewProfileDialog>()(a) && Shows<UpdateCheckDialog>()(a); }},
        {"profiles", false,
         [](GameApp& a)
         {
             a.mProfilesDialog = new ProfilesDialog(&a);
             a.mGadgets.Add(a.mProfilesDialog);
             a.mProfilesDialog->RunModal();
         },
         Shows<ProfilesDialog>()},
        {"credits", false, [](GameApp& a) { (new CreditsScreen(&a))->RunModal(); }, Shows<CreditsScreen>()},
        {"question", false,
         [](GameApp& a)
         {
             auto* d = new YesNoDialog(&a, true);
             d->SetText("Delete this profile?");
             d->RunModal();
         },
         Shows<YesNoDialog>()},
        {"message", false, [](GameApp& a) { (new OKDialog(&a, true))->RunModal(); }, Shows<OKDialog>()},
        {"continue game", false, [](GameApp& a) { (new ContinueGame(&a))->RunModal(); },
         Shows<ContinueGame>()},
        {"difficulty", false, [](GameApp& a) { (new DifficultyDialog(&a, true))->RunModal(); },
         Shows<DifficultyDialog>()},
        {"in-game menu", true, [](GameApp& a) { GameScreenPopups::RunGameMenu(a); }, Shows<GameMenu>()},
        {"save notice", true, [](GameApp& a) { GameScreenPopups::RunSaveNotice(a); },
         Shows<GameWillBeSaved>()},
        {"pause, level-up and no moves", true,
         [](GameApp& a)
         {
             GameScreenPopups::OpenLevelup(*a.mGameScreen);
             GameScreenPopups::OpenNoMoves(*a.mGameScreen);
             GameScreenPopups::OpenPauseScreen(a);
         },
         [](GameApp& a) { return Shows<Levelup>()(a) && Shows<NoMoves>()(a) && Shows<PauseScreen>()(a); }},
        {"trophy", true, [](GameApp& a) { GameScreenPopups::ShowTrophy(*a.mGameScreen, 3); },
         Shows<TrophyPopup>()},
        {"high score", true, [](GameApp& a) { (new HighScoreDialog(&a))->RunModal(); },
         Shows<HighScoreDialog>()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartGame(true);
        mGame->mProfiles.Add("Tester");
        if (c.inGame)
        {
            ASSERT_NE(Open(GameMode::kClassic), nullptr);
        }
        // Lives on the stack while the game's objects point to it, so FinishGame has to come
        // before the end of this round.
        QuitLater quit(mGame, mScenario, [&] { return c.shown(*mGame); });
        AddToGame(&quit);
        // Modal runs only read the clock: it moves by itself.
        mScenario.Clock().SetStep(5);
        // With a modal run this returns only after the quit has ended it, and the close is posted
        // from inside. Without one it returns at once, and the passes below bring the updates up
        // to the close.
        c.open(*mGame);
        EXPECT_TRUE(PassUntil([&] { return mGame->mQuit.load(); }, QuitLater::kGiveUpAt));
        mScenario.Clock().SetStep(0);
        EXPECT_TRUE(quit.mWasOpen) << "it was not open when the game quit";
        EXPECT_FALSE(quit.mStuck) << "its run outlived the quit";
        FinishGame();
#ifdef MOPPLET_LEAK_CHECK
        // Asked after FinishGame, when the dialogs should be deleted. This form of the check
        // reports and carries on, so it can be repeated for each case and a leak is put down to
        // the case that made it.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "something of it was left behind";
#endif
    }
}

} // namespace
