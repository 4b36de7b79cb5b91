// The how-to-play screen over the real loaded game in safe mode: the pointer's steps and snap, the first
// drag and its group, falls, the restart fade and a whole cycle of the script, statements that must do
// nothing, the three layouts' buttons and what they write, and pictures of each layout mid-drag.
#include "game/screens/HowToPlay.h"

#include "engine/files/IOBuffer.h"
#include "engine/files/Registry.h"
#include "engine/files/Script.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Animator_Particle.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

// Taken before any test moves into its program folder.
const std::string gShotFolder = std::filesystem::current_path().string();

// Records the calls the script hands over (after construction) and ends a modal run nothing ended.
class RecordingTutorial : public HowToPlay
{
public:
    using HowToPlay::HowToPlay;

    String DoCommand(String name, int argc, String* argv) override
    {
        std::string call = std::string(name.c_str()) + "(";
        for (int i = 0; i < argc; ++i)
            call += std::string(i > 0 ? "," : "") + argv[i].c_str();
        mCalls.push_back(call + ")");
        return HowToPlay::DoCommand(name, argc, argv);
    }
    void Update() override
    {
        HowToPlay::Update();
        if (++mUpdates > mUpdateLimit)
            EndModal(-1);
    }
    void Draw() override
    {
        ++mDraws;
        HowToPlay::Draw();
    }

    std::vector<std::string> mCalls;
    int mUpdates = 0;
    int mDraws = 0;
    int mUpdateLimit = INT_MAX;
};

// The script's statements that reach the screen (every one but the sleeps), as written.
std::vector<std::string> ScriptCalls(int* statements)
{
    IOBuffer text;
    text.SetData(HowToPlay::kScript, static_cast<int>(std::strlen(HowToPlay::kScript)));
    std::vector<std::string> calls;
    *statements = 0;
    for (String s = text.ReadStatement(); !s.IsNull(); s = text.ReadStatement())
    {
        s.TrimLeft();
        s.TrimRight();
        // The tabs after the last statement.
        if (s.c_str()[0] == 0)
            continue;
        ++*statements;
        if (Script::Classify(s) != Script::kSleep)
            calls.push_back(s.c_str());
    }
    return calls;
}

std::vector<int> Column(const HowToPlay& screen, int x)
{
    std::vector<int> colours;
    for (int y = 0; y < 4; ++y)
        colours.push_back(screen.mPieces[4 * x + y].mColor);
    return colours;
}

std::vector<int> Colours(const HowToPlay& screen)
{
    std::vector<int> colours;
    for (const DemoPiece& piece : screen.mPieces)
        colours.push_back(piece.mPresent ? piece.mColor : -1);
    return colours;
}

class HowToPlayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        ASSERT_TRUE(gGraphics.mSafeMode);
    }
    void TearDown() override
    {
        for (HowToPlay* screen : mShown)
        {
            mGame->mGadgets.Remove(screen);
            delete screen;
        }
        mScenario.Finish();
    }

    // On screen but updated only by the test.
    RecordingTutorial* Show(bool closeOnly, bool firstGame)
    {
        auto* screen = new RecordingTutorial(mGame, closeOnly, firstGame);
        mShown.push_back(screen);
        mGame->mGadgets.Add(screen);
        screen->Pause();
        return screen;
    }
    void DrawOnce(RecordingTutorial* screen)
    {
        const int before = screen->mDraws;
        for (int i = 0; i < 20 && screen->mDraws == before; ++i)
            mScenario.Advance(10);
        ASSERT_GT(screen->mDraws, before);
    }
    // Updates until the n-th drag of the script (from 1) has `left` steps to go.
    static void RunToDrag(HowToPlay* screen, int n, int left)
    {
        int started = 0;
        int before = 0;
        for (int i = 0; i < 20000; ++i)
        {
            screen->Update();
            if (screen->mDragSteps > before)
                ++started;
            before = screen->mDragSteps;
            if (started == n && screen->mDragSteps == left)
                return;
        }
        FAIL() << "drag " << n << " never reached " << left << " steps";
    }
    // Window pixels of a logical point.
    int32_t Where(float x, float y) const
    {
        const float sx = static_cast<float>(gGraphics.mWidth) / 800.0f;
        const float sy = static_cast<float>(gGraphics.mHeight) / 600.0f;
        return plat::PackPoint(static_cast<int>(x * sx), static_cast<int>(y * sy));
    }
    void Click(const Gadget& button)
    {
        const int32_t at =
            Where(button.mRect.x + button.mRect.w / 2.0f, button.mRect.y + button.mRect.h / 2.0f);
        mScenario.Post(plat::WM_MOUSEMOVE, 0, at);
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
        mScenario.Post(plat::WM_LBUTTONUP, 0, at);
    }
    static bool SkipTutorialWritten(std::string* value)
    {
        Registry config;
        config.Load(GameApp::kConfigFile);
        const bool found = config.Find("SkipTutorial") != nullptr;
        *value = config.GetString("SkipTutorial").c_str();
        return found;
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::vector<HowToPlay*> mShown;
};

TEST_F(HowToPlayTest, PointerStepsTwoUnitsAnUpdateAndSnapsOntoItsTarget)
{
    HowToPlay screen(mGame, false, false);
    const Point start(522.0f, 141.0f);
    const Point target(361.0f, 305.0f);
    EXPECT_EQ(screen.mCursorPos, start);
    EXPECT_EQ(screen.mCursorShape, 1);
    EXPECT_EQ(screen.mCursorHotspot, Point(20.0f, 10.0f));
    const float distance = std::hypot(target.x - start.x, target.y - start.y);
    const int steps = static_cast<int>(distance);
    ASSERT_EQ(screen.mCursorSteps, steps);
    EXPECT_EQ(screen.mScript.mWait, 1);

    const int updates = (steps + 1) / 2;
    for (int k = 1; k < updates; ++k)
    {
        screen.Update();
        const float along = 2.0f * static_cast<float>(k) / distance;
        ASSERT_NEAR(screen.mCursorPos.x, start.x + (target.x - start.x) * along, 0.01f) << k;
        ASSERT_NEAR(screen.mCursorPos.y, start.y + (target.y - start.y) * along, 0.01f) << k;
        ASSERT_EQ(screen.mScript.mWait, 1) << k;
    }
    screen.Update();
    EXPECT_EQ(screen.mCursorPos, target);
    EXPECT_EQ(screen.mCursorSteps, 0);
    EXPECT_EQ(screen.mScript.mWait, 0);
    // The script goes on with the next update: its sleep.
    screen.Update();
    EXPECT_EQ(screen.mScript.mSleep, 100);
}

TEST_F(HowToPlayTest, FirstDragTurnsColumnOneUpIntoAGroupThatPops)
{
    HowToPlay screen(mGame, false, false);
    EXPECT_EQ(Column(screen, 1), (std::vector<int>{6, 2, 0, 2}));
    RunToDrag(&screen, 1, 40);
    EXPECT_EQ(screen.mDragLine, 1);
    EXPECT_EQ(screen.mDragStep, Point(0.0f, -1.0f));
    EXPECT_EQ(screen.mDragShift, -1);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(screen.mPieces[4 + y].mDragOffset, Point(0.0f, -40.0f)) << y;
    EXPECT_EQ(screen.mPieces[0].mDragOffset, Point());
    EXPECT_EQ(screen.mCursorPos, Point(361.0f, 265.0f));

    RunToDrag(&screen, 1, 0);
    EXPECT_EQ(Column(screen, 1), (std::vector<int>{2, 0, 2, 6}));
    for (const DemoPiece& piece : screen.mPieces)
        EXPECT_EQ(piece.mDragOffset, Point());
    EXPECT_EQ(screen.mScript.mWait, 0);
    for (const auto& cell : {std::pair{2, 0}, std::pair{1, 1}, std::pair{2, 1}})
        EXPECT_EQ(screen.PieceAt(cell.first, cell.second)->mColor, 0);

    // The next update highlights the group and draws its outline: no sparkle inside it, two rounds
    // along one path, the second fading, one after the other every two updates.
    screen.Update();
    ASSERT_EQ(screen.mHilites.size(), 3u);
    std::vector<Point> centres;
    for (const Point& cell : screen.mHilites)
    {
        const DemoPiece* piece = screen.PieceAt(static_cast<int>(cell.x), static_cast<int>(cell.y));
        EXPECT_EQ(piece->mRaiseTarget, 1.0f);
        EXPECT_FLOAT_EQ(piece->mShake, 0.98f);
        EXPECT_FLOAT_EQ(piece->mRaise, 0.02f);
        centres.push_back(HowToPlay::GridToScreen(static_cast<int>(cell.x), static_cast<int>(cell.y)));
    }
    std::vector<Animator_Particle*> sparkles;
    for (int i = 0; i < screen.mEffects.mList.mCount; ++i)
        if (auto* p = dynamic_cast<Animator_Particle*>(screen.mEffects.mList.Get<Object>(i)))
            sparkles.push_back(p);
    ASSERT_GE(sparkles.size(), 20u);
    ASSERT_EQ(sparkles.size() % 2, 0u);
    const size_t round = sparkles.size() / 2;
    for (size_t i = 0; i < sparkles.size(); ++i)
    {
        float nearest = 1e9f;
        for (const Point& c : centres)
            nearest =
                std::min(nearest, std::hypot(sparkles[i]->mPosition.x - c.x, sparkles[i]->mPosition.y - c.y));
        EXPECT_GE(nearest, 44.0f - 2.9f) << i;
        EXPECT_LE(nearest, 45.0f + 2.9f) << i;
        // The update that made them has run them once: the first has begun to fade.
        EXPECT_EQ(sparkles[i]->mStartDelay, std::max(static_cast<int>(2 * i) - 1, 0));
        const float alpha = i == 0      ? 0.98f
                            : i < round ? 1.0f
                                        : static_cast<float>(100 - (i - round)) / 100.0f;
        EXPECT_FLOAT_EQ(sparkles[i]->mTint.a, alpha) << i;
        if (i >= round)
        {
            EXPECT_NEAR(std::hypot(sparkles[i]->mPosition.x - sparkles[i - round]->mPosition.x,
                                   sparkles[i]->mPosition.y - sparkles[i - round]->mPosition.y),
                        0.0f, 2.9f)
                << i;
        }
    }
}

TEST_F(HowToPlayTest, FallingPiecesLandAfterTheirFall)
{
    struct Case
    {
        const char* statement;
        int column;
        int toRow;
        // The update the piece lands in.
        int landsOn;
    };
    // 80 units land on the 26th update (75 after 25, 81.25 after 26), 160 on the 37th, 400 on the 58th
    // (below the board, where the piece is gone).
    const Case cases[] = {
        {"DropNewMopplet(0,-1,0,5)", 0, 0, 26},
        {"DropNewMopplet(3,1,3,8)", 3, 3, 37},
        {"DropMopplet(2,1,2)", 2, 2, 26},
        {"DropNewMopplet(1,0,5,4)", 1, 5, 58},
    };
    for (const Case& c : cases)
    {
        HowToPlay screen(mGame, false, false);
        // The script and its pointer stand still.
        screen.mScript.mWait = 1000;
        screen.mCursorSteps = 0;
        const DemoPiece moved = screen.mPieces[4 * 2 + 1];
        screen.mScript.Evaluate(c.statement);
        ASSERT_EQ(screen.mFalling.size(), 1u) << c.statement;
        const std::vector<int> before = Colours(screen);
        for (int u = 1; u < c.landsOn; ++u)
        {
            screen.Update();
            ASSERT_EQ(screen.mFalling.size(), 1u) << c.statement << " update " << u;
        }
        EXPECT_EQ(Colours(screen), before) << c.statement;
        screen.Update();
        EXPECT_TRUE(screen.mFalling.empty()) << c.statement;
        if (c.toRow > 3)
        {
            EXPECT_EQ(Colours(screen), before) << c.statement;
            continue;
        }
        const DemoPiece* landed = screen.PieceAt(c.column, c.toRow);
        EXPECT_TRUE(landed->mPresent) << c.statement;
        EXPECT_EQ(landed->mFallPos, HowToPlay::GridToScreen(c.column, c.toRow)) << c.statement;
        if (std::strncmp(c.statement, "DropMopplet", 11) == 0)
        {
            // The whole record moved; the cell it left is empty.
            EXPECT_FALSE(screen.PieceAt(2, 1)->mPresent);
            EXPECT_EQ(landed->mColor, moved.mColor);
            EXPECT_EQ(landed->mEyes, moved.mEyes);
            EXPECT_EQ(landed->mLookAngle, moved.mLookAngle);
        }
        else
        {
            EXPECT_EQ(landed->mColor, std::atoi(std::strrchr(c.statement, ',') + 1)) << c.statement;
        }
    }
}

TEST_F(HowToPlayTest, StatementsThatMustNotTakeEffectOrWait)
{
    struct Case
    {
        const char* statement;
        // Where the pointer stands afterwards (the test starts it at (300, 200)).
        Point pointer;
    };
    // Moves and drags of length 0 end at once; wrong names, cases, argument counts and cells do nothing.
    const Case cases[] = {
        {"MoveMouseTo(300,200)", Point(300.0f, 200.0f)},
        {"MoveMouseTo(300.5,200.25)", Point(300.5f, 200.25f)},
        {"DragV(2,0)", Point(300.0f, 200.0f)},
        {"DragH(1,0)", Point(300.0f, 200.0f)},
        {"DragV(4,80)", Point(300.0f, 200.0f)},
        {"DragH(-1,80)", Point(300.0f, 200.0f)},
        {"dragv(1,80)", Point(300.0f, 200.0f)},
        {"DragV(1,80,1)", Point(300.0f, 200.0f)},
        {"MoveMouseTo(10)", Point(300.0f, 200.0f)},
        {"Hilite(4,0)", Point(300.0f, 200.0f)},
        {"PopMopplet(0,-1)", Point(300.0f, 200.0f)},
        {"DropMopplet(5,0,1)", Point(300.0f, 200.0f)},
        {"DropNewMopplet(0,-1,0,9)", Point(300.0f, 200.0f)},
        {"ResetBoard(1)", Point(300.0f, 200.0f)},
    };
    for (const Case& c : cases)
    {
        HowToPlay screen(mGame, false, false);
        screen.mCursorSteps = 0;
        screen.mScript.mWait = 0;
        screen.mCursorPos = Point(300.0f, 200.0f);
        const std::vector<int> before = Colours(screen);
        screen.mScript.Evaluate(c.statement);
        EXPECT_EQ(screen.mScript.mWait, 0) << c.statement;
        EXPECT_EQ(screen.mCursorPos, c.pointer) << c.statement;
        EXPECT_EQ(screen.mCursorSteps, 0) << c.statement;
        EXPECT_EQ(screen.mDragSteps, 0) << c.statement;
        EXPECT_TRUE(screen.mHilites.empty()) << c.statement;
        EXPECT_TRUE(screen.mFalling.empty()) << c.statement;
        EXPECT_EQ(screen.mEffects.mList.mCount, 0) << c.statement;
        EXPECT_FALSE(screen.mRestarting) << c.statement;
        EXPECT_EQ(Colours(screen), before) << c.statement;
    }
}

TEST_F(HowToPlayTest, CycleRunsEveryStatementFadesOutResetsAndStartsAgain)
{
    int statements = 0;
    const std::vector<std::string> expected = ScriptCalls(&statements);
    ASSERT_EQ(statements, 109);
    ASSERT_EQ(expected.size(), 93u);
    // Every call is one the screen knows, with its argument count.
    const std::pair<const char*, int> known[] = {
        {"PositionMouse", 2},   {"MoveMouseTo", 2}, {"SetCursorShape", 1}, {"DragV", 2},
        {"DragH", 2},           {"Hilite", 2},      {"ClearHilite", 0},    {"PopMopplet", 2},
        {"PlayPopSound", 0},    {"DropMopplet", 3}, {"DropNewMopplet", 4}, {"ResetBoard", 0},
        {"PlayHiliteSound", 0}, {"GoHilite", 3}};
    for (const std::string& call : expected)
    {
        const std::string name = call.substr(0, call.find('('));
        const std::string args = call.substr(call.find('(') + 1, call.size() - call.find('(') - 2);
        const int argc = args.empty() ? 0 : 1 + static_cast<int>(std::count(args.begin(), args.end(), ','));
        bool found = false;
        for (const auto& k : known)
            found = found || (name == k.first && argc == k.second);
        EXPECT_TRUE(found) << call;
    }

    RecordingTutorial* screen = Show(false, false);
    const std::vector<int> layout = Colours(*screen);
    for (int i = 0; i < 20000 && !screen->mRestarting; ++i)
        screen->Update();
    ASSERT_TRUE(screen->mRestarting);
    // The three calls of construction ran before the recording began.
    EXPECT_EQ(screen->mCalls, std::vector<std::string>(expected.begin() + 3, expected.end()));
    for (const DemoPiece& piece : screen->mPieces)
        EXPECT_TRUE(piece.mPresent);
    const std::vector<int> played = Colours(*screen);
    EXPECT_NE(played, layout);

    // The update that met the reset also ran the fade's first step.
    EXPECT_EQ(screen->mRestartTimer, 1.0f);
    // t = 0 draws as no fade at all.
    screen->mEffects.DeleteAll();
    screen->mRestartTimer = 0.0f;
    DrawOnce(screen);
    const uint64_t faded = Scenario::PictureHash();
    screen->mRestarting = false;
    DrawOnce(screen);
    EXPECT_EQ(Scenario::PictureHash(), faded);
    screen->mRestarting = true;
    screen->mRestartTimer = 1.0f;

    // t = 90: the board's window is black, the border round it is not; the board is as played.
    for (int i = 0; i < 89; ++i)
        screen->Update();
    EXPECT_EQ(screen->mRestartTimer, 90.0f);
    EXPECT_EQ(Colours(*screen), played);
    screen->mEffects.DeleteAll();
    DrawOnce(screen);
    const float s = 0.8f;
    for (const Point& p : {Point(250.0f, 110.0f), Point(400.0f, 264.0f), Point(555.0f, 420.0f)})
        EXPECT_EQ(gGraphics.PixelAt(static_cast<int>(p.x * s), static_cast<int>(p.y * s)) & 0xFFFFFFu, 0u)
            << p.x << "," << p.y;
    EXPECT_NE(gGraphics.PixelAt(static_cast<int>(230 * s), static_cast<int>(264 * s)) & 0xFFFFFFu, 0u);

    // The update at 90 resets the board and the pointer under the black.
    screen->mCursorPos = Point(0.0f, 0.0f);
    screen->Update();
    EXPECT_EQ(Colours(*screen), layout);
    EXPECT_EQ(screen->mCursorPos, Point(522.0f, 141.0f));

    // t = 180: the fade ends and the script starts over in the same update.
    screen->mCalls.clear();
    for (int i = 0; i < 88; ++i)
        screen->Update();
    EXPECT_TRUE(screen->mRestarting);
    EXPECT_TRUE(screen->mCalls.empty());
    screen->Update();
    EXPECT_FALSE(screen->mRestarting);
    EXPECT_EQ(screen->mCalls, std::vector<std::string>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(screen->mCursorSteps, static_cast<int>(std::hypot(161.0f, 164.0f)));
    EXPECT_EQ(screen->mScript.mWait, 1);

    // The second round plays the same first move.
    RunToDrag(screen, 1, 0);
    EXPECT_EQ(Column(*screen, 1), (std::vector<int>{2, 0, 2, 6}));
}

TEST_F(HowToPlayTest, ButtonsCloseTheScreenAndOnlyTheOffButtonWritesSkipTutorial)
{
    enum Press
    {
        kPlay,
        kDontShow,
        kClose,
    };
    struct Case
    {
        const char* name;
        bool closeOnly;
        bool firstGame;
        bool keepAlive;
        Press press;
        bool writes;
    };
    const Case cases[] = {
        {"menu, play", false, false, false, kPlay, false},
        {"menu, don't show again", false, false, false, kDontShow, true},
        {"first game, play", false, true, true, kPlay, false},
        {"options, close", true, false, false, kClose, false},
    };
    mScenario.Clock().SetStep(2);
    for (const Case& c : cases)
    {
        auto* screen = new RecordingTutorial(mGame, c.closeOnly, c.firstGame);
        screen->mKeepAlive = c.keepAlive;
        screen->mUpdateLimit = 400;
        // Only the layout's buttons are on screen.
        EXPECT_EQ(screen->mPlayButton.mParent != nullptr, !c.closeOnly) << c.name;
        EXPECT_EQ(screen->mDontShowButton.mParent != nullptr, !c.closeOnly && !c.firstGame) << c.name;
        EXPECT_EQ(screen->mCloseButton.mParent != nullptr, c.closeOnly) << c.name;
        const Gadget& button = c.press == kPlay       ? static_cast<Gadget&>(screen->mPlayButton)
                               : c.press == kDontShow ? static_cast<Gadget&>(screen->mDontShowButton)
                                                      : static_cast<Gadget&>(screen->mCloseButton);
        Click(button);
        if (c.closeOnly)
        {
            // The options' way: on screen and isolated, without a run of its own.
            mGame->mGadgets.Add(screen);
            mGame->mGadgets.SetModal(screen);
            for (int i = 0; i < 40 && !screen->mKilled; ++i)
                mScenario.Advance(10);
        }
        else
        {
            EXPECT_EQ(screen->RunModal(), 0) << c.name;
        }
        EXPECT_LT(screen->mUpdates, 100) << c.name;
        EXPECT_EQ(screen->mKilled, !c.keepAlive) << c.name;
        // Kept alive, the screen lifts the isolation itself; killed, it does as it goes.
        EXPECT_EQ(mGame->mGadgets.mModal, !c.keepAlive) << c.name;
        std::string value;
        const bool found = SkipTutorialWritten(&value);
        EXPECT_EQ(value == "true", c.writes) << c.name;
        // Nothing before the off button wrote the key at all.
        if (&c == &cases[0])
        {
            EXPECT_FALSE(found);
        }
        if (c.keepAlive)
        {
            // Still drawn over the title's switch, deaf to a second press.
            EXPECT_GE(mGame->mGadgets.mList.Find(screen), 0);
            EXPECT_TRUE(screen->mDisabled);
            mGame->mTutorial = screen;
            screen->Kill();
        }
        for (int i = 0; i < 4; ++i)
            mScenario.Advance(10);
        EXPECT_FALSE(mGame->mGadgets.mModal) << c.name;
        EXPECT_LT(mGame->mGadgets.mList.Find(screen), 0) << c.name;
        if (c.keepAlive)
        {
            EXPECT_EQ(mGame->mTutorial, nullptr);
        }
        // Each case starts with the tutorial on.
        if (found)
        {
            Registry config;
            config.Load(GameApp::kConfigFile);
            config.SetBool("SkipTutorial", false);
            config.Close();
        }
    }
    mScenario.Clock().SetStep(0);
}

// A run ended from outside (the window closed, a stuck run ended) leaves the menu's tutorial up and
// isolating: it goes with the application all the same.
TEST_F(HowToPlayTest, EndedFromOutsideItsRunTheTutorialGoesWithTheApplication)
{
    static bool deleted = false;
    struct Counted : RecordingTutorial
    {
        using RecordingTutorial::RecordingTutorial;
        ~Counted() override { deleted = true; }
    };
    deleted = false;
    auto* screen = new Counted(mGame, false, false);
    screen->mUpdateLimit = 20;
    mScenario.Clock().SetStep(2);
    screen->RunModal();
    mScenario.Clock().SetStep(0);
    EXPECT_FALSE(screen->mKilled);
    EXPECT_TRUE(mGame->mGadgets.mModal);
    mScenario.Finish();
    EXPECT_TRUE(deleted);
}

TEST_F(HowToPlayTest, LayoutsMidDragShowTheWrap)
{
    struct Case
    {
        const char* file;
        bool closeOnly;
        bool firstGame;
        int drag;
        int left;
    };
    // Column 1 half a cell up, row 2 a cell and a half left, column 0 a cell and a half down.
    const Case cases[] = {
        {"/HowToPlay_Menu.png", false, false, 1, 40},
        {"/HowToPlay_FirstGame.png", false, true, 2, 120},
        {"/HowToPlay_Options.png", true, false, 3, 40},
    };
    for (const Case& c : cases)
    {
        RecordingTutorial* screen = Show(c.closeOnly, c.firstGame);
        RunToDrag(screen, c.drag, c.left);
        DrawOnce(screen);
        ASSERT_TRUE(Scenario::Screenshot(gShotFolder + c.file)) << c.file;
        mGame->mGadgets.Remove(screen);
    }
}

} // namespace
