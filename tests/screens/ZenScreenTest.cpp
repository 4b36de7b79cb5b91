// The Zen screen inside a bare game object, with small solid body pictures standing in for the art: the
// level cycle (launch paths, capacity, a bar filling while a piece is on its way), painting and the
// ellipse queries, the boil, bar, collapse and trail chain by update counts, the charm rows, and the saved
// extras (golden bytes, round trips, damaged values refused).
#include "BareGameFixture.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"
#include "game/screens/SavedGame.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Drives a GameInterface_Zen by direct calls and counted updates, then checks its fields, canvas
// pixels and saved bytes. Each test begins with a freshly built screen from the fixture, lands
// pieces or fills the bar, and steps Update a known number of times, so that thresholds can be
// checked one update before and exactly when they are reached. State builds up inside a test:
// landings lead to a boil, a boil to a bar, full bars to a trail and the trail to a charm. The
// save tests pass those same fields through SaveExtras, ExtrasGood and LoadExtras, and finally
// through a real file.
constexpr uint32_t kRed = 0xFFFF0000u;
// Pixels are packed with alpha in the top byte, then red, green and blue, which is why the tests
// shift a pixel right by 24 to see whether anything was painted there.
constexpr uint32_t kBlue = 0xFF0000FFu;
// The saved-game test reads this path back after SaveGame and rewrites it with a damaged record; a
// refused file is then expected under the same name with .damaged added.
const char* const kZenFile = "Profiles/Nobody/SAVEGAME-ZENMOPPLET.DAT";

ImageCanvas Solid(int w, int h, const Color& color)
{
    ImageCanvas c;
    c.Create(w, h);
    c.Fill(color, true);
    return c;
}

class ZenScreenTest : public BareGameFixture<GameInterface_Zen>
{
protected:
    ZenScreenTest() : BareGameFixture("ScrambleCount=2\r\n") {}
    void SetUp() override
    {
        // Make works on mGame, so the base has to be set up first.
        BareGameFixture::SetUp();
        Make();
    }
    // Replaces the current screen and also serves as a restart in the middle of a test. It deletes
    // whatever mScreen points to, so a test that still needs the old screen must take the pointer
    // and null mScreen first, as the round-trip test does.
    void Make()
    {
        delete mScreen;
        mGame->mZenMode = true;
        // Seeding before the constructor makes everything drawn from gRandom repeat from run to
        // run, for the first screen and for later ones.
        gRandom.Seed(11);
        mScreen = new GameInterface_Zen(mGame);
        mGame->mGameScreen = mScreen;
        // 100 x 50 bodies: a piece centred at (x, y) covers x - 50 .. x + 49 and y - 25 .. y + 24.
        mScreen->mColorBody = Solid(100, 50, Color(1.0f, 1.0f, 1.0f, 1.0f));
        mScreen->mRainbowBody = Solid(100, 50, Color(1.0f, 0.0f, 0.0f, 1.0f));
        // With no highlight picture the painted pixels keep the plain body colours, which the
        // tests compare exactly.
        mScreen->mHiliteBody = ImageCanvas();
    }
    // One completed level: the bar fills, the squeeze starts the next level, the piece lands.
    void CompleteLevel(bool land = true)
    {
        mScreen->AddToBottle(mScreen->mCapacity);
        ASSERT_NE(mScreen->mFallingPiece, nullptr);
        mScreen->StartNextLevel();
        delete mScreen->mLevelup;
        mScreen->mLevelup = nullptr;
        if (land)
            mScreen->AddLandedPiece(100.0f, 550.0f, 0);
    }
    // Time passes only through these calls, so every duration in the tests is an exact number of
    // updates and does not depend on a clock.
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            mScreen->Update();
    }
    // Centres run from x 60 in steps of 30 with kinds 0, 1, 0 and so on, so neighbouring 100-wide
    // bodies overlap. Each call starts again at x 60: Land(4) followed by Land(1) puts the fifth
    // piece on top of the first one's place.
    void Land(int n)
    {
        for (int i = 0; i < n; ++i)
            mScreen->AddLandedPiece(60.0f + 30.0f * static_cast<float>(i), 560.0f, i % 2);
    }
    // Takes play-space coordinates. Row 0 of the picture is y 400, so only x 0 to 299 and y 400 to
    // 599 fall on the 300 by 200 canvas; y 500 reads row 100.
    uint32_t PictureAt(int x, int y) const { return mScreen->mPicture.GetPixel(x, y - 400); }
    // Not a pure read: SaveExtras ends a running trail and counts its charm, so the screen can
    // differ after this call.
    std::vector<uint8_t> Extras()
    {
        IOBuffer out;
        mScreen->SaveExtras(out);
        return std::vector<uint8_t>(out.mData, out.mData + out.mSize);
    }
};

// The launch path a piece took, from its velocity: the three paths stay apart after their variation.
int PathOf(const Point& v)
{
    // The launch x is half the path's x, give or take 0.125. That gives about -0.82 to -0.57, 0.12
    // to 0.37 and 0.60 to 0.85 for the three paths, so cuts at -0.5 and 0.5 fall in the gaps.
    if (v.x < -0.5f)
        return 0;
    return v.x < 0.5f ? 1 : 2;
}

TEST_F(ZenScreenTest, LevelsNeverTakeTheSamePathTwiceInARowAndCapacityGrowsByThree)
{
    // -1 means no launch yet, so the first level may take any of the three paths.
    EXPECT_EQ(mGame->mLastZenLaunch, -1);
    EXPECT_FALSE(mScreen->mTrophiesAllowed);
    const Point paths[3] = {Point(-1.395576f, -6.859473f), Point(0.488295f, -6.982948f),
                            Point(1.455382f, -6.847034f)};
    int last = -1;
    for (int k = 1; k <= 40; ++k)
    {
        SCOPED_TRACE(k);
        // Adding a whole capacity fills the bar in one step whatever it held, which creates both
        // the held piece and the level-up.
        mScreen->AddToBottle(mScreen->mCapacity);
        ZenFallingPiece* piece = mScreen->mFallingPiece;
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(mScreen->mLevelup, nullptr);
        EXPECT_TRUE(mScreen->mTrophiesAllowed);
        // The path is worked out from the velocity alone, so the comparison below also checks that
        // the index remembered in the game matches the path really flown.
        const int path = PathOf(piece->mLaunchVel);
        EXPECT_EQ(path, mGame->mLastZenLaunch);
        EXPECT_NE(path, last);
        last = path;
        const Point& v = piece->mLaunchVel;
        // The small extra tolerance only absorbs float rounding at the ends of the variation.
        EXPECT_LE(std::fabs(v.x - paths[path].x * 0.5f), 0.125f + 1e-5f);
        // Up is negative y, so the variation can only make a launch stronger, by at most 1: path 0
        // lies between about -6.86 and -7.86.
        EXPECT_TRUE(v.y <= paths[path].y && v.y >= paths[path].y - 1.0f);
        EXPECT_TRUE(piece->mReach >= 20.0f && piece->mReach <= 29.0f);
        EXPECT_TRUE(piece->mKind == 0 || piece->mKind == 1);

        // Both are set on purpose so that the checks after StartNextLevel can see it clear them.
        mScreen->PushScoreState();
        mScreen->mNoAmbientStars = true;
        mScreen->StartNextLevel();
        // From here the picture's effects hold the flying piece while mFallingPiece still points
        // to it.
        EXPECT_TRUE(mScreen->mPictureEffects.Holds(piece));
        EXPECT_TRUE(mScreen->mScoreStates.empty());
        EXPECT_FALSE(mScreen->mNoAmbientStars);
        // 103 after the first level and 220 after the fortieth, while mLevel stays at 1
        // throughout.
        EXPECT_FLOAT_EQ(mScreen->mCapacity, 100.0f + 3.0f * static_cast<float>(k));
        EXPECT_EQ(mScreen->mLevel, 1);
        delete mScreen->mLevelup;
        // Without this the null check in the next round could pass on a stale pointer.
        mScreen->mLevelup = nullptr;
        mScreen->AddLandedPiece(150.0f, 570.0f, piece->mKind);
        // Landing only clears the pointer. The piece itself is still alive in mPictureEffects, so
        // it can be killed below.
        EXPECT_EQ(mScreen->mFallingPiece, nullptr);
        // The landed piece is deleted with the picture's effects.
        piece->Kill();
        mScreen->mPictureEffects.UpdateAll();
    }
}

TEST_F(ZenScreenTest, ABarFullWhileAPieceIsHeldOrFlyingDropsToThreeBelowCapacity)
{
    mScreen->AddToBottle(mScreen->mCapacity);
    ZenFallingPiece* held = mScreen->mFallingPiece;
    Levelup_Zen* levelup = mScreen->mLevelup;
    ASSERT_NE(held, nullptr);
    const int launch = mGame->mLastZenLaunch;
    // The first round has the piece held by an open level-up, the second has it in flight with the
    // level-up gone. One piece serves both rounds.
    for (bool flying : {false, true})
    {
        SCOPED_TRACE(flying);
        if (flying)
        {
            mScreen->StartNextLevel();
            delete mScreen->mLevelup;
            mScreen->mLevelup = levelup = nullptr;
        }
        // Starting from 10 makes the bar overshoot, so the result must come from the drop and not
        // from the sum.
        mScreen->mFill = 10.0f;
        mScreen->AddToBottle(mScreen->mCapacity);
        // The first round gives 100 - 3 = 97. StartNextLevel then raises the capacity to 103, so
        // the second gives 100.
        EXPECT_FLOAT_EQ(mScreen->mFill, mScreen->mCapacity - 3.0f);
        EXPECT_EQ(mScreen->mFallingPiece, held);
        EXPECT_EQ(mScreen->mLevelup, levelup);
        // An unchanged index shows that no new launch was drawn for the refused level-up.
        EXPECT_EQ(mGame->mLastZenLaunch, launch);
    }
    // Landed, the next full bar opens a level-up again.
    mScreen->AddLandedPiece(100.0f, 570.0f, 1);
    mScreen->AddToBottle(mScreen->mCapacity);
    EXPECT_NE(mScreen->mFallingPiece, nullptr);
    EXPECT_NE(mScreen->mLevelup, nullptr);
}

TEST_F(ZenScreenTest, PaintingKeepsToTheBandPutsOlderPiecesOnTopAndCutsAt300)
{
    // Wholly above y 344: recorded, nothing painted.
    mScreen->AddLandedPiece(100.0f, 319.0f, 0);
    // A centre at y 319 covers rows 294 to 343, one short of the band, so the canvas is not even
    // created. The landing is still recorded and counted.
    EXPECT_TRUE(mScreen->mPicture.IsEmpty());
    EXPECT_EQ(mScreen->mLandedPieces.size(), 1u);
    EXPECT_EQ(mScreen->mLandedSinceClear, 1);
    // Its bottom row on y 344 touches the band.
    mScreen->PaintPiece(100, 320, 0);
    // A centre at y 320 reaches row 344, which is enough to create the full canvas. Its rows start
    // at y 400, so the canvas stays transparent.
    ASSERT_FALSE(mScreen->mPicture.IsEmpty());
    EXPECT_EQ(mScreen->mPicture.mWidth, 300);
    EXPECT_EQ(mScreen->mPicture.mHeight, 200);
    EXPECT_EQ(mScreen->mPicture.GetPixel(50, 0) >> 24, 0u);

    // A red rainbow piece, then a blue-tinted coloured one over it: the red one stays on top.
    mScreen->ClearPicture();
    // PaintPiece only paints: it adds no record and no count, which matters for the count of 2 at
    // the end of this test.
    mScreen->PaintPiece(100, 500, 0);
    auto* piece = new ZenFallingPiece(mScreen, Point(0.0f, -7.0f), 20, 1);
    piece->mColors[0] = Color(0.0f, 0.0f, 1.0f, 1.0f);
    // AddLandedPiece takes the tint from the falling piece, so one has to be in place before a
    // coloured landing. Blue over the white body gives pure blue.
    mScreen->mFallingPiece = piece;
    mScreen->AddLandedPiece(160.0f, 510.0f, 1);
    delete piece;
    EXPECT_EQ(PictureAt(100, 500), kRed);
    // Red covers x 50 to 149 and blue x 110 to 209, so this point lies in both and shows which one
    // is on top.
    EXPECT_EQ(PictureAt(140, 510), kRed);
    // Past red's right edge at 149, so the newer piece shows.
    EXPECT_EQ(PictureAt(160, 510), kBlue);
    EXPECT_EQ(PictureAt(200, 530), kBlue);
    // Below red's last row, 524, and left of blue's first column, 110, so nothing was painted
    // here.
    EXPECT_EQ(PictureAt(100, 527) >> 24, 0u);

    // Beyond x 300 the canvas ends; the piece still counts and still blocks.
    mScreen->AddLandedPiece(290.0f, 560.0f, 0);
    EXPECT_EQ(mScreen->mPicture.mWidth, 300);
    // The body spans x 240 to 339; column 299 is the last one kept.
    EXPECT_EQ(PictureAt(299, 560), kRed);
    EXPECT_EQ(PictureAt(160, 510), kBlue);
    EXPECT_TRUE(mScreen->IsPointBlocked(320, 560));
    EXPECT_EQ(mScreen->mLandedSinceClear, 2);
}

TEST_F(ZenScreenTest, EllipseQueriesAtTheirEdges)
{
    struct Case
    {
        int x, y;
        bool blocked;
    };
    // Nothing landed: only the play space's edges.
    const Case empty[] = {
        {0, 599, false}, {800, 0, false}, {-1, 300, true}, {801, 300, true}, {400, 600, true}};
    // x 0 and x 800 are both inside, but y 600 is already outside.
    for (const Case& c : empty)
        EXPECT_EQ(mScreen->IsPointBlocked(c.x, c.y), c.blocked) << c.x << "," << c.y;

    // Pushed straight into the list, so the queries are tested without any painting. The fields
    // are x, y, kind and scale.
    mScreen->mLandedPieces.push_back({200.0f, 500.0f, 1, 1.0f});
    mScreen->mLandedPieces.push_back({320.0f, 500.0f, 0, 2.0f});
    // The landed ellipse widened by one and never scaled: radii 56 and 29.
    const Case landed[] = {{144, 500, false}, {145, 500, true},  {200, 471, false}, {200, 472, true},
                           {200, 528, true},  {200, 529, false}, {375, 500, true},  {376, 500, false}};
    // A point exactly on the edge is free: 200 - 56 = 144 is open and 145 is blocked. The piece at
    // 320 also ends at 376, although its scale is 2.
    for (const Case& c : landed)
        EXPECT_EQ(mScreen->IsPointBlocked(c.x, c.y), c.blocked) << c.x << "," << c.y;

    struct Overlap
    {
        int x, y;
        bool hit;
        float hitX;
    };
    // Scale 1: radii 97 and 50; scale 2 (the piece at 320): 152 and 78. Touching both, the earlier wins.
    const Overlap overlaps[] = {{103, 500, false, 0.0f},  {104, 500, true, 200.0f}, {200, 550, false, 0.0f},
                                {200, 549, true, 200.0f}, {472, 500, false, 0.0f},  {471, 500, true, 320.0f},
                                {320, 577, true, 320.0f}, {320, 578, false, 0.0f},  {250, 500, true, 200.0f}};
    for (const Overlap& c : overlaps)
    {
        // These values mark an untouched result, since a miss must leave out as it was.
        Point out(-7.0f, -7.0f);
        // The edge itself does not count here either: 200 - 97 = 103 misses and 104 hits, while
        // 320 + 152 = 472 misses and 471 hits. At x 250 both ellipses contain the point and the
        // first record is reported.
        EXPECT_EQ(mScreen->OverlapsLandedPiece(c.x, c.y, 1, out), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(out.x, c.hit ? c.hitX : -7.0f) << c.x << "," << c.y;
    }
}

TEST_F(ZenScreenTest, TheFifthLandingBoilsThePictureAwayAndASixthStartsItOver)
{
    Land(4);
    EXPECT_FALSE(mScreen->mBoiling);
    Land(1);
    ASSERT_TRUE(mScreen->mBoiling);
    // Row 160 is y 560, the centre line of the landed pieces.
    EXPECT_EQ(mScreen->mPictureSilhouette.GetPixel(60, 160), 0xFFFFFFFFu);
    const int backdrop = mScreen->mBackdrop;

    Updates(100);
    // 100 updates for half a level is 0.005 an update.
    EXPECT_NEAR(mScreen->mBoilLevel, 0.5f, 1e-5f);
    EXPECT_GT(mScreen->mPictureEffects.Count(), 0);
    // A sixth piece: level 0, a silhouette holding it.
    mScreen->AddLandedPiece(250.0f, 560.0f, 0);
    EXPECT_EQ(mScreen->mBoilLevel, 0.0f);
    EXPECT_EQ(mScreen->mPictureSilhouette.GetPixel(250, 160), 0xFFFFFFFFu);

    // The 250 updates to the ending count from the sixth landing; the 100 already spent are lost
    // with the restart.
    Updates(249);
    EXPECT_FALSE(mScreen->mBoilEnding);
    EXPECT_FALSE(mScreen->mBarGrowing);
    Updates(1);
    EXPECT_TRUE(mScreen->mBoilEnding);
    EXPECT_TRUE(mScreen->mBarGrowing);
    EXPECT_TRUE(mScreen->mBackdropFading);
    // Backdrops wrap around after the ninth: 8 is followed by 0.
    EXPECT_EQ(mScreen->mNewBackdrop, (backdrop + 1) % 9);
    // The ending lasts 125 updates, and the pieces stay recorded until its last one.
    Updates(124);
    EXPECT_TRUE(mScreen->mBoiling);
    EXPECT_EQ(mScreen->mLandedPieces.size(), 6u);
    Updates(1);
    EXPECT_FALSE(mScreen->mBoiling);
    EXPECT_EQ(mScreen->mLandedSinceClear, 0);
    EXPECT_TRUE(mScreen->mLandedPieces.empty());
    // After a boil the picture is a small transparent canvas, not an empty one as on a new screen.
    EXPECT_EQ(mScreen->mPicture.mWidth, 10);
    EXPECT_EQ(mScreen->mPicture.GetPixel(5, 5) >> 24, 0u);
}

TEST_F(ZenScreenTest, EachBoilRaisesABarAndTheSixthCollapsesThemIntoATrailAndACharm)
{
    const Color hues[5] = {Color(1, 0, 0), Color(1, 0.5f, 0), Color(1, 1, 0), Color(0, 1, 0), Color(0, 1, 1)};
    for (int k = 0; k < 5; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(mScreen->mBarIndex, k);
        Land(5);
        Updates(250);
        ASSERT_TRUE(mScreen->mBarGrowing);
        Updates(299);
        // The top rises 2 an update: 600 - 2 * 299 = 2, and the next update brings it to 0.
        EXPECT_FLOAT_EQ(mScreen->mBarCorners[4 * k].y, 2.0f);
        Updates(1);
        EXPECT_EQ(mScreen->mBarCorners[4 * k].y, 0.0f);
        EXPECT_EQ(mScreen->mBarCorners[4 * k + 1].y, 0.0f);
        EXPECT_EQ(mScreen->mBarColors[4 * k + 2].a, 1.0f);
        // A bar that has reached the top still counts as growing for 50 more updates. These 350
        // updates also outlast the boil's 125-update ending, so the next five landings start from
        // a cleared count.
        Updates(49);
        EXPECT_TRUE(mScreen->mBarGrowing);
        Updates(1);
        EXPECT_FALSE(mScreen->mBarGrowing);
        EXPECT_EQ(mScreen->mBarColors[4 * k].a, 0.5f);
        EXPECT_EQ(mScreen->mBarColors[4 * k].r, hues[k].r);
        EXPECT_EQ(mScreen->mBarColors[4 * k].g, hues[k].g);
        EXPECT_EQ(mScreen->mBarColors[4 * k].b, hues[k].b);
        // In each group of four, corners 0 and 1 are the top left and right, 2 and 3 the bottom
        // left and right. Bars are 35 wide and adjoin, so bar 0 runs from 27 to 62 and bar 1
        // starts at 62.
        EXPECT_EQ(mScreen->mBarCorners[4 * k].x, 27.0f + 35.0f * static_cast<float>(k));
        EXPECT_EQ(mScreen->mBarCorners[4 * k + 3].x, 62.0f + 35.0f * static_cast<float>(k));
        // The streak stays within its bar.
        EXPECT_TRUE(mScreen->mBarGlowY[k] >= 0.0f && mScreen->mBarGlowY[k] <= 600.0f);
    }
    mScreen->mCharms = 7;
    // All five bars stand now, so this boil starts the collapse where the earlier ones started a
    // new bar.
    Land(5);
    Updates(250);
    EXPECT_TRUE(mScreen->mBarsFading);
    EXPECT_FALSE(mScreen->mBarGrowing);
    // The collapse takes 134 updates; its last one resets the bars and launches the trail in the
    // same step.
    Updates(133);
    EXPECT_TRUE(mScreen->mBarsFading);
    EXPECT_FALSE(mScreen->mTrailRunning);
    Updates(1);
    EXPECT_FALSE(mScreen->mBarsFading);
    EXPECT_EQ(mScreen->mBarIndex, 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(mScreen->mBarCorners[i].y, 600.0f) << i;
    ASSERT_TRUE(mScreen->mTrailRunning);
    // With 7 charms the next belongs in slot 7 % 6 = 1, and 295 + 80 = 375.
    EXPECT_EQ(mScreen->mTrailStart, Point(375.0f, 32.0f));

    const int before = mScreen->mOverlayEffects.Count();
    // The trail's start value reaches zero on update 50, which releases the burst. The charm is
    // added on update 99, not at the burst.
    Updates(49);
    EXPECT_GT(mScreen->mTrailFrom, 0.0f);
    EXPECT_EQ(mScreen->mOverlayEffects.Count(), before);
    Updates(1);
    EXPECT_EQ(mScreen->mTrailFrom, 0.0f);
    // The ring and 72 lights.
    EXPECT_GE(mScreen->mOverlayEffects.Count(), before + 73);
    Updates(48);
    EXPECT_TRUE(mScreen->mTrailRunning);
    EXPECT_EQ(mScreen->mCharms, 7);
    Updates(1);
    EXPECT_FALSE(mScreen->mTrailRunning);
    EXPECT_EQ(mScreen->mCharms, 8);
}

TEST_F(ZenScreenTest, CharmRowsByCount)
{
    constexpr unsigned P = GameInterface_Zen::kPlainCharm;
    constexpr unsigned G = GameInterface_Zen::kGoldCharm;
    constexpr unsigned R = GameInterface_Zen::kRainbowCharm;
    struct Case
    {
        int charms;
        unsigned slots[6];
    };
    // Each slot is a set of layers. The first six charms add plain ones, the next six put gold
    // over them and the 13th starts rainbow over both: 17 gives five rainbow slots. At 18 all
    // slots are back to plain and gold.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {5, {P, P, P, P, P, 0}},
        {6, {P, P, P, P, P, P}},
        {7, {P | G, P, P, P, P, P}},
        {12, {P | G, P | G, P | G, P | G, P | G, P | G}},
        {13, {P | G | R, P | G, P | G, P | G, P | G, P | G}},
        {17, {P | G | R, P | G | R, P | G | R, P | G | R, P | G | R, P | G}},
        {18, {P | G, P | G, P | G, P | G, P | G, P | G}},
    };
    for (const Case& c : cases)
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ(GameInterface_Zen::CharmLayers(c.charms, slot), c.slots[slot])
                << c.charms << " charms, slot " << slot;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mScreen->CharmSlot(i), Point(295.0f + 80.0f * static_cast<float>(i), 32.0f));
}

// The extras of a fresh screen, written field by field from the documented layout.
std::vector<uint8_t> FreshExtras()
{
    // The order is the format: the landed count, picture width and height, the landing count, two
    // flags, the boil level, the bars, the bar index, two flags and the charms. No landed records
    // follow the zero count, and a width and height of -1 stand for no picture.
    IOBuffer b;
    b.PutInt(0);
    b.PutInt(-1);
    b.PutInt(-1);
    b.PutInt(0);
    b.PutBool(false);
    b.PutBool(false);
    b.PutFloat(0.0f);
    const float hues[5][3] = {{1, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}};
    for (int k = 0; k < 5; ++k)
        for (int corner = 0; corner < 4; ++corner)
        {
            // Each corner takes 24 bytes: red, green, blue, alpha, x and y. Twenty corners make
            // the 480 bytes counted in the size check.
            for (float v : hues[k])
                b.PutFloat(v);
            b.PutFloat(0.0f);
            b.PutFloat(27.0f + 35.0f * static_cast<float>(k) + (corner % 2 == 1 ? 35.0f : 0.0f));
            // All four corners sit at the bottom, so a new bar has no height.
            b.PutFloat(600.0f);
        }
    b.PutInt(0);
    b.PutBool(false);
    b.PutBool(false);
    b.PutInt(0);
    return std::vector<uint8_t>(b.mData, b.mData + b.mSize);
}

TEST_F(ZenScreenTest, ExtrasGoldenBytesAndRoundTrips)
{
    const std::vector<uint8_t> fresh = FreshExtras();
    // 12 bytes for the count and picture size plus 500 for the fixed tail, 512 in all.
    ASSERT_EQ(fresh.size(), 4u * 3 + 4 + 2 + 4 + 480 + 4 + 2 + 4);
    EXPECT_EQ(Extras(), fresh);

    // Mid-boil with two bars standing and charms.
    Land(5);
    Updates(100);
    mScreen->mBarIndex = 2;
    mScreen->mBarCorners[0].y = mScreen->mBarCorners[1].y = 0.0f;
    mScreen->mBarCorners[4].y = mScreen->mBarCorners[5].y = 0.0f;
    mScreen->mCharms = 13;
    const std::vector<uint8_t> saved = Extras();
    int32_t n = 0;
    std::memcpy(&n, saved.data(), 4);
    EXPECT_EQ(n, 5);

    GameInterface_Zen* old = mScreen;
    // Keeps Make from deleting the old screen, which is compared with the new one below and
    // deleted by the test itself.
    mScreen = nullptr;
    Make();
    IOBuffer in;
    in.SetData(saved.data(), static_cast<int>(saved.size()));
    ASSERT_TRUE(GameInterface_Zen::ExtrasGood(in));
    // The check must put the read position back, because LoadExtras reads on from the same buffer.
    EXPECT_EQ(in.mPosition, 0);
    mScreen->LoadExtras(in);
    EXPECT_EQ(in.mPosition, static_cast<int>(saved.size()));
    EXPECT_FALSE(in.Failed());
    ASSERT_EQ(mScreen->mLandedPieces.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(mScreen->mLandedPieces[i].x, old->mLandedPieces[i].x);
        EXPECT_EQ(mScreen->mLandedPieces[i].kind, old->mLandedPieces[i].kind);
    }
    EXPECT_EQ(mScreen->mPicture.mWidth, 300);
    // The picture is stored as runs, so this compares every pixel, including transparent ones,
    // after unpacking.
    EXPECT_EQ(std::memcmp(mScreen->mPicture.mPixels, old->mPicture.mPixels, 300 * 200 * 4), 0);
    EXPECT_TRUE(mScreen->mBoiling);
    EXPECT_FALSE(mScreen->mBoilEnding);
    EXPECT_EQ(mScreen->mBoilLevel, old->mBoilLevel);
    EXPECT_EQ(mScreen->mLandedSinceClear, 5);
    EXPECT_EQ(mScreen->mBarIndex, 2);
    EXPECT_EQ(mScreen->mBarCorners[5].y, 0.0f);
    EXPECT_EQ(mScreen->mCharms, 13);
    // Saving again must give the same bytes, which also covers the saved fields not compared one
    // by one above.
    EXPECT_EQ(Extras(), saved);
    delete old;

    // An empty picture loads as none.
    Make();
    in.SetData(fresh.data(), static_cast<int>(fresh.size()));
    mScreen->LoadExtras(in);
    EXPECT_TRUE(mScreen->mLandedPieces.empty());
    EXPECT_TRUE(mScreen->mPicture.IsEmpty());
    EXPECT_FALSE(mScreen->mPictureSprite.IsReady());
}

TEST_F(ZenScreenTest, ASaveDuringATrailHoldsItsCharm)
{
    mScreen->mCharms = 5;
    mScreen->LaunchTrail();
    // Far short of the 99 updates a trail needs, so only the save can have added the charm.
    Updates(10);
    const std::vector<uint8_t> saved = Extras();
    EXPECT_FALSE(mScreen->mTrailRunning);
    EXPECT_EQ(mScreen->mCharms, 6);
    int32_t charms = 0;
    // The charm count is the last field, so it is found from the end whatever the picture's
    // length.
    std::memcpy(&charms, saved.data() + saved.size() - 4, 4);
    EXPECT_EQ(charms, 6);
}

TEST_F(ZenScreenTest, DamagedExtrasAreRefused)
{
    Land(2);
    const std::vector<uint8_t> good = Extras();
    // Offsets: n at 0, records from 4 (16 bytes each), the picture from 36 (width, height, runs).
    const size_t rest = good.size() - (4 + 2 + 4 + 480 + 4 + 2 + 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(IOBuffer&)> damage;
    };
    // Copied byte by byte because the two one-byte flags leave later fields at unaligned offsets.
    auto putIntAt = [](IOBuffer& b, size_t at, int32_t v) { std::memcpy(b.mData + at, &v, 4); };
    auto putFloatAt = [](IOBuffer& b, size_t at, float v) { std::memcpy(b.mData + at, &v, 4); };
    // Each entry breaks one thing only. For the bars, 24 * 19 + 20 is the y of the last of the 20
    // corners, so the first and last corners are both covered.
    const Case cases[] = {
        {"negative count", [&](IOBuffer& b) { putIntAt(b, 0, -1); }},
        {"count beyond the buffer", [&](IOBuffer& b) { putIntAt(b, 0, 0x7FFFFFFF); }},
        {"x not finite", [&](IOBuffer& b) { putFloatAt(b, 4, nan); }},
        {"y infinite", [&](IOBuffer& b) { putFloatAt(b, 8, std::numeric_limits<float>::infinity()); }},
        {"kind 2", [&](IOBuffer& b) { putIntAt(b, 12, 2); }},
        {"scale 0", [&](IOBuffer& b) { putFloatAt(b, 16, 0.0f); }},
        {"picture 301 wide", [&](IOBuffer& b) { putIntAt(b, 36, 301); }},
        {"picture 201 high", [&](IOBuffer& b) { putIntAt(b, 40, 201); }},
        {"picture 0 wide", [&](IOBuffer& b) { putIntAt(b, 36, 0); }},
        {"picture -1 by 5", [&](IOBuffer& b) { putIntAt(b, 36, -1); }},
        {"landings -1", [&](IOBuffer& b) { putIntAt(b, rest, -1); }},
        {"boil level 1.3", [&](IOBuffer& b) { putFloatAt(b, rest + 6, 1.3f); }},
        {"boil level NaN", [&](IOBuffer& b) { putFloatAt(b, rest + 6, nan); }},
        {"bar red 1.5", [&](IOBuffer& b) { putFloatAt(b, rest + 10, 1.5f); }},
        {"bar alpha -0.1", [&](IOBuffer& b) { putFloatAt(b, rest + 10 + 12, -0.1f); }},
        {"bar y 601", [&](IOBuffer& b) { putFloatAt(b, rest + 10 + 20, 601.0f); }},
        {"bar y -1", [&](IOBuffer& b) { putFloatAt(b, rest + 10 + 24 * 19 + 20, -1.0f); }},
        {"bar x NaN", [&](IOBuffer& b) { putFloatAt(b, rest + 10 + 16, nan); }},
        {"bar index 6", [&](IOBuffer& b) { putIntAt(b, rest + 490, 6); }},
        {"charms -1", [&](IOBuffer& b) { putIntAt(b, good.size() - 4, -1); }},
        {"short", [&](IOBuffer& b) { b.mSize -= 1; }},
    };
    IOBuffer whole;
    whole.SetData(good.data(), static_cast<int>(good.size()));
    // The undamaged bytes must pass, or the refusals below would prove nothing.
    EXPECT_TRUE(GameInterface_Zen::ExtrasGood(whole));
    for (const Case& c : cases)
    {
        IOBuffer b;
        b.SetData(good.data(), static_cast<int>(good.size()));
        c.damage(b);
        EXPECT_FALSE(GameInterface_Zen::ExtrasGood(b)) << c.name;
        // Refused extras leave the screen as it was.
        b.Rewind();
        // LoadExtras has to refuse by itself, even if a caller has not asked ExtrasGood first.
        mScreen->LoadExtras(b);
        EXPECT_EQ(mScreen->mLandedPieces.size(), 2u) << c.name;
    }
}

TEST_F(ZenScreenTest, ASavedZenGameContinuesAndADamagedOneIsSetAside)
{
    Land(4);
    mScreen->mCharms = 3;
    // Three levels above the starting 100, so a default value cannot pass for a loaded one.
    mScreen->mCapacity = 109.0f;
    mScreen->SaveGame();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(kZenFile, bytes, SIZE_MAX));
    IOBuffer file;
    file.SetData(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(SavedGame::Examine(file, mGame->mSaveVersion, SavedGame::Body::ZenExtras),
              SavedGame::Verdict::Good);

    // A new screen has none of these values, so what is checked next can only come from the file.
    Make();
    ASSERT_TRUE(mScreen->LoadGame());
    EXPECT_EQ(mScreen->mLandedPieces.size(), 4u);
    EXPECT_EQ(mScreen->mCharms, 3);
    EXPECT_EQ(mScreen->mCapacity, 109.0f);
    EXPECT_TRUE(SavedGame::HasValidSavedGame(*mGame));

    // A kind of 7 in the first landed record, behind a good header: set aside, a new game.
    Make();
    IOBuffer screenOnly;
    screenOnly.SetData(bytes.data(), static_cast<int>(bytes.size()));
    SavedGame::ScreenRecord record;
    const char* fault = nullptr;
    // Reading the screen part leaves the position at the first byte of the extras, and the damage
    // below is placed relative to it.
    ASSERT_EQ(SavedGame::ReadScreen(screenOnly, mGame->mSaveVersion, record, &fault),
              SavedGame::Verdict::Good);
    const int32_t seven = 7;
    // 12 skips the four-byte count and the first record's x and y, which puts the 7 on its kind.
    std::memcpy(bytes.data() + screenOnly.mPosition + 12, &seven, 4);
    ASSERT_TRUE(plat::WriteWholeFile(kZenFile, bytes.data(), bytes.size()));
    EXPECT_FALSE(mScreen->LoadGame());
    EXPECT_TRUE(mScreen->mLandedPieces.empty());
    // The refused file is renamed, not deleted: no valid save is left under the usual name, but
    // its bytes are kept.
    EXPECT_FALSE(SavedGame::HasValidSavedGame(*mGame));
    EXPECT_FALSE(FileExists(String(kZenFile)));
    EXPECT_TRUE(FileExists(String("Profiles/Nobody/SAVEGAME-ZENMOPPLET.DAT.damaged")));
}

} // namespace
