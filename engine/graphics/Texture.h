// A texture surface with its description, translucency flag and size in texels.
#pragma once

#include "platform/Display.h"

#include <cstdint>

class Texture
{
public:
    plat::Surface* mSurface = nullptr;
    plat::SurfaceDesc mDesc;
    bool mHasAlpha = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};
