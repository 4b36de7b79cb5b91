// A sprite strip whose frames load from their cache files on first use and unload after 75 seconds
// without use, counting down as an object of the application's manager while loaded.
#pragma once

#include "engine/Object.h"
#include "engine/base/String.h"
#include "engine/graphics/CachedPicture.h"
#include "engine/graphics/SpriteStrip.h"

#include <cstdint>

class OnDemandSpriteStrip : public SpriteStrip, public Object
{
public:
    OnDemandSpriteStrip();
    ~OnDemandSpriteStrip() override;

    // Cuts the picture into frames of a whole frame width and writes "%s_dynamic%d.cached" for every
    // frame unless all of them load whole; the frames load from those from then on.
    void Precache(const char* name, const char* alphaName, int frames);
    void Precache(const char* name, int frames) { Precache(name, nullptr, frames); }
    // Frames named "%s_dynamic%d" already exist under this name.
    void SetName(const char* name, int frames)
    {
        mName = name;
        mTotalFrames = frames;
        mCache = CachedPicture();
    }

    void Prepare() override;
    void Update() override { Countdown(); }
    void Countdown();

    String mName;
    int32_t mCountdown = 0;
    int32_t mTotalFrames = 0;
    int32_t mKeepAlive = 75;
    bool mErrorShown = false;
    // Named by Precache; a strip named by SetName loads its frames as they stand.
    CachedPicture mCache;

private:
    void LoadNamedFrames();
};
