#include "engine/graphics/OnDemandSpriteStrip.h"

#include "engine/App.h"
#include "engine/files/IOBuffer.h"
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
    mPrescaled = true;
    bool complete = true;
    for (int i = 0; i < mTotalFrames && complete; ++i)
        complete = FileExists(FormatString("%s_dynamic%d.cached", mName.c_str(), i));
    if (complete)
        return;

    // Frames are written as one set so that a strip never mixes frames of two versions of its picture.
    Image picture(name, alphaName);
    if (picture.IsEmpty())
        return;
    const int frameWidth = picture.mWidth / mTotalFrames;
    if (frameWidth <= 0)
        return;
    for (int k = 0; k < mTotalFrames; ++k)
    {
        Image frame;
        frame.CopyRegion(picture, k * frameWidth, 0, frameWidth, picture.mHeight);
        SetOSIZBlock(frame, frameWidth, picture.mHeight);
        if (safe)
            frame.Resize(static_cast<int>(static_cast<float>(frameWidth) * gGraphics.mSafeScaleWidth),
                         static_cast<int>(static_cast<float>(picture.mHeight) * gGraphics.mSafeScaleHeight),
                         nullptr);
        frame.SaveCached(FormatString("%s_dynamic%d.cached", mName.c_str(), k).c_str());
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
