/*
 * Shows a number sprite whose scale rises, holds and falls as a phase counter runs, with a sine
 * pulse laid over it. A pop that has no place on the screen ends itself in the constructor.
 */
#include "game/board/Animator_ScorePop.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

Animator_ScorePop::Animator_ScorePop(GameApp* app, int points, Point position)
    : mApp(app), mPosition(position)
{
    mTag = animator::kTagScorePop;
    mScale = 0.0f;
    mPhase = 0.0f;
    if (app == nullptr || app->mGameScreen == nullptr)
    {
        Kill();
        return;
    }
    mSprite = gScoreSpriteCache.GetSprite(app, points, &mGeneration);
    if (position.x < 100.0f)
        Kill();
}

Animator_ScorePop::~Animator_ScorePop() = default;

void Animator_ScorePop::Update()
{
    // 560 is reached on tick 112; about ten ticks of 0.1 then take the scale to 0.
    mPhase += 5.0f;
    if (mPhase < 560.0f)
    {
        mScale += 0.1f;
        if (mScale > 1.0f)
            mScale = 1.0f;
    }
    else
    {
        mScale -= 0.1f;
        if (mScale <= 0.0f)
        {
            mScale = 0.0f;
            Kill();
        }
    }
    mPosition.y -= 0.1f;
}

void Animator_ScorePop::Draw()
{
    if (mSprite == nullptr)
        return;
    // In safe mode the pulse of up to 0.15 is left out.
    const float s = gGraphics.mSafeMode ? mScale : mScale + animator::SinDeg(mPhase) * 0.15f;
    mSprite->DrawRotated(mPosition.x, mPosition.y, 0.0f, s);
}
