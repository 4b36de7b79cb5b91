// What makes a piece seem alive between moves: falling asleep after a long idle time and snoring, the
// random blinks and glances, the fur growing back after a huge sneeze, and the poke reactions from a
// flinch to the huge sneeze and, for fat pieces, the hurks and the sweet relief. The effects they make
// (Z puffs, fuzz, stars, the strip and the shockwave) join the game screen's effects at the marked points.
#include "engine/audio/Sound.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"

#include <algorithm>
#include <cmath>

namespace
{

// Runs the timers and poke reactions that set the fields DrawFace reads. A reaction passes
// BeginReaction, sets its own flags, sound and shift, and then BeginBehaviour marks the piece
// busy; UpdateBehaviour moves it on tick by tick until its end tick clears the flags and mBusy.
// Sleep, blinks and the regrowing fur have their own update steps. The first constant must stay
// equal to the one of the same name in MoppletFace.cpp, since the nod here and the drooping lids
// there begin at the same idle count.
constexpr int kDrowsy = 200;
// The snore count starts below zero to delay the first puff, due at count 50: it comes on the
// 250th tick of sleep.
constexpr int kSnoreStart = -200;
constexpr int kSnoreCycle = 1000;
// At one step per tick the fur takes about 4.0 / 0.005 = 800 ticks to return.
constexpr float kNakedStart = 4.0f;
constexpr float kNakedStep = 0.005f;
constexpr float kFatRate = 0.75f;

float SinDegrees(float degrees)
{
    return std::sin(degrees * gMath.pi / 180.0f);
}

} // namespace

// A new call replaces the time still left; the two are not added.
void Mopplet::ShutEyes(int ticks)
{
    mEyesShut = true;
    mEyesShutTicks = ticks;
}

// ---- Sleep, blinks and naked time

void Mopplet::UpdateIdle()
{
    mIdleTicks = std::max(mIdleTicks - 1, 0);
    // The count falls by one per tick, so it meets this value once on the way to sleep. That makes
    // it the place to prepare the snore count.
    if (mIdleTicks == kDrowsy)
    {
        ShutEyes(25);
        mSnoreTicks = kSnoreStart;
    }
    if (mIdleTicks != 0)
        return;
    // The count moves before the puff is asked for, so each puff value is seen in one tick only
    // and starts a single puff.
    mSnoreTicks += 1;
    if (const float scale = ZPuffScale(); scale > 0.0f)
        MakeZPuff(scale);
    // The wrap goes to 0 and not to the negative start, so later rounds lack the long first delay.
    // One round lasts 1001 ticks.
    if (mSnoreTicks > kSnoreCycle)
        mSnoreTicks = 0;
}

float Mopplet::ZPuffScale() const
{
    if (mIdleTicks != 0 || !(mEyePoint.x > 0.0f && mEyePoint.y > 0.0f))
        return 0.0f;
    if (mSnoreTicks == 150)
        return 1.0f;
    return mSnoreTicks == 50 || mSnoreTicks == 250 ? 0.75f : 0.0f;
}

void Mopplet::UpdateBlink()
{
    // A busy piece returns before drawing from the generator, since its behaviour controls the
    // eyes.
    if (mBusy)
        return;
    // The second draw is made whenever the first misses, raised face or not: the order of the draws is
    // part of the behaviour.
    const int first = gRandom.Get(3500);
    const int second = first != 5 ? gRandom.Get(100) : -1;
    // A raised face blinks far more often, because only then does the second draw count.
    const bool blink = first == 5 || (second == 5 && mRaise != 0.0f);
    // The super test stands after both draws, so a super piece uses up the same random numbers as
    // another piece that does not blink.
    if (!blink || mSuper)
        return;
    ShutEyes(10);
    // The new direction is chosen while the eyes are shut, so the pupils are not seen to jump.
    mLookAngle = static_cast<float>(gRandom.Get(360));
}

void Mopplet::UpdateNaked()
{
    if (!mNaked)
        return;
    mNakedTime -= kNakedStep;
    if (mNakedTime <= 0.0f)
    {
        mNaked = false;
        mNakedTime = 0.0f;
    }
}

// ---- Starting a reaction

bool Mopplet::BeginReaction()
{
    // This comes before the refusals, so even a refused poke wakes the piece.
    ResetIdleTimer();
    if (mBusy)
        return false;
    mEyesShut = false;
    // The bonus mode refuses only here, after the eyes were opened. A piece without an app is not
    // refused.
    return mApp == nullptr || !mApp->mGlimmerjigMode;
}

// Called last by the starters. The tick count restarts at 0, so steps tied to t == 0 run in the
// first update, and mBusy makes BeginReaction refuse further pokes until the end tick.
void Mopplet::BeginBehaviour(int kind)
{
    mBusy = true;
    mBehaviour = kind;
    mBehaviourTicks = 0;
}

// BeginBehaviour is not called, so another poke can restart the flinch at once.
bool Mopplet::Flinch()
{
    if (!BeginReaction())
        return false;
    ShutEyes(30);
    mJiggle = 1.0f;
    if (mApp != nullptr)
        mApp->mSoundPokeMopplet.Play(1.0f);
    return true;
}

bool Mopplet::StartOggle()
{
    if (!BeginReaction())
        return false;
    // The oggle's updates write only the x part of the shift, so an old y part would otherwise
    // stay for its whole length.
    mFaceShift = Point();
    mJiggle = 1.0f;
    if (mApp != nullptr)
        mApp->mSoundOggleOggle.Play(1.0f);
    BeginBehaviour(kOggle);
    return true;
}

bool Mopplet::StartCough()
{
    if (!BeginReaction())
        return false;
    // No sound is played here: the first cough comes from UpdateBehaviour at tick 0.
    mFaceShift = Point();
    BeginBehaviour(kCough);
    return true;
}

bool Mopplet::StartSmallSneeze()
{
    if (!BeginReaction())
        return false;
    // The face starts 10 pixels low, and the updates let it creep back up before the sneeze.
    mFaceShift = Point(0.0f, 10.0f);
    mSneezeFace = true;
    if (mApp != nullptr)
        mApp->mSoundSmallSneeze.Play(1.0f);
    BeginBehaviour(kSmallSneeze);
    return true;
}

bool Mopplet::StartHugeSneeze()
{
    if (!BeginReaction())
        return false;
    mFaceShift = Point(0.0f, 10.0f);
    mSneezeFace = true;
    if (mApp != nullptr)
        mApp->mSoundHugeSneeze.Play(1.0f);
    BeginBehaviour(kHugeSneeze);
    return true;
}

bool Mopplet::StartFatFlinch()
{
    if (!BeginReaction())
        return false;
    mJiggle = 1.0f;
    ShutEyes(30);
    if (mApp != nullptr)
        mApp->mSoundPokeMopplet.PlayAtRate(kFatRate, 1.0f);
    BeginBehaviour(kFatFlinch);
    return true;
}

// The two hurks start alike; only how far the cheeks puff differs.
bool Mopplet::StartHurkAs(Behaviour hurk)
{
    if (!BeginReaction())
        return false;
    mJiggle = 1.0f;
    ShutEyes(80);
    // Cleared before the cheeks are switched on, so that they do not appear at the size the last
    // hurk left.
    mCheekScale = 0.0f;
    mCheeks = true;
    if (mApp != nullptr)
        mApp->mSoundHurk.Play(1.0f);
    BeginBehaviour(hurk);
    return true;
}

bool Mopplet::StartHurk()
{
    return StartHurkAs(kHurk);
}

bool Mopplet::StartBigHurk()
{
    return StartHurkAs(kBigHurk);
}

bool Mopplet::StartSweetRelief()
{
    if (!BeginReaction())
        return false;
    mJiggle = 2.5f;
    mRelief = true;
    MakeReliefBurst();
    if (mApp != nullptr)
        mApp->mSoundSweetRelief.Play(1.0f);
    BeginBehaviour(kSweetRelief);
    return true;
}

// ---- Running a behaviour

void Mopplet::UpdateBehaviour()
{
    // Each case works with the count from before this tick's increment, so a behaviour ending at t
    // = 60 takes 61 updates. Steps tested with == rely on the count passing through each value.
    const int t = mBehaviourTicks;
    const float ft = static_cast<float>(t);
    switch (mBehaviour)
    {
    case kOggle:
        mWince = true;
        // The face swings 3 pixels to each side, 24 ticks to a swing. At t = 60 the angle is 900
        // degrees, whose sine is 0, so it stops in the middle.
        mFaceShift.x = SinDegrees(15.0f * ft) * 3.0f;
        if (t >= 60)
        {
            mWince = false;
            mBusy = false;
        }
        break;
    case kCough:
        mWince = false;
        if ((t == 0 || t == 40) && mApp != nullptr)
        {
            mApp->mSoundCough.Play(1.0f);
            mJiggle = 1.0f;
        }
        // The wince shows in ticks 0 to 19 and 41 to 59, with an open face between the two coughs.
        if (t < 20 || t > 40)
            mWince = true;
        if (t == 60)
        {
            mWince = false;
            mBusy = false;
        }
        break;
    case kSmallSneeze:
        mWince = false;
        // The 31 steps bring the shift from 10 to about 3.9 pixels; the sneeze at t = 31 then sets
        // it to zero in one jump.
        if (t <= 30)
            mFaceShift.y *= 0.97f;
        else
        {
            mFaceShift = Point();
            mSneezeFace = false;
            mWince = true;
            if (t == 31)
                mJiggle = 1.0f;
        }
        if (t == 60)
        {
            mWince = false;
            mBusy = false;
        }
        break;
    case kHugeSneeze:
        mWince = false;
        if (t <= 110)
        {
            // After 111 steps about 3.3 of the 10 pixels are left, and the burst clears them.
            mFaceShift.y *= 0.99f;
            if (t == 50 || t == 70 || t == 90)
                ShutEyes(10);
        }
        // Tested for the exact tick so that the fur bursts once, while the block below repeats
        // until the end.
        if (t == 111)
            ExplodeFur();
        if (t >= 111)
        {
            // The shake is set anew in ticks 111 to 119, which holds it at full strength for nine
            // ticks. The jiggle is held the same way up to the end.
            if (t < 120 && mApp != nullptr)
                mApp->mScreenShake = 20.0f;
            mFaceShift = Point();
            mJiggle = 1.0f;
            mSneezeFace = false;
            mWince = true;
        }
        if (t == 150)
        {
            mWince = false;
            mBusy = false;
        }
        break;
    case kFatFlinch:
        // Being busy for these 50 ticks leaves room for the second half of the flinch. The eyes
        // then stay shut beyond the end of the behaviour.
        if (t == 50)
        {
            if (mApp != nullptr)
                mApp->mSoundPokeMopplet.PlayAtRate(kFatRate, 1.0f);
            mJiggle = 1.0f;
            ShutEyes(25);
            mBusy = false;
        }
        break;
    case kHurk:
        // The factor 4 with the limit of 1 makes the cheeks fill quickly and stay full: they are
        // full from t = 8, begin to shrink at t = 83 and are back to nothing at t = 90.
        mCheekScale = std::min(4.0f * SinDegrees(2.0f * ft), 1.0f);
        if (t >= 90)
        {
            mCheeks = false;
            mBusy = false;
        }
        break;
    case kBigHurk:
        // The sine turns negative after t = 102, and without the absolute value the scale would
        // too. So the cheeks shrink to almost nothing near t = 103, puff up a second time and are
        // still full when the behaviour ends at t = 180.
        mCheekScale = std::min(std::fabs(4.0f * SinDegrees(1.75f * ft)), 1.0f);
        if (t == 90)
        {
            if (mApp != nullptr)
                mApp->mSoundHurk.Play(1.0f);
            ShutEyes(70);
            mJiggle = 2.0f;
        }
        if (t >= 180)
        {
            mCheeks = false;
            mBusy = false;
        }
        break;
    case kSweetRelief:
        if (t >= 110)
        {
            mRelief = false;
            mBusy = false;
        }
        break;
    default:
        break;
    }
    mBehaviourTicks = t + 1;
}

// ---- The bursts

Point Mopplet::GridCell() const
{
    // The grid is stored column by column: the quotient of the index is x and the remainder is y.
    if (mBoard != nullptr)
        for (int i = 0; i < Board::kCells; ++i)
            if (mBoard->mGrid[i] == this)
                return Point(static_cast<float>(i / Board::kSize), static_cast<float>(i % Board::kSize));
    return Point(-1.0f, -1.0f);
}

Point Mopplet::ExplosionCentre() const
{
    Point cell = GridCell();
    // A negative x is GridCell's sign for a piece that is not in the grid.
    if (cell.x < 0.0f)
        cell = Point();
    const Point origin = mBoard != nullptr ? mBoard->GetScreenPosition() : Point();
    return Point(cell.x * Board::kCell + 40.0f + origin.x, cell.y * Board::kCell + 40.0f + origin.y);
}

Color Mopplet::ExplosionColour() const
{
    return mBoard != nullptr ? mBoard->PieceColour(this) : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

Point Mopplet::ReliefCentre() const
{
    Point corner;
    // The draw position is preferred because it is where the piece was really shown, which may
    // differ from its cell while it moves. A piece with neither uses the board's corner.
    if (!mDrawPositions.empty())
        corner = mDrawPositions[0];
    else
    {
        const Point cell = GridCell();
        if (cell.x >= 0.0f)
            corner = Point(cell.x * Board::kCell, cell.y * Board::kCell);
    }
    const Point origin = mBoard != nullptr ? mBoard->GetScreenPosition() : Point();
    // Both corners are local to the board, so its screen position is added here. 80 is the middle
    // of two cells, as 40 is of one.
    return Point(corner.x + origin.x + 80.0f, corner.y + origin.y + 80.0f);
}

// A repeated burst sets the naked time back to its full value; UpdateNaked then counts it down.
void Mopplet::ExplodeFur()
{
    mNaked = true;
    mNakedTime = kNakedStart;
    MakeSneezeExplosion();
}
