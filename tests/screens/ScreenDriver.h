// Driving a screen of the loaded game with queued mouse messages: a probe that ends
// any modal run left waiting once its budget of updates is spent (so input that goes astray fails a test
// instead of hanging it), and presses and moves at logical points.
#pragma once

#include "engine/GadgetManager.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "platform/Messages.h"
#include "support/Scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A modal run is going on (a dialog, a menu, the tutorial, a switch's own).
inline bool AnyModal(const GameApp& app)
{
    for (int i = 0; i < app.mGadgets.mList.mCount; ++i)
        if (app.mGadgets.mList.Get<Gadget>(i)->mInModal)
            return true;
    return false;
}

// The board takes a drag: nothing moving, falling or scrambling on it, no drag in hand.
inline bool BoardAtRest(const GameApp& app, const Board& board)
{
    return board.BusyCount() == 0 && !board.mIntroActive && !board.mEvaluatingMove &&
           board.mScrambler == nullptr && app.mCaptureGadget == nullptr;
}

// The board's hint played as the mouse plays it: press on the piece, past the drag threshold, along the
// line in steps, release on the target. False when the board has no move.
inline bool DragHint(testing_support::Scenario& scenario, Board& board)
{
    const Line move = board.FindHintMove();
    if (move.first.x < 0.0f)
        return false;
    const Point from(Board::kLeft + move.first.x + 40.0f, Board::kTop + move.first.y + 40.0f);
    const Point to(Board::kLeft + move.second.x + 40.0f, Board::kTop + move.second.y + 40.0f);
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::abs(dx) + std::abs(dy);
    const float ux = dx / length;
    const float uy = dy / length;
    MoveTo(scenario, from.x, from.y);
    scenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(from.x, from.y));
    for (float moved = 0.0f;; moved = std::min(moved + 10.0f, length))
    {
        const float at = 3.0f + moved;
        scenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, WindowPoint(from.x + ux * at, from.y + uy * at));
        if (moved >= length)
            break;
    }
    scenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(from.x + dx + 3.0f * ux, from.y + dy + 3.0f * uy));
    return true;
}

} // namespace screen_driver
