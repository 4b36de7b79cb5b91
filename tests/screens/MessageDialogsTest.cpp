// The game's message dialogs over the real loaded game in safe mode: the button that ends each run and its
// value, presses that must do nothing, the veil, fade and slide, the quit dialog's creature, and a picture
// of a question written next to the test binary.
#include "engine/audio/Sound.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/ContinueGame.h"
#include "game/dialogs/DialogLook.h"
#include "game/dialogs/DifficultyDialog.h"
#include "game/dialogs/OKDialog.h"
#include "game/dialogs/ReallyQuitDialog.h"
#include "game/dialogs/YesNoDialog.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

// Taken before any test moves into its program folder.
const std::string gShotFolder = std::filesystem::current_path().string();

using screen_driver::kNoAnswer;

// One dialog of any kind, reached through what every kind has.
struct Dialog
{
    // Borrowed: nothing here frees it. A dialog that never enters a gadget manager has to be
    // deleted by the test, as VeilFadeAndSlideRunTheirCourse does.
    Gadget* gadget = nullptr;
    // The functions below hold the dialog's raw pointer, so none of them may be called once the
    // dialog has been deleted.
    std::function<int()> run;
    std::function<bool()> closing;
    std::function<float()> fade;
    std::function<float()> backdrop;
    std::function<float()> slide;
};

// Keeps the concrete type inside the lambdas, because the fields they read are reached through T
// and not through Gadget. T needs RunModal, mClosing, mFade and mBackdrop; a kind without them
// does not compile.
template <class T> Dialog Wrap(T* d)
{
    Dialog w;
    w.gadget = d;
    w.run = [d] { return d->RunModal(); };
    w.closing = [d] { return d->mClosing; };
    w.fade = [d] { return d->mFade; };
    w.backdrop = [d] { return d->mBackdrop; };
    // A constant for the kinds that do not slide. Make replaces it for ContinueGame and
    // DifficultyDialog, which have an mSlide.
    w.slide = [] { return 0.0f; };
    return w;
}

// Some kinds share a class and differ only in the flag that Make passes to the constructor.
enum Kind
{
    kYesNo,
    kYesNoUndimmed,
    kOK,
    kContinue,
    kDifficulty,
    kDifficultyInPlace,
    kReallyQuit,
};

// The new dialog is in no manager yet, so the caller either runs it or updates and deletes it by
// hand.
Dialog Make(GameApp* app, Kind kind)
{
    switch (kind)
    {
    case kYesNo:
    case kYesNoUndimmed:
    {
        // The flag is true for kYesNo and false for kYesNoUndimmed, so one branch serves both.
        auto* d = new YesNoDialog(app, kind == kYesNo);
        d->SetText("Delete this profile?");
        return Wrap(d);
    }
    case kOK:
        return Wrap(new OKDialog(app, true));
    case kContinue:
    {
        auto* d = new ContinueGame(app);
        Dialog w = Wrap(d);
        w.slide = [d] { return d->mSlide; };
        return w;
    }
    case kDifficulty:
    case kDifficultyInPlace:
    {
        // True lets the question rise from 600 units below with no veil yet; false puts it at
        // slide 0 under the full veil from the start.
        auto* d = new DifficultyDialog(app, kind == kDifficulty);
        Dialog w = Wrap(d);
        w.slide = [d] { return d->mSlide; };
        return w;
    }
    case kReallyQuit:
        return Wrap(new ReallyQuitDialog(app, true));
    }
    // Reached only by a value outside the enum. The result has a null gadget and empty functions,
    // and calling an empty std::function throws.
    return Dialog();
}

// Compares red, green and blue one by one and ignores the top byte. The tolerance is inclusive:
// with 6, a wanted 48 accepts 42 to 54.
bool Near(uint32_t pixel, int r, int g, int b, int tolerance)
{
    const int got[3] = {static_cast<int>((pixel >> 16) & 0xFFu), static_cast<int>((pixel >> 8) & 0xFFu),
                        static_cast<int>(pixel & 0xFFu)};
    const int want[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tolerance)
            return false;
    return true;
}

// The dialog veil (0, 0, 0.25) at 0.76 over a pixel of the screen behind.
bool Veiled(uint32_t pixel, uint32_t behind, int tolerance)
{
    const auto channel = [](uint32_t p, int shift) { return static_cast<float>((p >> shift) & 0xFFu); };
    // The share of the old pixel that survives the veil. A channel of 200 comes to about 48 in red
    // and green; blue also gains 0.25 * 255 * 0.76, about 48, and ends near 96. The casts cut off
    // fractions, which the tolerance has to absorb.
    const float keep = 1.0f - 0.76f;
    return Near(pixel, static_cast<int>(channel(behind, 16) * keep),
                static_cast<int>(channel(behind, 8) * keep),
                static_cast<int>(channel(behind, 0) * keep + 0.25f * 255.0f * 0.76f), tolerance);
}

// Runs each test against one loaded game with a Backstop among its gadgets. The tests use the
// backstop's mUpdates as their clock and its mPresses to prove that no click got past a dialog.
class MessageDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        ASSERT_TRUE(gGraphics.mSafeMode);
        mProbe = std::make_unique<screen_driver::Backstop>();
        // Added before any dialog exists, so every dialog of a test comes after it in the manager.
        mGame->mGadgets.Add(mProbe.get());
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a fatal failure in SetUp, and a failed start leaves
        // mGame null.
        if (mGame != nullptr)
            mGame->mGadgets.Remove(mProbe.get());
        // The fixture owns the backstop while the manager only refers to it, so it is taken out of
        // the manager first and destroyed afterwards.
        mProbe.reset();
        mScenario.Finish();
    }

    void Click(float x, float y) { screen_driver::Click(mScenario, x, y); }
    // Blocks until the dialog answers or boundUpdates have passed; in the second case the result
    // is kNoAnswer. Clicks meant for the run must therefore be queued before the call.
    int Run(const Dialog& d, int boundUpdates)
    {
        return mProbe->Run(mScenario, d.gadget, d.run, boundUpdates);
    }
    bool Held(const Gadget* g) const { return screen_driver::Held(mGame, g); }
    int UpdatesUntilGone(const Gadget* g) { return mProbe->UpdatesUntilGone(mScenario, mGame, g, 200); }
    // The presented pixel under a logical point.
    static uint32_t PixelAtLogical(float x, float y)
    {
        // Scales from logical units to window pixels and cuts off the fraction: at a scale of
        // 1.28, x = 10 reads column 12.
        return gGraphics.PixelAt(static_cast<int>(x * gGraphics.mScaleWidth),
                                 static_cast<int>(y * gGraphics.mScaleHeight));
    }
    // FNV-1a over the presented pixels of a logical rectangle.
    static uint64_t RegionHash(float x0, float y0, float x1, float y1)
    {
        uint64_t h = 1469598103934665603ull;
        // Takes one sample per logical unit, with the right and bottom edges left out, so 320 to
        // 480 by 314 to 340 gives 160 * 26 = 4160 samples. Each step mixes in a whole 32-bit
        // pixel, and the order counts, so a hash is only good for comparison with another of the
        // same rectangle.
        for (float y = y0; y < y1; y += 1.0f)
            for (float x = x0; x < x1; x += 1.0f)
                h = (h ^ PixelAtLogical(x, y)) * 1099511628211ull;
        return h;
    }

    // The program-drawn cursor at a logical point over what is on screen, written as a picture. The game's
    // cursor sheet has soft edges: its half-transparent texels must show blended with the frame, neither
    // the frame's pixel nor the texel's own colour.
    void ShotWithCursor(const std::string& shot, float x, float y)
    {
        plat::ScreenRect client;
        ASSERT_TRUE(plat::GetClientRectOnScreen(gGraphics.mWindow, client));
        const int px = static_cast<int>(x * gGraphics.mScaleWidth);
        const int py = static_cast<int>(y * gGraphics.mScaleHeight);
        // The override takes screen coordinates, hence the client area's corner plus the position
        // inside the window.
        plat::OverridePointerPosition(true, client.left + px, client.top + py);
        gGraphics.SetUseCustomCursors(true);
        // One update with the cursor switched on, so that there is a frame with the cursor in it
        // to copy.
        mScenario.Advance(10);
        std::vector<uint32_t> shown;
        std::vector<uint32_t> sheet;
        int cursor = 0;
        {
            // The picture, the sheet and the cursor's index are copied under one lock so that they
            // belong together. The checks below then work on the copies without holding it.
            std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
            shown = gGraphics.mCursorManager.Shown();
            sheet = gGraphics.mCursorManager.Sheet();
            cursor = gGraphics.mCursorManager.Current();
        }
        const uint32_t* frame = gGraphics.Pixels();
        // Both settings are put back before the first assertion that could leave the function, or
        // a failure would carry the forced pointer into the rest of the test.
        gGraphics.SetUseCustomCursors(false);
        plat::OverridePointerPosition(false);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(shown.size(), static_cast<size_t>(gGraphics.mWidth * gGraphics.mHeight));
        EXPECT_TRUE(Scenario::WritePng(shot, shown.data(), gGraphics.mWidth, gGraphics.mHeight)) << shot;
        int soft = 0;
        int blended = 0;
        for (int ty = 0; ty < 64; ++ty)
            for (int tx = 0; tx < 64; ++tx)
            {
                // The sheet is 320 texels wide and each cursor takes 64 of them, so five fit side
                // by side. Cursor 2 at tx = 3, ty = 1 is entry 320 + 128 + 3 = 451.
                const uint32_t texel = sheet[static_cast<size_t>(ty * 320 + cursor * 64 + tx)];
                const uint32_t alpha = texel >> 24;
                const int sx = px - 32 + tx;
                // The picture is centred on the pointer across and sits 3 pixels lower down, so
                // texel (32, 29) falls exactly on the pointer.
                const int sy = py + 3 - 32 + ty;
                // Only alphas from 9 to 239 count. A nearly clear or nearly solid texel can round
                // to the frame's pixel or to its own colour even when it is blended correctly.
                // Texels outside the window have no pixel to compare.
                if (alpha <= 8 || alpha >= 240 || sx < 0 || sy < 0 || sx >= gGraphics.mWidth ||
                    sy >= gGraphics.mHeight)
                    continue;
                const size_t i = static_cast<size_t>(sy * gGraphics.mWidth + sx);
                ++soft;
                blended += shown[i] != frame[i] && shown[i] != (texel & 0xFFFFFFu) ? 1 : 0;
            }
        EXPECT_GT(soft, 20) << "the cursor picture has soft edges";
        // Asks for nine tenths in whole numbers: 30 soft texels need 27 blended. The rest is left
        // for places where the blend happens to equal one of its two sources.
        EXPECT_GE(blended * 10, soft * 9)
            << blended << " of " << soft << " soft texels blended; see " << shot;
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<screen_driver::Backstop> mProbe;
};

TEST_F(MessageDialogsTest, EachButtonEndsTheRunWithItsValueAndTheDialogFadesAway)
{
    struct
    {
        const char* name;
        Kind kind;
        float x, y;
        // What RunModal must return: 1 for Yes, OK, Continue and Expert, 0 for No and Casual.
        int value;
    } const cases[] = {
        {"yes", kYesNo, 323, 406, 1},
        {"no", kYesNo, 477, 406, 0},
        {"ok", kOK, 400, 406, 1},
        // Both while the dialog still rises: the buttons answer at their final places.
        {"continue", kContinue, 323, 395, 1},
        {"casual", kDifficulty, 337, 392, 0},
        {"expert", kDifficultyInPlace, 463, 392, 1},
        {"quit: no", kReallyQuit, 477, 406, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dialog d = Make(mGame, c.kind);
        // Queued before the run, because Run does not come back until the modal loop has ended.
        Click(c.x, c.y);
        ASSERT_EQ(Run(d, 300), c.value);
        // The clock at the moment of the answer. The 20 updates checked below include the single
        // Advance in between.
        const int returned = mProbe->mUpdates;
        EXPECT_TRUE(d.closing());
        // An answer only marks the dialog as closing. It stays in the manager, not yet killed,
        // until the fade-out is over.
        EXPECT_FALSE(d.gadget->mKilled);
        EXPECT_TRUE(Held(d.gadget));
        if (c.kind == kContinue || c.kind == kDifficulty)
        {
            // Shows that the answer came before the rise had ended, which takes 29 updates.
            EXPECT_GT(d.slide(), 0.0f);
        }
        // Still fading, still on top and taking every press.
        mScenario.Advance(10);
        EXPECT_LT(d.fade(), 1.0f);
        // This point is far from the buttons, so the fading dialog still shields whatever lies
        // behind it.
        EXPECT_EQ(mGame->mGadgets.GadgetAt(50, 50), d.gadget);
        // The answer stands: a press on Yes during the fade-out does not turn No into a quit.
        if (c.kind == kReallyQuit)
            Click(323, 406);
        UpdatesUntilGone(d.gadget);
        EXPECT_EQ(mProbe->mUpdates - returned, 20);
        EXPECT_FALSE(mGame->mQuit);
    }
    // Covers all the cases above: a single click slipping past a dialog would have been counted.
    EXPECT_EQ(mProbe->mPresses, 0);

    // "New game" goes at once, without a fade-out.
    {
        Dialog d = Make(mGame, kContinue);
        Click(477, 395);
        ASSERT_EQ(Run(d, 300), 0);
        EXPECT_TRUE(d.gadget->mKilled);
        // A killed dialog goes with the next update, against 20 for one that fades.
        EXPECT_EQ(UpdatesUntilGone(d.gadget), 1);
    }

    // Yes to the quit question shuts the game down once the dialog has faded.
    Dialog d = Make(mGame, kReallyQuit);
    Click(323, 406);
    ASSERT_EQ(Run(d, 300), 1);
    // The answer alone does not quit. The flag is set somewhere in the fade-out that follows, so
    // code running right after RunModal still sees a live game.
    EXPECT_FALSE(mGame->mQuit);
    EXPECT_EQ(UpdatesUntilGone(d.gadget), 20);
    EXPECT_TRUE(mGame->mQuit);
}

TEST_F(MessageDialogsTest, PressesOffTheButtonsDoNothing)
{
    // Inside each button's rectangle but outside its circle, and away from the buttons. The undimmed
    // dialog still takes every press.
    struct
    {
        Kind kind;
        float size;
        // The upper left corners of the buttons' squares; size is the side of each square.
        std::vector<Point> buttons;
    } const cases[] = {
        {kYesNo, 70, {{288, 371}, {442, 371}}},
        {kYesNoUndimmed, 70, {{288, 371}, {442, 371}}},
        {kOK, 70, {{365, 371}}},
        {kContinue, 80, {{283, 355}, {437, 355}}},
        {kDifficultyInPlace, 106, {{284, 339}, {410, 339}}},
        {kReallyQuit, 70, {{288, 371}, {442, 371}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Dialog d = Make(mGame, c.kind);
        for (const Point& b : c.buttons)
        {
            // Four clicks just inside the corners. With size 70 the first lies 31 units from the
            // centre both ways, about 44 in all, while a circle that fits the square has a radius
            // of 35.
            Click(b.x + 4, b.y + 4);
            Click(b.x + c.size - 5, b.y + 4);
            Click(b.x + 4, b.y + c.size - 5);
            Click(b.x + c.size - 5, b.y + c.size - 5);
        }
        Click(20, 20);
        Click(400, 300);
        Click(780, 580);
        // Sixty updates are more than the 29 of the longest rise, so the dialog also ignores these
        // clicks at rest.
        EXPECT_EQ(Run(d, 60), kNoAnswer);
        EXPECT_FALSE(d.gadget->mKilled);
        EXPECT_EQ(mProbe->mPresses, 0);
        // The count does not matter here; the dialog just has to be gone before the next case
        // opens its own.
        UpdatesUntilGone(d.gadget);
    }
    EXPECT_FALSE(mGame->mQuit);
}

TEST_F(MessageDialogsTest, VeilFadeAndSlideRunTheirCourse)
{
    // Updated directly, outside any manager.
    for (Kind kind : {kYesNo, kOK, kContinue, kDifficulty, kReallyQuit})
    {
        SCOPED_TRACE(kind);
        Dialog d = Make(mGame, kind);
        EXPECT_EQ(d.backdrop(), 0.0f);
        EXPECT_EQ(d.fade(), 1.0f);
        for (int i = 0; i < 15; ++i)
            d.gadget->Update();
        // Still short of full strength after 15 updates, exactly 0.76 on the 16th, and the 17th
        // shows that it is held there. The fade value stays at 1 throughout because nothing has
        // been answered.
        EXPECT_LT(d.backdrop(), 0.76f);
        EXPECT_GT(d.backdrop(), 0.7f);
        d.gadget->Update();
        EXPECT_EQ(d.backdrop(), 0.76f);
        d.gadget->Update();
        EXPECT_EQ(d.backdrop(), 0.76f);
        EXPECT_EQ(d.fade(), 1.0f);
        // No manager ever took the dialog, so the test has to free it.
        delete d.gadget;
    }

    // The rise from 600 pixels below ends at the 29th update.
    for (Kind kind : {kContinue, kDifficulty})
    {
        SCOPED_TRACE(kind);
        Dialog d = Make(mGame, kind);
        EXPECT_EQ(d.slide(), 600.0f);
        d.gadget->Update();
        // The first update takes off a fifth. A fixed step of 120 would be done after five
        // updates; losing a fifth each time leaves about 1.16 after 28 and 0.93 after 29, where
        // the slide must already be exactly 0.
        EXPECT_FLOAT_EQ(d.slide(), 480.0f);
        // With the update above this makes 28, one short of the end.
        for (int i = 1; i < 28; ++i)
            d.gadget->Update();
        EXPECT_GT(d.slide(), 0.0f);
        d.gadget->Update();
        EXPECT_EQ(d.slide(), 0.0f);
        delete d.gadget;
    }

    // Without slide-in the difficulty question stands in place over the full veil at once.
    Dialog d = Make(mGame, kDifficultyInPlace);
    EXPECT_EQ(d.slide(), 0.0f);
    EXPECT_EQ(d.backdrop(), 0.76f);
    delete d.gadget;
}

TEST_F(MessageDialogsTest, QuitCreatureFlinchesWhenTheMouseComesOntoNo)
{
    auto* quit = new ReallyQuitDialog(mGame, true);
    // The quit dialog carries the same type name as a plain yes/no question, so a search by type
    // name has to ask for "YesNoDialog".
    EXPECT_STREQ(quit->mTypeName, "YesNoDialog");
    EXPECT_TRUE(quit->mCreature.IsReady());
    EXPECT_TRUE(quit->mQuestion.IsReady());
    mGame->mGadgets.Add(quit);
    auto moveTo = [&](float x, float y)
    {
        // Rounded up so that dividing by the scale again never lands short of the point: at 1.28,
        // x = 477 becomes 611, which is 477.3.
        mGame->MouseMove(static_cast<int>(std::ceil(x * gGraphics.mScaleWidth)),
                         static_cast<int>(std::ceil(y * gGraphics.mScaleHeight)));
    };
    // The tears' rows below the closed eyes.
    auto tears = [] { return RegionHash(320, 314, 480, 340); };
    moveTo(100, 100);
    // Forty updates with the mouse away from No bring the veil to full strength, so the pictures
    // compared later do not differ because of it.
    for (int i = 0; i < 40; ++i)
        mScenario.Advance(10);
    // Ends any blink under way, so that the counts below start from a known value.
    quit->mBlinkTime = 0;

    moveTo(477, 406);
    // The button learns of the mouse from MouseMove itself; the dialog reacts to it in the update
    // that follows.
    ASSERT_TRUE(quit->mNoButton.mMouseOver);
    mScenario.Advance(10);
    EXPECT_TRUE(quit->mOnNo);
    EXPECT_EQ(quit->mShake, 1.0f);
    EXPECT_EQ(quit->mBlinkTime, 4);
    bool sounding = false;
    // Any channel of the sound will do, since the test does not depend on which one was picked.
    for (int i = 0; i < mGame->mSoundMoppled.mChannels.mCount; ++i)
        sounding = sounding || mGame->mSoundMoppled.mChannels.Get<SoundChannel>(i)->IsPlaying();
    EXPECT_TRUE(sounding);
    for (int i = 1; i < 4; ++i)
        mScenario.Advance(10);
    // The count was 4 after the first update on No; three more leave 1, and the fifth brings it to
    // 0.
    EXPECT_EQ(quit->mBlinkTime, 1);
    mScenario.Advance(10);
    EXPECT_EQ(quit->mBlinkTime, 0);
    // The shaking dies away over 34 updates; meanwhile no blink starts while the mouse stays on No.
    for (int i = 5; i < 34; ++i)
        mScenario.Advance(10);
    // This is the 34th update on No. The shake was set to 1 in the first, so 33 steps have not
    // used it up and the next one does.
    EXPECT_GT(quit->mShake, 0.0f);
    mScenario.Advance(10);
    EXPECT_EQ(quit->mShake, 0.0f);
    EXPECT_EQ(quit->mBlinkTime, 0);
    // Taken with the mouse still on No and no blink running, as the picture to compare with once
    // the mouse has left.
    const uint64_t hidden = tears();

    moveTo(100, 100);
    mScenario.Advance(10);
    EXPECT_FALSE(quit->mOnNo);
    // Leaving No starts a blink at once, a longer one than the flinch, and the tears' rows must
    // then look different.
    EXPECT_EQ(quit->mBlinkTime, 19);
    EXPECT_NE(tears(), hidden);

    quit->Kill();
    UpdatesUntilGone(quit);
}

TEST_F(MessageDialogsTest, QuestionWithPictureAndWrappedText)
{
    mScenario.Advance(10);
    // Read before any dialog opens, at a corner point outside the panel, so it can serve as the
    // unveiled colour for both dialogs below.
    const uint32_t behind = PixelAtLogical(10, 10);
    auto* question = new YesNoDialog(mGame, true);
    question->mPicture = &mGame->mAreYouSure;
    question->SetText("Do you really want to delete this profile? Its trophies and saved games go with it.");
    // The text passed in has no line break, so one found here was put in by SetText to keep the
    // lines within 275 units.
    EXPECT_GE(question->mText.FindChar('\n'), 0);
    EXPECT_LE(mGame->mBauhaus9316.GetTextSize(question->mText).x, 275.0f);
    mGame->mGadgets.Add(question);
    // Twenty updates, because the veil needs 16 to reach the 0.76 that Veiled assumes.
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/MessageDialogs_YesNo.png"));
    ShotWithCursor(gShotFolder + "/MessageDialogs_YesNo_cursor.png", 250, 250);

    EXPECT_TRUE(Veiled(PixelAtLogical(10, 10), behind, 6)) << std::hex << PixelAtLogical(10, 10);
    // The Yes frame is drawn on the panel, and shows the mouse over it.
    const uint64_t normal = RegionHash(290, 372, 356, 438);
    mGame->MouseMove(static_cast<int>(std::ceil(323 * gGraphics.mScaleWidth)),
                     static_cast<int>(std::ceil(406 * gGraphics.mScaleHeight)));
    // The frame is chosen when the dialog is drawn, so the new look needs one more update to reach
    // the screen.
    mScenario.Advance(10);
    EXPECT_EQ(DialogLook::FrameFor(question->mYesButton, false), 1);
    EXPECT_NE(RegionHash(290, 372, 356, 438), normal);
    question->Kill();
    // The question must be gone before the notice is checked, or its veil would still darken the
    // corner pixel.
    UpdatesUntilGone(question);

    // Undimmed, the screen behind shows through unchanged.
    auto* notice = new OKDialog(mGame, false);
    mGame->mGadgets.Add(notice);
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    EXPECT_TRUE(Near(PixelAtLogical(10, 10), static_cast<int>((behind >> 16) & 0xFFu),
                     static_cast<int>((behind >> 8) & 0xFFu), static_cast<int>(behind & 0xFFu), 3))
        << std::hex << PixelAtLogical(10, 10);
    notice->Kill();
    UpdatesUntilGone(notice);
}

// The same dialogs drawn by the 3D device.
class MessageDialogsHardwareTest : public MessageDialogsTest
{
protected:
    // Replaces the base SetUp instead of calling it, since that one insists on safe mode. The base
    // TearDown still applies. The device mode has to be chosen before the game starts.
    void SetUp() override
    {
        mScenario.UseHardwareMode();
        mGame = testing_support::StartLoadedGame(mScenario, false);
        ASSERT_NE(mGame, nullptr);
        ASSERT_FALSE(gGraphics.mSafeMode);
        mProbe = std::make_unique<screen_driver::Backstop>();
        mGame->mGadgets.Add(mProbe.get());
    }
};

TEST_F(MessageDialogsHardwareTest, VeilPanelAndButtonsAreDrawn)
{
    mScenario.Advance(10);
    const uint32_t behind = PixelAtLogical(10, 10);
    auto* question = new ReallyQuitDialog(mGame, true);
    mGame->mGadgets.Add(question);
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    EXPECT_TRUE(Veiled(PixelAtLogical(10, 10), behind, 6)) << std::hex << PixelAtLogical(10, 10);
    // The panel, the question and the No frame each cover what lies behind them.
    const uint32_t veil = PixelAtLogical(10, 10);
    // The point (180, 300) is bare panel. It must differ from the veil, and then serves as the
    // background that the button, the question and later the body text must stand out from.
    EXPECT_NE(PixelAtLogical(180, 300), veil);
    EXPECT_NE(PixelAtLogical(477, 406), PixelAtLogical(180, 300));
    EXPECT_NE(PixelAtLogical(400, 190), PixelAtLogical(180, 300));
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/MessageDialogs_ReallyQuit_3D.png"));
    ShotWithCursor(gShotFolder + "/MessageDialogs_ReallyQuit_3D_cursor.png", 250, 250);
    question->Kill();
    UpdatesUntilGone(question);

    // Body text written with the dialog font.
    auto* text = new YesNoDialog(mGame, true);
    text->mPicture = &mGame->mAreYouSure;
    text->SetText("Do you really want to delete this profile? Its trophies and saved games go with it.");
    mGame->mGadgets.Add(text);
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    EXPECT_NE(PixelAtLogical(290, 248), PixelAtLogical(180, 300));
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/MessageDialogs_YesNo_3D.png"));
    text->Kill();
    UpdatesUntilGone(text);
}

TEST(DialogButtonFrames, PressedShowsOnlyUnderTheMouseUnlessPressWins)
{
    Scenario scenario;
    // Written before Start so that the setting is already in place when the application comes up.
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
    ASSERT_TRUE(scenario.Start(new testing_support::ScriptedApp()));
    struct
    {
        bool over, down;
        // The expected frames without and with the press taking precedence: 0 at rest, 1 under the
        // mouse, 2 pressed. They differ only when a button is held down and the mouse has moved
        // off it: 0 against 2.
        int plain, pressWins;
    } const cases[] = {{false, false, 0, 0}, {true, false, 1, 1}, {true, true, 2, 2}, {false, true, 0, 2}};
    for (const auto& c : cases)
    {
        Button b;
        b.mMouseOver = c.over;
        b.mDown = c.down;
        // A failure prints the row as two digits, for example 01 for not over but down.
        EXPECT_EQ(DialogLook::FrameFor(b, false), c.plain) << c.over << c.down;
        EXPECT_EQ(DialogLook::FrameFor(b, true), c.pressWins) << c.over << c.down;
    }
    scenario.Finish();
}

} // namespace
