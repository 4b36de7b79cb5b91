/*
 * Runs the Zen level-up as a timed state machine and flies the piece that comes out of it.
 * Levelup_Zen::Update steps from state 0 to state 9: it opens the eye pairs, drains the screen's
 * fill while the squeezer plays, and ends in Squeeze, which starts the next level. The level-up
 * reads the piece's kind and colours through the screen's mFallingPiece, so that pointer is looked
 * up again at each use. ZenFallingPiece::Update moves first and probes for contact afterwards, and
 * Land hands the final position to the screen. Both classes paint eyes through DrawEyes, which
 * takes a transform and two pupil offsets.
 */
#include "game/screens/Levelup_Zen.h"

#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MatrixMath.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Fuzz.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/screens/DanceColors.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/TrophyColors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// OpenEyePair indexes the table with the running pair count and copies the row into a ZenEyePair,
// so there must be a row for each of kEyePairs.
struct EyePairPlace
{
    float scale;
    float x;
    float y;
};

// In opening order: the big pairs first, low in the corner, the small ones deeper in the dark.
constexpr EyePairPlace kEyePairPlaces[Levelup_Zen::kEyePairs] = {
    {1.0f, 93.0f, 457.0f},  {1.0f, 138.0f, 480.0f}, {0.75f, 143.0f, 427.0f}, {0.8f, 68.0f, 482.0f},
    {0.5f, 166.0f, 461.0f}, {0.5f, 139.0f, 449.0f}, {0.75f, 80.0f, 433.0f},  {0.6f, 108.0f, 407.0f},
    {0.3f, 112.0f, 433.0f}, {0.4f, 121.0f, 391.0f},
};

// A rainbow piece's fuzz takes one of these at random.
const Color kRainbowFuzz[5] = {
    {1.0f, 0.25f, 0.25f, 1.0f}, {0.25f, 1.0f, 0.25f, 1.0f}, {0.25f, 0.25f, 1.0f, 1.0f},
    {1.0f, 1.0f, 0.25f, 1.0f},  {1.0f, 0.25f, 1.0f, 1.0f},
};

// The squeezer stands on this point of the side panel (its bottom edge's centre); the squeeze's stars
// are made there and start just above it, and its fuzz rings the squeezer's body.
constexpr float kSqueezeX = 114.0f;
constexpr float kSqueezeBottom = 346.0f;
constexpr float kStarsFromY = 331.0f;
constexpr float kFuzzCentreY = 316.0f;

// The clamp makes a style outside 0 to 3 take the nearest layout instead of reading past the
// table.
const EyeLayout& Layout(int eyeStyle)
{
    return EyeLayouts[std::clamp(eyeStyle, 0, 3)];
}

// The eye frames' half size, by which a pupil's place in the picture becomes a place about its centre.
Point EyeHalfSize(GameApp* app)
{
    // Frame 0 stands in for all styles, so the sockets of each layout are measured against this
    // one size. Odd sizes round down: a width of 45 gives 22.
    Sprite* eyes = app->mEyeFrames.GetFrame(0);
    if (eyes == nullptr)
        return Point();
    return Point(static_cast<float>(eyes->mWidth / 2), static_cast<float>(eyes->mHeight / 2));
}

// The eyes frame through the pair's own transform, then each pupil placed in it toward the look offsets.
void DrawEyes(GameApp* app, int eyeStyle, int pupilStyle, const Matrix& place, const Point looks[2])
{
    animator::DrawTransformed(app->mEyeFrames.GetFrame(eyeStyle), place);
    Sprite* pupil = app->mPupilFrames.GetFrame(pupilStyle);
    if (pupil == nullptr)
        return;
    const Point half = EyeHalfSize(app);
    const EyeLayout& layout = Layout(eyeStyle);
    const Point sockets[2] = {layout.mLeftSocket, layout.mRightSocket};
    for (int eye = 0; eye < 2; ++eye)
    {
        Matrix m;
        // With a half width of 22, a socket at 30 lands 8 to the right of the centre. The look
        // offset is added in the same untransformed space.
        m.Translate(sockets[eye].x - half.x, sockets[eye].y - half.y, 0.0f);
        m.Translate(looks[eye].x, looks[eye].y, 0.0f);
        // The pair's transform comes last, so the pupil's offset is scaled, tilted and moved
        // together with the eyes.
        MatrixMultiply(m, m, place);
        pupil->DrawTransformed(m);
    }
}

} // namespace

Levelup_Zen::Levelup_Zen(GameApp* app, GameInterface_Zen* zen) : mApp(app), mZen(zen)
{
    SetFullScreen();
    // A null screen and a screen without a piece end the same way, before a strip is loaded.
    const ZenFallingPiece* piece = zen != nullptr ? zen->mFallingPiece : nullptr;
    if (piece == nullptr)
    {
        Kill();
        return;
    }
    // A rainbow piece needs one strip, drawn as it is. A coloured one needs two, because Draw
    // tints the body and the highlight separately.
    if (piece->mKind == ZenFallingPiece::kRainbow)
        mSqueezer.LoadHorizontal("Textures\\zens\\Squeezer-Rainbow", kSqueezerFrames);
    else
    {
        mSqueezer.LoadHorizontal("Textures\\zens\\Squeezer-Color", kSqueezerFrames);
        mSqueezerHilite.LoadHorizontal("Textures\\zens\\Squeezer-Hilite", kSqueezerFrames);
    }
}

Levelup_Zen::~Levelup_Zen()
{
    // Cleared only while the screen still points here, so a different level-up stored there is
    // left alone.
    if (mZen != nullptr && mZen->mLevelup == this)
        mZen->mLevelup = nullptr;
}

bool Levelup_Zen::HitTest(int, int)
{
    return false;
}

void Levelup_Zen::Update()
{
    GameInterface_Zen& zen = *mZen;
    switch (mState)
    {
    case 0:
        // The level's last stars hurry up the bottle while the eyes still fly.
        zen.mNoAmbientStars = true;
        zen.mAmbientEffects.UpdateAll();
        zen.mAmbientEffects.UpdateAll();
        if (zen.mEffects.CountByTag(animator::kTagEscapingEye) == 0 && zen.mAmbientEffects.Count() == 0)
            mState = 1;
        break;
    case 1:
        // The zero timer runs out on the first countdown of state 2, so pair 0 opens on the very
        // next update.
        mTimer = 0;
        mCount = 0;
        mState = 2;
        break;
    case 2:
        // A beat falls every 5 updates. Beats 1 to 10 open pairs 0 to 9; the eleventh opens
        // nothing but raises mCount to 11, which passes the test below. The last pair thus gets a
        // full beat before the wait of 60 begins.
        if (--mTimer <= 0)
        {
            if (mCount < kEyePairs)
            {
                OpenEyePair(mCount);
                mApp->mSoundPopEyes.Play(1.0f);
            }
            mCount++;
            mTimer = 5;
        }
        if (mCount > kEyePairs)
            Enter(3, 60);
        break;
    case 3:
        if (--mTimer <= 0)
            Enter(4, 25);
        break;
    case 4:
        if (--mTimer <= 0)
        {
            mState = 5;
            // A fiftieth of the fill as it stands now, fixed once so that the bar sinks evenly
            // from whatever height it had.
            mDrain = zen.mFill * 0.02f;
        }
        break;
    case 5:
        zen.mFill = std::max(zen.mFill - mDrain, 0.0f);
        // mSqueezing keeps the sound to one play and also tells Draw to show the squeezer.
        if (!mSqueezing)
        {
            mApp->mSoundSqueezeOut.Play(1.0f);
            mSqueezing = true;
        }
        // At a quarter frame per update the strip reaches 12 on the 48th update, when 48 fiftieths
        // (96 percent) of the fill are gone. It then rests on frame 12 through states 6 to 8.
        mFrame = std::min(mFrame + 0.25f, static_cast<float>(kSqueezerFrames - 1));
        if (mFrame >= 12.0f)
            Enter(6, 1);
        break;
    case 6:
        if (--mTimer <= 0)
            Enter(7, 0);
        break;
    case 7:
        mTimer = 0;
        mState = 8;
        break;
    case 8:
        // The timer arrives here as 0, so this passes on its first update and takes the squeezer
        // off the screen before the squeeze itself.
        if (--mTimer <= 0)
        {
            mSqueezing = false;
            mState = 9;
        }
        break;
    default:
        // State 9 has no exit. Each further update calls Squeeze again, and mSqueezed turns those
        // calls away until Draw kills the level-up.
        Squeeze();
        break;
    }

    for (ZenEyePair& pair : mEyePairs)
    {
        // The lids open in about 10 updates before state 5 and close in about 20 from then on,
        // well within the squeezer's 48. A pair added earlier in this update already takes its
        // first step here.
        pair.open = mState < 5 ? std::min(pair.open + 0.1f, 1.0f) : std::max(pair.open - 0.05f, 0.0f);
        pair.bob += 1.0f;
    }
}

void Levelup_Zen::Enter(int state, int timer)
{
    mState = state;
    mTimer = timer;
}

// The index must be below kEyePairs, which Update checks. Styles, tilt and look are picked once
// and kept; only open and bob change later. The random start of bob keeps the pairs from floating
// in step.
void Levelup_Zen::OpenEyePair(int n)
{
    ZenEyePair pair;
    pair.x = kEyePairPlaces[n].x;
    pair.y = kEyePairPlaces[n].y;
    pair.scale = kEyePairPlaces[n].scale;
    pair.open = 0.0f;
    pair.eyeStyle = gRandom.Get(4);
    pair.tilt = gRandom.GetFloat(true) * 3.0f;
    pair.look = static_cast<float>(gRandom.Get(360));
    pair.pupilStyle = gRandom.Get(6);
    pair.bob = static_cast<float>(gRandom.Get(360));
    mEyePairs.push_back(pair);
}

void Levelup_Zen::Squeeze()
{
    if (mSqueezed)
        return;
    // Read before the next level starts: the piece is the one this level made.
    const ZenFallingPiece* piece = mZen->mFallingPiece;
    // Without a piece the fuzz falls back to the rainbow colours, and the white body colour goes
    // unused.
    const bool rainbow = piece == nullptr || piece->mKind == ZenFallingPiece::kRainbow;
    const Color body = piece != nullptr ? piece->mColors[0] : Color(1.0f, 1.0f, 1.0f, 1.0f);

    mZen->StartNextLevel();
    mApp->mSoundPopEyes.Play(1.0f);
    mSqueezed = true;

    for (int a = 90; a <= 270; a += 30)
    {
        auto* star = new Animator_StarSpeeder(mApp, Point(kSqueezeX, kSqueezeBottom), static_cast<float>(a));
        star->mAlpha = 1.0f;
        star->mFade = 0.04f;
        star->mSize = 0.2f + 0.45f * gRandom.GetFloat();
        Point v = star->mVelocity;
        // The length is forced to 3, so ten times the velocity starts each of the seven stars 30
        // pixels out from (114, 331) along its own heading.
        v.SetLength(3.0f);
        star->mVelocity = v;
        star->mPosition = Point(kSqueezeX + v.x * 10.0f, kStarsFromY + v.y * 10.0f);
        star->mGravity = true;
        // The screen's overlay effects take the star, because the level-up ends at its next draw
        // and the star has to outlast it.
        mZen->mOverlayEffects.Add(star);
    }
    for (int i = 0; i < kFuzzPuffs; ++i)
    {
        const Point d = animator::Direction(static_cast<float>(gRandom.Get(360)));
        const float distance = static_cast<float>(75 + gRandom.Get(15, true));
        const Point at(kSqueezeX + d.x * distance, kFuzzCentreY + d.y * distance);
        const Color colour = rainbow ? kRainbowFuzz[gRandom.Get(5)] : body;
        auto* fuzz = new Animator_Fuzz(mApp, at, colour);
        fuzz->mStartDelay = 0;
        mZen->mOverlayEffects.Add(fuzz);
    }
}

void Levelup_Zen::Draw()
{
    // This last draw still runs to its end. In the normal course mSqueezing is false and the lids
    // are shut by now, so it shows neither squeezer nor eyes.
    if (mSqueezed)
        Kill();

    const ZenFallingPiece* piece = mZen->mFallingPiece;
    Sprite* frame = mSqueezer.GetFrame(static_cast<int>(mFrame));
    if (mSqueezing && mFrame >= 0.0f && frame != nullptr)
    {
        // Frame 0's height places all the frames, which keeps the squeezer standing on one spot. A
        // height of 80 gives 346 - 40 = 306.
        const float y = kSqueezeBottom - static_cast<float>(mSqueezer.GetFrame(0)->mHeight) * 0.5f;
        if (piece == nullptr || piece->mKind == ZenFallingPiece::kRainbow)
            frame->DrawCentered(kSqueezeX, y);
        else
        {
            gGraphics.SetColor(piece->mColors[0]);
            frame->DrawCentered(kSqueezeX, y);
            gGraphics.SetColor(piece->mColors[1]);
            if (Sprite* hilite = mSqueezerHilite.GetFrame(static_cast<int>(mFrame)))
                hilite->DrawCentered(kSqueezeX, y);
        }
    }

    gGraphics.PushClipRect();
    for (const ZenEyePair& pair : mEyePairs)
    {
        // The band opens and closes over the eyes like a pair of lids.
        const float top = std::trunc(pair.y - 15.0f * pair.open);
        // For y 457 at half open the band starts at trunc(449.5) = 449 and is 15 high. A pair
        // whose height truncates to 0 is skipped.
        const float height = std::trunc(30.0f * pair.open);
        if (height <= 0.0f)
            continue;
        gGraphics.SetClipRect(0.0f, top, 800.0f, height);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.5f);
        Matrix place;
        // Scale and tilt come before the moves, so they act about the pair's own centre. The lift
        // of 15 and the bob of up to 2 are then plain screen pixels, equal for large and small
        // pairs.
        place.Scale(pair.scale, pair.scale, 1.0f);
        place.Rotate(pair.tilt);
        place.Translate(pair.x, pair.y, 0.0f);
        place.Translate(0.0f, -15.0f, 0.0f);
        place.Translate(0.0f, 2.0f * animator::SinDeg(pair.bob), 0.0f);
        const EyeLayout& layout = Layout(pair.eyeStyle);
        // A look of 0 turns the pupils up, 90 right and 180 down. Each eye then applies its own
        // travel.
        const float sx = animator::SinDeg(pair.look);
        const float cy = -animator::CosDeg(pair.look);
        const Point looks[2] = {Point(layout.mTravelLeft * sx, layout.mTravelLeft * cy),
                                Point(layout.mTravelRight * sx, layout.mTravelRight * cy)};
        DrawEyes(mApp, pair.eyeStyle, pair.pupilStyle, place, looks);
    }
    gGraphics.PopClipRect();
    gGraphics.ResetColor();
}

// The launch velocity is kept beside the current one because Collide caps the rolling speed with
// it. With a null screen mApp stays null too, and Draw returns early.
ZenFallingPiece::ZenFallingPiece(GameInterface_Zen* zen, Point velocity, int reach, int kind)
    : mZen(zen), mApp(zen != nullptr ? zen->mApp : nullptr), mVel(velocity), mLaunchVel(velocity),
      mReach(static_cast<float>(reach)), mKind(kind)
{
    if (mApp != nullptr)
        mApp->mSoundShuffle.Play(1.0f);
    mEyeStyle = gRandom.Get(4);
    mPupilStyle = gRandom.Get(6);
    if (mKind == kRainbow)
    {
        // A rainbow body is painted untinted.
        mColors[0] = Color(1.0f, 1.0f, 1.0f, 1.0f);
        mColors[1] = Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        // One index serves both tables, so the highlight belongs to the same colour as the body.
        const int i = gRandom.Get(16);
        mColors[0] = TrophyColors.mPieces[i];
        mColors[1] = TrophyColors.mLightPieces[i];
    }
}

ZenFallingPiece::~ZenFallingPiece()
{
    // Deleted before it landed (its screen closing): the screen must not reach it again.
    if (mZen != nullptr && mZen->mFallingPiece == this)
        mZen->mFallingPiece = nullptr;
}

void ZenFallingPiece::Update()
{
    // The flash climbs to 1 in about ten updates, fades over about fifty and stays at 0, where
    // Draw skips it.
    if (!mFlashFading)
    {
        mFlash = std::min(mFlash + 0.1f, 1.0f);
        mFlashFading = mFlash >= 1.0f;
    }
    else
        mFlash = std::max(mFlash - 0.02f, 0.0f);

    // The left side is open below y 300, where the picture lies.
    if (mPos.x < 0.0f && mPos.y < 300.0f)
    {
        mPos.x = 0.0f;
        mVel.y = 0.0f;
        // Taking the absolute value sends the piece inward whichever way it was heading. With its
        // vertical speed dropped as well, it starts a fresh fall from the edge.
        mVel.x = std::fabs(mVel.x);
    }
    if (mPos.x >= 800.0f)
    {
        mPos.x = 799.0f;
        mVel.y = 0.0f;
        mVel.x = -std::fabs(mVel.x);
    }

    mPop = std::min(mPop + 0.15f, 3.0f);
    mPos.x += mVel.x;
    mPos.y += mVel.y;
    // Gravity is added after the move but before Collide, which decides by the sign of this new
    // speed.
    mVel.y += 0.25f;
    Collide();
    if (mPos.y >= 570.0f)
        Land();
    mAngle += mSpin;
}

void ZenFallingPiece::Collide()
{
    // A rising piece passes the landed ones untouched, so its launch cannot be stopped by them.
    if (mVel.y <= 0.0f || mKilled || mZen == nullptr)
        return;
    const int x = static_cast<int>(mPos.x);
    const int y = static_cast<int>(mPos.y);
    Point touched;
    if (!mZen->OverlapsLandedPiece(x, y, mKind, touched))
        return;

    const GameInterface_Zen& zen = *mZen;
    const bool left = zen.IsPointBlocked(x - 40, y);
    const bool right = zen.IsPointBlocked(x + 40, y);
    const bool below = zen.IsPointBlocked(x, y + 30);
    // The footing row lies mReach below the centre. For a piece at (300, 400) with a reach of 40,
    // the four probes are at x 260, 280, 320 and 340, all at y 440.
    const int depth = static_cast<int>(mPos.y + mReach);
    const bool ll = zen.IsPointBlocked(x - 40, depth);
    const bool li = zen.IsPointBlocked(x - 20, depth);
    const bool ri = zen.IsPointBlocked(x + 20, depth);
    const bool rl = zen.IsPointBlocked(x + 40, depth);

    // Wedged on all three sides, any footing holds it; in the open it needs footing all along.
    const bool settles = left && right && below ? (ll || li || ri || rl) : (ll && li && ri && rl);
    if (settles)
    {
        Land();
        return;
    }

    const float limit = std::fabs(mLaunchVel.x);
    if (mPos.x > touched.x)
    {
        mSpin = 1.5f;
        mVel.y = 2.0f;
        // Leftward speed is dropped before the push is added: at -1 with both left probes blocked,
        // the result is 0 + 0.2 + 0.1 = 0.3. Repeated contacts add up only to the launch speed.
        mVel.x = std::max(mVel.x, 0.0f) + (ll ? 0.2f : 0.0f) + (li ? 0.1f : 0.0f);
        mVel.x = std::min(mVel.x, limit);
    }
    else if (rl || ri)
    {
        // The mirror case, but it needs footing on the right. A piece at or left of the touched
        // one without such footing keeps falling unchanged.
        mSpin = -1.5f;
        mVel.y = 2.0f;
        mVel.x = std::min(mVel.x, 0.0f) - (rl ? 0.2f : 0.0f) - (ri ? 0.1f : 0.0f);
        mVel.x = std::max(mVel.x, -limit);
    }
}

void ZenFallingPiece::Land()
{
    // Collide may already have landed the piece when the test for 570 in Update calls again, and
    // it must enter the picture only once.
    if (mKilled)
        return;
    if (mZen != nullptr)
        mZen->AddLandedPiece(mPos.x, mPos.y, mKind);
    Kill();
}

void ZenFallingPiece::Draw()
{
    if (mApp == nullptr || mZen == nullptr)
        return;
    Matrix body;
    body.Rotate(mAngle);
    body.Translate(mPos.x, mPos.y, 0.0f);
    const int frame = static_cast<int>(mPop);
    if (mKind == kRainbow)
        animator::DrawTransformed(mApp->mZenPopRainbow.GetFrame(frame), body);
    else
    {
        gGraphics.SetColor(mColors[0]);
        animator::DrawTransformed(mZen->mPopColor.GetFrame(frame), body);
        gGraphics.SetColor(mColors[1]);
        animator::DrawTransformed(mZen->mPopHilite.GetFrame(frame), body);
    }
    gGraphics.ResetColor();

    Matrix eyes;
    // The offset of 10 comes before the rotation, so the eyes keep their place on the body as it
    // turns.
    eyes.Translate(0.0f, 10.0f, 0.0f);
    eyes.Rotate(mAngle);
    eyes.Translate(mPos.x, mPos.y, 0.0f);
    // The pupils look where the piece flies.
    Point d = mVel;
    // At unit length only the direction counts: a slow piece and a fast one move their pupils
    // equally far.
    d.SetLength(1.0f);
    const EyeLayout& layout = Layout(mEyeStyle);
    const Point looks[2] = {Point(d.x * layout.mTravelLeft, d.y * layout.mTravelLeft),
                            Point(d.x * layout.mTravelRight, d.y * layout.mTravelRight)};
    DrawEyes(mApp, mEyeStyle, mPupilStyle, eyes, looks);

    if (mFlash != 0.0f)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, mFlash);
        mZen->mFlashSprite.DrawCentered(mPos);
    }
    gGraphics.ResetColor();
}
