// The effects over the real loaded game in both display modes: the board on its host added as a gadget,
// effects made by the board's own slots and drawn by the game's frame. Each scene writes a picture
// (effects-*.png beside the test binary, effects-hw-*.png in hardware mode to set beside them): a group
// popping with its eyes in flight, a super explosion's ring, a cascade with burst, stars, score-up and
// score numbers, the combination label, the hint marker plain, big and wrapping, the level-start ring,
// halos round a super piece, spiral trails and lights after a lock breaks, bubbles at a surface and both
// banners. The same start checks what needs the loaded sounds and the score font: the chirp loop, the
// bonus and bottle sounds, and the score numbers' pictures in expert mode.
#include "LoadedGameFixture.h"

#include "engine/audio/Sound.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator_EscapingEye.h"
#include "game/board/Animator_Hint.h"
#include "game/board/Animator_PathStar.h"
#include "game/board/Animator_ScorePop.h"
#include "game/board/Animator_ScoreUp.h"
#include "game/board/Animator_Warning.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/board/ScoreSpriteCache.h"
#include "game/screens/GameInterface.h"
#include "platform/Sound.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using testing_support::Scenario;

namespace
{

// The plain backdrop, with the bottle's liquid as a translucent band below its surface.
class SceneHost : public GameInterface
{
public:
    using GameInterface::GameInterface;
    void Draw() override
    {
        loaded_test::Backdrop();
        if (mBottleSurfaceY > 0.0f)
        {
            gGraphics.SetColor(0.3f, 0.5f, 0.9f, 0.5f);
            gGraphics.FillRect(40.0f, mBottleSurfaceY, 150.0f, 500.0f - mBottleSurfaceY);
            gGraphics.ResetColor();
        }
    }
};

class EffectScenes : public loaded_test::LoadedGameFixture, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override { StartGame(GetParam(), GetParam() ? "effects-" : "effects-hw-"); }
    void TearDown() override
    {
        DropHost();
        gScoreSpriteCache.ReleaseMe();
        LoadedGameFixture::TearDown();
    }

    void MakeHost()
    {
        DropHost();
        mGame->mClassicMode = true;
        AddHost(new SceneHost(mGame));
        Pass(2);
        ASSERT_FALSE(mBoard->mSettling);
        Plain();
    }
    // A known board without moves, nothing on the screen's effects.
    void Plain()
    {
        // Whatever still falls goes, and the empty cells get new pieces at once: no waiting for a refill.
        for (const FallingPiece& f : mBoard->mFalling)
            mBoard->ForgetPiece(f.piece, true);
        mBoard->mFalling.clear();
        mBoard->mNeedRefill = false;
        KnownColours();
        mBoard->BuildDrawPositions();
        mBoard->mStoredHint.first.x = -1.0f;
        mBoard->KillHint();
        mBoard->mGroupEyes.clear();
        mHost->mEffects.DeleteAll();
        mBoard->mUnderEffects.DeleteAll();
        mBoard->mChain = 0;
        mBoard->mIdleCount = 0;
    }
    // Updates of the game screen (the board and its effects) without drawing a frame: the scenes need
    // many updates and only one picture, and a frame of the loaded game is the slow part of a pass.
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            mGame->mUpdateCount++;
            mHost->Tick();
        }
    }
    int Count(int tag) { return mHost->mEffects.CountByTag(tag); }
    // Pops the cells as the match test does, in the cascade step given.
    void PopGroup(const std::vector<std::pair<int, int>>& cells, int colour, int chainBefore)
    {
        for (const auto& [x, y] : cells)
            mBoard->PieceAt(x, y)->mColor = colour;
        mBoard->mChain = chainBefore;
        mBoard->mEvaluatingMove = chainBefore == 0;
        mGame->mUpdateCount += 3;
        ASSERT_TRUE(mBoard->TestCellMatch(cells[0].first, cells[0].second));
        mBoard->PopPending();
        mBoard->mEvaluatingMove = false;
        // As a matching move does: the emptied cells are refilled.
        mBoard->mNeedRefill = true;
    }
    static float Frequency(Sound& sound)
    {
        float best = 0.0f;
        for (int i = 0; i < sound.mChannels.mCount; ++i)
        {
            SoundChannel* c = sound.mChannels.Get<SoundChannel>(i);
            uint32_t hz = 0;
            if (c->mBuffer != nullptr && c->mBuffer->GetFrequency(&hz) == 0)
                best = std::max(best, static_cast<float>(hz) / static_cast<float>(c->mBaseFrequency));
        }
        return best;
    }
};

TEST_P(EffectScenes, EffectsPlaySoundAndDrawOverTheLoadedGame)
{
    MakeHost();

    // A group of three pops: eyes in flight over puffs, rings and stars; they hold the chirp loop.
    PopGroup({{1, 4}, {2, 4}, {3, 4}}, 7, 0);
    EXPECT_EQ(Count(999), 3);
    EXPECT_EQ(mGame->mEyeChirpLoop.mUsers, 3);
    Updates(8);
    Shot("group-pop");
    Updates(40);
    Shot("group-eyes");

    // A super piece beside a group: its explosion's rainbow ring and the ring of puffs.
    Plain();
    mBoard->PieceAt(3, 2)->mSuper = true;
    PopGroup({{1, 2}, {2, 2}, {3, 2}}, 7, 0);
    Updates(8);
    Shot("super-ring");
    Updates(14);
    Shot("super-puffs");
    EXPECT_GT(mHost->mEffects.Count(), 400);

    // A cascade step of depth 4: burst, two rings of stars, the score-up and the score numbers.
    Plain();
    PopGroup({{0, 1}, {0, 2}, {0, 3}}, 7, 3);
    PopGroup({{4, 3}, {4, 4}, {4, 5}}, 7, 3);
    Updates(6);
    EXPECT_GE(Count(1001), 2);
    EXPECT_GE(Count(1000), 2);
    Shot("cascade");

    // The combination label among score numbers.
    Plain();
    mBoard->AwardPoints(1250, 420.0f, 260.0f);
    mBoard->AwardPoints(600, 430.0f, 270.0f);
    mBoard->ShowScoreUp(420.0f, 260.0f, -1);
    Updates(44);
    Shot("combo");

    // The hint marker: plain with its labels, big (a fat piece), and wrapping across the edge.
    Plain();
    mBoard->mStoredHint = Line(Point(80, 160), Point(240, 160));
    mBoard->mHintIsFat = false;
    mBoard->ShowHintAgain();
    ASSERT_NE(mBoard->mShownHint, nullptr);
    mBoard->mShownHint->mDragFromAlpha = 1.0f;
    mBoard->mShownHint->mDragToAlpha = 1.0f;
    Shot("hint-plain");
    mBoard->mStoredHint = Line(Point(120, 280), Point(120, 360));
    mBoard->mHintIsFat = true;
    mBoard->ShowHintAgain();
    mBoard->mShownHint->mDragFromAlpha = 1.0f;
    mBoard->mShownHint->mDragToAlpha = 1.0f;
    Shot("hint-big");
    auto* wrap = new Animator_Hint(mGame, Point(335, 137), Point(655, 137), true);
    wrap->mBig = true;
    wrap->mDragFromAlpha = 1.0f;
    wrap->mDragToAlpha = 1.0f;
    mBoard->KillHint();
    mHost->mEffects.Add(wrap);
    mBoard->mShownHint = wrap;
    Shot("hint-wrap");
    mBoard->KillHint();

    // The level-start ring.
    Plain();
    mBoard->MakeIntroRing();
    Updates(15);
    Shot("level-ring");

    // Halos round a super piece.
    Plain();
    mBoard->PieceAt(2, 3)->mSuper = true;
    Updates(45);
    Shot("halos");

    // A lock breaks: spiral trails and lights.
    Plain();
    mBoard->PieceAt(4, 2)->mLocked = true;
    PopGroup({{4, 1}, {4, 2}, {4, 3}}, 7, 0);
    EXPECT_GE(mBoard->mLockedPops, 1);
    Updates(12);
    Shot("spiral-lights");

    // Bubbles rising in the liquid, popping once at its surface (a bubble sound each).
    Plain();
    mHost->mBottleSurfaceY = 400.0f;
    mHost->mCorkOffset = -600.0f;
    // Each play moves its sound's channel on; the counters wrap, so every step is watched.
    const auto bubbleTurn = [this]
    { return std::pair(mGame->mSoundBubbles[0].mNextChannel, mGame->mSoundBubbles[1].mNextChannel); };
    auto lastTurn = bubbleTurn();
    bool bubbled = false;
    const auto watch = [&]
    {
        bubbled = bubbled || bubbleTurn() != lastTurn;
        lastTurn = bubbleTurn();
    };
    // Bubbles already on their way, spread along the curve below and around the surface.
    for (int i = 0; i < 24; ++i)
    {
        auto* bubble = new Animator_PathStar(mGame, mHost);
        bubble->mT = 0.15f * static_cast<float>(i);
        mHost->mAmbientEffects.Add(bubble);
    }
    // A bubble learns where it is from its own drawing: the last passes draw.
    for (int i = 0; i < 20; ++i, watch())
        Updates(1);
    for (int i = 0; i < 10; ++i, watch())
        Pass(1);
    Shot("bubbles");
    EXPECT_TRUE(bubbled);
    mHost->mAmbientEffects.DeleteAll();
    mHost->mBottleSurfaceY = 0.0f;

    // Both banners.
    Plain();
    mHost->mEffects.Add(new Animator_Warning(mGame));
    mHost->mEffects.Add(new Animator_RaruduLevelup(mGame, Color(0.5f, 1.0f, 0.5f, 1.0f)));
    Updates(30);
    Shot("banners");

    // What needs the loaded sounds and the score font, on a fresh screen.
    MakeHost();
    ASSERT_GT(mGame->mSoundBottled.mChannels.mCount, 0) << "the sounds need the null output";
    // A bonus eye delivers ten and plays its sound after adding them.
    mHost->mCapacity = 100.0f;
    mHost->mFill = 10.0f;
    const int bonusTurn = mGame->mSoundEyeBonus.mNextChannel;
    auto* bonus = new Animator_EscapingEye(mHost, Point(300, 300), mBoard->PieceAt(0, 0), 1);
    bonus->mBonus = true;
    delete bonus;
    EXPECT_FLOAT_EQ(mHost->mFill, 20.0f);
    EXPECT_NE(mGame->mSoundEyeBonus.mNextChannel, bonusTurn);
    // Above 80 % the bottle sound rises: at a full bar 1 + 0.18 + 0.4.
    mHost->mFill = mHost->mCapacity;
    mHost->mLevelupPopup = reinterpret_cast<Levelup*>(&mHost->mFill);
    delete new Animator_EscapingEye(mHost, Point(300, 300), mBoard->PieceAt(0, 0), 1);
    mHost->mLevelupPopup = nullptr;
    EXPECT_NEAR(Frequency(mGame->mSoundBottled), 1.58f, 0.002f);
    mHost->mFill = 50.0f;

    // Ten eyes alive hold the loop ten times.
    std::vector<Animator_EscapingEye*> eyes;
    for (int i = 0; i < 10; ++i)
    {
        eyes.push_back(new Animator_EscapingEye(mHost, Point(300 + 10 * i, 300), mBoard->PieceAt(1, 1), 1));
        mHost->mEffects.Add(eyes.back());
    }
    EXPECT_EQ(mGame->mEyeChirpLoop.mUsers, 10);
    EXPECT_FALSE(mGame->mEyeChirpLoop.mStopping);
    mHost->mEffects.Remove(eyes.back());
    delete eyes.back();
    EXPECT_EQ(mGame->mEyeChirpLoop.mUsers, 9);
    EXPECT_FALSE(mGame->mEyeChirpLoop.mStopping);
    mHost->mEffects.DeleteAll();
    EXPECT_EQ(mGame->mEyeChirpLoop.mUsers, 0);
    EXPECT_TRUE(mGame->mEyeChirpLoop.mStopping);

    // Score numbers in the score font: expert points show twice the number, the picture the plain game
    // shows for twice the points.
    gScoreSpriteCache.ReleaseMe();
    const auto picture = [](Sprite* sprite)
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.0f, 0.0f, 0.0f);
        sprite->DrawRotated(400.0f, 300.0f, 0.0f, 1.0f);
        gGraphics.EndFrame();
        gGraphics.Present();
        return Scenario::PictureHash();
    };
    Sprite* five = gScoreSpriteCache.GetSprite(mGame, 500);
    ASSERT_TRUE(five->IsReady());
    EXPECT_GT(five->mWidth, 40);
    const uint64_t plain500 = picture(five);
    const uint64_t plain250 = picture(gScoreSpriteCache.GetSprite(mGame, 250));
    mGame->mExpert = true;
    Sprite* doubled = gScoreSpriteCache.GetSprite(mGame, 250);
    EXPECT_EQ(gScoreSpriteCache.EntryPoints(), (std::vector<int32_t>{500, 250}));
    if (mSafe)
    {
        EXPECT_EQ(picture(doubled), plain500);
        EXPECT_NE(plain250, plain500);
    }
    mGame->mExpert = false;
    gScoreSpriteCache.ReleaseMe();

    // Glowing numbers over the board (pops pulse only in hardware mode).
    for (int i = 0; i < 5; ++i)
        mBoard->AwardPoints(100 * (i + 1) * (i + 1), 300.0f + 80.0f * i, 200.0f + 40.0f * i);
    Updates(30);
    EXPECT_EQ(Count(1001), 5);
    Shot("score-numbers");

    // The game ends with eyes still flying on its screen: the screen and its eyes go before the sounds
    // and pictures they reach.
    for (int i = 0; i < 4; ++i)
        mHost->mEffects.Add(new Animator_EscapingEye(mHost, Point(300, 300), mBoard->PieceAt(i, 0), 1));
    mHost = nullptr;
    mBoard = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Modes, EffectScenes, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
