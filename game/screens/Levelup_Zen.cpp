#include "game/screens/Levelup_Zen.h"

#include "game/screens/GameInterface_Zen.h"

Levelup_Zen::Levelup_Zen(GameApp* app, GameInterface_Zen* zen) : mApp(app), mZen(zen)
{
    SetFullScreen();
}

Levelup_Zen::~Levelup_Zen() = default;

void Levelup_Zen::Update() {}

void Levelup_Zen::Draw() {}

bool Levelup_Zen::HitTest(int, int)
{
    return false;
}

void Levelup_Zen::Squeeze() {}

ZenFallingPiece::ZenFallingPiece(GameInterface_Zen* zen, Point velocity, int reach, int kind)
    : mZen(zen), mApp(zen != nullptr ? zen->mApp : nullptr), mVel(velocity), mLaunchVel(velocity),
      mReach(static_cast<float>(reach)), mKind(kind)
{
}

ZenFallingPiece::~ZenFallingPiece() = default;

void ZenFallingPiece::Update() {}

void ZenFallingPiece::Draw() {}

void ZenFallingPiece::Collide() {}

void ZenFallingPiece::Land() {}
