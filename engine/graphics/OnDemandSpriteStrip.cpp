#include "engine/graphics/OnDemandSpriteStrip.h"

#include "engine/App.h"
#include "engine/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"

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
    const bool safe = gGraphics.mSafeMode;
    mName = FormatString("cached\\%s\\%s", safe ? "safemode" : "hwmode", name);
    mTotalFrames = frames > 0 ? frames : 0;
    if (mTotalFrames == 0 || FileExists(FormatString("%s_dynamic0.cached", mName.c_str())))
        return;
    Image picture(name, alphaName);
    if (picture.IsEmpty())
        return;
    const float step = static_cast<float>(picture.mWidth) / static_cast<float>(mTotalFrames);
    float at = 0.0f;
    for (int k = 0; k < mTotalFrames; ++k)
    {
        const String file = FormatString("%s_dynamic%d.cached", mName.c_str(), k);
        Image frame;
        frame.CopyRegion(picture, static_cast<int>(at), 0, static_cast<int>(step), picture.mHeight);
        at += step;
        if (FileExists(file) || frame.IsEmpty())
            continue;
        if (safe)
        {
            Image scaled;
            frame.Resize(
                static_cast<int>(static_cast<float>(frame.mWidth) * gGraphics.mSafeScaleWidth + 0.5f),
                static_cast<int>(static_cast<float>(frame.mHeight) * gGraphics.mSafeScaleHeight + 0.5f),
                &scaled);
            SetOSIZBlock(scaled, frame.mWidth, frame.mHeight);
            scaled.SaveCached(file.c_str());
        }
        else
            frame.SaveCached(file.c_str());
    }
}

void OnDemandSpriteStrip::Prepare()
{
    if (mFrameCount == 0 && mTotalFrames > 0)
    {
        Free();
        const String first = FormatString("%s_dynamic0", mName.c_str());
        // After a reported failure a missing first frame is retried without a second message.
        if (!mErrorShown || FileExists(FormatString("%s.cached", first.c_str())))
        {
            mFrames = new Sprite[static_cast<size_t>(mTotalFrames)];
            bool failed = false;
            for (int j = 0; j < mTotalFrames; ++j)
            {
                mFrames[j].mPrescaled = true;
                mFrames[j].Load(FormatString("%s_dynamic%d", mName.c_str(), j).c_str());
                failed = failed || !mFrames[j].IsReady();
            }
            mFrameCount = mTotalFrames;
            mErrorShown = mErrorShown || failed;
        }
        if (gApp != nullptr)
            gApp->mObjects.Add(static_cast<Object*>(this));
    }
    mCountdown = mKeepAlive * 100;
}

void OnDemandSpriteStrip::Countdown()
{
    if (--mCountdown > 0)
        return;
    if (gApp != nullptr)
        gApp->mObjects.Remove(static_cast<Object*>(this));
    Free();
}
