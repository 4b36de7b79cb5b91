/*
 * Draws a growing, fading ring at each draw position of one piece. The constructor fixes colour
 * and growth, Update spends the life that also serves as alpha, and Notify cuts the halo loose
 * from a dying piece so that Draw no longer reads it.
 */
#include "game/board/Animator_BoomHalo.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

Animator_BoomHalo::Animator_BoomHalo(GameApp* app, Mopplet* piece) : mApp(app), mPiece(piece)
{
    mTypeName = animator::kBoomHalo;
    // Fallback for a missing board or a piece colour outside 0 to 8; the counter advances even
    // when the piece's colour replaces it.
    mColor = animator::RingColor(++animator::gHaloCounter);
    if (app != nullptr && app->mGameScreen != nullptr && app->mGameScreen->mBoard != nullptr &&
        piece != nullptr && piece->mColor >= 0 && piece->mColor <= 8)
        mColor = app->mGameScreen->mBoard->mColors[0][piece->mColor];
    const float brightness = 0.75f + gRandom.GetFloat() * 0.25f;
    mColor.r *= brightness;
    mColor.g *= brightness;
    mColor.b *= brightness;
    mLife = 1.0f;
    mScale = 0.25f;
    mGrowth = (1.0f + static_cast<float>(gRandom.Get(5)) * 0.1f) * 0.002f;
}

Animator_BoomHalo::~Animator_BoomHalo() = default;

void Animator_BoomHalo::Update()
{
    // From 1.0 the life runs out on the 63rd update.
    mLife -= 0.016f;
    mScale += mGrowth;
    mColor.a = mLife;
    if (mLife <= 0.0f)
        Kill();
}

void Animator_BoomHalo::Notify(Object* sender)
{
    if (sender == mPiece)
    {
        Kill();
        // Until the halo itself is deleted, Draw relies on this null to skip the destroyed piece.
        mPiece = nullptr;
    }
}

void Animator_BoomHalo::Draw()
{
    if (mApp == nullptr || mPiece == nullptr)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(mColor);
    for (const Point& p : mPiece->mDrawPositions)
    {
        animator::DrawTransformed(&mApp->mRetroCircle, animator::ScaleRotateTranslate(
                                                           mScale, 0.0f, Point(p.x + 40.0f, p.y + 40.0f)));
    }
    gGraphics.PopColor();
}
