// The piece's moods over time: falling asleep after its idle time with the Z puffs of a face once drawn
// drowsy, slow breathing, a lock keeping it awake; the blink's draws; every behaviour to its end tick with
// its faces, the huge sneeze's fur and screen shake, the cheeks and the relief face; refused starts.
#include "game/board/Mopplet.h"

#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

// A bare game object (nothing loaded, so nothing sounds) and a board for the colours; each piece rests at
// a draw position, so only its moods move it.
class MoodTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mBoard = std::make_unique<Board>(nullptr);
        mBoard->mApp = &mGame;
        gRandom.Seed(3);
    }

    std::unique_ptr<Mopplet> Resting(int colour)
    {
        auto piece = std::make_unique<Mopplet>(mBoard.get(), colour);
        piece->mSettleTicks = 0;
        piece->AddDrawPosition(Point(160.0f, 80.0f));
        piece->mLastPos = Point(160.0f, 80.0f);
        return piece;
    }

    // Updates until the behaviour ends (bounded); the number of updates it ran.
    static int RunToEnd(Mopplet& piece, int limit = 1000)
    {
        int n = 0;
        while (piece.mBusy && n < limit)
        {
            piece.Update();
            n++;
        }
        return n;
    }

    Scenario mScenario;
    GameApp mGame;
    std::unique_ptr<Board> mBoard;
};

TEST_F(MoodTest, SleepComesAfterTheIdleTimeAndSnoresOnlyAfterADrowsyFace)
{
    for (bool drawnDrowsy : {false, true})
    {
        SCOPED_TRACE(drawnDrowsy ? "drawn drowsy" : "never drawn");
        auto piece = Resting(2);
        // A new idle time lies between 30000 and 89999 ticks.
        for (int i = 0; i < 50; ++i)
        {
            piece->ResetIdleTimer();
            EXPECT_GE(piece->mIdleTicks, 30000);
            EXPECT_LT(piece->mIdleTicks, 90000);
        }
        piece->mIdleTicks = 201;
        piece->Update();
        // Drowsy at 200: the eyes close for 25 ticks and the snore count starts below zero.
        EXPECT_EQ(piece->mIdleTicks, 200);
        EXPECT_TRUE(piece->mEyesShut);
        EXPECT_EQ(piece->mEyesShutTicks, 24);
        EXPECT_EQ(piece->mSnoreTicks, -200);
        if (drawnDrowsy)
            piece->mEyePoint = Point(160.0f, 81.0f);

        for (int t = 1; t < 200; ++t)
            piece->Update();
        EXPECT_EQ(piece->mIdleTicks, 1);
        piece->mPhase = 5.0f;
        piece->mPhaseDir = 1.0f;
        piece->Update();
        EXPECT_EQ(piece->mIdleTicks, 0) << "asleep 200 ticks after turning drowsy";
        // Breathing runs at a quarter of its speed in sleep.
        EXPECT_NEAR(piece->mPhase, 5.0f + piece->mPhaseSpeed * 0.25f, 1e-5f);

        // Ticks counted from the one that turned the piece drowsy.
        std::vector<std::pair<int, float>> puffs;
        for (int t = 201; t <= 2700; ++t)
        {
            piece->Update();
            if (piece->ZPuffScale() > 0.0f)
                puffs.emplace_back(t, piece->ZPuffScale());
        }
        EXPECT_EQ(piece->mIdleTicks, 0) << "nothing wakes a sleeping piece but a new idle time";
        if (!drawnDrowsy)
        {
            EXPECT_TRUE(puffs.empty());
            continue;
        }
        const std::vector<std::pair<int, float>> expected = {{449, 0.75f},  {549, 1.0f},  {649, 0.75f},
                                                             {1450, 0.75f}, {1550, 1.0f}, {1650, 0.75f},
                                                             {2451, 0.75f}, {2551, 1.0f}, {2651, 0.75f}};
        EXPECT_EQ(puffs, expected) << "three puffs, repeating every 1001 ticks";
        piece->ResetIdleTimer();
        EXPECT_GT(piece->mIdleTicks, 0);
        EXPECT_FALSE(piece->mEyesShut);
    }
}

TEST_F(MoodTest, ALockedPieceNeverGetsDrowsy)
{
    auto piece = Resting(1);
    piece->Lock();
    const int idle = piece->mIdleTicks;
    for (int i = 0; i < 2000; ++i)
        piece->Update();
    EXPECT_EQ(piece->mIdleTicks, idle);
    piece->mIdleTicks = 201;
    for (int i = 0; i < 500; ++i)
        piece->Update();
    EXPECT_EQ(piece->mIdleTicks, 201);
    EXPECT_EQ(piece->ZPuffScale(), 0.0f);
}

// The blink draws 0..3499 and, whenever that is not 5, 0..99 as well, raised face or not; it blinks on a
// first 5, or a second 5 while the face is raised, and then looks somewhere new. Busy pieces draw nothing.
TEST_F(MoodTest, TheBlinkMakesItsDrawsInOrder)
{
    for (int seed : {5, 17, 900})
    {
        SCOPED_TRACE(seed);
        auto piece = Resting(4);
        piece->mIdleTicks = 80000;
        gRandom.Seed(seed);
        Random model(seed);
        int blinks = 0;
        for (int t = 0; t < 40000; ++t)
        {
            // Raised for half of the run; the board raises by 0.02 and the piece lets 0.01 decay.
            piece->mRaise = (t / 5000) % 2 == 1 ? 0.3f : 0.0f;
            const float raiseSeen = std::max(piece->mRaise - 0.01f, 0.0f);
            const int first = model.Get(3500);
            const int second = first != 5 ? model.Get(100) : -1;
            const bool blink = first == 5 || (second == 5 && raiseSeen != 0.0f);
            const int look = blink ? model.Get(360) : -1;
            piece->Update();
            if (blink)
            {
                blinks++;
                ASSERT_TRUE(piece->mEyesShut) << t;
                ASSERT_EQ(piece->mEyesShutTicks, 10);
                ASSERT_EQ(piece->mLookAngle, static_cast<float>(look));
            }
        }
        EXPECT_GT(blinks, 10);
        // The model and the piece drew alike to the end.
        EXPECT_EQ(gRandom.Get(1000000), model.Get(1000000));
    }
    auto busy = Resting(4);
    busy->mBusy = true;
    busy->mBehaviour = Mopplet::kSweetRelief;
    busy->mBehaviourTicks = -100000;
    gRandom.Seed(8);
    Random model(8);
    for (int t = 0; t < 100; ++t)
        busy->Update();
    EXPECT_EQ(gRandom.Get(1000000), model.Get(1000000)) << "a busy piece does not blink";
    auto super = Resting(4);
    super->mSuper = true;
    for (int t = 0; t < 20000; ++t)
    {
        super->Update();
        ASSERT_FALSE(super->mEyesShut) << "a super piece never blinks";
    }
}

// Per tick of a behaviour: W wince, S sneeze face, C cheeks, R relief, '.' none of them; up to the end.
std::string Faces(Mopplet& piece)
{
    std::string out;
    while (piece.mBusy && out.size() < 1000)
    {
        piece.Update();
        char c = '.';
        if (piece.mWince)
            c = 'W';
        else if (piece.mSneezeFace)
            c = 'S';
        else if (piece.mCheeks)
            c = 'C';
        else if (piece.mRelief)
            c = 'R';
        out += c;
    }
    return out;
}

std::string Ticks(char c, int n)
{
    return std::string(static_cast<size_t>(n), c);
}

TEST_F(MoodTest, EveryBehaviourRunsToItsEndTickWithItsFaces)
{
    struct Case
    {
        const char* name;
        bool fat;
        std::function<bool(Mopplet&)> start;
        int kind;
        std::string faces;
    };
    const std::vector<Case> cases = {
        {"oggle", false, &Mopplet::StartOggle, Mopplet::kOggle, Ticks('W', 60) + "."},
        {"cough", false, &Mopplet::StartCough, Mopplet::kCough,
         Ticks('W', 20) + Ticks('.', 21) + Ticks('W', 19) + "."},
        {"small sneeze", false, &Mopplet::StartSmallSneeze, Mopplet::kSmallSneeze,
         Ticks('S', 31) + Ticks('W', 29) + "."},
        {"huge sneeze", false, &Mopplet::StartHugeSneeze, Mopplet::kHugeSneeze,
         Ticks('S', 111) + Ticks('W', 39) + "."},
        {"fat flinch", true, &Mopplet::StartFatFlinch, Mopplet::kFatFlinch, Ticks('.', 51)},
        {"hurk", true, &Mopplet::StartHurk, Mopplet::kHurk, Ticks('C', 90) + "."},
        {"big hurk", true, &Mopplet::StartBigHurk, Mopplet::kBigHurk, Ticks('C', 180) + "."},
        {"sweet relief", true, &Mopplet::StartSweetRelief, Mopplet::kSweetRelief, Ticks('R', 110) + "."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto piece = Resting(3);
        piece->mFatAnchor = c.fat;
        ASSERT_TRUE(c.start(*piece));
        EXPECT_TRUE(piece->mBusy);
        EXPECT_EQ(piece->mBehaviour, c.kind);
        EXPECT_EQ(piece->mBehaviourTicks, 0);
        // While it runs nothing else starts; the refused start still gives a new idle time.
        piece->mIdleTicks = 5;
        EXPECT_FALSE(piece->StartCough());
        EXPECT_FALSE(piece->StartSweetRelief());
        EXPECT_GT(piece->mIdleTicks, 5);
        EXPECT_EQ(piece->mBehaviour, c.kind);
        EXPECT_EQ(Faces(*piece), c.faces);
        EXPECT_FALSE(piece->mBusy);
    }
}

TEST_F(MoodTest, TheReactionsSetTheirEyesJiggleAndShift)
{
    auto piece = Resting(0);
    // Flinch: eyes shut 30 ticks, a jiggle, never busy, so it repeats at once.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(piece->Flinch());
        EXPECT_TRUE(piece->mEyesShut);
        EXPECT_EQ(piece->mEyesShutTicks, 30);
        EXPECT_EQ(piece->mJiggle, 1.0f);
        EXPECT_FALSE(piece->mBusy);
    }

    // The oggle's face swings sideways by sin(15 t degrees) x 3.
    auto oggle = Resting(0);
    oggle->StartOggle();
    EXPECT_EQ(oggle->mJiggle, 1.0f);
    for (int t = 0; t <= 6; ++t)
        oggle->Update();
    EXPECT_NEAR(oggle->mFaceShift.x, 3.0f, 1e-5f) << "t = 6: sin 90";

    // The cough jiggles at its start and at tick 40.
    auto cough = Resting(0);
    cough->StartCough();
    std::vector<int> jiggles;
    for (int t = 0; cough->mBusy; ++t)
    {
        const float before = cough->mJiggle;
        cough->Update();
        if (cough->mJiggle > before)
            jiggles.push_back(t);
    }
    EXPECT_EQ(jiggles, (std::vector<int>{0, 40}));

    // The sneezes start with the face 10 down, easing back, and jiggle as they go off.
    auto sneeze = Resting(0);
    sneeze->StartSmallSneeze();
    EXPECT_EQ(sneeze->mFaceShift, Point(0.0f, 10.0f));
    for (int t = 0; t <= 30; ++t)
        sneeze->Update();
    EXPECT_NEAR(sneeze->mFaceShift.y, 10.0f * std::pow(0.97f, 31.0f), 1e-3f);
    sneeze->mJiggle = 0.0f;
    sneeze->Update();
    EXPECT_EQ(sneeze->mFaceShift, Point());
    EXPECT_NEAR(sneeze->mJiggle, 0.98f, 1e-5f) << "1.0 at tick 31, then the tick's decay";

    // The fat flinch opens with a jiggle and shut eyes, and ends with another and 25 shut ticks.
    auto fat = Resting(5);
    fat->mFatAnchor = true;
    fat->StartFatFlinch();
    EXPECT_EQ(fat->mEyesShutTicks, 30);
    EXPECT_EQ(RunToEnd(*fat), 51);
    // Shut for 25 ticks, of which the ending tick counted one.
    EXPECT_TRUE(fat->mEyesShut);
    EXPECT_EQ(fat->mEyesShutTicks, 24);
    EXPECT_NEAR(fat->mJiggle, 0.98f, 1e-5f);
}

TEST_F(MoodTest, TheHugeSneezeBlowsTheFurOffFor800Ticks)
{
    auto piece = Resting(1);
    ASSERT_TRUE(piece->StartHugeSneeze());
    std::vector<int> shakes;
    std::vector<int> shutAt;
    int nakedFrom = -1;
    int t = 0;
    for (; piece->mBusy; ++t)
    {
        mGame.mScreenShake = 0.0f;
        const bool shut = piece->mEyesShut;
        piece->Update();
        if (mGame.mScreenShake == 20.0f)
            shakes.push_back(t);
        if (!shut && piece->mEyesShut && piece->mEyesShutTicks == 9)
            shutAt.push_back(t);
        if (piece->mNaked && nakedFrom < 0)
            nakedFrom = t;
    }
    EXPECT_EQ(t, 151) << "the behaviour ends at tick 150";
    EXPECT_EQ(nakedFrom, 111);
    EXPECT_EQ(shakes.front(), 111);
    EXPECT_EQ(shakes.back(), 119);
    EXPECT_EQ(shakes.size(), 9u);
    // The eyes close at 50, 70 and 90; a busy piece does not blink.
    EXPECT_EQ(shutAt, (std::vector<int>{50, 70, 90}));

    // 600 ticks bare, then 200 in which the fur fades back: 800 from the explosion (ticks 111..150 so far).
    int naked = 40;
    int bare = 40;
    while (piece->mNaked && naked < 2000)
    {
        piece->Update();
        naked += piece->mNaked ? 1 : 0;
        bare += piece->mNakedTime >= 1.0f ? 1 : 0;
    }
    EXPECT_EQ(naked, 800);
    EXPECT_EQ(bare, 600);
    EXPECT_EQ(piece->mNakedTime, 0.0f);
}

TEST_F(MoodTest, CheeksPuffAndTheReliefFaceHoldsItsTime)
{
    auto hurk = Resting(5);
    hurk->mFatAnchor = true;
    hurk->StartHurk();
    EXPECT_TRUE(hurk->mCheeks);
    EXPECT_EQ(hurk->mCheekScale, 0.0f);
    EXPECT_EQ(hurk->mEyesShutTicks, 80);
    std::vector<float> scales;
    while (hurk->mBusy)
    {
        hurk->Update();
        scales.push_back(hurk->mCheekScale);
    }
    ASSERT_EQ(scales.size(), 91u);
    EXPECT_NEAR(scales[4], 4.0f * std::sin(8.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_EQ(scales[8], 1.0f) << "full from 2t = 16 degrees";
    EXPECT_EQ(scales[82], 1.0f);
    EXPECT_LT(scales[84], 1.0f) << "shrinking back";
    EXPECT_NEAR(scales[90], 0.0f, 1e-4f);
    EXPECT_FALSE(hurk->mCheeks);

    auto big = Resting(5);
    big->mFatAnchor = true;
    big->StartBigHurk();
    big->mJiggle = 0.0f;
    for (int t = 0; t <= 90; ++t)
        big->Update();
    EXPECT_EQ(big->mEyesShutTicks, 69) << "the second hurk at tick 90: 70 shut ticks, one gone";
    EXPECT_NEAR(big->mJiggle, 1.98f, 1e-5f);
    for (int t = 91; t <= 103; ++t)
        big->Update();
    EXPECT_LT(big->mCheekScale, 0.2f) << "|4 sin 1.75t| passes 0 at t 103";
    EXPECT_EQ(RunToEnd(*big), 77);

    auto relief = Resting(6);
    relief->mFatAnchor = true;
    ASSERT_TRUE(relief->StartSweetRelief());
    EXPECT_EQ(relief->mJiggle, 2.5f);
    EXPECT_TRUE(relief->mRelief);
    EXPECT_EQ(RunToEnd(*relief), 111);
    EXPECT_FALSE(relief->mRelief);
}

TEST_F(MoodTest, TheBurstsCentreOnTheirPieces)
{
    Board board(nullptr);
    board.mApp = &mGame;
    // The board is a child of nothing here: its origin is its own corner.
    const Point origin = board.GetScreenPosition();
    Mopplet* piece = board.PieceAt(3, 4);
    EXPECT_EQ(piece->ExplosionCentre(), Point(origin.x + 280.0f, origin.y + 360.0f));
    // The explosion takes the piece's own colour even when the cell (0, 0) it falls back on is empty.
    piece->mColor = 2;
    EXPECT_TRUE(piece->ExplosionColour() == board.mColors[0][2]);
    board.mGrid[Board::Index(3, 4)] = nullptr;
    board.mGrid[Board::Index(0, 0)] = nullptr;
    EXPECT_EQ(piece->ExplosionCentre(), Point(origin.x + 40.0f, origin.y + 40.0f));
    EXPECT_TRUE(piece->ExplosionColour() == board.mColors[0][2]);
    board.mGrid[Board::Index(3, 4)] = piece;

    // The relief burst: the middle of the 2 x 2 piece from its first draw position, or from its cell
    // before it was ever drawn.
    Mopplet* fat = board.PieceAt(1, 2);
    fat->mFatAnchor = true;
    fat->ClearDrawPositions();
    EXPECT_EQ(fat->ReliefCentre(), Point(origin.x + 160.0f, origin.y + 240.0f));
    fat->AddDrawPosition(Point(100.0f, 20.0f));
    EXPECT_EQ(fat->ReliefCentre(), Point(origin.x + 180.0f, origin.y + 100.0f));
}

TEST_F(MoodTest, TheBonusModeRefusesEveryStartAfterANewIdleTime)
{
    mGame.mGlimmerjigMode = true;
    const std::vector<std::pair<const char*, std::function<bool(Mopplet&)>>> starts = {
        {"flinch", &Mopplet::Flinch},
        {"oggle", &Mopplet::StartOggle},
        {"cough", &Mopplet::StartCough},
        {"small sneeze", &Mopplet::StartSmallSneeze},
        {"huge sneeze", &Mopplet::StartHugeSneeze},
        {"fat flinch", &Mopplet::StartFatFlinch},
        {"hurk", &Mopplet::StartHurk},
        {"big hurk", &Mopplet::StartBigHurk},
        {"sweet relief", &Mopplet::StartSweetRelief},
    };
    for (const auto& [name, start] : starts)
    {
        SCOPED_TRACE(name);
        auto piece = Resting(3);
        piece->mIdleTicks = 7;
        piece->mEyesShut = true;
        gRandom.Seed(11);
        EXPECT_FALSE(start(*piece));
        EXPECT_GT(piece->mIdleTicks, 7);
        EXPECT_FALSE(piece->mEyesShut);
        EXPECT_FALSE(piece->mBusy);
        EXPECT_EQ(piece->mJiggle, 0.0f);
        EXPECT_FALSE(piece->mWince || piece->mSneezeFace || piece->mCheeks || piece->mRelief);
        // Exactly one draw: the new idle time.
        Random model(11);
        model.Get(60000);
        EXPECT_EQ(gRandom.Get(1000000), model.Get(1000000));
    }
}

} // namespace
