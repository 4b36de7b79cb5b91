// The mouse at play with the pieces: the poke count and its reactions on ordinary and fat pieces, refusals
// that keep the count, presses elsewhere that restart it, pieces that never react, the right-button
// squish, the hover piece, and the idle mouse staring at 700 ticks and pushing the pointer at 1100 on the
// pointer's test seam; none of it in the bonus game.
#include "BoardFixture.h"

#include "engine/App.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace board_test
{
namespace
{

class BoardMouse : public BoardFixture
{
protected:
    void TearDown() override
    {
        if (mWindow != plat::WindowHandle::None)
        {
            mGame->mWindow = plat::WindowHandle::None;
            plat::OverridePointerPosition(false);
            plat::DestroyWindow(mWindow);
            plat::ShutdownVideo();
        }
        BoardFixture::TearDown();
    }

    // A left click on a cell's middle.
    void Click(int x, int y)
    {
        gApp->mCaptureGadget = nullptr;
        mBoard->HandleMouseDown(x * 80 + 40, y * 80 + 40, kButtonLeft);
        mBoard->HandleMouseUp(x * 80 + 40, y * 80 + 40, kButtonLeft);
        gApp->mCaptureGadget = nullptr;
    }

    // The application's mouse over a board-local point.
    static void MouseAt(float x, float y) { gApp->mMouse = Point(Board::kLeft + x, Board::kTop + y); }

    // What the last press started on the piece.
    static std::string Reaction(const Mopplet& p)
    {
        static const char* const kNames[] = {"oggle",      "cough", "small sneeze", "huge sneeze",
                                             "fat flinch", "hurk",  "big hurk",     "relief"};
        if (p.mBusy)
            return kNames[p.mBehaviour];
        if (p.mEyesShut && p.mEyesShutTicks == 30 && p.mJiggle == 1.0f)
            return "flinch";
        return "-";
    }

    // Presses the cell n times, each once the last reaction has ended; the reactions in order.
    std::vector<std::string> PokeSequence(int x, int y, Mopplet* piece, int n)
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
        {
            Click(x, y);
            out.push_back(Reaction(*piece));
            for (int t = 0; t < 400 && piece->mBusy; ++t)
                Tick();
            Tick(40);
        }
        return out;
    }

    // A real window on SDL's offscreen driver, 800 x 600, with the pointer overridden over its middle.
    void OpenWindow()
    {
        ASSERT_TRUE(plat::InitVideo());
        plat::WindowOptions options;
        options.width = 800;
        options.height = 600;
        mWindow = plat::CreateTopLevelWindow(options, nullptr);
        ASSERT_NE(mWindow, plat::WindowHandle::None);
        mGame->mWindow = mWindow;
        ASSERT_TRUE(plat::GetClientRectOnScreen(mWindow, mClient));
        PointerAt(400, 300);
    }
    void PointerAt(int clientX, int clientY)
    {
        plat::OverridePointerPosition(true, mClient.left + clientX, mClient.top + clientY);
    }

    plat::WindowHandle mWindow = plat::WindowHandle::None;
    plat::ScreenRect mClient;
};

TEST_F(BoardMouse, RepeatedPressesProvokeEverStrongerReactions)
{
    Layout(NoMove());
    const std::vector<std::string> plain = {"-",     "-", "flinch",       "flinch", "oggle",       "-",
                                            "cough", "-", "small sneeze", "-",      "huge sneeze", "-"};
    EXPECT_EQ(PokeSequence(2, 2, At(2, 2), 12), plain);
    EXPECT_EQ(mBoard->mPokeCount, 11);
    EXPECT_TRUE(At(2, 2)->mNaked) << "the huge sneeze blew the fur off";

    // A fat piece pressed on one of its parts reacts as its anchor.
    MakeHost(Modes(), 2);
    Layout(NoMove());
    MakeFat(3, 1);
    const std::vector<std::string> fat = {"-", "-",        "fat flinch", "fat flinch", "-",      "-", "hurk",
                                          "-", "big hurk", "-",          "hurk",       "relief", "-"};
    EXPECT_EQ(PokeSequence(4, 2, At(3, 1), 13), fat);
}

TEST_F(BoardMouse, ARefusedReactionKeepsTheCountAndAnotherPieceRestartsIt)
{
    Layout(NoMove());
    Mopplet* piece = At(1, 4);
    Click(1, 4);
    ASSERT_TRUE(piece->StartCough());
    mBoard->mPokeCount = 7;
    Click(1, 4);
    EXPECT_EQ(mBoard->mPokeCount, 7) << "the sneeze is refused while the cough runs";
    EXPECT_EQ(piece->mBehaviour, Mopplet::kCough);
    // A press whose count has no reaction moves on even while the piece is busy.
    mBoard->mPokeCount = 6;
    Click(1, 4);
    EXPECT_EQ(mBoard->mPokeCount, 7);
    while (piece->mBusy)
        Tick();
    Click(1, 4);
    EXPECT_EQ(Reaction(*piece), "small sneeze");
    EXPECT_EQ(mBoard->mPokeCount, 8);

    // A press on another piece starts the count again from the beginning, and so does a drag.
    Tick(200);
    Click(5, 0);
    EXPECT_EQ(mBoard->mPokeCount, 0);
    EXPECT_EQ(PokeSequence(1, 4, piece, 3), (std::vector<std::string>{"-", "-", "flinch"}));
    DragRow(0, 0, 20);
    Tick(20);
    EXPECT_EQ(PokeSequence(1, 4, piece, 3), (std::vector<std::string>{"-", "-", "flinch"}));
}

TEST_F(BoardMouse, LockedSuperAndRainbowPiecesNeverReact)
{
    struct Case
    {
        const char* name;
        void (*make)(Mopplet&);
    };
    const Case cases[] = {
        {"locked", [](Mopplet& p) { p.mLocked = true; }},
        {"super", [](Mopplet& p) { p.mSuper = true; }},
        {"rainbow", [](Mopplet& p) { p.mColor = 8; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeHost(Modes(), 4);
        Layout(NoMove());
        Mopplet* piece = At(3, 3);
        c.make(*piece);
        for (const std::string& r : PokeSequence(3, 3, piece, 12))
            EXPECT_EQ(r, "-");
        EXPECT_EQ(mBoard->mPokeCount, 0);
        // Nor does a right click on a locked piece.
        if (piece->mLocked)
        {
            MouseAt(280.0f, 280.0f);
            piece->mMoveDown = 0.0f;
            mBoard->HandleMouseDown(280, 280, kButtonRight);
            EXPECT_EQ(piece->mMoveDown, 0.0f);
        }
    }
}

TEST_F(BoardMouse, ARightClickSquishesThePieceUnderTheMouse)
{
    Layout(NoMove());
    MakeFat(0, 3);
    MakeFat(3, 3);
    struct Case
    {
        float x, y;
        Mopplet* squished;
    };
    // A fat part squishes its own anchor, not the board's first one.
    const Case cases[] = {{200.0f, 40.0f, At(2, 0)},
                          {300.0f, 340.0f, At(3, 3)},
                          {380.0f, 380.0f, At(3, 3)},
                          {60.0f, 340.0f, At(0, 3)}};
    for (const Case& c : cases)
    {
        for (int t = 0; t < 60; ++t)
            Tick();
        mBoard->mHoverPiece = At(5, 0);
        c.squished->mMoveDown = 0.0f;
        c.squished->mJiggle = 0.0f;
        MouseAt(c.x, c.y);
        mBoard->HandleMouseDown(static_cast<int>(c.x), static_cast<int>(c.y), kButtonRight);
        EXPECT_EQ(c.squished->mMoveDown, 20.0f);
        EXPECT_EQ(c.squished->mJiggle, 1.5f);
        EXPECT_TRUE(c.squished->mEyesShut);
        EXPECT_EQ(c.squished->mEyesShutTicks, 50);
        EXPECT_EQ(mBoard->mHoverPiece, nullptr);
    }
    EXPECT_EQ(mBoard->mPokeCount, 0) << "right clicks are not pokes";
    // Nothing while a row is dragged.
    mBoard->mDraggingRows = true;
    At(2, 0)->mMoveDown = 0.0f;
    MouseAt(200.0f, 40.0f);
    mBoard->HandleMouseDown(200, 40, kButtonRight);
    EXPECT_EQ(At(2, 0)->mMoveDown, 0.0f);
    mBoard->mDraggingRows = false;
}

TEST_F(BoardMouse, TheHoverPieceFollowsTheMouse)
{
    Layout(NoMove());
    MakeFat(0, 0);
    MakeFat(2, 2);
    mBoard->HandleMouseMove(340, 20);
    EXPECT_EQ(mBoard->mHoverPiece, At(4, 0));
    // A fat part stands for its own anchor.
    mBoard->HandleMouseMove(250, 250);
    EXPECT_EQ(mBoard->mHoverPiece, At(2, 2));
    mBoard->HandleMouseMove(100, 20);
    EXPECT_EQ(mBoard->mHoverPiece, At(0, 0));
    // Hovering wakes the piece.
    At(0, 0)->mIdleTicks = 10;
    mBoard->HandleMouseMove(75, 75);
    EXPECT_GT(At(0, 0)->mIdleTicks, 10);
    // The idle prompt's piece does not become the hover piece.
    mBoard->mHintPiece = At(5, 5);
    mBoard->HandleMouseMove(440, 440);
    EXPECT_EQ(mBoard->mHoverPiece, At(0, 0));
    // While the game screen is paused nothing changes.
    mHost->mPauseCount = 1;
    mBoard->HandleMouseMove(200, 440);
    EXPECT_EQ(mBoard->mHoverPiece, At(0, 0));
    mHost->mPauseCount = 0;
    // Leaving the board forgets the hover piece, even with an idle prompt running.
    mBoard->mMouseOver = true;
    mBoard->HandleMouseLeave();
    EXPECT_EQ(mBoard->mHoverPiece, nullptr);
}

TEST_F(BoardMouse, AStillPointerIsStaredAtAndThenPushedAway)
{
    OpenWindow();
    Layout(NoMove());
    MakeFat(2, 2);
    // Over a fat part: its anchor stares.
    MouseAt(250.0f, 250.0f);
    int staredAt = -1;
    for (int t = 1; t <= 1200 && !mBoard->mCursorPush; ++t)
    {
        Tick();
        if (staredAt < 0 && At(2, 2)->mStaring)
        {
            staredAt = mBoard->mMouseIdle;
            EXPECT_EQ(mBoard->mStaringPiece, At(2, 2));
        }
    }
    EXPECT_EQ(staredAt, 700);
    ASSERT_TRUE(mBoard->mCursorPush);
    EXPECT_EQ(mBoard->mMouseIdle, 1100);
    EXPECT_FALSE(At(2, 2)->mStaring);
    EXPECT_NEAR(At(2, 2)->mMoveDown, 20.0f * 0.93f, 1e-3f) << "stretched down, decaying from this tick on";
    EXPECT_NEAR(std::hypot(mBoard->mCursorPushSpeed.x, mBoard->mCursorPushSpeed.y), 12.0f, 1e-4f);

    // Pushed at (12, 0): 12, 11, 10, 10, 9 ... pixels, until the speed is below 1.
    mBoard->mCursorPushSpeed = Point(12.0f, 0.0f);
    plat::TakePointerWarps();
    int x = mClient.left + 400;
    std::vector<int> steps;
    for (int t = 0; t < 100 && mBoard->mCursorPush; ++t)
    {
        Tick();
        for (const plat::PointerWarp& w : plat::TakePointerWarps())
        {
            steps.push_back(w.screenX - x);
            x = w.screenX;
        }
    }
    EXPECT_FALSE(mBoard->mCursorPush);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 5), (std::vector<int>{12, 11, 10, 10, 9}));
    EXPECT_EQ(steps.size(), 49u);
    EXPECT_EQ(steps.back(), 1);
}

TEST_F(BoardMouse, MovingOrLeavingTheWindowStartsTheWaitAgain)
{
    OpenWindow();
    Layout(NoMove());
    MouseAt(130.0f, 130.0f);
    // Moving only up and down also counts as moving.
    Tick(600);
    gApp->mMouse.y += 1.0f;
    Tick(700);
    EXPECT_EQ(mBoard->mMouseIdle, 699);
    EXPECT_FALSE(At(1, 1)->mStaring);
    Tick();
    EXPECT_TRUE(At(1, 1)->mStaring);
    // A move ends the stare.
    gApp->mMouse.x += 1.0f;
    Tick();
    EXPECT_FALSE(At(1, 1)->mStaring);
    EXPECT_EQ(mBoard->mStaringPiece, nullptr);

    // The pointer outside the window: every 50 ticks the wait starts again.
    PointerAt(900, 300);
    for (int t = 0; t < 1200; ++t)
    {
        Tick();
        ASSERT_LT(mBoard->mMouseIdle, 50);
    }
    EXPECT_FALSE(At(1, 1)->mStaring);
    // Its edge still counts as inside.
    PointerAt(800, 600);
    Tick(700);
    EXPECT_TRUE(At(1, 1)->mStaring);
    // Leaving while it stares ends the stare at the next check.
    PointerAt(400, -1);
    Tick(50);
    EXPECT_FALSE(At(1, 1)->mStaring);
    EXPECT_EQ(mBoard->mStaringPiece, nullptr);
}

TEST_F(BoardMouse, NothingOfItInTheBonusGame)
{
    OpenWindow();
    Modes bonus;
    bonus.bonus = true;
    MakeHost(bonus);
    Settle();
    ASSERT_TRUE(mBoard->mInputFrozen);
    Mopplet* piece = At(2, 2);
    for (const std::string& r : PokeSequence(2, 2, piece, 6))
        EXPECT_EQ(r, "-");
    MouseAt(200.0f, 200.0f);
    piece->mMoveDown = 0.0f;
    mBoard->HandleMouseDown(200, 200, kButtonRight);
    EXPECT_EQ(piece->mMoveDown, 0.0f);
    Tick(1200);
    EXPECT_EQ(mBoard->mMouseIdle, 0);
    EXPECT_EQ(mBoard->mStaringPiece, nullptr);
    EXPECT_FALSE(mBoard->mCursorPush);
}

} // namespace
} // namespace board_test
