// What the board and its pieces make of the effect family: each slot's effects in their order with its
// counters and lock handling, the shake and graces of supers, cascades, bonus and rainbow eyes, the
// score numbers' placement, the hint marker, the preview sparkles, the level-start ring, halos and
// glints of pieces and the moods' effects; and the eyes' delivery into the level bar.
#include "BoardFixture.h"

#include "engine/base/Math.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "game/board/Animator.h"
#include "game/board/Animator_BoomHalo.h"
#include "game/board/Animator_Burst.h"
#include "game/board/Animator_EscapingEye.h"
#include "game/board/Animator_FreeEye.h"
#include "game/board/Animator_Fuzz.h"
#include "game/board/Animator_Hint.h"
#include "game/board/Animator_Light.h"
#include "game/board/Animator_Particle.h"
#include "game/board/Animator_ScorePop.h"
#include "game/board/Animator_ScoreUp.h"
#include "game/board/Animator_Shockwave.h"
#include "game/board/Animator_SpiralTrail.h"
#include "game/board/Animator_SpriteFade.h"
#include "game/board/Animator_SpriteStrip.h"
#include "game/board/Animator_Star.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/board/BoardUtil.h"
#include "game/board/ScoreSpriteCache.h"

#include <cmath>
#include <functional>
#include <string>

namespace board_test
{
namespace
{

// Turns an object into a short name for the expected strings. The first cast that succeeds wins,
// and a cast to a base class succeeds for its subclasses too, so a subclass must be tested before
// its base. Types without a short name fall back to mTypeName, which also means that o must not be
// null.
std::string Code(const Object* o)
{
    if (dynamic_cast<const Animator_EscapingEye*>(o) != nullptr)
        return "eye";
    if (dynamic_cast<const Animator_SpriteStrip*>(o) != nullptr)
        return "strip";
    if (dynamic_cast<const Animator_Star*>(o) != nullptr)
        return "star";
    if (dynamic_cast<const Animator_Fuzz*>(o) != nullptr)
        return "fuzz";
    if (dynamic_cast<const Animator_RainbowShockwave*>(o) != nullptr)
        return "rainbow";
    if (dynamic_cast<const Animator_Shockwave*>(o) != nullptr)
        return "shock";
    if (dynamic_cast<const Animator_StarSpeeder*>(o) != nullptr)
        return "speeder";
    if (dynamic_cast<const Animator_SpiralTrail*>(o) != nullptr)
        return "trail";
    if (dynamic_cast<const Animator_Light*>(o) != nullptr)
        return "light";
    if (dynamic_cast<const Animator_ScoreUp*>(o) != nullptr)
        return "scoreup";
    if (dynamic_cast<const Animator_ScorePop*>(o) != nullptr)
        return "pop";
    if (dynamic_cast<const Animator_SpriteFade*>(o) != nullptr)
        return "fade";
    if (dynamic_cast<const Animator_Particle*>(o) != nullptr)
        return "particle";
    if (dynamic_cast<const Animator_Burst*>(o) != nullptr)
        return "burst";
    if (dynamic_cast<const Animator_Hint*>(o) != nullptr)
        return "hint";
    return o->mTypeName;
}

// The manager's objects as runs: "eye strip star*4 ...".
std::string Runs(const ObjectManager& manager)
{
    // An eye followed by four stars becomes "eye star*4"; an empty manager gives an empty string.
    // The order of the list is kept, so comparing strings also checks the order in which effects
    // were added.
    std::string out;
    std::string last;
    int count = 0;
    const auto flush = [&]()
    {
        // Nothing has been counted yet when the first object arrives, so no empty run is written.
        if (count == 0)
            return;
        if (!out.empty())
            out += " ";
        out += last;
        if (count > 1)
            out += "*" + std::to_string(count);
    };
    for (int i = 0; i < manager.mList.mCount; ++i)
    {
        const std::string code = Code(manager.mList.Get<Object>(i));
        if (code != last)
        {
            // The finished run has to be written before last and count are overwritten for the new
            // one.
            flush();
            last = code;
            count = 0;
        }
        count++;
    }
    // The final run has no different object after it to trigger the write, so it is written here.
    flush();
    return out;
}

// Collects the objects of type T, subclasses included, in list order. The pointers are borrowed:
// the manager still owns the objects, and they dangle once it deletes them.
template <class T> std::vector<T*> All(ObjectManager& manager)
{
    std::vector<T*> out;
    for (int i = 0; i < manager.mList.mCount; ++i)
        if (auto* t = dynamic_cast<T*>(manager.mList.Get<Object>(i)))
            out.push_back(t);
    return out;
}

float Distance(const Point& a, const Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Gives each test a board on which the effects it triggers are the only ones in the host's list.
// Quiet rebuilds everything and can be called several times in one test; Clear only removes the
// effects and keeps the board as it is.
class BoardEffects : public BoardFixture
{
protected:
    // A settled board without moves, nothing on the screen's effects.
    void Quiet(int seed = 3)
    {
        // Clear comes last because building the host and laying out pieces may leave a hint, eyes
        // or other effects, which would spoil the exact counts in the tests.
        MakeHost(Modes(), seed);
        Layout(NoMove());
        Clear();
    }
    void Clear()
    {
        // The hint goes first: the board holds a plain pointer to a marker owned by mEffects, and
        // DeleteAll alone would leave that pointer dangling. Emptying mGroupEyes lets the next
        // match count its eyes from zero.
        mBoard->KillHint();
        mBoard->mGroupEyes.clear();
        mHost->mEffects.DeleteAll();
    }
};

// Runs each effect call on a fresh board and compares the whole list of effects as one string,
// then the counters. For a locked cell the spiral's trails and lights must come before the effects
// of the pop itself.
TEST_F(BoardEffects, EachSlotMakesItsEffectsInOrderAfterItsLockAndCounters)
{
    struct Case
    {
        const char* name;
        bool locked;
        int chain;
        bool bonus;
        std::function<void(Board&)> call;
        const char* runs;
        // How much each total must rise during the call, and how many eyes the board must have
        // collected in mGroupEyes.
        int pops, supers, fats, lockedPops, eyes;
    };
    const Point cell(2, 2);
    const char* spiral = "trail*4 light*48 ";
    // The order inside a run list matters: a fat pop adds its stars before the fuzz, a match after
    // it. From chain 5 a super swaps its rainbow ring for two plain shockwaves.
    const Case cases[] = {
        {"super", false, 0, false, [cell](Board& b) { b.ExplodeSuper(cell); },
         "eye strip star*4 fuzz*480 rainbow speeder*10", 1, 1, 0, 0, 1},
        {"super from chain 5", false, 5, false, [cell](Board& b) { b.ExplodeSuper(cell); },
         "eye strip star*4 fuzz*480 shock*2 speeder*10", 1, 1, 0, 0, 1},
        {"locked super", true, 0, false, [cell](Board& b) { b.ExplodeSuper(cell); },
         "trail*4 light*48 eye strip star*4 fuzz*480 rainbow speeder*10", 1, 1, 0, 1, 1},
        {"fat", false, 0, false, [cell](Board& b) { b.PopFatEffect(cell); },
         "eye shock strip star*3 fuzz*145", 1, 0, 1, 0, 1},
        {"locked fat", true, 0, false, [cell](Board& b) { b.PopFatEffect(cell); },
         "trail*4 light*48 eye shock strip star*3 fuzz*145", 1, 0, 1, 1, 1},
        {"match", false, 0, false, [cell](Board& b) { b.MatchEffect(cell); },
         "eye shock strip fuzz*17 star*2", 1, 0, 0, 0, 1},
        {"locked match", true, 0, false, [cell](Board& b) { b.MatchEffect(cell); },
         "trail*4 light*48 eye shock strip fuzz*17 star*2", 1, 0, 0, 1, 1},
        {"bonus match", false, 0, true, [cell](Board& b) { b.MatchEffect(cell); }, "fade", 0, 0, 0, 0, 0},
        {"plain pop", false, 0, false, [cell](Board& b) { b.PopEffect(cell, b.PieceAt(2, 2)); }, "eye", 1, 0,
         0, 0, 1},
        {"locked plain pop: counted, no spiral", true, 0, false,
         [cell](Board& b) { b.PopEffect(cell, b.PieceAt(2, 2)); }, "eye", 1, 0, 0, 1, 1},
        {"spiral burst", false, 0, false, [cell](Board& b) { b.SpiralBurst(cell); }, "trail*4 light*48", 0, 0,
         0, 0, 0},
        {"star trail", false, 0, false, [](Board& b) { b.StarTrail(480.0f, 105.0f, 0.0f, 1.0f); }, "star*4",
         0, 0, 0, 0, 0},
    };
    (void)spiral;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new host for each case, so that a lock, a chain or locked pops from the case before
        // cannot leak into this one.
        Quiet();
        mGame->mGlimmerjigMode = c.bonus;
        mBoard->mChain = c.chain;
        if (c.locked)
            At(2, 2)->mLocked = true;
        // The totals are compared as differences, so the check does not depend on where they stood
        // after the board was set up.
        const int popped = mHost->mTotalPopped;
        const int supers = mHost->mTotalPoppedSupers;
        const int fats = mHost->mTotalPoppedFatties;
        // This index is shared by all boards rather than kept by one, so only its change across
        // the call says anything.
        const int shriek = board_shared::gShriekIndex;
        c.call(*mBoard);
        EXPECT_EQ(Runs(mHost->mEffects), c.runs);
        EXPECT_EQ(mHost->mTotalPopped - popped, c.pops);
        EXPECT_EQ(mHost->mTotalPoppedSupers - supers, c.supers);
        EXPECT_EQ(mHost->mTotalPoppedFatties - fats, c.fats);
        EXPECT_EQ(mBoard->mLockedPops, c.lockedPops);
        EXPECT_EQ(static_cast<int>(mBoard->mGroupEyes.size()), c.eyes);
        EXPECT_EQ(mHost->mFatState, c.fats > 0 ? 2 : 0);
        if (c.bonus)
        {
            EXPECT_EQ(board_shared::gShriekIndex, shriek) << "no shriek in the bonus mode";
        }
        // The flag belongs to the game, not to the board that Quiet replaces, so it is put back
        // for the next case.
        mGame->mGlimmerjigMode = false;
    }
}

TEST_F(BoardEffects, SlotsPlaceTheirEffectsAroundTheCell)
{
    Quiet();
    At(2, 2)->mColor = 4;
    // The board's corner is at (255, 57) and a cell is 80 px wide, so the middle of cell (2, 2) is
    // (455, 257).
    const Point centre(255 + 2 * 80 + 40, 57 + 2 * 80 + 40);
    mBoard->ExplodeSuper(Point(2, 2));
    const auto eyes = All<Animator_EscapingEye>(mHost->mEffects);
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_EQ(eyes[0]->mPath.GetPoint(0.0f), centre);
    EXPECT_EQ(eyes[0]->mEyeColor, mBoard->mColors[0][4]);
    const auto strips = All<Animator_SpriteStrip>(mHost->mEffects);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FLOAT_EQ(strips[0]->mScale, 2.5f);
    EXPECT_FLOAT_EQ(strips[0]->mFrameStep, 0.5f);
    EXPECT_EQ(strips[0]->mTint, mBoard->mColors[0][4]);
    EXPECT_EQ(strips[0]->mStrip, &mGame->mMoppletSplode);
    for (Animator_Fuzz* f : All<Animator_Fuzz>(mHost->mEffects))
    {
        // The fuzz lies on a ring of radius 160 with some scatter. The margin of 56.6 is the
        // diagonal of 40 px on each axis, so distances run from 103.4 to 216.6.
        const float d = Distance(f->mPosition, centre);
        EXPECT_GE(d, 160.0f - 56.6f);
        EXPECT_LE(d, 160.0f + 56.6f);
        EXPECT_EQ(f->mTint, mBoard->mColors[0][4]);
    }
    const auto rings = All<Animator_RainbowShockwave>(mHost->mEffects);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_FLOAT_EQ(rings[0]->mScale, 2.0f);
    // Each speeder 45 +- 9 degrees on from the one before.
    const auto speeders = All<Animator_StarSpeeder>(mHost->mEffects);
    ASSERT_EQ(speeders.size(), 10u);
    // Starts at 1 because the first speeder's direction is free; the others are judged only
    // against the one before.
    for (size_t i = 1; i < speeders.size(); ++i)
    {
        const float a = animator::DirectionAngle(Point(), speeders[i - 1]->mVelocity);
        const float b = animator::DirectionAngle(Point(), speeders[i]->mVelocity);
        // Adding 720 keeps fmod's argument positive when the angle passes the full turn: from 330
        // to 10 the difference is -320, which becomes 400 and then 40.
        const float step = std::fmod(b - a + 720.0f, 360.0f);
        EXPECT_GE(step, 36.0f - 0.01f);
        EXPECT_LE(step, 54.0f + 0.01f);
    }

    // From chain 5 the two plain shockwaves: opaque for longer, the second growing half as fast.
    Quiet(4);
    mBoard->mChain = 5;
    gRandom.Seed(9);
    mBoard->ExplodeSuper(Point(2, 2));
    const auto waves = All<Animator_Shockwave>(mHost->mEffects);
    ASSERT_EQ(waves.size(), 2u);
    for (Animator_Shockwave* w : waves)
    {
        EXPECT_FLOAT_EQ(w->mScale, 2.0f);
        EXPECT_FLOAT_EQ(w->mAlpha, 2.0f);
        EXPECT_GE(w->mFade, 0.03f - 1e-6f);
        EXPECT_LE(w->mFade, 0.0434f);
    }
    // The growth is random, so the second wave is compared with the first instead of with a fixed
    // number.
    EXPECT_FLOAT_EQ(waves[1]->mGrowth, waves[0]->mGrowth * 0.5f);
    EXPECT_GE(waves[0]->mGrowth, 0.1f * 1.75f - 1e-5f);

    // A fat piece's eye starts 30 px below the middle of its 2 x 2 block.
    Quiet(5);
    mBoard->PopFatEffect(Point(1, 3));
    // The 2 x 2 block starts at cell (1, 3), and its middle is one whole cell from its corner:
    // (415, 377). The shockwave is centred there, while the eye starts at y 407.
    const Point fat(255 + 80 + 80, 57 + 240 + 80);
    EXPECT_EQ(All<Animator_EscapingEye>(mHost->mEffects).at(0)->mPath.GetPoint(0.0f),
              Point(fat.x, fat.y + 30));
    EXPECT_EQ(All<Animator_Shockwave>(mHost->mEffects).at(0)->mPosition, fat);

    // The star trail along an edge: 39 px apart, each within 19 px of its step.
    Quiet(6);
    mBoard->StarTrail(480.0f, 105.0f, 0.0f, 1.0f);
    const auto stars = All<Animator_Star>(mHost->mEffects);
    ASSERT_EQ(stars.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // StarTrail takes board coordinates and a direction. With (0, 1) x stays near 735, while y
        // steps through 162, 201, 240 and 279.
        EXPECT_LE(std::fabs(stars[i]->mPosition.x - (255.0f + 480.0f)), 19.0f);
        EXPECT_LE(std::fabs(stars[i]->mPosition.y - (57.0f + 105.0f + 39.0f * i)), 19.0f);
    }

    // The spiral burst: four trails a quarter turn apart, 48 dimmed lights drifting outwards.
    Quiet(7);
    mBoard->SpiralBurst(Point(2, 2));
    for (Animator_Light* light : All<Animator_Light>(mHost->mEffects))
    {
        const float d = Distance(light->mPosition, centre);
        EXPECT_GE(d, 30.0f - 1e-3f);
        EXPECT_LE(d, 89.0f + 1e-3f);
        // A new light has a brightness of 0.5 to 1, so a third of it is at most 1/3.
        EXPECT_LE(light->mBrightness, 1.0f / 3.0f + 1e-6f);
        EXPECT_NEAR(light->mVelocity.Length(), 2.0f, 1e-4f);
    }
}

// The first super of a move does not shake the screen, and each further one adds 25. From chain 5
// on, even three supers leave it still.
TEST_F(BoardEffects, SupersShakeTheScreenOnlyBelowChainFive)
{
    struct Case
    {
        int chain;
        int supers;
        float shake;
    };
    for (const Case c : {Case{4, 1, 0.0f}, Case{4, 2, 25.0f}, Case{4, 3, 50.0f}, Case{5, 3, 0.0f}})
    {
        Quiet();
        // The shake is kept by the game, so it is cleared for each case along with the board.
        mGame->mScreenShake = 0.0f;
        mBoard->mChain = c.chain;
        mBoard->mSupersExploded = 0;
        for (int i = 0; i < c.supers; ++i)
            mBoard->ExplodeSuper(Point(static_cast<float>(i), 0.0f));
        EXPECT_EQ(mBoard->mSupersExploded, c.supers);
        EXPECT_FLOAT_EQ(mGame->mScreenShake, c.shake) << c.chain << " " << c.supers;
    }
}

// Covers what TestCellMatch adds to a plain match: bonus eyes for large groups, trailing eyes for
// rainbow pieces, and effects that grow with the depth of the cascade.
TEST_F(BoardEffects, MatchTestMakesBonusAndRainbowEyesAndCascadeEffects)
{
    // A group of six: every eye of it is a bonus eye; a group of five is not.
    for (int size : {5, 6})
    {
        Quiet();
        std::vector<std::tuple<int, int, char>> cells;
        // Lays the group in row 5 from the left edge, so that testing cell (0, 5) finds all of it.
        for (int x = 0; x < size; ++x)
            cells.emplace_back(x, 5, '7');
        Groups(With(NoMove(), cells));
        Clear();
        mBoard->mEvaluatingMove = true;
        ASSERT_TRUE(mBoard->TestCellMatch(0, 5));
        const auto eyes = All<Animator_EscapingEye>(mHost->mEffects);
        ASSERT_EQ(static_cast<int>(eyes.size()), size);
        for (Animator_EscapingEye* eye : eyes)
            EXPECT_EQ(eye->mBonus, size == 6);
    }
    Quiet();
    Groups(With(NoMove(), {{0, 5, 'R'}, {1, 5, 'R'}, {2, 5, 'R'}}));
    Clear();
    ASSERT_TRUE(mBoard->TestCellMatch(0, 5));
    for (Animator_EscapingEye* eye : All<Animator_EscapingEye>(mHost->mEffects))
        EXPECT_TRUE(eye->mTrail) << "a rainbow piece's eyes trail rainbows";

    // Cascade depth: the score-up's frame (capped), the burst from 3, the star rings from 4 and 5.
    struct Case
    {
        // The chain before the match. TestCellMatch raises it by one, so 1 leads to kind 2. From
        // 11 it would be 12, but the kind stops at 10.
        int chainBefore;
        int kind;
        // The burst's scale, with 0 meaning that no burst may appear. It starts at 1 for a chain
        // of 3, grows by 0.5 a step and stops at 2.
        float burst;
        // A chain of 4 makes the first ring of 12 stars; from 5 a second ring of 18 joins it,
        // which gives 30.
        int speeders;
    };
    for (const Case c : {Case{1, 2, 0.0f, 0}, Case{2, 3, 1.0f, 0}, Case{3, 4, 1.5f, 12}, Case{4, 5, 2.0f, 30},
                         Case{11, 10, 2.0f, 30}})
    {
        Quiet();
        Groups(With(NoMove(), {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}}));
        Clear();
        mBoard->mChain = c.chainBefore;
        gApp->mUpdateCount += 7;
        ASSERT_TRUE(mBoard->TestCellMatch(0, 5));
        const auto ups = All<Animator_ScoreUp>(mHost->mEffects);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(ups[0]->mKind, c.kind) << c.chainBefore;
        // Kinds count from 1 and frames from 0, so kind 2 shows frame 1.
        EXPECT_EQ(ups[0]->mSprite, mGame->mScoreUp.GetFrame(c.kind - 1));
        const auto bursts = All<Animator_Burst>(mHost->mEffects);
        ASSERT_EQ(bursts.size(), c.burst > 0.0f ? 1u : 0u) << c.chainBefore;
        if (!bursts.empty())
        {
            EXPECT_FLOAT_EQ(bursts[0]->mScale, c.burst);
        }
        const auto stars = All<Animator_StarSpeeder>(mHost->mEffects);
        ASSERT_EQ(static_cast<int>(stars.size()), c.speeders);
        if (!stars.empty())
        {
            // The middle of the three matched pieces in row 5, at (375, 497), is the centre of
            // both star rings.
            const Point centre(255 + 80 + 40, 57 + 400 + 40);
            EXPECT_NEAR(Distance(stars[0]->mPosition, centre), 25.0f, 1e-3f);
            EXPECT_FLOAT_EQ(stars[0]->mAlpha, 1.0f);
            EXPECT_FLOAT_EQ(stars[0]->mFade, 0.025f);
            EXPECT_FLOAT_EQ(stars[0]->mSize, 1.0f);
            const float speed = stars[0]->mVelocity.Length();
            // Whole numbers from 3 to 7 are halved, so a speed such as 1.5 or 3.5 must become
            // whole again when doubled.
            EXPECT_TRUE(std::fabs(speed - std::round(speed * 2.0f) / 2.0f) < 1e-4f) << "half of 3..7";
        }
        if (c.speeders == 30)
        {
            // The first twelve entries are the inner ring at 25 px, so entry 12 is the first star
            // of the outer ring. This depends on the inner ring being added first.
            EXPECT_NEAR(Distance(stars[12]->mPosition, Point(375, 497)), 150.0f, 1e-3f);
        }
    }
}

// Three numbers queued at almost the same spot must end up without overlap once shown. The first
// keeps its place and the later ones give way.
TEST_F(BoardEffects, QueuedScoreNumbersAreMovedClearOfEachOther)
{
    Quiet();
    gScoreSpriteCache.ReleaseMe();
    mBoard->QueueScorePop(100, 400.0f, 300.0f);
    mBoard->QueueScorePop(200, 400.0f, 300.0f);
    mBoard->QueueScorePop(300, 402.0f, 301.0f);
    mBoard->ShowQueuedScorePops();
    EXPECT_TRUE(mBoard->mScorePops.empty());
    const auto pops = All<Animator_ScorePop>(mHost->mEffects);
    ASSERT_EQ(pops.size(), 3u);
    EXPECT_EQ(pops[0]->mPosition, Point(400, 300));
    // Compares each pair once. The rectangles come from the sprites themselves, so the check
    // follows the real size of each number.
    for (size_t i = 0; i < pops.size(); ++i)
        for (size_t j = i + 1; j < pops.size(); ++j)
            EXPECT_FALSE(Animator_ScoreUp::SpriteRect(pops[i]->mSprite, pops[i]->mPosition)
                             .Intersects(Animator_ScoreUp::SpriteRect(pops[j]->mSprite, pops[j]->mPosition)));
    EXPECT_GE(Distance(pops[1]->mPosition, Point(400, 300)), 50.0f - 1e-3f);
    // The pops go before the cache is released, since they still point at their sprites.
    mHost->mEffects.DeleteAll();
    gScoreSpriteCache.ReleaseMe();
}

// Follows the marker through its whole life: made by the board, replaced by a new one, killed, and
// finally deleted by the effects' own pass.
TEST_F(BoardEffects, HintsShowTheMarkerTheBoardKeepsAndKills)
{
    Modes tips;
    tips.showTips = true;
    MakeHost(tips, 21);
    Settle();
    // The planted first move shows its labels at once.
    ASSERT_NE(mBoard->mShownHint, nullptr);
    EXPECT_TRUE(mHost->mEffects.Holds(mBoard->mShownHint));
    // Full alpha means that the labels show at once. A marker made by ShowHintAgain starts below
    // zero instead, so its labels take a while to appear.
    EXPECT_FLOAT_EQ(mBoard->mShownHint->mDragFromAlpha, 1.0f);
    EXPECT_FLOAT_EQ(mBoard->mShownHint->mDragToAlpha, 1.0f);
    const Line stored = mBoard->mStoredHint;
    // The stored line holds the cells' upper left corners in board pixels. Adding 40 gives the
    // middle of the cell, and 255 and 57 move it to the screen.
    EXPECT_EQ(mBoard->mShownHint->mFrom, Point(stored.first.x + 40 + 255, stored.first.y + 40 + 57));
    EXPECT_EQ(mBoard->mShownHint->mTo, Point(stored.second.x + 40 + 255, stored.second.y + 40 + 57));

    // Showing it again makes a new one and kills the old.
    Animator_Hint* old = mBoard->mShownHint;
    // Killing only sets a flag and leaves the object in the list, so the old pointer can still be
    // read until the next Tick.
    mBoard->ShowHintAgain();
    EXPECT_TRUE(old->mKilled);
    ASSERT_NE(mBoard->mShownHint, old);
    EXPECT_LT(mBoard->mShownHint->mDragFromAlpha, 0.0f);
    Animator_Hint* shown = mBoard->mShownHint;
    mBoard->KillHint();
    EXPECT_TRUE(shown->mKilled);
    EXPECT_EQ(mBoard->mShownHint, nullptr);
    Tick();
    // Both killed markers are deleted by now: the effects hold no hint at all (their addresses may be new
    // objects' already).
    EXPECT_TRUE(All<Animator_Hint>(mHost->mEffects).empty());

    // A fat piece's hint is big.
    Quiet(22);
    MakeFat(2, 2);
    // The hint and its fat flag are set by hand, so the test does not need a layout where a fat
    // piece really has a move.
    mBoard->mStoredHint = Line(Point(200, 200), Point(280, 200));
    mBoard->mHintIsFat = true;
    mBoard->ShowHintAgain();
    ASSERT_NE(mBoard->mShownHint, nullptr);
    EXPECT_TRUE(mBoard->mShownHint->mBig);
}

TEST_F(BoardEffects, PreviewSparklesRunRoundTheOutlineOneAfterTheOther)
{
    Quiet();
    for (int x = 0; x < 3; ++x)
        mBoard->mPreviewPieces.push_back(At(x, 1));
    mBoard->PreviewSparkle();
    const auto sparkles = All<Animator_Particle>(mHost->mEffects);
    ASSERT_GT(sparkles.size(), 20u);
    std::vector<Point> centres;
    for (int x = 0; x < 3; ++x)
        centres.emplace_back(255 + 80 * x + 40, 57 + 80 + 40);
    // One rise below the first sparkle's 0.5. The loop overwrites it before it is compared,
    // because the ramp is checked from the second sparkle on.
    float previousAlpha = 0.4f;
    for (size_t i = 0; i < sparkles.size(); ++i)
    {
        const Animator_Particle* s = sparkles[i];
        EXPECT_EQ(s->mTag, 1002);
        // Each sparkle waits one tick longer than the one before, which makes the light seem to
        // run round the outline.
        EXPECT_EQ(s->mStartDelay, static_cast<int>(i));
        EXPECT_EQ(s->mSprite, &mGame->mFizzyStar);
        EXPECT_FLOAT_EQ(s->mFade, 0.02f);
        // The distance to the closest of the three cell centres. It must be about 44 to 45 px,
        // with 3 px of slack for scatter, so no sparkle falls inside the group or far from it.
        float nearest = 1e9f;
        for (const Point& c : centres)
            nearest = std::min(nearest, Distance(s->mPosition, c));
        EXPECT_GE(nearest, 44.0f - 3.0f) << i;
        EXPECT_LE(nearest, 45.0f + 3.0f) << i;
        // The ramp: up by 0.1 to 1, down by 0.025 over the last 20.
        const bool falling = i + 20 >= sparkles.size();
        if (i > 0)
        {
            // Traced: 0.5, 0.6 and so on up to 1 at the sixth sparkle, then level. The last twenty
            // lose 0.025 each, so a run that reached 1 ends at 0.5. The max and min stop the ramp
            // at 0 and 1.
            const float want =
                falling ? std::max(previousAlpha - 0.025f, 0.0f) : std::min(previousAlpha + 0.1f, 1.0f);
            EXPECT_NEAR(s->mTint.a, want, 1e-4f) << i;
        }
        previousAlpha = s->mTint.a;
    }
    EXPECT_FLOAT_EQ(sparkles[0]->mTint.a, 0.5f);
    // The killed sparkles stay in the list until the next pass, so the collected pointers can
    // still be read below.
    mBoard->KillPreviewSparkles();
    for (const Animator_Particle* s : sparkles)
        EXPECT_TRUE(s->mKilled);
}

TEST_F(BoardEffects, LevelStartRingOfTwelveStars)
{
    Quiet();
    mBoard->MakeIntroRing();
    const auto stars = All<Animator_StarSpeeder>(mHost->mEffects);
    ASSERT_EQ(stars.size(), 12u);
    // Half of the 480 px board added to its corner: (495, 297).
    const Point centre(255 + 240, 57 + 240);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(Distance(stars[i]->mPosition, centre), 150.0f, 1e-3f);
        // Star i stands at 30 x i degrees seen from the centre, from 0 for the first to 330 for
        // the last.
        EXPECT_NEAR(std::fmod(animator::DirectionAngle(centre, stars[i]->mPosition), 360.0f), 30.0f * i,
                    1e-2f);
        EXPECT_NEAR(stars[i]->mVelocity.Length(), 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(stars[i]->mSize, i % 2 == 0 ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(stars[i]->mAlpha, 1.0f);
        EXPECT_FLOAT_EQ(stars[i]->mFade, 0.025f);
    }
    // The ring comes as the intro's sign reaches full strength.
    Quiet(8);
    // Puts the intro just short of full strength, so that a single Tick crosses the threshold and
    // must make the ring exactly once.
    mBoard->mIntroActive = true;
    mBoard->mIntroState = 0;
    mBoard->mIntroAlpha = 0.95f;
    Tick();
    EXPECT_EQ(All<Animator_StarSpeeder>(mHost->mEffects).size(), 12u);
}

// Halos point at the piece they surround, so they must stop when it goes. The test pops a super
// while its halos still have life left.
TEST_F(BoardEffects, SuperPiecesWearHalosThatEndInTheUpdateTheyPop)
{
    Quiet();
    Groups(With(NoMove(), {{1, 2, '7'}, {2, 2, '7'}, {3, 2, '7'}}));
    Mopplet* super = At(2, 2);
    super->mSuper = true;
    // The second halo comes 40 ticks after the first, so 45 ticks give two and leave the younger
    // one with most of its life.
    for (int i = 0; i < 45; ++i)
        Tick();
    const auto halos = All<Animator_BoomHalo>(mBoard->mUnderEffects);
    ASSERT_EQ(halos.size(), 2u) << "one at once, the next after 40 ticks";
    for (Animator_BoomHalo* halo : halos)
        EXPECT_EQ(halo->mPiece, super);
    mBoard->mEvaluatingMove = true;
    ASSERT_TRUE(mBoard->TestCellMatch(1, 2));
    mBoard->PopPending();
    // The piece is gone, and with it its halos, before their life runs out.
    for (Animator_BoomHalo* halo : halos)
        EXPECT_TRUE(halo->mKilled);
    // Life left in the younger halo proves that the pop ended it, not its age.
    EXPECT_GT(halos[1]->mLife, 0.0f);
    // The killed halos are still in the list here and are drawn once more after their piece has
    // gone, so drawing must not reach for it. The next Tick deletes them.
    mBoard->mUnderEffects.DrawAll();
    Tick();
    EXPECT_EQ(mBoard->mUnderEffects.Count(), 0);
}

TEST_F(BoardEffects, LockGlintsLightUpOverTheLock)
{
    Quiet();
    // gGraphics is shared by all tests, so its limit is saved here and restored at the end.
    const Point maxTexture = gGraphics.mMaxTextureSize;
    gGraphics.mMaxTextureSize = Point(2048.0f, 2048.0f);
    Image solid;
    // A fully opaque picture, so a glint may appear at any of its pixels and the bounds below are
    // simply the picture's edges.
    solid.Create(40, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x)
            *solid.GetPixelPtr(x, y) = 0xFFFFFFFFu;
    mGame->mLock.SetImage(solid);
    Mopplet* piece = At(3, 4);
    piece->mLocked = true;
    piece->mLockZoom = 1.0f;
    // Glints come at random, so the test runs long enough to see some and checks where they lie
    // instead of counting them.
    for (int i = 0; i < 400; ++i)
        Tick();
    const auto lights = All<Animator_Light>(mHost->mEffects);
    ASSERT_FALSE(lights.empty());
    for (Animator_Light* light : lights)
    {
        EXPECT_LE(light->mBrightness, 1.0f / 3.0f + 1e-6f);
        // Inside the lock picture drawn over the piece's cell.
        EXPECT_GE(light->mPosition.x, 255 + 240 + 40 - 20);
        // The 40 x 50 picture is centred on the cell's middle at (535, 417). Pixels therefore run
        // from 515 up to but not including 555, and from 392 up to but not including 442.
        EXPECT_LT(light->mPosition.x, 255 + 240 + 40 + 20);
        EXPECT_GE(light->mPosition.y, 57 + 320 + 40 - 25);
        EXPECT_LT(light->mPosition.y, 57 + 320 + 40 + 25);
    }
    mGame->mLock.Free();
    gGraphics.mMaxTextureSize = maxTexture;
}

TEST_F(BoardEffects, MoodsMakeZPuffsTheSneezeExplosionAndTheReliefBurst)
{
    Quiet();
    Mopplet* sleeper = At(1, 1);
    // A known eye point makes the puff's start predictable: y is 80 + 57 + 40 = 177, and x is 355
    // for an odd ID or 395 for an even one.
    sleeper->mEyePoint = Point(80, 80);
    sleeper->MakeZPuff(0.75f);
    auto puffs = All<Animator_WobbleParticle>(mHost->mEffects);
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_EQ(puffs[0]->mSprite, &mGame->mSleepyZ);
    EXPECT_FLOAT_EQ(puffs[0]->mScale, 0.75f);
    EXPECT_FLOAT_EQ(puffs[0]->mFade, 0.005f);
    EXPECT_EQ(puffs[0]->mVelocity, Point(0, -0.2f));
    EXPECT_EQ(puffs[0]->mPosition, Point(80 + 255 + 20 + (sleeper->mID % 2 == 0 ? 40 : 0), 80 + 57 + 40));

    Clear();
    Mopplet* sneezer = At(4, 2);
    sneezer->mColor = 5;
    sneezer->MakeSneezeExplosion();
    EXPECT_EQ(Runs(mHost->mEffects), "fuzz*205 strip");
    const Point cell(255 + 320 + 40, 57 + 160 + 40);
    EXPECT_EQ(All<Animator_SpriteStrip>(mHost->mEffects).at(0)->mPosition, cell);
    EXPECT_EQ(All<Animator_SpriteStrip>(mHost->mEffects).at(0)->mTint, mBoard->mColors[0][5]);

    Clear();
    MakeFat(2, 3);
    Mopplet* fat = At(2, 3);
    // Replaces whatever positions the piece had with the corner of cell (2, 3). The burst is then
    // centred 80 px further in, at (495, 377) on the screen.
    fat->ClearDrawPositions();
    fat->AddDrawPosition(Point(160, 240));
    fat->MakeReliefBurst();
    EXPECT_EQ(Runs(mHost->mEffects), "speeder*10 rainbow fuzz*200");
    const Point middle(255 + 160 + 80, 57 + 240 + 80);
    EXPECT_EQ(All<Animator_RainbowShockwave>(mHost->mEffects).at(0)->mPosition, middle);
    EXPECT_FLOAT_EQ(All<Animator_RainbowShockwave>(mHost->mEffects).at(0)->mScale, 2.0f);
}

// An eye delivers from its destructor, so deleting it is enough to fill the bar; no flight is
// needed. The second half of the test looks at the path and at what an eye drops on the way.
TEST_F(BoardEffects, EyesDeliverToTheBottleWhenDeleted)
{
    Quiet();
    mHost->mCapacity = 100.0f;
    mHost->mFill = 10.0f;
    Mopplet* piece = At(0, 0);
    // The bump is capped at 5 however many arrive.
    for (int i = 0; i < 3; ++i)
        delete new Animator_EscapingEye(mHost, Point(300, 300), piece, 1);
    // Three plain eyes add one each to the starting 10.
    EXPECT_FLOAT_EQ(mHost->mFill, 13.0f);
    EXPECT_FLOAT_EQ(mHost->mBottleBounce, 5.0f);
    auto* bonus = new Animator_EscapingEye(mHost, Point(300, 300), piece, 1);
    bonus->mBonus = true;
    delete bonus;
    EXPECT_FLOAT_EQ(mHost->mFill, 23.0f) << "a bonus eye is worth ten";
    mHost->mClosing = true;
    delete new Animator_EscapingEye(mHost, Point(300, 300), piece, 1);
    EXPECT_FLOAT_EQ(mHost->mFill, 23.0f) << "nothing while the screen closes";
    mHost->mClosing = false;

    // Its path: from the cell (twice), up and over to the bottle at (113, 319).
    for (int seed = 1; seed <= 20; ++seed)
    {
        // The points in between are random, so twenty seeds check that the number of points and
        // both ends hold for different paths.
        gRandom.Seed(seed);
        Animator_EscapingEye eye(mHost, Point(335, 457), piece, 1);
        const Spline& path = eye.mPath;
        // GetMaxT is the index of the last point, so one more gives the number of points.
        const int n = path.GetMaxT() + 1;
        EXPECT_GE(n, 5);
        EXPECT_LE(n, 7);
        // The start is stored twice, so the entry at index 1 is still the cell and not the first
        // point of the climb.
        EXPECT_EQ(Point(path.mX[1], path.mY[1]), Point(335, 457));
        EXPECT_EQ(Point(path.mX.back(), path.mY.back()), Point(113, 319));
        // Set before the eye goes out of scope at the end of the round, so that its destructor
        // does not deliver to the bar.
        mHost->mClosing = true;
    }
    mHost->mClosing = false;

    // A bonus eye drops a small star every 10 ticks; a rainbow eye trails particles beneath the rest.
    Clear();
    auto* flying = new Animator_EscapingEye(mHost, Point(335, 457), piece, 1);
    flying->mBonus = true;
    flying->mTrail = true;
    // From here the manager owns the eye and will delete it, so the test must not.
    mHost->mEffects.Add(flying);
    for (int i = 0; i < 25; ++i)
        mHost->mEffects.UpdateAll();
    const auto stars = All<Animator_Star>(mHost->mEffects);
    // Three stars in 25 updates, ten apart, means that the first falls within the first five
    // updates.
    EXPECT_EQ(stars.size(), 3u);
    for (Animator_Star* star : stars)
        EXPECT_GE(star->mSize, 0.125f - 1e-6f);
    const auto trail = All<Animator_Particle>(mHost->mEffects);
    // Early in the flight each starts at a third of the path parameter and fades in a few ticks.
    EXPECT_GE(trail.size(), 3u);
    EXPECT_EQ(mHost->mEffects.mList.Get<Object>(0), trail.front()) << "the newest particle is first";
    // Even the oldest particle stands before the eye in the list: each new one goes in at the
    // front instead of behind the eye that made it.
    EXPECT_LT(mHost->mEffects.mList.Find(trail.back()), mHost->mEffects.mList.Find(flying));
    EXPECT_LT(trail.front()->mTint.a, 1.0f) << "early in the flight the trail is faint";
    mHost->mEffects.DeleteAll();
}

// The last eye fills the bar from inside the manager's pass: the level completes, the hint marker the
// board kept is killed, and the pass goes on over the objects around them.
TEST_F(BoardEffects, AnEyeCompletingTheLevelInsideThePassLeavesTheEffectsWhole)
{
    Quiet();
    mHost->mCapacity = 50.0f;
    // One short of full, so a single plain eye, worth one, completes the level.
    mHost->mFill = 49.0f;
    mBoard->mStoredHint = Line(Point(0, 0), Point(80, 0));
    auto* before = new Animator_Star(mGame, Point(100, 100));
    mHost->mEffects.Add(before);
    mBoard->ShowHintAgain();
    Animator_Hint* hint = mBoard->mShownHint;
    ASSERT_NE(hint, nullptr);
    auto* eye = new Animator_EscapingEye(mHost, Point(300, 300), At(0, 0), 1);
    // Puts the eye at the end of its path, so that the next update finishes the flight and the
    // delivery happens inside UpdateAll.
    eye->mT = static_cast<float>(eye->mPath.GetMaxT());
    mHost->mEffects.Add(eye);
    auto* after = new Animator_Star(mGame, Point(100, 100));
    // The list is now star, hint, eye, star. One star is updated before the delivery and one after
    // it, with the hint killed in between.
    mHost->mEffects.Add(after);
    mHost->mEffects.UpdateAll();
    // Delivered and deleted: no eye is left among the effects.
    EXPECT_TRUE(All<Animator_EscapingEye>(mHost->mEffects).empty());
    EXPECT_EQ(mBoard->mShownHint, nullptr) << "the level completed";
    // The marker is only flagged as killed during the pass and is still in the list, so the
    // pointer can be read here. The second pass below deletes it.
    EXPECT_TRUE(hint->mKilled);
    EXPECT_FLOAT_EQ(mHost->mFill, 49.0f) << "the bar never stays full";
    EXPECT_FLOAT_EQ(before->mPhase, 5.0f);
    // Equal phases show that each star was updated exactly once, neither skipped nor visited twice
    // while the list changed around them.
    EXPECT_FLOAT_EQ(after->mPhase, 5.0f) << "the pass went on after the delivery";
    mHost->mEffects.UpdateAll();
    EXPECT_TRUE(All<Animator_Hint>(mHost->mEffects).empty());
}

// With its flag set, a free eye brings back the pushed score, even when the bar is empty and there
// is nothing to fly out. Without the flag it only flies away.
TEST_F(BoardEffects, FreeEyesLeaveTheBottleAndTakeAMoveBack)
{
    Quiet();
    mHost->mScore = 500;
    mHost->mFill = 0.0f;
    // Saves the score of 500. The 900 set afterwards stands for a move that the eye has to take
    // back.
    mHost->PushScoreState();
    mHost->mScore = 900;
    mHost->mFill = 0.0f;
    // On an empty bar a waiting eye vanishes as its delay ends, and with the flag still restores.
    Animator_FreeEye eye(mHost, true);
    // The delay is random, so it is read from the eye and exactly that many updates are run.
    const int delay = eye.mStartDelay;
    EXPECT_GE(delay, 1);
    EXPECT_LE(delay, 50);
    for (int i = 0; i < delay; ++i)
        eye.Update();
    EXPECT_TRUE(eye.mKilled);
    EXPECT_EQ(eye.mPosition, Point(113, 316));
    EXPECT_EQ(mHost->mScore, 500);
    // Restoring also removes the saved state, so the same move cannot be taken back twice.
    EXPECT_TRUE(mHost->mScoreStates.empty());

    // With something in the bottle it sets off upwards and off the screen.
    mHost->mFill = 20.0f;
    Animator_FreeEye away(mHost, false);
    // Shortens the random wait, so that the first update ends it and the eye sets off.
    away.mStartDelay = 1;
    away.Update();
    EXPECT_FALSE(away.mKilled);
    int ticks = 0;
    // The limit of 200 keeps an eye that never leaves from hanging the test; the mKilled check
    // below then fails.
    while (!away.mKilled && ticks < 200)
    {
        away.Update();
        ticks++;
    }
    EXPECT_TRUE(away.mKilled);
    EXPECT_LT(away.mPosition.y, -50.0f);
    EXPECT_NEAR(away.mLookAngle - 360.0f, 0.0f, 20.0f) << "looking up";
}

} // namespace
} // namespace board_test
