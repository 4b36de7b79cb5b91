// Driving a screen of the loaded game with queued mouse messages: a probe that ends
// any modal run left waiting once its budget of updates is spent (so input that goes astray fails a test
// instead of hanging it), and presses and moves at logical points.
#pragma once

#include "engine/GadgetManager.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "platform/Messages.h"
#include "support/Scenario.h"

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

} // namespace screen_driver
