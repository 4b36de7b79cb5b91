/*
 * Cuts one picture into an array of equally sized sprites. The loading calls first free the old
 * frames and then hand the picture to Cut, which allocates the array and gives each sprite its
 * region. GetFrame runs the Prepare hook before it looks at the array, so a derived strip can fill
 * it as late as the first fetch.
 */
#include "engine/graphics/SpriteStrip.h"

#include "engine/graphics/Image.h"

SpriteStrip::~SpriteStrip()
{
    Free();
}

void SpriteStrip::Free()
{
    delete[] mFrames;
    mFrames = nullptr;
    mFrameCount = 0;
}

Sprite* SpriteStrip::GetFrame(int index)
{
    Prepare();
    // A bad index would read outside the array.
    if (index < 0 || index >= mFrameCount || mFrames == nullptr)
        return nullptr;
    return &mFrames[index];
}

void SpriteStrip::LoadHorizontal(const char* name, int frames)
{
    LoadHorizontal(name, nullptr, frames);
}

void SpriteStrip::LoadHorizontal(const char* name, const char* alphaName, int frames)
{
    Free();
    Image image(name, alphaName);
    Cut(image, frames, false);
}

void SpriteStrip::FromImageHorizontal(const Image& image, int frames)
{
    Free();
    Cut(image, frames, false);
}

void SpriteStrip::LoadVertical(const char* name, int frames)
{
    Free();
    Image image(name);
    Cut(image, frames, true);
}

void SpriteStrip::FromImageVertical(const Image& image, int frames)
{
    Free();
    Cut(image, frames, true);
}

void SpriteStrip::Cut(const Image& image, int frames, bool vertical)
{
    // No frames (or an absurd count) leaves the strip empty rather than allocating a guess.
    if (frames <= 0 || frames > 65536)
        return;
    mFrames = new Sprite[static_cast<size_t>(frames)];
    const float width = static_cast<float>(image.IsEmpty() ? 0 : image.mWidth);
    const float height = static_cast<float>(image.IsEmpty() ? 0 : image.mHeight);
    // Divided as floats, so a length that the count does not divide gives fractional frame edges:
    // 100 pixels in 3 frames advance by about 33.33.
    const float step = (vertical ? height : width) / static_cast<float>(frames);
    float at = 0.0f;
    for (int k = 0; k < frames; ++k)
    {
        // Copied only here, so the strip's flag has to be set before loading.
        mFrames[k].mPrescaled = mPrescaled;
        if (vertical)
            mFrames[k].SetImageRegion(image, Rect(0.0f, at, width, step));
        else
            mFrames[k].SetImageRegion(image, Rect(at, 0.0f, step, height));
        at += step;
    }
    mFrameCount = frames;
}
