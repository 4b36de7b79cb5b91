/*
 * Counts loop passes and rewrites the named file on every 25th. Pass does not check that a file is
 * named, so On must have returned true first.
 */
#include "engine/FrameStats.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

FrameStats gFrameStats;

namespace
{
constexpr uint64_t kWriteEvery = 25;
}

bool FrameStats::On()
{
    if (!mRead)
    {
        mRead = true;
        const char* file = std::getenv("MOPPLET_FRAME_STATS");
        if (file != nullptr)
            mFile = file;
    }
    return !mFile.empty();
}

void FrameStats::SetFile(const std::string& path)
{
    // Keeps a later On from replacing this path with the environment's.
    mRead = true;
    mFile = path;
    mPasses = mDrawn = mChanged = 0;
}

void FrameStats::Pass(bool drew, bool changed)
{
    ++mPasses;
    if (drew)
        ++mDrawn;
    if (changed)
        ++mChanged;
    if (mPasses % kWriteEvery == 0)
        Write();
}

void FrameStats::Write() const
{
    // Whole or not at all: a reader never sees half a file.
    const std::string part = mFile + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << "passes " << mPasses << "\ndrawn " << mDrawn << "\nchanged " << mChanged << "\n";
        if (!out)
            return;
    }
    // The inner block has closed the stream, so its buffer is flushed before the rename.
    std::rename(part.c_str(), mFile.c_str());
}
