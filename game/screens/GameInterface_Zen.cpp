#include "game/screens/GameInterface_Zen.h"

#include "engine/IOBuffer.h"
#include "game/screens/Levelup_Zen.h"

GameInterface_Zen::GameInterface_Zen(GameApp* app) : GameInterface(app)
{
    mFill = 0.0f;
    mCapacity = 100.0f;
}

GameInterface_Zen::~GameInterface_Zen()
{
    delete mLevelup;
    delete mFallingPiece;
}

void GameInterface_Zen::Update()
{
    GameInterface::Update();
}

void GameInterface_Zen::Draw()
{
    GameInterface::Draw();
}

void GameInterface_Zen::DrawOverlay()
{
    GameInterface::DrawOverlay();
}

void GameInterface_Zen::SaveExtras(IOBuffer&) {}

void GameInterface_Zen::LoadExtras(IOBuffer&) {}

void GameInterface_Zen::LevelComplete() {}

void GameInterface_Zen::StartNextLevel() {}

void GameInterface_Zen::AddLandedPiece(float, float, int) {}

bool GameInterface_Zen::IsPointBlocked(int, int) const
{
    return false;
}

bool GameInterface_Zen::OverlapsLandedPiece(int, int, int, Point&) const
{
    return false;
}

void GameInterface_Zen::PaintPiece(int, int, int) {}
void GameInterface_Zen::ClearPicture() {}
void GameInterface_Zen::RefreshPictureSprites() {}
void GameInterface_Zen::DrawLightBars() {}
void GameInterface_Zen::LaunchTrail() {}
void GameInterface_Zen::DrawCharms() {}
void GameInterface_Zen::SparkleCharms() {}
void GameInterface_Zen::AddCharms(int n)
{
    mCharms += n;
}
void GameInterface_Zen::StepTrail() {}
void GameInterface_Zen::StepBars() {}
void GameInterface_Zen::StepBoil() {}
void GameInterface_Zen::DrawPicture() {}
void GameInterface_Zen::DrawTrail() {}

bool GameInterface_Zen::ExtrasGood(IOBuffer&)
{
    return true;
}

void GameInterface_Zen::SetUpBars() {}

Point GameInterface_Zen::CharmSlot(int) const
{
    return Point();
}

void GameInterface_Zen::AddSpark(ObjectManager&, Point, const Color&, float, float) {}

void GameInterface_Zen::BoilSparks() {}
