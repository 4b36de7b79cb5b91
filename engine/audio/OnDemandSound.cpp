#include "engine/audio/OnDemandSound.h"

#include "engine/App.h"

OnDemandSound::OnDemandSound()
{
    mTypeName = "OnDemandSound";
}

OnDemandSound::~OnDemandSound()
{
    if (gApp != nullptr)
        gApp->mObjects.Remove(this);
}

void OnDemandSound::SetFile(const String& name, int copies)
{
    mFileName = name;
    mCopies = copies;
}

void OnDemandSound::Prepare()
{
    if (mChannels.mCount == 0)
    {
        Load(mFileName, mCopies);
        // A file that cannot be loaded is tried again at every play; the manager ignores a second add.
        if (gApp != nullptr)
            gApp->mObjects.Add(this);
    }
    mExpiry = kExpiry;
}

void OnDemandSound::Countdown()
{
    if (--mExpiry > 0)
        return;
    for (int i = 0; i < mChannels.mCount; ++i)
        if (mChannels.Get<SoundChannel>(i)->IsPlaying())
        {
            mExpiry = mKeepAlive * 100;
            return;
        }
    if (gApp != nullptr)
        gApp->mObjects.Remove(this);
    Unload();
}
