#include "engine/graphics/OnDemandSprite.h"

#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"

namespace
{

// Whether any file Image::Load would try is there, so that a retry after a reported failure stays quiet.
bool PictureFilePresent(const String& base)
{
    static const char* const kSuffixes[] = {".cached",    ".png",       ".gif",      ".jpg",
                                            "_alpha.png", "_alpha.gif", "_alpha.jpg"};
    for (const char* suffix : kSuffixes)
        if (FileExists(FormatString("%s%s", base.c_str(), suffix)))
            return true;
    return false;
}

} // namespace

OnDemandSprite::OnDemandSprite()
{
    mTypeName = "OnDemandSprite";
}

OnDemandSprite::~OnDemandSprite()
{
    if (gApp != nullptr)
        gApp->mObjects.Remove(static_cast<Object*>(this));
}

void OnDemandSprite::Precache(const char* name, const char* alphaName)
{
    const bool safe = gGraphics.mSafeMode;
    const String cacheName = FormatString("cached\\%s\\%s", safe ? "safemode" : "hwmode", name);
    if (!FileExists(FormatString("%s.cached", cacheName.c_str())))
    {
        Image picture(name, alphaName);
        if (picture.IsEmpty())
        {
            // The error is already shown; the first draw names the picture again, quietly.
            mName = name;
            mErrorShown = true;
            return;
        }
        SetOSIZBlock(picture, picture.mWidth, picture.mHeight);
        if (safe)
            picture.Resize(static_cast<int>(static_cast<float>(picture.mWidth) * gGraphics.mSafeScaleWidth),
                           static_cast<int>(static_cast<float>(picture.mHeight) * gGraphics.mSafeScaleHeight),
                           nullptr);
        picture.SaveCached(FormatString("%s.cached", cacheName.c_str()).c_str());
    }
    mName = cacheName;
    mPrescaled = true;
}

void OnDemandSprite::Prepare()
{
    if (!mReady)
    {
        if (!mErrorShown || PictureFilePresent(mName))
        {
            Load(mName.c_str());
            mErrorShown = mErrorShown || !mReady;
        }
        if (gApp != nullptr)
            gApp->mObjects.Add(static_cast<Object*>(this));
    }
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
