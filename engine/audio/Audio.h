// The audio device: the sound device and its primary buffer, the module music, the two user volumes
// with their saved values, and the lists of every sound channel and every music player that loaded a
// module. Channels join and leave the list under mLock (the loader thread creates them); the lock is
// always taken before any of the layer's audio locks (their one order is in platform/Sound.h).
#pragma once

#include "engine/base/List.h"
#include "platform/Messages.h"

#include <cstdint>
#include <mutex>

namespace plat
{
class SoundDevice;
class SoundBuffer;
} // namespace plat

class Music;
class SoundChannel;

class Audio
{
public:
    Audio() = default;
    virtual ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    void Init(plat::WindowHandle window);
    // Acts once per Init.
    void Shutdown();
    // Once an update: music fades.
    void Update();
    // Pauses (false) or resumes (true) music and sounds; pauses nest.
    void Activate(bool active);

    void SetSoundVolume(float volume, bool apply);
    void SetMusicVolume(float volume);
    void StopAllSounds();
    // Linear volume 0..1 to hundredths of a decibel: 0 at full volume, -10000 (silence) below -2333.
    static int VolumeToAttenuation(float volume);
    void LoadVolumes();
    void SaveVolumes();

    void AddChannel(SoundChannel* channel);
    void RemoveChannel(SoundChannel* channel);
    void AddMusic(Music* music);
    void RemoveMusic(Music* music);

    plat::WindowHandle mWindow = plat::WindowHandle::None;
    plat::SoundDevice* mDirectSound = nullptr;
    plat::SoundBuffer* mPrimaryBuffer = nullptr;
    // The short tone the layer's beep plays (refused keys, for instance); null without a device.
    plat::SoundBuffer* mBeepBuffer = nullptr;
    float mSoundVolume = 1.0f;
    float mMusicVolume = 0.75f;
    // Music players, not owned.
    List mMusicList;
    // Every existing SoundChannel, not owned.
    List mChannels;
    bool mVolumesLoaded = false;
    bool mShutDown = true;
    int32_t mPauseDepth = 0;
    std::recursive_mutex mLock;
};

extern Audio gAudio;
