/*
 * Moves a bubble along a shared spline and makes it pop at the liquid's surface. Update advances
 * the path parameter and compares the surface with the height stored by the last Draw, so the two
 * must alternate for the pop to come on time. The first bubble fills the spline, which later ones
 * reuse.
 */
#include "game/board/Animator_PathStar.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/screens/GameInterface.h"

#include <algorithm>

Spline gPathStarPath;

namespace
{

void FillPath()
{
    static const float kPoints[9][2] = {{61, 489}, {64, 472}, {51, 443}, {33, 417}, {17, 396},
                                        {9, 379},  {7, 359},  {7, 345},  {7, 265}};
    gPathStarPath.Clear();
    for (const auto& p : kPoints)
        gPathStarPath.AddPoint(Point(p[0], p[1]));
    gPathStarPath.Make(false);
}

} // namespace

Animator_PathStar::Animator_PathStar(GameApp* app, GameInterface* owner) : mApp(app), mOwner(owner)
{
    mTag = animator::kTagBubble;
    if (gPathStarPath.GetMaxT() < 1)
        FillPath();
    mWidthFactor = gRandom.GetFloat(true);
    mT = 0.0f;
    mAlpha = 0.0f;
    // Far below the screen, so a bubble not yet drawn counts as submerged.
    mLastY = 9999.0f;
    mRotation = static_cast<float>(gRandom.Get(360));
    mSize = 0.5f + gRandom.GetFloat() * 0.75f;
    mArmed = false;
    mPopFrame = false;
    // Read once: a bubble keeps its pace, width and colour when the ambience changes later.
    mShaking = owner != nullptr && owner->mLevelupAmbience;
    if (!mShaking)
        mWidthFactor *= 0.5f;
    mSpin = gRandom.GetFloat(true) * 0.1f;
    mSpeed = 1.0f + gRandom.GetFloat() * 0.5f;
}

Animator_PathStar::~Animator_PathStar() = default;

bool Animator_PathStar::AboveSurface() const
{
    return mOwner != nullptr && mLastY < mOwner->mBottleSurfaceY;
}

void Animator_PathStar::Update()
{
    mT += mSpeed * 0.03f;
    if (mShaking)
        mT += mSpeed * 0.05f;
    // Without an owner the cork counts as on, and the bubble ends early.
    const float cork = mOwner != nullptr ? mOwner->mCorkOffset : 0.0f;
    if (AboveSurface() && cork < 0.0f)
    {
        mT += mSpeed * 0.06f;
        // The floor of 0.01 keeps it faintly visible until the path ends it; running out of alpha
        // does not.
        mAlpha = std::max(mAlpha - 0.01f, 0.01f);
    }
    else
        mAlpha = std::min(mAlpha + 0.02f, 0.5f);
    const float last = static_cast<float>(gPathStarPath.GetMaxT());
    if (mT >= last)
        Kill();
    // With the cork on or close the bubble ends three points early, under the cork.
    if (cork >= -500.0f && mT >= last - 2.0f)
        Kill();
    if (AboveSurface())
    {
        // Arming needs a submerged tick with alpha above 0.05, reached on the third tick at the
        // earliest, so a bubble that has been above the surface from the start makes no sound.
        if (mArmed)
        {
            if (mApp != nullptr)
                mApp->mSoundBubbles[gRandom.Get(2)].Play(1.0f);
            mPopFrame = true;
            mArmed = false;
            mRotation += mSpin;
            return;
        }
    }
    else if (mAlpha > 0.05f)
        mArmed = true;
    mRotation += mSpin;
}

void Animator_PathStar::Draw()
{
    const Point p = gPathStarPath.GetPoint(mT);
    // A factor of -0.5 turns the point x = 61 into -30.5, drawn at 85.5.
    const float x = p.x * mWidthFactor + kBottleCentreX;
    if (AboveSurface() || mShaking)
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, mAlpha);
    else
        gGraphics.SetColor(0.0f, 0.0f, 1.0f, mAlpha);
    Matrix m;
    m.Scale(mSize, mSize, 1.0f);
    if (mPopFrame)
    {
        m.Scale(2.0f, 2.0f, 1.0f);
        mPopFrame = false;
    }
    if (mShaking)
        m.Scale(1.2f, 1.2f, 1.0f);
    m.Rotate(mRotation);
    m.Translate(x, p.y, 0.0f);
    animator::DrawTransformed(mApp != nullptr ? &mApp->mFizzyStar : nullptr, m);
    mLastY = p.y;
}
