// The piece's life and body: construction and resets, the lock, the glasses, the per-tick animation of
// breathing, stretching after a move, the lock landing, the super halo and the lock glint, and the drawing
// of the body, the lock and the bonus-mode token. The face is MoppletFace.cpp.
#include "game/board/Mopplet.h"

#include "engine/App.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/base/String.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator_BoomHalo.h"
#include "game/board/Animator_Light.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>

namespace
{

// Frames per update before scaling: 0.2 * 0.5714286 is about 0.114, so the 20 breathing frames
// take 175 updates.
constexpr float kBreathSpeeds[3] = {0.2f, 0.22f, 0.18f};
constexpr float kBreathScale = 0.5714286f;
// Each direction has ten frames (20, 30, 40, 50 onwards), so a whole part of at most 9 stays
// within its own ten.
constexpr float kMaxStretch = 9.0f;
constexpr float kStretchGain = 0.2f;
// A full stretch of 9 falls below 1 after 31 updates.
constexpr float kStretchDecay = 0.93f;
// Shrinking by 0.92 an update, the lock falls from 60 to below 10 after 22 updates and comes to
// rest at 1 after 50.
constexpr float kLockStartZoom = 60.0f;
constexpr float kLockShrink = 0.92f;
constexpr int kHaloTicks = 40;

// One axis of the stretch: grows towards the side moved to and restarts the idle time, or decays; a decay
// below one pixel ends the stretch and starts the breathing from its first frame.
void Decay(float& stretch, float& phase)
{
    // A resting axis must leave here: going on would set phase to 0 on every update and hold the
    // breathing at its first frame.
    if (stretch == 0.0f)
        return;
    stretch *= kStretchDecay;
    if (stretch < 1.0f)
    {
        stretch = 0.0f;
        phase = 0.0f;
    }
}

} // namespace

Mopplet::Mopplet(Board* board, int colour)
{
    mTypeName = "Mopplet";

    // The order of the random draws below is part of the behaviour; the reset draws the idle time twice.
    ResetState(false);
    mPupilKind = gRandom.Get(6);
    mLookAngle = static_cast<float>(gRandom.Get(360));

    mBoard = board;
    mApp = board != nullptr ? board->mApp : nullptr;
    // -1 asks for a random colour of 0..7, from the board's generator when there is a board. The
    // rainbow colour 8 has to be passed explicitly.
    if (colour == -1)
        mColor = board != nullptr ? board->mRandom.Get(8) : gRandom.Get(8);
    else
        mColor = colour;

    mPhase = static_cast<float>(gRandom.Get(11));
    mPhaseDir = gRandom.Get(2) == 0 ? 1.0f : -1.0f;
    mPhaseSpeed = kBreathSpeeds[gRandom.Get(3)] * kBreathScale;
    mEyeKind = gRandom.Get(4);
    mFaceY = static_cast<float>(gRandom.Get(3));

    if (mApp != nullptr && mApp->mRandomGlasses && gRandom.Get(10000) == 1)
        PutOnGlasses();

    ResetIdleTimer();
}

Mopplet::~Mopplet()
{
    if (mBoard != nullptr)
    {
        // The board would otherwise keep a pointer to a deleted piece. Since the board is used
        // here, it and its mUnderEffects must still exist when a piece is destroyed.
        if (mBoard->mHoverPiece == this)
            mBoard->mHoverPiece = nullptr;
        // Every halo that follows this piece ends with it.
        mBoard->mUnderEffects.Broadcast(this);
    }
}

void Mopplet::PickColor(Random& rng)
{
    mColor = rng.Get(8);
}

void Mopplet::ResetState(bool keepFat)
{
    mLocked = false;
    mSuper = false;
    if (!keepFat)
    {
        mFatAnchor = false;
        mFatPart = false;
    }
    mNaked = false;
    mNakedTime = 0.0f;
    StopStaring();
    ResetIdleTimer();
}

void Mopplet::Lock()
{
    mLocked = true;
    mLockZoom = kLockStartZoom;
    ResetIdleTimer();
}

void Mopplet::PutOnGlasses()
{
    const int n = gRandom.Get(12) + 1;
    mOutfit.Load(FormatString("textures\\bonus\\outfits\\glasses%d", n).c_str());
    mWearsGlasses = true;
}

void Mopplet::ClearDrawPositions()
{
    mDrawPositions.clear();
}

void Mopplet::AddDrawPosition(const Point& position)
{
    mDrawPositions.push_back(position);
}

int Mopplet::BodyFrame() const
{
    // The first stretch that is not 0 decides; its whole part is added even above 9 (the board's 20 for
    // the stretch down runs through later frames while it decays).
    struct Stretch
    {
        float value;
        int first;
    };
    // A mMoveLeft of 4.7 gives frame 30 + 4 = 34. Fat pieces have half as many frames, so the same
    // stretch gives 15 + 2 = 17, and a breathing phase of 13.6 gives 6 instead of 13.
    const Stretch order[4] = {{mMoveDown, 20}, {mMoveLeft, 30}, {mMoveRight, 40}, {mMoveUp, 50}};
    for (const Stretch& s : order)
    {
        if (s.value == 0.0f)
            continue;
        const int whole = WholeNumber(s.value);
        if (mFatAnchor)
            return s.first / 2 + whole / 2;
        return s.first + whole;
    }
    const int breath = WholeNumber(mPhase);
    return mFatAnchor ? breath / 2 : breath;
}

void Mopplet::Update()
{
    // The anchor animates and draws for all four cells, so its parts do neither.
    if (mFatPart)
        return;

    if (!mLocked)
        UpdateIdle();
    UpdateDizzy();
    UpdateNaked();
    if (mBusy)
        UpdateBehaviour();

    mRaise = std::max(mRaise - 0.01f, 0.0f);
    mMark = std::max(mMark - 0.01f, 0.0f);
    mJiggle = std::max(mJiggle - 0.02f, 0.0f);

    if (mSuper)
    {
        // One halo every 40 updates. Each is given this piece to follow, which is why the
        // destructor has to tell them.
        mHaloTicks -= 1;
        if (mHaloTicks <= 0)
        {
            if (mBoard != nullptr)
                mBoard->mUnderEffects.Add(new Animator_BoomHalo(mApp, this));
            mHaloTicks = kHaloTicks;
        }
    }

    // The old zoom tells a landing from a rest: a resting lock also goes from 1 to 0.92 and back
    // to 1 on each update, but its old value is exactly 1, so no move check is requested.
    const float zoom = mLockZoom;
    mLockZoom = zoom * kLockShrink;
    if (mLockZoom < 1.0f)
    {
        mLockZoom = 1.0f;
        // A lock coming to rest changes which moves are possible; a resting lock asks nothing.
        if (zoom != 1.0f && mBoard != nullptr)
            mBoard->mMoveCheckPending = true;
    }

    // A landed lock on the open board holds the piece still.
    if (mLocked && mLockZoom < 10.0f && mBoard != nullptr && mBoard->mDoorGap > 100.0f)
    {
        // Returning before UpdateBody stops the breathing, blinking, stretching and the eye and
        // settle countdowns. Until the zoom is below 10 the body still moves under the falling
        // lock.
        UpdateLockGlint();
        return;
    }
    UpdateBody();
}

void Mopplet::UpdateDizzy()
{
    const int d = std::max(mDizzyTicks - 1, 0);
    mDizzyTicks = d;
    // The eyes turn by whole degrees and slow down: 10 an update from 80 ticks up, 2 at 20 ticks,
    // none below 8.
    if (d > 0)
        mLookAngle += static_cast<float>(std::min(d / 8, 10));
}

void Mopplet::UpdateLockGlint()
{
    if (mLockZoom > 1.0f || mApp == nullptr || gRandom.Get(25) != 1)
        return;
    Sprite& lock = mApp->mLock;
    // A random pixel of the lock picture; the alpha test below drops the glint where the picture
    // is mostly transparent.
    const int x = gRandom.Get(lock.mWidth);
    const int y = gRandom.Get(lock.mHeight);
    if (lock.GetAlphaAt(static_cast<float>(x), static_cast<float>(y)) <= 0.5f)
        return;
    if (mBoard == nullptr || mApp->mGameScreen == nullptr)
        return;
    const Point origin = mBoard->GetScreenPosition();
    const Rect& board = mBoard->mRect;
    for (const Point& p : mDrawPositions)
    {
        const float cx = p.x + 40.0f + origin.x;
        const float cy = p.y + 40.0f + origin.y;
        if (!board.Contains(cx, cy))
            continue;
        // The glint lands on the lock picture drawn at the first position on the board.
        const int gx = x + WholeNumber(p.x) + WholeNumber(origin.x) - lock.mWidth / 2 + 40;
        // Moves the picked pixel from the picture's corner to the screen: with a height of 60, y =
        // 10, p.y = 80 and an origin of 100 it is 10 + 80 + 100 - 30 + 40 = 200, 20 above the
        // lock's centre at 220.
        const int gy = y + WholeNumber(p.y) + WholeNumber(origin.y) - lock.mHeight / 2 + 40;
        auto* light = new Animator_Light(mApp);
        light->mPosition = Point(static_cast<float>(gx), static_cast<float>(gy));
        light->mBrightness /= 3.0f;
        mApp->mGameScreen->mEffects.Add(light);
        return;
    }
}

void Mopplet::UpdateBody()
{
    if (!mDrawPositions.empty())
    {
        // Only the first position drives the stretch. Ten pixels to the left add 2 to mMoveLeft
        // and clear mMoveRight at once, so opposite stretches never mix; an axis that did not move
        // decays on both sides. Without any position the stretches neither grow nor decay.
        const Point p = mDrawPositions[0];
        if (mLastPos.y > p.y)
        {
            mMoveDown = 0.0f;
            mMoveUp = std::min(mMoveUp + (mLastPos.y - p.y) * kStretchGain, kMaxStretch);
            ResetIdleTimer();
        }
        else
            Decay(mMoveUp, mPhase);
        if (mLastPos.y < p.y)
        {
            mMoveUp = 0.0f;
            mMoveDown = std::min(mMoveDown + (p.y - mLastPos.y) * kStretchGain, kMaxStretch);
            ResetIdleTimer();
        }
        else
            Decay(mMoveDown, mPhase);
        if (mLastPos.x > p.x)
        {
            mMoveRight = 0.0f;
            mMoveLeft = std::min(mMoveLeft + (mLastPos.x - p.x) * kStretchGain, kMaxStretch);
            ResetIdleTimer();
        }
        else
            Decay(mMoveLeft, mPhase);
        if (mLastPos.x < p.x)
        {
            mMoveLeft = 0.0f;
            mMoveRight = std::min(mMoveRight + (p.x - mLastPos.x) * kStretchGain, kMaxStretch);
            ResetIdleTimer();
        }
        else
            Decay(mMoveRight, mPhase);
        mLastPos = p;
    }

    float step = mPhaseSpeed * mPhaseDir;
    // A piece whose idle time has run out breathes at a quarter of its speed.
    if (mIdleTicks == 0)
        step *= 0.25f;
    mPhase += step;
    if (mPhase >= 20.0f)
        mPhase -= 20.0f;
    if (mPhase < 0.0f)
    {
        // A piece that started backwards turns here and goes forwards, wrapping at 20 from then
        // on.
        mPhase = 0.0f;
        mPhaseDir = 1.0f;
    }

    if (mEyesShut)
    {
        mEyesShutTicks -= 1;
        if (mEyesShutTicks <= 0)
            mEyesShut = false;
    }
    UpdateBlink();

    if (mSettleTicks != 0)
    {
        // Cleared after the stretches were computed and mLastPos was updated, so a jump during
        // these ticks leaves nothing behind to stretch from once they run out.
        mMoveDown = mMoveLeft = mMoveRight = mMoveUp = 0.0f;
        mSettleTicks -= 1;
    }
}

void Mopplet::Draw()
{
    if (mFatPart)
        return;
    for (const Point& p : mDrawPositions)
    {
        DrawAt(p);
    }
    DrawLock();
}

// True means the drawing origin has been moved, and the caller must translate back by the same
// shake after drawing. Locked pieces keep still if lockMatters; the bonus token passes false, as
// no lock is drawn over it. Nothing shakes while the game screen is paused.
bool Mopplet::BeginShake(bool lockMatters, Point& shake)
{
    if (mJiggle == 0.0f || (lockMatters && mLocked) || mApp == nullptr || mApp->mGameScreen == nullptr ||
        mApp->mGameScreen->mPauseCount != 0)
        return false;
    shake.x = gRandom.GetFloat(true) * mJiggle * 3.0f;
    shake.y = gRandom.GetFloat(true) * mJiggle * 3.0f;
    gGraphics.Translate(shake.x, shake.y);
    return true;
}

void Mopplet::DrawAt(Point p)
{
    if (mApp == nullptr)
        return;
    Point shake;
    if (mApp->mGlimmerjigMode)
    {
        const bool shaken = BeginShake(false, shake);
        if (Sprite* token = mApp->mGlimmerbits.GetFrame(mColor))
            token->DrawCentered(p.x + 40.0f, p.y + 40.0f);
        if (shaken)
            gGraphics.Translate(-shake.x, -shake.y);
        return;
    }

    if (mNaked)
    {
        mApp->mNakedMopplet.DrawCentered(p.x + 40.0f, p.y + 47.0f);
        DrawFace(p);
        // Below 1 the coloured body is drawn over the naked one with alpha 1 - mNakedTime, 0.75 at
        // 0.25. At 1 it has faded out, and going on would only draw the face again.
        if (mNakedTime >= 1.0f)
            return;
    }

    const bool shaken = BeginShake(true, shake);
    DrawBody(p);
    if (shaken)
        gGraphics.Translate(-shake.x, -shake.y);
}

void Mopplet::DrawBody(Point p)
{
    const int frame = BodyFrame();
    if (mFatAnchor)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        Matrix m;
        m.Translate(p.x + 80.0f, p.y + 81.0f, 0.0f);
        if (mBoard != nullptr)
            gGraphics.SetColor(mBoard->mColors[0][mColor]);
        if (Sprite* base = mApp->mMoppletHugeBase.GetFrame(frame))
            base->DrawTransformed(m);
        if (mBoard != nullptr)
            gGraphics.SetColor(mBoard->mColors[2][mColor]);
        if (Sprite* hilite = mApp->mMoppletHugeHilite.GetFrame(frame))
            hilite->DrawTransformed(m);
        // The tint has to go before the face is drawn, or the face would take the piece's colour.
        gGraphics.ResetColor();
        DrawFace(Point(p.x + 44.0f, p.y + 71.0f));
        return;
    }

    if (mColor == 8)
    {
        // The rainbow piece has frames of its own and is drawn without a tint from mColors.
        if (Sprite* body = mApp->mRainbowMopplet.GetFrame(frame))
            body->DrawCentered(p.x + 40.0f, p.y + 41.0f);
    }
    else
    {
        const float alpha = 1.0f - mNakedTime;
        if (mBoard != nullptr)
            gGraphics.SetColor(mBoard->mColors[0][mColor], alpha);
        Sprite* base = mApp->mMoppletBase.GetFrame(frame);
        if (base != nullptr && !OutsideClip(base, p.x + 40.0f, p.y + 41.0f))
            base->DrawCentered(p.x + 40.0f, p.y + 41.0f);
        if (mBoard != nullptr)
            gGraphics.SetColor(mBoard->mColors[1][mColor], alpha);
        Sprite* hilite = mApp->mMoppletHilite.GetFrame(frame);
        if (hilite != nullptr && !OutsideClip(hilite, p.x + 40.0f, p.y + 41.0f))
            hilite->DrawCentered(p.x + 40.0f, p.y + 41.0f);
    }
    gGraphics.ResetColor();
    DrawFace(Point(p.x, p.y + 1.0f));
    if (mWearsGlasses)
        mOutfit.DrawCentered(p.x + 40.0f, p.y + 58.0f);
}

void Mopplet::DrawLock()
{
    // The bonus mode's token is all a piece shows.
    if (!mLocked || mApp == nullptr || mApp->mGlimmerjigMode)
        return;
    Sprite& lock = mApp->mLock;
    const float width = mBoard != nullptr ? mBoard->mRect.w : static_cast<float>(Board::kWidth);
    const float height = mBoard != nullptr ? mBoard->mRect.h : static_cast<float>(Board::kHeight);
    for (const Point& p : mDrawPositions)
    {
        const Point c(p.x + 40.0f, p.y + 40.0f);
        // A piece drawn at several positions shows its lock only where the lock's centre lies
        // inside the board.
        if (!(c.x > 0.0f && c.x < width && c.y > 0.0f && c.y < height))
            continue;
        if (mLockZoom != 1.0f)
        {
            Matrix m;
            m.Scale(mLockZoom, mLockZoom, 1.0f);
            m.Translate(c.x, c.y, 0.0f);
            lock.DrawTransformed(m);
            continue;
        }
        lock.DrawCentered(c);
        if (gGraphics.mSafeMode)
            continue;
        // The sine's argument grows by an eighth of a degree an update, so one swing takes 2880
        // updates; times 360 below, it turns the glints up to a full circle each way.
        const float swing = std::sin(static_cast<float>(gApp->mUpdateCount) * 0.125f * gMath.pi / 180.0f);
        gGraphics.SetAdditive(true);
        for (int glint = 0; glint < 2; ++glint)
        {
            if (glint == 1)
                gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.5f);
            Matrix m;
            // The order matters: the glint is first pushed off centre, then rotated, so it circles
            // the lock, and only then moved to the cell. The second glint sits 180 degrees
            // opposite at half strength.
            m.Translate(-5.0f, -28.0f, 0.0f);
            m.Rotate(swing * 360.0f + (glint == 0 ? 90.0f : 270.0f));
            m.Translate(c.x, c.y + 1.0f, 0.0f);
            mApp->mLockGlint.DrawTransformed(m);
        }
        // Colour and additive mode are both restored, or the next lock and whatever is drawn later
        // would inherit them.
        gGraphics.ResetColor();
        gGraphics.SetAdditive(false);
    }
}
