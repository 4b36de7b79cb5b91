// An array of sprites cut from one picture with the frames side by side or stacked.
#pragma once

#include "engine/graphics/Sprite.h"

#include <cstdint>

class Image;

class SpriteStrip
{
public:
    SpriteStrip() = default;
    virtual ~SpriteStrip();
    SpriteStrip(const SpriteStrip&) = delete;
    SpriteStrip& operator=(const SpriteStrip&) = delete;

    // Called before a frame is fetched; the on-demand strip loads its frames here.
    virtual void Prepare() {}

    void Free();
    // Prepares, then the frame; null for an index outside the frames.
    Sprite* GetFrame(int index);
    void LoadHorizontal(const char* name, int frames);
    void LoadHorizontal(const char* name, const char* alphaName, int frames);
    void FromImageHorizontal(const Image& image, int frames);
    void LoadVertical(const char* name, int frames);
    void FromImageVertical(const Image& image, int frames);

    Sprite* mFrames = nullptr;
    int32_t mFrameCount = 0;
    bool mPrescaled = false;

private:
    void Cut(const Image& image, int frames, bool vertical);
};
