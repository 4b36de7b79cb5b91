/*
 * Loads the sprite's picture on demand and drops it after a spell without use. Prepare does the
 * loading, joins the manager's objects and restarts the countdown; Update then steps Countdown
 * until it leaves the manager and frees the picture.
 */
#include "engine/graphics/OnDemandSprite.h"

#include "engine/App.h"
#include "engine/graphics/Image.h"

#include <vector>

OnDemandSprite::OnDemandSprite()
{
    mTypeName = "OnDemandSprite";
}

OnDemandSprite::~OnDemandSprite()
{
    // The manager holds a plain pointer, so it has to be dropped before the object goes.
    if (gApp != nullptr)
        gApp->mObjects.Remove(static_cast<Object*>(this));
}

void OnDemandSprite::Precache(const char* name, const char* alphaName)
{
    mCache.PrecachePicture(name, alphaName);
    mName = mCache.mName;
    mPrescaled = true;
}

void OnDemandSprite::Prepare()
{
    if (!mReady)
    {
        if (mCache.IsNamed())
        {
            const std::vector<Image> frames = mCache.LoadFrames();
            if (!frames.empty())
                SetImage(frames.front());
        }
        else if (!mErrorShown || Image::HasFile(mName.c_str()))
        {
            Load(mName.c_str());
            mErrorShown = mErrorShown || !mReady;
        }
        if (gApp != nullptr)
            gApp->mObjects.Add(static_cast<Object*>(this));
    }
    // 75 gives 7500 countdown steps.
    mCountdown = mKeepAlive * 100;
}

void OnDemandSprite::Countdown()
{
    if (--mCountdown > 0)
        return;
    if (gApp != nullptr)
        gApp->mObjects.Remove(static_cast<Object*>(this));
    Free();
}
