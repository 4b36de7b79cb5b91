/*
 * Loads one PNG per size in kSizes and hands those that pass every check to the window in a single
 * call. Each size is tried on its own, so a bad file adds its reason to problems and the loop goes
 * on.
 */
#include "engine/graphics/MainIcon.h"

#include "engine/DebugLog.h"
#include "engine/base/String.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Image.h"
#include "platform/WindowIcon.h"

#include <vector>

bool MainIcon::Apply(plat::WindowHandle window)
{
    std::vector<plat::IconPicture> pictures;
    String problems;
    for (int size : kSizes)
    {
        const String path = FormatString("Icons\\MAINICON%d.png", size);
        const char* problem = nullptr;
        Image image;
        if (!FileExists(path))
            problem = "is missing";
        else if (!image.LoadPNG(path.c_str()))
            problem = "does not read";
        else if (image.mWidth != size || image.mHeight != size)
            problem = "is not of its size";
        if (problem != nullptr)
        {
            problems.Append(
                FormatString("%s%s %s", problems.Length() == 0 ? "" : "; ", path.c_str(), problem).c_str());
            continue;
        }
        plat::IconPicture picture;
        picture.width = size;
        picture.height = size;
        // The pixels are copied because image is destroyed at the end of this pass. The size check
        // above makes the count right: 16 gives 256 pixels.
        picture.pixels.assign(image.mPixels, image.mPixels + static_cast<size_t>(size) * size);
        pictures.push_back(std::move(picture));
    }
    const bool given = !pictures.empty() && plat::SetWindowIcon(window, pictures);
    // With no problems noted and given false, every picture was read, so the refusal came from the
    // window.
    if (problems.Length() > 0 || !given)
        gDebugLog.Log("Window icon: %s%s",
                      problems.Length() == 0 ? "the window refused it" : problems.c_str(),
                      given ? "" : "; the window keeps the desktop's icon");
    return given;
}
