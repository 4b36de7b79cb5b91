// A score number where the points were earned: it swells in, pulses, drifts up and shrinks away (about
// 1.2 s). Its sprite comes from the score sprite cache; the pop holds the sprite's generation, so a
// rebuild of the cache while it is on screen leaves its number drawable.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"
#include "game/board/ScoreSpriteCache.h"

#include <memory>

class GameApp;
class Sprite;

class Animator_ScorePop : public Object
{
public:
    // Without a game screen, or left of x = 100, the pop ends at once; without a game screen it has no
    // sprite.
    Animator_ScorePop(GameApp* app, int points, Point position);
    ~Animator_ScorePop() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    // Borrowed from the cache generation held below.
    Sprite* mSprite = nullptr;
    Point mPosition;
    float mScale = 0.0f;
    // Degrees, 5 a tick; the pop shrinks from 560 on.
    float mPhase = 0.0f;
    std::shared_ptr<ScoreSpriteCache::Generation> mGeneration;
};
