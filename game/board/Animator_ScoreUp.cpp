/*
 * Spins a picture in, holds it and fades it out, placed clear of other score effects. The
 * constructor chooses the sprite first, because the search for a free place measures it, and then
 * tries random spots around the requested point. Update advances the age that drives spin, size
 * and fade, and Draw combines them.
 */
#include "game/board/Animator_ScoreUp.h"

#include "engine/ObjectManager.h"
#include "engine/base/List.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_ScorePop.h"
#include "game/screens/GameInterface.h"

#include <algorithm>

namespace
{

// Kinds outside the three special values are clamped to the frames: 14 becomes frame 9, and 0
// becomes frame 0.
Sprite* SpriteOfKind(GameApp* app, int kind)
{
    if (kind == -1)
        return &app->mCombo;
    if (kind == -2)
        return &app->mChaboom;
    if (kind == -3)
        return &app->mMatched;
    return app->mScoreUp.GetFrame(std::clamp(kind, 1, 10) - 1);
}

// The sprite a score effect shows, or null for any other object.
const Sprite* ScoreEffectSprite(const Object* object, Point* position)
{
    // The tag is a cheap filter before the cast. position is written on a match alone, so it means
    // nothing when another object gives null.
    if (object->mTag == animator::kTagScorePop)
        if (const auto* pop = dynamic_cast<const Animator_ScorePop*>(object))
        {
            *position = pop->mPosition;
            return pop->mSprite;
        }
    if (object->mTag == animator::kTagScoreUp)
        if (const auto* up = dynamic_cast<const Animator_ScoreUp*>(object))
        {
            *position = up->mPosition;
            return up->mSprite;
        }
    return nullptr;
}

} // namespace

Animator_ScoreUp::Animator_ScoreUp(GameApp* app, Point position, int kind)
    : mApp(app), mPosition(position), mKind(kind)
{
    mTypeName = animator::kScoreUp;
    mTag = animator::kTagScoreUp;
    if (app != nullptr)
        mSprite = SpriteOfKind(app, kind);
    if (app == nullptr || app->mGameScreen == nullptr)
    {
        Kill();
        return;
    }
    FindClearPlace();
    // Tests the requested point, not the place found.
    if (position.x < 100.0f)
        Kill();
    mAge = 0.0f;
    // Starts above 1 to hold back the visible fade: Draw caps it at 1, so the first 25 fading
    // ticks still look opaque and the next 50 do the fading.
    mAlpha = 1.5f;
}

Animator_ScoreUp::~Animator_ScoreUp() = default;

// The box is centred on the position, as the sprite is drawn; a null sprite gives a default Rect.
Rect Animator_ScoreUp::SpriteRect(const Sprite* sprite, const Point& position)
{
    if (sprite == nullptr)
        return Rect();
    const float hw = static_cast<float>(sprite->mWidth / 2);
    const float hh = static_cast<float>(sprite->mHeight / 2);
    return Rect(position.x - hw, position.y - hh, static_cast<float>(sprite->mWidth),
                static_cast<float>(sprite->mHeight));
}

bool Animator_ScoreUp::OverlapsScoreEffect(const List& effects, const Object* self, const Rect& rect)
{
    // By index: nothing is added or removed while this looks.
    for (int i = 0; i < effects.mCount; ++i)
    {
        const Object* other = effects.Get<Object>(i);
        if (other == self || other == nullptr)
            continue;
        Point where;
        const Sprite* sprite = ScoreEffectSprite(other, &where);
        // A pop made without a game screen has no sprite and takes no room.
        if (sprite != nullptr && rect.Intersects(SpriteRect(sprite, where)))
            return true;
    }
    return false;
}

// Needs mApp and its game screen; the constructor returns before this call without them.
void Animator_ScoreUp::FindClearPlace()
{
    const Point requested = mPosition;
    float d = 50.0f;
    // Each try lies one pixel further out, so the search ends.
    for (;;)
    {
        if (!OverlapsScoreEffect(mApp->mGameScreen->mEffects.mList, this, SpriteRect(mSprite, mPosition)))
            return;
        // Each try starts again from the requested point, in a random direction, first 50 pixels
        // away and then 51.
        const Point v = animator::Direction(static_cast<float>(gRandom.Get(360)));
        mPosition = Point(requested.x + v.x * d, requested.y + v.y * d);
        d += 1.0f;
    }
}

void Animator_ScoreUp::Update()
{
    mAge += 2.0f;
    if (mAge >= 160.0f)
    {
        mAlpha -= 0.02f;
        if (mAlpha <= 0.0f)
            Kill();
    }
    // 45 ticks of 8 degrees make one full turn, done just as the size in Draw reaches full.
    if (mAge <= 90.0f)
        mSpin -= 8.0f;
    mPosition.y -= 0.1f;
}

void Animator_ScoreUp::Draw()
{
    if (mSprite == nullptr)
        return;
    const float s = animator::SinDeg(std::min(mAge, 90.0f));
    Matrix m;
    m.Rotate(mSpin);
    m.Scale(s, s, s);
    m.Translate(mPosition.x, mPosition.y, 0.0f);
    gGraphics.PushColor();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::min(mAlpha, 1.0f));
    mSprite->DrawTransformed(m);
    gGraphics.PopColor();
}
