/*
 * Loads all frames of a strip together on demand and drops them together when unused. Prepare
 * takes them from the cache named by Precache, or through LoadNamedFrames after SetName, and
 * restarts the countdown that Update steps down. A frame count of zero marks the strip as not
 * loaded.
 */
#include "engine/graphics/OnDemandSpriteStrip.h"

#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Image.h"

#include <vector>

OnDemandSpriteStrip::OnDemandSpriteStrip()
{
    mTypeName = "OnDemandSpriteStrip";
}

OnDemandSpriteStrip::~OnDemandSpriteStrip()
{
    if (gApp != nullptr)
        gApp->mObjects.Remove(static_cast<Object*>(this));
}

void OnDemandSpriteStrip::Precache(const char* name, const char* alphaName, int frames)
{
    // A negative count becomes 0, and Prepare then loads nothing.
    mTotalFrames = frames > 0 ? frames : 0;
    mPrescaled = true;
    mCache.PrecacheStrip(name, alphaName, mTotalFrames);
    mName = mCache.mName;
}

void OnDemandSpriteStrip::Prepare()
{
    if (mFrameCount == 0 && mTotalFrames > 0)
    {
        Free();
        if (mCache.IsNamed())
        {
            // Frames that cannot be had stay not ready until the strip is next unloaded.
            const std::vector<Image> pictures = mCache.LoadFrames();
            mFrames = new Sprite[static_cast<size_t>(mTotalFrames)];
            for (size_t j = 0; j < static_cast<size_t>(mTotalFrames); ++j)
            {
                // Set before the picture arrives, since the sprite's upload reads it to decide
                // whether to resize in safe mode.
                mFrames[j].mPrescaled = true;
                if (j < pictures.size())
                    mFrames[j].SetImage(pictures[j]);
            }
            mFrameCount = mTotalFrames;
        }
        else
        {
            LoadNamedFrames();
        }
        if (gApp != nullptr)
            gApp->mObjects.Add(static_cast<Object*>(this));
    }
    mCountdown = mKeepAlive * 100;
}

void OnDemandSpriteStrip::LoadNamedFrames()
{
    const String first = FormatString("%s_dynamic0", mName.c_str());
    // After a reported failure a missing first frame is retried without a second message.
    if (mErrorShown && !FileExists(FormatString("%s.cached", first.c_str())))
        return;
    mFrames = new Sprite[static_cast<size_t>(mTotalFrames)];
    bool failed = false;
    for (int j = 0; j < mTotalFrames; ++j)
    {
        mFrames[j].mPrescaled = true;
        mFrames[j].Load(FormatString("%s_dynamic%d", mName.c_str(), j).c_str());
        // One unready frame is enough to count the whole load as failed; the other frames are
        // still kept.
        failed = failed || !mFrames[j].IsReady();
    }
    mFrameCount = mTotalFrames;
    mErrorShown = mErrorShown || failed;
}

void OnDemandSpriteStrip::Countdown()
{
    if (--mCountdown > 0)
        return;
    if (gApp != nullptr)
        gApp->mObjects.Remove(static_cast<Object*>(this));
    Free();
}
