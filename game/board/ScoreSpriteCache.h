// The score numbers as ready sprites: each distinct number is rendered once (score font, blue and white
// glow, a rainbow gradient) into a sprite packed into the cache's own 256 x 256 atlas, and kept until the
// next rebuild. A rebuild (after the device let go of its resources, or when the level or the expert
// setting changed) starts a new generation with its own atlas and entries, always rendering 500 first; a
// score number on screen holds its sprite's generation, so it keeps drawing its own number across a
// rebuild. One global instance, gScoreSpriteCache; main thread only.
#pragma once

#include "engine/base/Color.h"
#include "engine/graphics/GraphicDevice.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureSplatter.h"

#include <cstdint>
#include <memory>
#include <vector>

class GameApp;

// The gradient of the score numbers: the first ten, top to bottom.
extern const Color gScorePopColors[12];

class ScoreSpriteCache : public GraphicDevice
{
public:
    struct Entry
    {
        int32_t points = 0;
        Sprite sprite;
    };

    // One rebuild's atlas and numbers, in the order rendered.
    struct Generation
    {
        ~Generation();
        // Gives back every device resource; the sprites stay, empty, for whoever still holds them.
        void Release();

        TextureSplatter mAtlas;
        std::vector<std::unique_ptr<Entry>> mEntries;
    };

    ScoreSpriteCache() = default;
    ~ScoreSpriteCache() override;

    // The sprite of the number the points are worth (after the expert factor); with holder, the generation
    // that owns it, which keeps the sprite alive. Null only when there is no application.
    Sprite* GetSprite(GameApp* app, int points, std::shared_ptr<Generation>* holder = nullptr);
    // Every generation gives back its sprites' textures and its atlas (the device goes); the current one is
    // dropped, so the next number rebuilds.
    void ReleaseMe() override;
    void RecoverMe() override {}

    // The current generation's numbers in order (empty before the first number).
    std::vector<int32_t> EntryPoints() const;
    const std::shared_ptr<Generation>& Current() const { return mGeneration; }

    bool mRebuildNeeded = true;
    bool mExpert = false;
    int32_t mLevel = 0;
    std::shared_ptr<Generation> mGeneration;

private:
    Sprite* Render(GameApp* app, int points);
    // Every generation made, for ReleaseMe: those no number holds any more have gone by then.
    std::vector<std::weak_ptr<Generation>> mGenerations;
};

extern ScoreSpriteCache gScoreSpriteCache;
