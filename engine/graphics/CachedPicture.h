// The cache files of one shipped picture, cut and scaled for the current mode, that the on-demand sprites
// and strips load from: "cached\hwmode\%s" or "cached\safemode\%s" with the picture's name, followed by
// ".cached" for a whole picture and by "_dynamic%d.cached" for each frame of a strip.
//
// The files are the program's own. One that does not load whole is made again from the shipped picture
// as a missing one is, with a log line naming it; frames that cannot be written are kept in memory and
// drawn from there. No message box is ever shown for them: only the shipped picture reports (through
// Image::Load) when it is missing or damaged, and once it has, it is tried again only when a missing
// picture has appeared.
#pragma once

#include "engine/base/String.h"
#include "engine/graphics/Image.h"

#include <cstdint>
#include <vector>

class CachedPicture
{
public:
    // Names the files for the current mode and makes them unless every one is there and loads whole.
    void PrecachePicture(const char* name, const char* alphaName);
    void PrecacheStrip(const char* name, const char* alphaName, int frames);

    // Whether a precache named the files.
    bool IsNamed() const { return mName.Length() > 0; }
    // The frames (one for a whole picture): from memory, from their files, or made again. Empty when the
    // shipped picture cannot be had.
    std::vector<Image> LoadFrames();

    // "cached\<mode>\<picture name>", the name the files are formed from.
    String mName;
    String mSource;
    String mSourceAlpha;
    bool mStrip = false;
    int32_t mFrameCount = 0;
    // The frames, when they could not be written.
    std::vector<Image> mMemory;
    // The shipped picture did not give frames; it had files, so trying again would report again.
    bool mSourceFailed = false;
    bool mSourceHadFile = false;

private:
    void Precache(const char* name, const char* alphaName, int frames, bool strip);
    String FilePath(int frame) const;
    // Reads one file; false, with a log line when it is there, unless it loads whole. out may be null.
    bool ReadFile(int frame, Image* out) const;
    bool BuildFrames(std::vector<Image>& frames);
    void Store(const std::vector<Image>& frames);
};
