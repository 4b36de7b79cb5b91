// Driving a screen of the loaded game with queued mouse messages: probes that end any modal run left
// waiting once its budget of updates is spent (so input that goes astray fails a test instead of hanging
// it), presses and moves at logical points, finders of live gadgets, and a fixture holding the loaded game.
#pragma once

#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "game/screens/MainMenu.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screen_driver
{

inline void Click(testing_support::Scenario& scenario, float x, float y);

// Also answers the modal runs as they come up, one queued click for each new one. It lives among the
// application's own objects, so a screen that isolates the gadgets to itself does not set it aside.
class Probe : public Object
{
public:
    Probe(GameApp* app, testing_support::Scenario& scenario) : mApp(app), mScenario(scenario) {}
    void Update() override
    {
        ++mUpdates;
        GadgetManager& gadgets = mApp->mGadgets;
        Gadget* modal = nullptr;
        for (int i = 0; i < gadgets.mList.mCount; ++i)
        {
            Gadget* g = gadgets.mList.Get<Gadget>(i);
            if (g->mInModal && !g->mKilled)
                modal = g;
        }
        if (modal != nullptr && modal != mAnswered && mNext < mAnswers.size())
        {
            mAnswered = modal;
            Click(mScenario, mAnswers[mNext].x, mAnswers[mNext].y);
            ++mNext;
        }
        if (mUpdates < mDeadline)
            return;
        for (int i = 0; i < gadgets.mList.mCount; ++i)
        {
            Gadget* g = gadgets.mList.Get<Gadget>(i);
            if (g->mInModal)
            {
                g->EndModal(-7);
                ++mTimeouts;
            }
        }
    }
    // The budget of updates for what follows, and the clicks that answer its modal runs in turn.
    void Arm(int updates, const std::vector<Point>& answers = {})
    {
        mDeadline = mUpdates + updates;
        mAnswers = answers;
        mNext = 0;
        mAnswered = nullptr;
    }
    bool AllAnswered() const { return mNext == mAnswers.size(); }

    GameApp* mApp;
    testing_support::Scenario& mScenario;
    int mUpdates = 0;
    int mDeadline = 1 << 30;
    int mTimeouts = 0;
    std::vector<Point> mAnswers;
    size_t mNext = 0;
    Gadget* mAnswered = nullptr;
};

// A logical point in window pixels that maps back onto the same logical pixel.
inline int32_t WindowPoint(float x, float y)
{
    return plat::PackPoint(static_cast<int32_t>(std::ceil(x * gGraphics.mScaleWidth)),
                           static_cast<int32_t>(std::ceil(y * gGraphics.mScaleHeight)));
}

inline void MoveTo(testing_support::Scenario& scenario, float x, float y)
{
    scenario.Post(plat::WM_MOUSEMOVE, 0, WindowPoint(x, y));
}

// Queued, so a modal run started afterwards receives it.
inline void Click(testing_support::Scenario& scenario, float x, float y)
{
    MoveTo(scenario, x, y);
    scenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(x, y));
    scenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(x, y));
}

// A press at the control's centre, the modal runs it opens answered in turn, the clock moving on its own
// meanwhile. False when a run had to be ended or an answer was left over.
inline bool PressAndAnswer(testing_support::Scenario& scenario, Probe& probe, const Gadget& control,
                           const std::vector<Point>& answers)
{
    const int timeouts = probe.mTimeouts;
    probe.Arm(400, answers);
    Click(scenario, control.mRect.x + control.mRect.w * 0.5f, control.mRect.y + control.mRect.h * 0.5f);
    scenario.Clock().SetStep(5);
    scenario.Advance(10);
    scenario.Advance(10);
    scenario.Clock().SetStep(0);
    return probe.mTimeouts == timeouts && probe.AllAnswered();
}

// The gadget of that type highest in the application's list, or null.
inline Gadget* TopOfType(GameApp* app, const char* typeName)
{
    GadgetManager& gadgets = app->mGadgets;
    for (int i = gadgets.mList.mCount - 1; i >= 0; --i)
    {
        Gadget* g = gadgets.mList.Get<Gadget>(i);
        if (std::string(g->mTypeName) == typeName)
            return g;
    }
    return nullptr;
}

inline Point Centre(const Gadget& g)
{
    return Point(g.mRect.x + g.mRect.w * 0.5f, g.mRect.y + g.mRect.h * 0.5f);
}

// The live gadget of that class highest in the application's list, or null.
template <typename T> T* Live(GameApp* app)
{
    for (int i = app->mGadgets.mList.mCount - 1; i >= 0; --i)
    {
        auto* g = dynamic_cast<T*>(app->mGadgets.mList.Get<Gadget>(i));
        if (g != nullptr && !g->mKilled)
            return g;
    }
    return nullptr;
}

inline bool AnyModal(GameApp* app)
{
    for (int i = 0; i < app->mGadgets.mList.mCount; ++i)
        if (app->mGadgets.mList.Get<Gadget>(i)->mInModal)
            return true;
    return false;
}

inline bool Held(GameApp* app, const Gadget* g)
{
    return app->mGadgets.mList.Find(g) >= 0;
}

// What a backstop ends a run with that nothing else ended.
constexpr int kNoAnswer = -7;

// Lies full-screen beneath the dialogs: counts the updates, sees any press a dialog lets through, runs a
// step each update, and ends the watched modal run once its budget is spent.
class Backstop : public Gadget
{
public:
    Backstop() { SetFullScreen(); }
    void Update() override
    {
        ++mUpdates;
        if (mEach)
            mEach();
        if (mRun != nullptr && mUpdates >= mDeadline)
        {
            mRun->EndModal(kNoAnswer);
            mRun = nullptr;
        }
    }
    void ButtonDown(int, int, int) override { ++mPresses; }
    void Watch(Gadget* run, int updates)
    {
        mRun = run;
        mDeadline = mUpdates + updates;
    }
    // A modal run with the clock moving on its own, bounded by the backstop.
    int Run(testing_support::Scenario& scenario, Gadget* run, const std::function<int()>& start, int bound)
    {
        Watch(run, bound);
        scenario.Clock().SetStep(5);
        const int result = start();
        scenario.Clock().SetStep(0);
        Watch(nullptr, 0);
        return result;
    }
    // Passes of one update each until the gadget has left the manager; how many updates that took.
    int UpdatesUntilGone(testing_support::Scenario& scenario, GameApp* app, const Gadget* g, int bound)
    {
        const int start = mUpdates;
        for (int i = 0; i < bound && Held(app, g); ++i)
            scenario.Advance(10);
        return mUpdates - start;
    }

    int mUpdates = 0;
    int mPresses = 0;
    int mDeadline = 0;
    Gadget* mRun = nullptr;
    std::function<void()> mEach;
};

// A player among the application's objects, which keep updating inside every modal run: each step waits
// for its condition, then acts once.
class StepPlayer : public Object
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Update() override
    {
        ++mUpdates;
        if (mNext < mSteps.size() && mSteps[mNext].ready())
            mSteps[mNext++].act();
    }
    bool Done() const { return mNext == mSteps.size(); }
    void Begin(std::vector<Step> steps)
    {
        mSteps = std::move(steps);
        mNext = 0;
    }
    // A step that waits for a live gadget of the type, for some updates so it has faded in, then acts on it.
    template <typename T>
    Step When(
        std::function<void(T&)> act, std::function<bool()> also = [] { return true; }, int settle = 30)
    {
        auto since = std::make_shared<int>(-1);
        return {[this, since, also, settle]
                {
                    T* g = Live<T>(mApp);
                    if (g == nullptr || !also())
                        return false;
                    if (*since < 0)
                        *since = mUpdates;
                    return mUpdates - *since >= settle;
                },
                [this, act] { act(*Live<T>(mApp)); }};
    }

    GameApp* mApp = nullptr;
    std::vector<Step> mSteps;
    size_t mNext = 0;
    int mUpdates = 0;
};

// The game screen's board is the player's: at rest, nothing over it, no drag in hand.
inline bool BoardAtRest(GameApp* app)
{
    GameInterface* s = app->mGameScreen;
    if (s == nullptr || app->mTransition != nullptr || s->IsPaused() || s->mLevelupPopup != nullptr ||
        s->mNoMovesPopup != nullptr || s->mTrophyPopup != nullptr || app->mGameOverScreen != nullptr ||
        AnyModal(app))
        return false;
    const Board& b = *s->mBoard;
    return b.BusyCount() == 0 && !b.mIntroActive && !b.mEvaluatingMove && b.mScrambler == nullptr &&
           app->mCaptureGadget == nullptr;
}

// Colours 0 and 1 in turn down the even columns, 2 and 3 down the odd ones: no drag makes a group. The
// board finds that at its next look.
inline void LayStuckBoard(Board& board)
{
    for (int y = 0; y < Board::kSize; ++y)
        for (int x = 0; x < Board::kSize; ++x)
        {
            Mopplet* p = board.PieceAt(x, y);
            p->ResetState(false);
            p->mAnchorOffset = Point();
            p->mColor = (x % 2) * 2 + (y % 2);
        }
    board.mMoveCheckPending = true;
}

// A window message as queued for the application.
struct Message
{
    uint32_t msg, wParam;
    int32_t lParam;
};

// The board's hint as the mouse plays it: press on the piece, past the drag threshold, along the line in
// steps, release on the target. A hint whose straight way would push a fat piece over the edge goes round
// the other way, as its marker shows. Empty when the board has no move.
inline std::vector<Message> HintDrag(Board& board)
{
    const Line move = board.FindHintMove();
    if (move.first.x < 0.0f)
        return {};
    const Point from(Board::kLeft + move.first.x + 40.0f, Board::kTop + move.first.y + 40.0f);
    const Point to(Board::kLeft + move.second.x + 40.0f, Board::kTop + move.second.y + 40.0f);
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    if (board.HintWraps(move.first, move.second))
    {
        constexpr float kRound = static_cast<float>(Board::kSize * Board::kCell);
        dx -= dx > 0.0f ? kRound : (dx < 0.0f ? -kRound : 0.0f);
        dy -= dy > 0.0f ? kRound : (dy < 0.0f ? -kRound : 0.0f);
    }
    const float length = std::abs(dx) + std::abs(dy);
    const float ux = dx / length;
    const float uy = dy / length;
    std::vector<Message> drag = {{plat::WM_MOUSEMOVE, 0, WindowPoint(from.x, from.y)},
                                 {plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(from.x, from.y)}};
    for (float moved = 0.0f;; moved = std::min(moved + 10.0f, length))
    {
        const float at = 3.0f + moved;
        drag.push_back(
            {plat::WM_MOUSEMOVE, plat::MK_LBUTTON, WindowPoint(from.x + ux * at, from.y + uy * at)});
        if (moved >= length)
            break;
    }
    drag.push_back({plat::WM_LBUTTONUP, 0, WindowPoint(from.x + dx + 3.0f * ux, from.y + dy + 3.0f * uy)});
    return drag;
}

// The board's hint played through the scenario's queue; false when the board has no move.
inline bool DragHint(testing_support::Scenario& scenario, Board& board)
{
    const std::vector<Message> drag = HintDrag(board);
    for (const Message& m : drag)
        scenario.Post(m.msg, m.wParam, m.lParam);
    return !drag.empty();
}

// Classic levels 1 and 2 hold a few groups' eyes; from level 3 the bottle never fills and every landing
// locks a piece, so the board runs out of moves. Every Speed level takes speedFill eyes, its bar rising by
// speedIncrement.
inline std::string ShortLevelTuning(int scrambles, int speedFill, const std::string& speedIncrement)
{
    std::string text =
        "ScrambleCount=" + std::to_string(scrambles) + "\r\nClassicMopplet::ExpertStartsAtLevel=4\r\n";
    for (int n = 1; n <= 10; ++n)
    {
        const std::string row = std::to_string(n);
        const bool shortLevel = n <= 2;
        text += "ClassicMopplet::BottleFill_" + row + "=" + (shortLevel ? "16" : "100000") + "\r\n";
        text += "ClassicMopplet::ChanceToLock_" + row + "=" + (shortLevel ? "0" : "100000") + "\r\n";
        text += "ClassicMopplet::AllowedLocks_" + row + "=" + (shortLevel ? "0" : "36") + "\r\n";
        text += "SpeedMopplet::BottleFill_" + row + "=" + std::to_string(speedFill) + "\r\n";
        text += "SpeedMopplet::SpeedIncrement_" + row + "=" + speedIncrement + "\r\n";
    }
    return text;
}

enum class GameMode
{
    kClassic,
    kSpeed,
    kZen,
    kBonus,
};

// A game screen of that mode built by its builder; null when none came.
inline GameInterface* OpenGame(GameApp* app, GameMode mode)
{
    app->mClassicMode = mode == GameMode::kClassic;
    app->mSpeedMode = mode == GameMode::kSpeed;
    app->mZenMode = mode == GameMode::kZen;
    app->mRaruduMode = false;
    app->mGlimmerjigMode = mode == GameMode::kBonus;
    if (mode == GameMode::kSpeed)
        app->OpenSpeedGame();
    else if (mode == GameMode::kZen)
        app->OpenZenGame();
    else
        app->OpenClassicGame();
    return app->mGameScreen;
}

// Taken before any test moves into its program folder.
inline const std::string gShotFolder = std::filesystem::current_path().string();

// The real game loaded in a display mode, tips and random glasses off so pictures repeat.
// The picture on show, row after row; empty when the device keeps none.
inline std::vector<uint32_t> ShownPixels()
{
    const uint32_t* pixels = gGraphics.Pixels();
    if (pixels == nullptr)
        return {};
    return std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(gGraphics.mWidth) * gGraphics.mHeight);
}

template <class Base = testing::Test> class LoadedGameTest : public Base
{
protected:
    void StartGame(bool safeMode, const std::string& settings = "")
    {
        mGame = testing_support::StartLoadedGame(mScenario, safeMode, settings);
        ASSERT_NE(mGame, nullptr);
        ASSERT_EQ(gGraphics.mSafeMode, safeMode);
        mGame->mShowTips = false;
        mGame->mRandomGlasses = false;
    }
    // The frame drawn again with nothing updated in between.
    std::vector<uint32_t> Redrawn()
    {
        mGame->BeginFrame();
        mGame->Draw();
        mGame->EndFrame();
        gGraphics.Present();
        return ShownPixels();
    }
    void TearDown() override { FinishGame(); }
    // The test's object among the application's objects, which keep updating inside every modal run;
    // taken out again before the application goes.
    void AddToGame(Object* helper)
    {
        mGame->mObjects.Add(helper);
        mHelpers.push_back(helper);
    }
    // Closes an open menu (the application does not delete it), takes the test's objects out and ends the
    // game; another may be started afterwards.
    void FinishGame()
    {
        if (mGame != nullptr)
        {
            if (mGame->mMainMenu != nullptr)
            {
                mGame->mMainMenu->Kill();
                Pass(3);
            }
            for (Object* helper : mHelpers)
                mGame->mObjects.Remove(helper);
        }
        mHelpers.clear();
        mScenario.Finish();
        mGame = nullptr;
    }
    // Each pass moves the clock on by ms: 10 is one update to a frame.
    void Pass(int n = 1, uint32_t ms = 10)
    {
        for (int i = 0; i < n; ++i)
            mScenario.Advance(ms);
    }
    // Passes until the condition holds; false when it did not within the budget.
    bool PassUntil(const std::function<bool()>& done, int budget, uint32_t ms = 10)
    {
        for (int i = 0; i < budget && !done(); ++i)
            Pass(1, ms);
        return done();
    }
    // In safe mode, the last drawn picture as name.png beside the test binary.
    void Shot(const std::string& name)
    {
        if (gGraphics.mSafeMode)
        {
            EXPECT_TRUE(testing_support::Scenario::Screenshot(gShotFolder + "/" + name + ".png")) << name;
        }
    }
    GameInterface* Open(GameMode mode) { return OpenGame(mGame, mode); }

    testing_support::Scenario mScenario;
    GameApp* mGame = nullptr;
    std::vector<Object*> mHelpers;
};

} // namespace screen_driver
