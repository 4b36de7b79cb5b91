// Pictures for the program's icon in a test's program folder: "Icons\MAINICON<size>.png", each an opaque
// disc on a clear ground, so a test can give the windows an icon without the generated tree.
#pragma once

#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <png.h>
#include <string>
#include <vector>

namespace testing_support
{

// A width x height RGBA PNG at realPath: a blue disc filling it.
inline bool WriteDiscPng(const std::string& realPath, int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            if (dx * dx * height * height + dy * dy * width * width > width * width * height * height / 4.0)
                continue;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = 0x3C;
            p[1] = 0x9E;
            p[2] = 0xF2;
            p[3] = 0xFF;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, realPath.c_str(), 0, rgba.data(), width * 4, nullptr) != 0;
}

// The icon's pictures at these sizes, each of its own size.
inline bool WriteIconPictures(const TempFolder& folder, std::initializer_list<int> sizes = {16, 32, 48, 64})
{
    std::filesystem::create_directories(folder.Real("Icons"));
    bool ok = true;
    for (int size : sizes)
        ok = WriteDiscPng(folder.Real("Icons/MAINICON" + std::to_string(size) + ".png"), size, size) && ok;
    return ok;
}

} // namespace testing_support
