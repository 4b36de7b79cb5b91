/*
 * Shares one channel by counting users. SetSound must come before Start and Stop, which otherwise
 * do nothing; Stop only marks the end, and Update, called repeatedly, lowers the volume and
 * finally stops the channel.
 */
#include "engine/audio/SoundLoop.h"

#include "engine/App.h"
#include "engine/audio/Sound.h"

SoundLoop::SoundLoop()
{
    mTypeName = "SoundLoop";
    if (gApp != nullptr)
        gApp->mObjects.Add(this);
}

SoundLoop::~SoundLoop()
{
    if (gApp != nullptr)
        gApp->mObjects.Remove(this);
}

void SoundLoop::SetSound(Sound* sound)
{
    mChannel = sound != nullptr ? sound->GetNextChannel() : nullptr;
    mUsers = 0;
}

void SoundLoop::Start()
{
    if (mChannel == nullptr)
        return;
    // A Start during the fade also lands here, since the count was already 0, and cancels it.
    if (++mUsers == 1)
    {
        mChannel->PlayLooping(mVolume);
        mLastPosition = -9999;
        mStopping = false;
    }
    mFadeVolume = mVolume;
}

void SoundLoop::Stop()
{
    if (mChannel == nullptr)
        return;
    --mUsers;
    if (mUsers == 0)
        mStopping = true;
    else if (mUsers < 0)
        mUsers = 0;
}

void SoundLoop::Update()
{
    if (mChannel == nullptr || !mStopping)
        return;
    // With mVolume 0.5 the fade takes about 20 updates.
    mFadeVolume -= mFadeStep;
    if (mFadeVolume <= 0.0f)
    {
        mFadeVolume = 0.0f;
        mChannel->Stop();
        mStopping = false;
    }
    else
        mChannel->SetVolume(mFadeVolume);
}
