#include "game/board/ScoreSpriteCache.h"

#include "engine/base/Math.h"
#include "engine/base/String.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface.h"

#include <algorithm>

// Constant-initialised: no other file's globals are needed to build them.
const Color gScorePopColors[12] = {
    Color(1.0f, 0.5f, 0.5f, 1.0f),  Color(1.0f, 0.5f, 0.5f, 1.0f),  Color(1.0f, 0.5f, 0.5f, 1.0f),
    Color(1.0f, 0.75f, 0.5f, 1.0f), Color(1.0f, 1.0f, 0.5f, 1.0f),  Color(0.75f, 1.0f, 0.5f, 1.0f),
    Color(0.5f, 1.0f, 0.5f, 1.0f),  Color(0.5f, 1.0f, 0.75f, 1.0f), Color(0.5f, 0.75f, 1.0f, 1.0f),
    Color(0.5f, 0.5f, 1.0f, 1.0f),  Color(0.75f, 0.5f, 1.0f, 1.0f), Color(1.0f, 0.5f, 1.0f, 1.0f)};

ScoreSpriteCache gScoreSpriteCache;

ScoreSpriteCache::Generation::~Generation()
{
    // The sprites before the atlas that holds their pictures.
    mEntries.clear();
}

void ScoreSpriteCache::Generation::Release()
{
    for (auto& entry : mEntries)
        entry->sprite.Free();
    mAtlas.ReleaseMe();
}

ScoreSpriteCache::~ScoreSpriteCache()
{
    // After the device released its resources there is nothing left here that would touch it; otherwise
    // (a run that never shut the device down) the device is still there to take them back.
    if (Graphics::IsAlive())
        ReleaseMe();
    else
    {
        // Nothing may reach the engine any more: the pictures are abandoned with the process.
        for (auto& weak : mGenerations)
            if (auto generation = weak.lock())
                for (auto& entry : generation->mEntries)
                    (void)entry.release();
    }
    mGeneration.reset();
    mGenerations.clear();
}

void ScoreSpriteCache::ReleaseMe()
{
    for (auto& weak : mGenerations)
        if (auto generation = weak.lock())
            generation->Release();
    mGenerations.clear();
    mGeneration.reset();
    mRebuildNeeded = true;
}

std::vector<int32_t> ScoreSpriteCache::EntryPoints() const
{
    std::vector<int32_t> out;
    if (mGeneration != nullptr)
        for (const auto& entry : mGeneration->mEntries)
            out.push_back(entry->points);
    return out;
}

Sprite* ScoreSpriteCache::GetSprite(GameApp* app, int points, std::shared_ptr<Generation>* holder)
{
    if (app == nullptr)
        return nullptr;
    const int level = app->mGameScreen != nullptr ? app->mGameScreen->mLevel : mLevel;
    const bool atlasLost =
        mGeneration != nullptr && mGeneration->mAtlas.mValid && !mGeneration->mAtlas.IsValid();
    if (mGeneration == nullptr || atlasLost || mRebuildNeeded || app->mExpert != mExpert || level != mLevel)
    {
        Register();
        mGeneration = std::make_shared<Generation>();
        mGenerations.erase(std::remove_if(mGenerations.begin(), mGenerations.end(),
                                          [](const std::weak_ptr<Generation>& g) { return g.expired(); }),
                           mGenerations.end());
        mGenerations.push_back(mGeneration);
        // Forced on, as the rendering below is: with atlas use off the atlas would never be valid.
        gGraphics.PushForceSplatter(true);
        mGeneration->mAtlas.Reset(256, 256);
        gGraphics.PushForceSplatter(false);
        mExpert = app->mExpert;
        mLevel = level;
        mRebuildNeeded = false;
        Render(app, 500);
    }
    if (holder != nullptr)
        *holder = mGeneration;
    for (const auto& entry : mGeneration->mEntries)
        if (entry->points == points)
            return &entry->sprite;
    return Render(app, points);
}

Sprite* ScoreSpriteCache::Render(GameApp* app, int points)
{
    gGraphics.PushForceSplatter(true);
    String text;
    text.Format("%d", WholeNumber(app->ApplyScoreFactor(static_cast<float>(points))));
    ImageCanvas a;
    a.CreateFromText(text, app->mHarlowSolidItalic28Bold, 9, false);
    ImageCanvas b(a);
    b.FillGradientArray(gScorePopColors, 10, false);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    a.Fill(white, false);
    // Stamped, not added: every inked pixel is white by now, so an added blue would saturate to white.
    a.Glow(Color(0.0f, 0.0f, 1.0f, 1.0f), 2, 0.5f, false);
    a.Glow(Color(1.0f, 1.0f, 1.0f, 0.8f), 5, 0.5f, false);
    a.Smooth();
    a.DrawImage(b, 0, 0, white);

    auto entry = std::make_unique<Entry>();
    entry->points = points;
    // The atlas takes the picture while it is valid; otherwise the sprite gets a texture of its own.
    gGraphics.SetTextureSplatter(mGeneration->mAtlas.IsValid() ? &mGeneration->mAtlas : nullptr);
    entry->sprite.SetImage(a);
    gGraphics.mTextureSplatter = nullptr;
    gGraphics.PushForceSplatter(false);
    Sprite* sprite = &entry->sprite;
    mGeneration->mEntries.push_back(std::move(entry));
    return sprite;
}
