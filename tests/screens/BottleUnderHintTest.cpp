// The bottle and the menu button while a hint marker lies on the board, through the real game in both
// display modes: the first five seconds of a new Classic game with tips on, and five seconds after Hint in
// Classic and in the bonus game (which has no bottle). Each frame is compared, inside the bottle's glass and
// the button, with the same frame drawn without the screen's effects: drawn after them, both must look the
// same whatever colour an effect leaves set. Eyes leaving a filled bottle would show through its glass, so a
// few pixels may differ. A picture of each case under its marker is written as bottle-*-safe.png and
// bottle-*-hw.png.
#include "engine/base/List.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator_Hint.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

using screen_driver::GameMode;

// Logical boxes. The bottle's leaves out the liquid's rectangle, which is drawn in a colour of its own; the
// bonus game has no bottle.
struct Box
{
    const char* what;
    float x0, y0, x1, y1;
    bool bottle;
};
constexpr Box kGlass{"the bottle's glass", 7.0f, 312.0f, 227.0f, 552.0f, true};
constexpr Box kMenuButton{"the menu button", 0.0f, 550.0f, 114.0f, 600.0f, false};
constexpr float kFillX0 = 33.0f, kFillY0 = 323.0f, kFillX1 = 193.0f, kFillY1 = 523.0f;
// A marker whose labels were still fading in hid the whole bottle (well over half its pixels differed); eyes
// in flight cover far less.
constexpr double kWhole = 0.98;

class BottleUnderHint : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    void SetUp() override { StartGame(GetParam()); }

    // The share of the box's pixels that agree, each channel within one step, between two frames.
    static double Agreement(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Box& box)
    {
        const float unit = 800.0f / static_cast<float>(gGraphics.mWidth);
        int inside = 0;
        int same = 0;
        for (int y = static_cast<int>(box.y0 / unit); y < static_cast<int>(box.y1 / unit); ++y)
            for (int x = static_cast<int>(box.x0 / unit); x < static_cast<int>(box.x1 / unit); ++x)
            {
                const float lx = (static_cast<float>(x) + 0.5f) * unit;
                const float ly = (static_cast<float>(y) + 0.5f) * unit;
                if (box.bottle && lx >= kFillX0 && lx < kFillX1 && ly >= kFillY0 && ly < kFillY1)
                    continue;
                const size_t i = static_cast<size_t>(y) * gGraphics.mWidth + x;
                ++inside;
                bool close = true;
                for (int shift = 0; shift < 24; shift += 8)
                    close = close && std::abs(static_cast<int>((a[i] >> shift) & 0xFFu) -
                                              static_cast<int>((b[i] >> shift) & 0xFFu)) <= 1;
                same += close ? 1 : 0;
            }
        return inside == 0 ? 0.0 : static_cast<double>(same) / inside;
    }

    // How a box fared over the frames watched.
    struct Tally
    {
        int frames = 0;
        int lost = 0;
        int firstLost = -1;
        double lowest = 1.0;
    };

    // The frame against the same frame without the effects. While the hint is prepared the bottle trembles
    // by random steps, so then both are drawn again from the same state of the generator.
    void Probe(int frame, Tally& glass, Tally& button)
    {
        GameInterface* screen = mGame->mGameScreen;
        ASSERT_NE(screen, nullptr);
        const Random before = gRandom;
        const std::vector<uint32_t> shown = screen->mHintPending ? Redrawn() : screen_driver::ShownPixels();
        gRandom = before;
        List effects;
        effects.AddAll(screen->mEffects.mList);
        screen->mEffects.mList.Clear();
        const std::vector<uint32_t> plain = Redrawn();
        screen->mEffects.mList.AddAll(effects);
        gRandom = before;
        ASSERT_EQ(shown.size(), plain.size());
        ASSERT_FALSE(shown.empty());
        for (const Box& box : {kGlass, kMenuButton})
        {
            if (box.bottle && mGame->mGlimmerjigMode)
                continue;
            Tally& tally = box.bottle ? glass : button;
            const double share = Agreement(shown, plain, box);
            tally.frames++;
            tally.lowest = std::min(tally.lowest, share);
            if (share >= kWhole)
                continue;
            if (tally.lost++ == 0)
                tally.firstLost = frame;
        }
    }

    // Five seconds of frames, every one probed in safe mode and every fourth on the slower hardware path (a
    // lost picture lasts far longer); how many had a marker whose labels were not yet whole.
    int WatchFiveSeconds(const std::string& stage, Board& board)
    {
        const int stride = gGraphics.mSafeMode ? 1 : 4;
        Tally glass;
        Tally button;
        int fading = 0;
        for (int frame = 0; frame < 500 && !HasFatalFailure(); ++frame)
        {
            Pass();
            const Animator_Hint* marker = board.mShownHint;
            if (marker != nullptr && std::min(marker->mDragFromAlpha, marker->mDragToAlpha) < 1.0f)
                ++fading;
            if (frame == 100)
                Picture(stage);
            if (frame % stride == 0)
                Probe(frame, glass, button);
        }
        for (const auto& [what, tally] : {std::pair<const char*, const Tally&>(kGlass.what, glass),
                                          std::pair<const char*, const Tally&>(kMenuButton.what, button)})
        {
            EXPECT_EQ(tally.lost, 0) << stage << ": " << what << " lost in " << tally.lost << " of "
                                     << tally.frames << " frames, first in frame " << tally.firstLost
                                     << "; as little as " << tally.lowest << " of it agreed";
        }
        return fading;
    }

    void Picture(const std::string& name)
    {
        EXPECT_TRUE(testing_support::Scenario::Screenshot(screen_driver::gShotFolder + "/bottle-" + name +
                                                          (GetParam() ? "-safe" : "-hw") + ".png"))
            << name;
    }

    // The board at rest, then a click on the hint button.
    void PressHint(GameInterface& screen)
    {
        ASSERT_TRUE(PassUntil([&] { return screen_driver::BoardAtRest(mGame); }, 2000));
        screen_driver::Click(mScenario, screen.mHintButton.mRect.x + screen.mHintButton.mRect.w * 0.5f,
                             screen.mHintButton.mRect.y + screen.mHintButton.mRect.h * 0.5f);
        Pass();
        ASSERT_TRUE(screen.mHintPending);
    }
};

TEST_P(BottleUnderHint, TheGlassAndTheMenuButtonStayWhileAMarkerLiesOnTheBoard)
{
    // A new player's first game: tips on, the first hint planted as the pieces settle.
    mGame->mShowTips = true;
    GameInterface* classic = Open(GameMode::kClassic);
    ASSERT_NE(classic, nullptr);
    WatchFiveSeconds("classic-start", *classic->mBoard);
    if (HasFatalFailure())
        return;

    PressHint(*classic);
    if (HasFatalFailure())
        return;
    EXPECT_GT(WatchFiveSeconds("classic-hint", *classic->mBoard), 100) << "the labels fade in";

    GameInterface* bonus = Open(GameMode::kBonus);
    ASSERT_NE(bonus, nullptr);
    PressHint(*bonus);
    if (HasFatalFailure())
        return;
    WatchFiveSeconds("bonus-hint", *bonus->mBoard);
    EXPECT_NE(bonus->mBoard->mShownHint, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, BottleUnderHint, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
