/*
 * Counts a size down from 1 and draws the borrowed sprite at that scale, until nothing is left and
 * the object kills itself.
 */
#include "game/board/Animator_SpriteFade.h"

#include "engine/graphics/Sprite.h"

Animator_SpriteFade::Animator_SpriteFade(Sprite* sprite, Point position)
    : mSprite(sprite), mPosition(position)
{
}

Animator_SpriteFade::~Animator_SpriteFade() = default;

void Animator_SpriteFade::Update()
{
    // 1 / 0.07 is about 14.3, so the fifteenth tick ends it.
    mSize -= mStep;
    if (mSize <= 0.0f)
        Kill();
}

void Animator_SpriteFade::Draw()
{
    if (mSprite != nullptr)
        mSprite->DrawRotated(mPosition.x, mPosition.y, 0.0f, mSize);
}
