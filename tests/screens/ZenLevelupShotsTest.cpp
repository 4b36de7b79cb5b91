// The Zen level-up over the real loaded game, on the Zen screen its builder makes, in both display modes:
// a completed level's eyes in the dark, the squeeze and the piece in flight to its landing. In safe mode
// each stage writes a picture (zen-*.png beside the test binary), and the level-up's drawing is checked to
// lie over the side panel with its eyes inside their lids.
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

class ZenLevelupShots : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    void SetUp() override
    {
        StartGame(GetParam());
        mZen = dynamic_cast<GameInterface_Zen*>(Open(screen_driver::GameMode::kZen));
        ASSERT_NE(mZen, nullptr);
        Pass(250);
    }
    void Shot(const std::string& name) { LoadedGameTest::Shot("zen-" + name); }
    // The bar full as the eyes leave it: the level completes. A piece of the other kind is swapped for
    // one of the wanted kind on the same path, with its level-up.
    void CompleteLevel(int kind = -1)
    {
        mZen->mFill = mZen->mCapacity - 1.0f;
        mZen->LevelComplete();
        ASSERT_NE(mZen->mLevelup, nullptr);
        ASSERT_NE(mZen->mFallingPiece, nullptr);
        ZenFallingPiece* held = mZen->mFallingPiece;
        if (kind < 0 || held->mKind == kind)
            return;
        const Point velocity = held->mLaunchVel;
        const int reach = static_cast<int>(held->mReach);
        delete mZen->mLevelup;
        delete held;
        mZen->mFallingPiece = new ZenFallingPiece(mZen, velocity, reach, kind);
        mZen->mLevelup = new Levelup_Zen(mGame, mZen);
    }

    GameInterface_Zen* mZen = nullptr;
};

TEST_P(ZenLevelupShots, TheEyesInTheDarkTheSqueezeAndAPieceInFlight)
{
    gRandom.Seed(5);
    size_t landed = 0;
    for (int kind : {ZenFallingPiece::kColoured, ZenFallingPiece::kRainbow})
    {
        const std::string name = kind == ZenFallingPiece::kRainbow ? "-rainbow" : "-coloured";
        SCOPED_TRACE(name);
        CompleteLevel(kind);
        const float capacity = mZen->mCapacity;
        // The squeezer's strips by kind: a rainbow piece has no highlight.
        EXPECT_EQ(mZen->mLevelup->mSqueezer.mFrameCount, Levelup_Zen::kSqueezerFrames);
        EXPECT_EQ(mZen->mLevelup->mSqueezerHilite.mFrameCount,
                  kind == ZenFallingPiece::kRainbow ? 0 : Levelup_Zen::kSqueezerFrames);
        ASSERT_TRUE(PassUntil([&] { return mZen->mLevelup->mState == 3; }, 400));
        Pass(15);
        Shot("levelup-eyes" + name);
        ASSERT_TRUE(
            PassUntil([&] { return mZen->mLevelup->mState == 5 && mZen->mLevelup->mFrame >= 8.0f; }, 200));
        Shot("levelup-squeeze" + name);

        // The first frame after the squeeze ends the level-up; the next update deletes it.
        ASSERT_TRUE(PassUntil([&] { return mZen->mLevelup == nullptr; }, 100));
        EXPECT_EQ(mZen->mCapacity, capacity + 3.0f);
        ZenFallingPiece* piece = mZen->mFallingPiece;
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(mZen->mPictureEffects.Holds(piece));
        Pass(25);
        EXPECT_LT(piece->mPos.y, 200.0f);
        Shot("piece-flight" + name);

        // The first lands at the bottom; the second on the first or beside it.
        ASSERT_TRUE(PassUntil([&] { return mZen->mFallingPiece == nullptr; }, 600));
        ASSERT_EQ(mZen->mLandedPieces.size(), ++landed);
        EXPECT_LT(mZen->mLandedPieces.back().y, 600.0f);
        if (landed == 1)
        {
            EXPECT_GE(mZen->mLandedPieces.back().y, 570.0f);
        }
        Pass(20);
        Shot("piece-landed" + name);
    }
}

// The picture's pixels that differ between two frames drawn of the paused screen, one changed between.
std::vector<int> ChangedRows(Scenario& scenario, const std::function<void()>& change)
{
    const auto grab = [&]
    {
        scenario.Advance(10);
        scenario.Advance(10);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                pixels.push_back(gGraphics.PixelAt(x, y));
        return pixels;
    };
    const std::vector<uint32_t> before = grab();
    change();
    const std::vector<uint32_t> after = grab();
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (before[static_cast<size_t>(y * 640 + x)] != after[static_cast<size_t>(y * 640 + x)])
            {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Pixels are read in safe mode.
class ZenLevelupPixels : public ZenLevelupShots
{
};

TEST_P(ZenLevelupPixels, TheLevelupLiesOverTheSidePanelWithItsEyesBehindTheirLids)
{
    CompleteLevel();
    Levelup_Zen* levelup = mZen->mLevelup;
    // Frozen where the test puts it.
    mZen->Pause();

    // The squeezer stands on y 346 in the side panel, 100 high.
    const std::vector<int> squeezer = ChangedRows(mScenario,
                                                  [&]
                                                  {
                                                      levelup->mSqueezing = true;
                                                      levelup->mFrame = 6.0f;
                                                  });
    ASSERT_FALSE(squeezer.empty());
    EXPECT_GE(squeezer.front(), static_cast<int>(246 * 0.8f) - 1);
    EXPECT_LE(squeezer.back(), static_cast<int>(346 * 0.8f) + 1);

    // A pair half open shows only in its band of 15 rows round its centre.
    const std::vector<int> eyes = ChangedRows(mScenario,
                                              [&]
                                              {
                                                  ZenEyePair pair;
                                                  pair.x = 93.0f;
                                                  pair.y = 457.0f;
                                                  pair.open = 0.5f;
                                                  levelup->mEyePairs.push_back(pair);
                                              });
    ASSERT_FALSE(eyes.empty());
    EXPECT_GE(eyes.front(), static_cast<int>((457.0f - 7.5f) * 0.8f) - 1);
    EXPECT_LE(eyes.back(), static_cast<int>((457.0f + 7.5f) * 0.8f) + 1);
}

INSTANTIATE_TEST_SUITE_P(Safe, ZenLevelupPixels, testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Modes, ZenLevelupShots, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
