// Screens at rest through the real game in both modes: a pass draws a frame only when the picture on show
// changes, so a still frame is never drawn twice and an animated one is drawn once each time it moves.
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/screens/MainMenu.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

struct Mode
{
    const char* name;
    bool safe;
};

void PrintTo(const Mode& mode, std::ostream* out)
{
    *out << mode.name;
}

class RestScreensTest : public testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        if (!GetParam().safe)
            mScenario.UseHardwareMode();
        mGame = testing_support::StartLoadedGame(mScenario, GetParam().safe,
                                                 "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
        ASSERT_NE(mGame, nullptr);
        ASSERT_EQ(gGraphics.mSafeMode, GetParam().safe);
        mScenario.Clock().SetStep(5);
    }
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            mGame->mLoading = false;
            mScenario.Finish();
        }
    }

    struct Counts
    {
        int drawn = 0;
        int changed = 0;
        int drawnUnchanged = 0; // frames drawn equal to the one on show
        int changedUndrawn = 0; // the picture changed without a drawn frame
    };
    // Passes of one update each, judged by the picture on show before and after.
    Counts Watch(int passes)
    {
        Counts c;
        std::vector<uint32_t> shown = Picture();
        for (int i = 0; i < passes; ++i)
        {
            const int frames = mGame->mUpdateCount;
            mScenario.Advance(10);
            if (mGame->mUpdateCount == frames)
                continue;
            const std::vector<uint32_t> now = Picture();
            const bool drawn = gGraphics.LastFrameDrawn();
            const bool changed = now != shown;
            c.drawn += drawn;
            c.changed += changed;
            c.drawnUnchanged += drawn && !changed;
            c.changedUndrawn += changed && !drawn;
            shown = now;
        }
        return c;
    }
    static std::vector<uint32_t> Picture()
    {
        const uint32_t* p = gGraphics.Pixels();
        if (p == nullptr)
            return {};
        return std::vector<uint32_t>(p, p + static_cast<size_t>(gGraphics.mWidth) * gGraphics.mHeight);
    }
    void Press(float x, float y)
    {
        const int32_t at = plat::PackPoint(static_cast<int32_t>(std::ceil(x * gGraphics.mScaleWidth)),
                                           static_cast<int32_t>(std::ceil(y * gGraphics.mScaleHeight)));
        mScenario.Post(plat::WM_MOUSEMOVE, 0, at);
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
        mScenario.Post(plat::WM_LBUTTONUP, 0, at);
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
};

TEST_P(RestScreensTest, TheTitleAndTheMainMenuDrawOnlyFramesThatChangeThePicture)
{
    struct Screen
    {
        const char* name;
        std::function<void()> reach;
    };
    const Screen screens[] = {
        {"title", [] {}},
        {"main menu",
         [this]
         {
             // Play, with a profile, opens the main menu; its transition runs its course first.
             Press(400.0f, 476.0f);
             for (int i = 0; i < 400 && mGame->mMainMenu == nullptr; ++i)
                 mScenario.Advance(10);
         }},
    };
    for (const Screen& s : screens)
    {
        SCOPED_TRACE(s.name);
        s.reach();
        // Settled: the fades are over.
        Watch(300);
        const Counts c = Watch(200);
        EXPECT_EQ(c.drawnUnchanged, 0) << c.drawn << " drawn, " << c.changed << " changed";
        EXPECT_EQ(c.changedUndrawn, 0) << c.drawn << " drawn, " << c.changed << " changed";
    }
    EXPECT_NE(mGame->mMainMenu, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, RestScreensTest, testing::Values(Mode{"safe", true}, Mode{"hardware", false}),
                         [](const testing::TestParamInfo<Mode>& info) { return info.param.name; });

} // namespace
