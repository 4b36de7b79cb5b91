// A sprite that keeps only a name until its first draw, then loads its picture from the image cache and
// counts down as an object of the application's manager while loaded; 75 seconds without a draw unload
// it. A picture that is missing reports its load error once; later draws retry quietly.
#pragma once

#include "engine/Object.h"
#include "engine/base/String.h"
#include "engine/graphics/CachedPicture.h"
#include "engine/graphics/Sprite.h"

#include <cstdint>

class OnDemandSprite : public Sprite, public Object
{
public:
    OnDemandSprite();
    ~OnDemandSprite() override;

    // Writes the cache file for the current mode unless it loads whole, and loads from it from then on.
    void Precache(const char* name, const char* alphaName);
    // The picture to load without a cache file of its own.
    void SetName(const char* name)
    {
        mName = name;
        mCache = CachedPicture();
    }

    // Drawing means the sprite's; the manager's empty Object::Draw stays as it is.
    using Sprite::Draw;

    void Prepare() override;
    void Update() override { Countdown(); }
    void Countdown();

    String mName;
    int32_t mCountdown = 0;
    int32_t mKeepAlive = 75;
    bool mErrorShown = false;
    // Named by Precache; a sprite named by SetName loads its picture as it stands.
    CachedPicture mCache;
};
