// The effects a piece's moods make: the Z puffs of sleep, the huge sneeze's explosion of fur and the
// sweet relief's burst. The moods decide when; these make what shows, into the game screen's effects.
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Fuzz.h"
#include "game/board/Animator_Particle.h"
#include "game/board/Animator_Shockwave.h"
#include "game/board/Animator_SpriteStrip.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

namespace
{

// New effects are appended to the manager's list directly: none can be there already, and the search for
// a second add would cost a quadratic number of comparisons over a burst of hundreds.
ObjectManager* ScreenEffects(GameApp* app)
{
    return app != nullptr && app->mGameScreen != nullptr ? &app->mGameScreen->mEffects : nullptr;
}

} // namespace

void Mopplet::MakeZPuff(float scale)
{
    ObjectManager* effects = ScreenEffects(mApp);
    if (effects == nullptr || mBoard == nullptr)
        return;
    const Point origin = mBoard->GetScreenPosition();
    // Pieces of even id puff further right, so neighbours do not puff on top of each other.
    const float x = mEyePoint.x + origin.x + 20.0f + (mID % 2 == 0 ? 40.0f : 0.0f);
    const float y = mEyePoint.y + origin.y + 40.0f;
    auto* puff = new Animator_WobbleParticle(&mApp->mSleepyZ, Color(1.0f, 1.0f, 1.0f, 1.0f), scale, 0.005f,
                                             Point(x, y));
    puff->mVelocity = Point(0.0f, -0.2f);
    effects->mList.Add(puff);
}

void Mopplet::MakeSneezeExplosion()
{
    ObjectManager* effects = ScreenEffects(mApp);
    if (effects == nullptr || mBoard == nullptr)
        return;
    const Point centre = ExplosionCentre();
    const Color tint = ExplosionColour();
    for (int i = 0; i < 25; ++i)
    {
        const float x = centre.x + static_cast<float>(gRandom.Get(50, true));
        const float y = centre.y + static_cast<float>(gRandom.Get(50, true));
        effects->mList.Add(new Animator_Fuzz(mApp, Point(x, y), tint));
    }
    for (int a = 0; a < 360; a += 2)
    {
        const Point d(animator::SinDeg(static_cast<float>(a)), -animator::CosDeg(static_cast<float>(a)));
        const float x = centre.x + d.x * 75.0f + static_cast<float>(gRandom.Get(40, true));
        const float y = centre.y + d.y * 75.0f + static_cast<float>(gRandom.Get(40, true));
        effects->mList.Add(new Animator_Fuzz(mApp, Point(x, y), tint));
    }
    auto* strip = new Animator_SpriteStrip(mApp, centre, &mApp->mMoppletSplode, 0.5f);
    strip->mTint = tint;
    effects->mList.Add(strip);
}

void Mopplet::MakeReliefBurst()
{
    ObjectManager* effects = ScreenEffects(mApp);
    if (effects == nullptr || mBoard == nullptr)
        return;
    const Point centre = ReliefCentre();
    float a = static_cast<float>(gRandom.Get(360));
    for (int i = 0; i < 10; ++i)
    {
        effects->mList.Add(new Animator_StarSpeeder(mApp, centre, a));
        a += 45.0f + static_cast<float>(gRandom.Get(10, true));
    }
    auto* ring = new Animator_RainbowShockwave(mApp, centre);
    ring->mScale = 2.0f;
    effects->mList.Add(ring);
    const Color tint = ExplosionColour();
    // 200 puffs over one and two thirds turns.
    for (int angle = 0; angle <= 597; angle += 3)
    {
        const Point d(animator::SinDeg(static_cast<float>(angle)),
                      -animator::CosDeg(static_cast<float>(angle)));
        const float x = centre.x + d.x * 160.0f + static_cast<float>(gRandom.Get(40, true));
        const float y = centre.y + d.y * 160.0f + static_cast<float>(gRandom.Get(40, true));
        effects->mList.Add(new Animator_Fuzz(mApp, Point(x, y), tint));
    }
}
