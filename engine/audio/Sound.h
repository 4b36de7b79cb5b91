// Sound effects: one loaded sample played many times, overlapping itself through copies that share its
// data, handed out in turn. Loaded from the sound cache, an Ogg Vorbis file or a WAV file, in that order.
#pragma once

#include "engine/base/List.h"
#include "engine/base/String.h"

#include <cstdint>

namespace plat
{
class SoundBuffer;
struct BufferDesc;
} // namespace plat

// One playable copy of a sound; enrolled with gAudio for its whole life.
class SoundChannel
{
public:
    explicit SoundChannel(plat::SoundBuffer* buffer);
    virtual ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Restarts from the current position, once.
    void Play(float volume);
    void PlayLooping(float volume);
    void Stop();
    bool IsPlaying() const;
    uint32_t GetPosition() const;
    void SetVolume(float volume);
    void ResetFrequency();
    void SetFrequency(float hz);
    void SetFrequencyFactor(float factor);
    // Pauses nest; the last resume restarts a channel that was playing where it was.
    void Pause(bool pause);

    plat::SoundBuffer* mBuffer = nullptr;
    float mVolume = 1.0f;
    int32_t mPauseDepth = 0;
    uint32_t mSavedPosition = 0;
    bool mWasPlaying = false;
    bool mLooping = false;
    uint32_t mBaseFrequency = 44100;
};

class Sound
{
public:
    Sound();
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Called first by every play; an on-demand sound loads itself here.
    virtual void Prepare() {}

    // `name` is without extension; `copies` extra channels share the first one's data.
    void Load(const String& name, int copies);
    void LoadWav(const String& file, int copies);
    void LoadOgg(const String& file, int copies);
    bool LoadCache(const String& file, int copies);
    void SaveCache(const String& name, const plat::BufferDesc& desc, plat::SoundBuffer* buffer);

    void Play(float volume = 1.0f);
    void PlayAtRate(float rate, float volume = 1.0f);
    void PlayAtPitch(double semitones, float volume = 1.0f);
    // The next channel in turn, not played; null without a device or channels.
    SoundChannel* GetNextChannel();
    void Unload();

    // "cached\<name without extension>.cached".
    static String CachePath(const String& name);

    // SoundChannel pointers, owned.
    List mChannels;
    int32_t mNextChannel = 0;

private:
    SoundChannel* NextChannel();
    SoundChannel* ChannelToPlay();
    void MakeChannels(plat::SoundBuffer* buffer, int copies);
};
