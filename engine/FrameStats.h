// Counts of the loop's passes, for judging a screen at rest from outside: passes that ran updates, those
// that drew a frame and those whose frame changed the picture on show. Kept only when the environment
// variable MOPPLET_FRAME_STATS names a file, which is rewritten every few dozen passes.
#pragma once

#include <cstdint>
#include <string>

class FrameStats
{
public:
    // Reads the environment once; false when no file is named.
    bool On();
    void Pass(bool drew, bool changed);
    uint64_t Passes() const { return mPasses; }
    uint64_t Drawn() const { return mDrawn; }
    uint64_t Changed() const { return mChanged; }
    // For tests: counts into this file (empty: off).
    void SetFile(const std::string& path);

private:
    void Write() const;

    bool mRead = false;
    std::string mFile;
    uint64_t mPasses = 0;
    uint64_t mDrawn = 0;
    uint64_t mChanged = 0;
};

extern FrameStats gFrameStats;
