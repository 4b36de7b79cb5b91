// The piece's face and the moods the board starts: the eyes and pupils with the breathing bob, the lids of
// a drowsy piece and the sleepy eyes, the angry stare, the raised eyes of super and sneezing pieces, the
// pupils following the mouse, the wince, relief and cheek faces, the colour-blind symbol; the idle timer,
// dizziness and staring.
#include "engine/App.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"

#include <algorithm>
#include <cmath>

// Draws a piece's face and holds the small state changes that choose which face shows. DrawFace
// tries the faces in a fixed order, relief first, then wince, drowsy or asleep, staring, raised,
// and last the plain eyes, so an earlier one hides those after it. It reads what the mood code
// leaves in the fields: the idle count, the behaviour flags, the face shift and the cheek scale.
// Drawing also writes state: mEyesShut of a sleeping piece, mEyePoint for the Z puffs and
// mLookAngle under the mouse.
const Point PupilOffsets[4][2] = {
    {Point(34.0f, 60.0f), Point(53.0f, 62.0f)},
    {Point(33.0f, 62.0f), Point(53.0f, 63.0f)},
    {Point(34.0f, 63.0f), Point(52.0f, 62.0f)},
    {Point(35.0f, 62.0f), Point(54.0f, 62.0f)},
};

const float EyeLookRadii[4][2] = {{4.0f, 5.0f}, {5.0f, 4.0f}, {4.0f, 4.0f}, {5.0f, 4.0f}};

namespace
{

constexpr int kIdleBase = 30000;
constexpr int kIdleSpread = 60000;
constexpr int kDrowsy = 200;
constexpr int kDizzyTicks = 125;
constexpr int kStareBlink = 25;

float Radians(float degrees)
{
    return degrees * gMath.pi / 180.0f;
}

void DrawCentred(Sprite* sprite, float x, float y)
{
    if (sprite != nullptr && !Mopplet::OutsideClip(sprite, x, y))
        sprite->DrawCentered(x, y);
}

} // namespace

// A false answer only means that the picture must be drawn. The clip rectangle is compared after
// adding the current translation, so call this with the same offsets in force as for the draw
// itself. A picture 80 wide has hw = 42: centred at -43 from the clip's left edge it ends at -1
// and is outside, at -41 it ends at 1 and is drawn.
bool Mopplet::OutsideClip(const Sprite* sprite, float x, float y)
{
    // The screen's shake turns every picture; the quads' corners round by up to a display pixel.
    if (sprite == nullptr || !gGraphics.mSafeMode || gGraphics.mRotationOn)
        return false;
    const float margin = 2.0f;
    const float hw = static_cast<float>(sprite->mWidth) * 0.5f + margin;
    const float hh = static_cast<float>(sprite->mHeight) * 0.5f + margin;
    const float cx = x + gGraphics.mOffsetX;
    const float cy = y + gGraphics.mOffsetY;
    const Rect& clip = gGraphics.mClipRect;
    return !(cx + hw > clip.x && cx - hw < clip.x + clip.w && cy + hh > clip.y && cy - hh < clip.y + clip.h);
}

// The new count is at least 30000, far above the drowsy limit of 200, so a reset also ends sleep
// and drowsiness. A busy piece keeps its eyes as they are, because its behaviour times them
// itself.
void Mopplet::ResetIdleTimer()
{
    mIdleTicks = kIdleBase + gRandom.Get(kIdleSpread);
    if (!mBusy)
        mEyesShut = false;
}

void Mopplet::MakeDizzy()
{
    // The test must come before the count is set: a piece made dizzy again with 60 ticks left goes
    // back to 125 without a second sound.
    if (mDizzyTicks == 0 && mApp != nullptr)
        mApp->mSoundDizzy.Play(1.0f);
    mDizzyTicks = kDizzyTicks;
}

void Mopplet::StartStaring()
{
    mStaring = true;
    mEyesShut = true;
    mEyesShutTicks = kStareBlink;
    // DrawFace checks the drowsy limit before mStaring, so without a fresh idle time a sleepy
    // piece would not show its stare.
    ResetIdleTimer();
}

void Mopplet::StopStaring()
{
    mStaring = false;
    mEyesShut = true;
    mEyesShutTicks = kStareBlink;
    ResetIdleTimer();
}

void Mopplet::DrawTinted(Sprite* sprite, float x, float y)
{
    if (sprite == nullptr || OutsideClip(sprite, x, y))
        return;
    // The colour is pushed and popped so that the body tint does not leak into later draws. Shut
    // eyes take the body's colour this way.
    gGraphics.PushColor();
    if (mBoard != nullptr)
        gGraphics.SetColor(mBoard->mColors[0][mColor]);
    sprite->DrawCentered(x, y);
    gGraphics.PopColor();
}

void Mopplet::DrawFace(Point q)
{
    if (mApp == nullptr)
        return;
    const float k = mFatAnchor ? 2.0f : 1.0f;
    // The breathing bob is a sine of the phase, about 44 phase units to a full swing: phase 11
    // gives 90 degrees and b = 1, one pixel down. A fat piece's eyes move twice as far, while the
    // pupil base moves by b alone.
    const float b = std::sin(Radians(mPhase * 8.1825f));
    const Point e(q.x + mFaceX + 40.0f, q.y + mFaceY + 40.0f + k * b);
    const Point base(q.x + mFaceX - 2.0f, q.y + mFaceY - 4.0f + b);
    // The clamp keeps the two pupil tables within their four rows.
    const int kind = std::clamp(mEyeKind, 0, 3);
    const float lookLeft = EyeLookRadii[kind][0];
    const float lookRight = EyeLookRadii[kind][1];
    const Point restLeft = PupilOffsets[kind][0];
    const Point restRight = PupilOffsets[kind][1];
    Sprite* eyes = mApp->mEyeFrames.GetFrame(mEyeKind);
    Sprite* pupil = mApp->mPupilFrames.GetFrame(mPupilKind);

    // Relief replaces the whole face, the colour-blind symbol included. It returns before the lift
    // is applied, so there is no translation to undo.
    if (mRelief)
    {
        mApp->mBeauty.DrawCentered(q.x + mFaceX + 30.0f, q.y + mFaceY + 25.0f + b);
        return;
    }

    // Colours 0 to 5 use the frame of their own number and colour 7 uses frame 6; colours 6 and 8
    // get no symbol. It is drawn before the lift, so it stays in place when the face rises.
    if (mApp->mColorBlind && ((mColor >= 0 && mColor <= 5) || mColor == 7))
        DrawCentred(mApp->mColorblindSymbols.GetFrame(mColor == 7 ? 6 : mColor), q.x + mFaceX + 41.0f,
                    q.y + mFaceY + 25.0f + k * b);

    if (mWince)
    {
        mApp->mWince.DrawCentered(q.x + mFaceX + mFaceShift.x + 40.0f,
                                  q.y + mFaceY + mFaceShift.y + 60.0f + b);
        return;
    }

    // A raise of 0.5 lifts the face 5 pixels, and a locked piece is not lifted. From here on each
    // way out of the method must translate back by the same lift, or what is drawn next would be
    // shifted.
    const float lift = mLocked ? 0.0f : 10.0f * mRaise;
    gGraphics.Translate(0.0f, -lift);

    // This runs at each draw, so a piece that is still asleep has its eyes shut again even if
    // something opened them.
    if (mIdleTicks == 0)
        mEyesShut = true;

    if (mIdleTicks < kDrowsy)
    {
        if (mEyesShut)
        {
            if (mIdleTicks == 0)
            {
                gGraphics.PushColor();
                if (mBoard != nullptr)
                    gGraphics.SetColor(mBoard->mColors[0][mColor]);
                // The tilt comes from the id, so it differs between neighbours but stays the same
                // from frame to frame: id 17 gives 2.
                mApp->mSleepyEyes.DrawRotated(e.x + 1.0f, e.y + 23.0f, static_cast<float>(mID % 10 - 5));
                gGraphics.PopColor();
            }
            else
                DrawTinted(eyes, e.x, e.y);
        }
        else
        {
            // The lids close over the last 100 ticks: lid is 5 from 100 ticks up, 2 at 40 ticks
            // and nearly 0 just before sleep.
            const float lid = 5.0f * std::min(static_cast<float>(mIdleTicks) / 100.0f, 1.0f);
            const Point left(base.x + 33.0f + lookLeft, base.y + 64.0f);
            const Point right(base.x + 54.0f - lookRight, base.y + 64.0f);
            const Point origin = mBoard != nullptr ? mBoard->GetScreenPosition() : Point();
            const float sx = left.x + origin.x;
            const float sy = left.y + origin.y;
            const Rect& clip = gGraphics.mClipRect;
            // A piece can be drawn several times in a frame, with copies beyond the board's edges.
            // Only a copy whose left pupil is inside the clip draws these eyes and sets mEyePoint,
            // so the puffs rise from one that can be seen.
            if (sx >= clip.x && sy >= clip.y && sx < clip.x + clip.w && sy < clip.y + clip.h)
            {
                // The Z puffs of the sleep to come start from here.
                mEyePoint = q;
                gGraphics.PushClipRect();
                // The lid is made by clipping: the window's top sinks by up to 5 pixels as lid
                // shrinks and cuts off the upper part of the eyes. The pupils sink half as far.
                gGraphics.SetClipRect(static_cast<float>(WholeNumber(left.x - 25.0f)),
                                      static_cast<float>(WholeNumber(left.y - 4.0f - lid)), 70.0f, 30.0f);
                DrawCentred(eyes, e.x, e.y);
                DrawCentred(pupil, left.x, left.y - lid / 2.0f);
                DrawCentred(pupil, right.x, right.y - lid / 2.0f);
                gGraphics.PopClipRect();
            }
        }
    }
    else if (mStaring)
    {
        // Shut angry eyes are the same picture in the body's colour, without pupils.
        if (mEyesShut)
        {
            gGraphics.PushColor();
            if (mBoard != nullptr)
                gGraphics.SetColor(mBoard->mColors[0][mColor]);
            mApp->mAngryEyes.DrawCentered(e.x, e.y + 15.0f);
            gGraphics.PopColor();
        }
        else
        {
            mApp->mAngryEyes.DrawCentered(e.x, e.y + 15.0f);
            DrawCentred(pupil, base.x + 30.0f + lookLeft, base.y + 61.0f);
            DrawCentred(pupil, base.x + 57.0f - lookRight, base.y + 61.0f);
        }
    }
    else if (mSuper || mSneezeFace || mCheeks)
    {
        // The colour-blind symbol sits where raised eyes would cover it.
        const float s = mApp->mColorBlind ? 0.0f : 10.0f;
        // The shift belongs to a running behaviour, so a super piece that is not busy ignores
        // whatever value was left in it.
        const Point shift = mBusy ? mFaceShift : Point();
        gGraphics.Translate(shift.x, shift.y);
        if (mSneezeFace && mEyesShut)
        {
            DrawTinted(eyes, e.x, e.y - s);
            // This early return has to undo both translations itself, the shift and the lift.
            gGraphics.Translate(-shift.x, -shift.y);
            gGraphics.Translate(0.0f, lift);
            return;
        }
        DrawCentred(eyes, e.x, e.y - s);
        DrawCentred(pupil, base.x + restLeft.x + lookLeft, base.y + restLeft.y - s);
        DrawCentred(pupil, base.x + restRight.x - lookRight, base.y + restRight.y - s);
        gGraphics.Translate(-shift.x, -shift.y);
    }
    else if (mEyesShut)
        DrawTinted(eyes, e.x, e.y);
    else
    {
        if (mBoard != nullptr && mBoard->mHoverPiece == this && mDizzyTicks == 0 && gApp != nullptr)
        {
            const Point origin = mBoard->GetScreenPosition();
            const float dx = gApp->mMouse.x - (q.x + 40.0f + origin.x);
            const float dy = gApp->mMouse.y - (q.y + 40.0f + origin.y);
            // The angle runs clockwise from straight up: a mouse directly to the right has dx > 0
            // and dy = 0, which gives 90, stored as 450. The added full turn keeps the value
            // positive and leaves its sine and cosine unchanged. The angle is a field, so the
            // pupils keep the last direction once the mouse has gone.
            mLookAngle = std::atan2(dx, -dy) * 180.0f / gMath.pi + 360.0f;
        }
        const Point v(std::sin(Radians(mLookAngle)), -std::cos(Radians(mLookAngle)));
        // The glance fades as the face rises: at a raise of 1 the pupils sit at their rest points.
        const float m = 1.0f - mRaise;
        DrawCentred(eyes, e.x, e.y);
        DrawCentred(pupil, base.x + restLeft.x + v.x * m * lookLeft,
                    base.y + restLeft.y + v.y * m * lookLeft);
        DrawCentred(pupil, base.x + restRight.x + v.x * m * lookRight,
                    base.y + restRight.y + v.y * m * lookRight);
    }

    // The cheeks below are drawn without the lift, so they stay on the body and follow only the
    // breathing bob.
    gGraphics.Translate(0.0f, lift);

    if (mCheeks)
    {
        gGraphics.Translate(0.0f, b);
        Matrix m;
        m.Scale(mCheekScale, mCheekScale, 1.0f);
        m.Translate(q.x + 40.0f, q.y + 65.0f, 0.0f);
        gGraphics.PushColor();
        if (mBoard != nullptr)
            gGraphics.SetColor(mBoard->mColors[2][mColor]);
        // The cheeks are drawn in two layers with one matrix, the tinted fur first and the
        // untinted blush over it, so both grow together with mCheekScale.
        mApp->mMoppletCheeks.DrawTransformed(m);
        gGraphics.PopColor();
        mApp->mRosyCheeks.DrawTransformed(m);
        gGraphics.Translate(0.0f, -b);
    }
}
