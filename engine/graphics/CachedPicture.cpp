/*
 * Keeps a picture, or a strip cut into equal frames, as files that are already cut and, in safe
 * mode, scaled. A precache records the names and checks the files without decoding them; if one
 * fails, the whole set is rebuilt from the source picture and stored. LoadFrames tries memory,
 * then the files, then the same rebuild. The precache has to come first, because it sets the name,
 * the frame count and the failure flags that the later steps read.
 */
#include "engine/graphics/CachedPicture.h"

#include "engine/DebugLog.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCache.h"
#include "platform/Files.h"

#include <algorithm>

void CachedPicture::PrecachePicture(const char* name, const char* alphaName)
{
    Precache(name, alphaName, 1, false);
}

void CachedPicture::PrecacheStrip(const char* name, const char* alphaName, int frames)
{
    Precache(name, alphaName, frames, true);
}

void CachedPicture::Precache(const char* name, const char* alphaName, int frames, bool strip)
{
    mSource = name != nullptr ? name : "";
    mSourceAlpha = alphaName != nullptr ? alphaName : "";
    // The mode's folder is fixed here, while BuildFrames reads the mode afresh, so a change of
    // mode needs a new precache.
    mName = FormatString("cached\\%s\\%s", gGraphics.mSafeMode ? "safemode" : "hwmode", mSource.c_str());
    mStrip = strip;
    mFrameCount = std::max(frames, 0);
    mMemory.clear();
    mSourceFailed = false;
    mSourceHadFile = false;
    // ReadFile stands left of the && below: the other way round, one bad file would skip the rest.
    bool whole = true;
    // Every file is read, so that each damaged one is named.
    for (int k = 0; k < mFrameCount; ++k)
        whole = ReadFile(k, nullptr) && whole;
    if (whole)
        return;
    std::vector<Image> built;
    if (BuildFrames(built))
        Store(built);
}

std::vector<Image> CachedPicture::LoadFrames()
{
    if (!mMemory.empty())
        return mMemory;
    std::vector<Image> frames(static_cast<size_t>(std::max(mFrameCount, 0)));
    // A count of zero starts as not whole, so it falls through to BuildFrames, which leaves the
    // list empty.
    bool whole = mFrameCount > 0;
    for (int k = 0; k < mFrameCount && whole; ++k)
        whole = ReadFile(k, &frames[static_cast<size_t>(k)]);
    if (whole)
        return frames;
    // BuildFrames clears the list first, so frames read before a bad file are dropped and a failed
    // rebuild returns none.
    if (BuildFrames(frames))
        Store(frames);
    return frames;
}

String CachedPicture::FilePath(int frame) const
{
    if (!mStrip)
        return FormatString("%s.cached", mName.c_str());
    return FormatString("%s_dynamic%d.cached", mName.c_str(), frame);
}

bool CachedPicture::ReadFile(int frame, Image* out) const
{
    const String path = FilePath(frame);
    std::vector<uint8_t> bytes;
    plat::ReadFailure failure = plat::ReadFailure::None;
    bool whole = plat::ReadWholeFile(path.c_str(), bytes, Image::kMaxFileBytes, &failure) &&
                 ImageCache::IsWhole(bytes.data(), bytes.size());
    if (whole && out != nullptr)
        whole = ImageCache::Decode(bytes.data(), bytes.size(), *out);
    // A missing file is the normal state before the first build and is not logged.
    if (!whole && failure != plat::ReadFailure::Missing)
        gDebugLog.Log("Cache file %s does not load whole; made again from %s", path.c_str(), mSource.c_str());
    return whole;
}

bool CachedPicture::BuildFrames(std::vector<Image>& frames)
{
    frames.clear();
    // After a failure with a file present, nothing is retried until the next precache; without
    // one, a retry waits until HasFile finds it.
    if (mFrameCount <= 0 || (mSourceFailed && (mSourceHadFile || !Image::HasFile(mSource.c_str()))))
        return false;
    Image picture(mSource.c_str(), mSourceAlpha.Length() > 0 ? mSourceAlpha.c_str() : nullptr);
    // A picture that loaded had a file; only a failure needs the search for one.
    mSourceHadFile = !picture.IsEmpty() || Image::HasFile(mSource.c_str());
    // The division drops the remainder: 100 pixels in 3 frames gives 33 each and leaves the last
    // column out, while 4 pixels in 5 frames gives 0 and fails.
    const int frameWidth = picture.IsEmpty() ? 0 : picture.mWidth / mFrameCount;
    if (frameWidth <= 0)
    {
        if (!picture.IsEmpty())
            gDebugLog.Log("Picture %s is narrower than its %d frames", mSource.c_str(), mFrameCount);
        mSourceFailed = true;
        return false;
    }
    mSourceFailed = false;
    // Cut as one set, so that a strip never mixes frames of two versions of its picture.
    frames.resize(static_cast<size_t>(mFrameCount));
    for (int k = 0; k < mFrameCount; ++k)
    {
        Image& frame = frames[static_cast<size_t>(k)];
        frame.CopyRegion(picture, k * frameWidth, 0, frameWidth, picture.mHeight);
        // This takes the size before scaling, so it comes ahead of Resize.
        SetOSIZBlock(frame, frameWidth, picture.mHeight);
        if (gGraphics.mSafeMode)
            frame.Resize(static_cast<int>(static_cast<float>(frameWidth) * gGraphics.mSafeScaleWidth),
                         static_cast<int>(static_cast<float>(picture.mHeight) * gGraphics.mSafeScaleHeight),
                         nullptr);
    }
    return true;
}

void CachedPicture::Store(const std::vector<Image>& frames)
{
    bool written = true;
    for (size_t k = 0; k < frames.size() && written; ++k)
        written = frames[k].SaveCached(FilePath(static_cast<int>(k)).c_str());
    if (written)
        return;
    gDebugLog.Log("Could not write the cache of %s; its picture is kept in memory", mName.c_str());
    // The whole set is kept even if some files were written, and LoadFrames then returns it
    // without reading the disk.
    mMemory = frames;
}
