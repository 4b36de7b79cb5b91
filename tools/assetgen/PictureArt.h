// Draws the pictures of the manifest with cairo.
#pragma once

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Picture.h"

namespace assetgen
{

class PictureArt
{
public:
    // The whole picture: every frame at its place in the strip.
    static Picture Render(const Asset& asset);
};

} // namespace assetgen
