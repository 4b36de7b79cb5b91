// One looping channel of a sound shared by several users: the first start plays it, the last stop fades
// it out over 40 updates. An object of the application's background manager.
#pragma once

#include "engine/Object.h"

#include <cstdint>

class Sound;
class SoundChannel;

class SoundLoop : public Object
{
public:
    SoundLoop();
    ~SoundLoop() override;

    // Takes the sound's next channel (not owned) and forgets every user.
    void SetSound(Sound* sound);
    void Start();
    void Stop();
    void Update() override;

    int32_t mUsers = 0;
    int32_t mLastPosition = -9999;
    bool mStopping = false;
    float mVolume = 1.0f;
    float mFadeVolume = 1.0f;
    float mFadeStep = 0.025f;
    SoundChannel* mChannel = nullptr;
};
