/*
 * Brings up the sound device and the music library, keeps the two master volumes, and passes
 * pause, volume and stop requests on to the registered channels and songs. Init opens the devices
 * first and loads the volumes last; Shutdown saves them, then releases what Init made along with
 * the channels' buffers. mLock guards the channel list, which channels enter and leave through
 * AddChannel and RemoveChannel.
 */
#include "engine/audio/Audio.h"

#include "engine/DebugLog.h"
#include "engine/audio/Music.h"
#include "engine/audio/Sound.h"
#include "engine/base/String.h"
#include "engine/files/Registry.h"
#include "platform/MessageBox.h"
#include "platform/Music.h"
#include "platform/Sound.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

const char kSite[] = "Audio";
const char kSoundKey[] = "Audio::SoundVolume";
const char kMusicKey[] = "Audio::MusicVolume";

String InitFailureReason(int32_t code)
{
    switch (code)
    {
    case 1:
        return "There is insufficent memory.";
    case 3:
        return "There is no available device driver... the device may already be in use.";
    case 6:
        return "The specified format is not supported by the device.";
    case 14:
        return "BASS has already been initialized.";
    case 21:
        return "The device has no 3D support.";
    case 23:
        return "The device number specified is invalid.";
    case -1:
        return "Some other mystery problem!";
    default:
        return FormatString("Unknown error code %d.", static_cast<int>(code));
    }
}

} // namespace

Audio::~Audio()
{
    Shutdown();
}

namespace
{
// A 120 ms tone at 880 Hz with soft ends, so the beep never clicks.
plat::SoundBuffer* MakeBeepBuffer(plat::SoundDevice* device)
{
    constexpr int kRate = 22050;
    // 22050 * 120 / 1000 gives 2646 samples, or 5292 bytes at 16 bits; the fade is 220 samples.
    constexpr int kSamples = kRate * 120 / 1000;
    constexpr int kFade = kRate * 10 / 1000;
    plat::WaveFormat format{1, 1, kRate, kRate * 2, 2, 16};
    plat::BufferDesc desc;
    desc.flags = plat::kBufferFlagStatic | plat::kBufferFlagVolume;
    desc.bufferBytes = kSamples * 2;
    desc.format = &format;
    plat::SoundBuffer* buffer = nullptr;
    if (device->CreateSoundBuffer(&desc, &buffer) != plat::kSoundOk || buffer == nullptr)
        return nullptr;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    if (buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, plat::kLockEntireBuffer) ==
            plat::kSoundOk &&
        first != nullptr)
    {
        int16_t* samples = static_cast<int16_t*>(first);
        const int count = static_cast<int>(firstBytes / 2);
        for (int i = 0; i < count; ++i)
        {
            // Distance to the nearer end: sample 110 plays at half level, the first and last at
            // zero, and the middle at the full 6000 of 32767.
            const int edge = std::min(i, count - 1 - i);
            const float envelope = edge < kFade ? static_cast<float>(edge) / kFade : 1.0f;
            const float phase = 2.0f * 3.14159265f * 880.0f * static_cast<float>(i) / kRate;
            samples[i] = static_cast<int16_t>(std::sin(phase) * envelope * 6000.0f);
        }
        buffer->Unlock(first, firstBytes, second, secondBytes);
    }
    return buffer;
}

// Rewound first, so a beep during a beep starts over. A sound volume of zero mutes it; other
// values do not scale it here.
void PlayBeep()
{
    plat::SoundBuffer* beep = gAudio.mBeepBuffer;
    if (beep == nullptr || gAudio.mSoundVolume == 0.0f)
        return;
    beep->Stop();
    beep->SetCurrentPosition(0);
    beep->Play(0, 0, 0);
}
} // namespace

// Clears the device pointers without releasing them, so an earlier Init must have been ended by
// Shutdown.
void Audio::Init(plat::WindowHandle window)
{
    mShutDown = false;
    mWindow = window;
    mPauseDepth = 0;
    mDirectSound = nullptr;
    mPrimaryBuffer = nullptr;

    plat::SoundDevice* device = nullptr;
    if (plat::CreateSoundDevice(&device) == plat::kSoundOk && device != nullptr)
    {
        mDirectSound = device;
        constexpr uint32_t kPriority = 2;
        constexpr uint32_t kNormal = 1;
        // Only the priority level goes on to set the primary buffer's format; when it is refused,
        // the normal level is requested and the format is left as it is.
        if (device->SetCooperativeLevel(nullptr, kPriority) != plat::kSoundOk)
            device->SetCooperativeLevel(nullptr, kNormal);
        else
        {
            plat::BufferDesc desc;
            desc.size = 20;
            desc.flags = plat::kBufferFlagPrimary;
            if (device->CreateSoundBuffer(&desc, &mPrimaryBuffer) == plat::kSoundOk &&
                mPrimaryBuffer != nullptr)
            {
                plat::WaveFormat format{1, 2, 44100, 176400, 4, 16};
                mPrimaryBuffer->SetFormat(&format);
            }
        }
    }

    if (mDirectSound != nullptr)
    {
        mBeepBuffer = MakeBeepBuffer(mDirectSound);
        plat::SetBeepHandler(mBeepBuffer != nullptr ? PlayBeep : nullptr);
    }

    // Without the sound output the music plays on the silent device, so songs still go on and end in time.
    const bool onOutput = plat::MusicInit(plat::kMusicDeviceOutput);
    // The silent device is tried only when the output failed, so the message box below appears
    // only when both did.
    if (!onOutput && plat::MusicInit(plat::kMusicDeviceSilent))
    {
        const std::string why = plat::AudioOutputError();
        gDebugLog.Log("Music plays silently: there is no sound output (%s)",
                      why.empty() ? InitFailureReason(plat::kMusicErrorDriver).c_str() : why.c_str());
    }
    else if (!onOutput)
    {
        String text;
        text.Format(
            "The BASS music interface could not initialize because:\n\n[%s]\n\nMusic will not play during "
            "the game.",
            InitFailureReason(plat::MusicErrorCode()).c_str());
        plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), "Music Interface Error",
                             plat::BoxButtons::Ok);
    }
    plat::MusicStart();
    // Comes after the music library is set up, as loading also applies the music volume to it.
    LoadVolumes();
}

// The destructor calls this too, and mShutDown turns a second call into nothing. The volumes are
// saved before anything is torn down, and the device goes after the buffers made from it.
void Audio::Shutdown()
{
    if (mShutDown)
        return;
    SaveVolumes();
    plat::MusicFree();
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        LIST_LOOP(SoundChannel, channel, mChannels, kSite, 0)
        {
            if (channel->mBuffer != nullptr)
                channel->mBuffer->Release();
            channel->mBuffer = nullptr;
        }
        mChannels.Clear();
    }
    // Unhooked before its buffer is released, so no beep can reach a freed one.
    plat::SetBeepHandler(nullptr);
    if (mBeepBuffer != nullptr)
        mBeepBuffer->Release();
    mBeepBuffer = nullptr;
    if (mPrimaryBuffer != nullptr)
        mPrimaryBuffer->Release();
    mPrimaryBuffer = nullptr;
    if (mDirectSound != nullptr)
        mDirectSound->Release();
    mDirectSound = nullptr;
    mWindow = plat::WindowHandle::None;
    mShutDown = true;
}

void Audio::Update()
{
    LIST_LOOP(Music, music, mMusicList, kSite, 1)
    music->Update();
}

// mPauseDepth counts unmatched deactivations and stops at zero, but each call is passed on
// whatever the depth: after two deactivations the first activation already sends Pause(false).
void Audio::Activate(bool active)
{
    if (active)
    {
        if (mPauseDepth > 0)
            --mPauseDepth;
    }
    else
        ++mPauseDepth;
    LIST_LOOP(Music, music, mMusicList, kSite, 2)
    music->Pause(!active);
    std::lock_guard<std::recursive_mutex> lock(mLock);
    LIST_LOOP(SoundChannel, channel, mChannels, kSite, 3)
    channel->Pause(!active);
}

void Audio::SetSoundVolume(float volume, bool apply)
{
    mSoundVolume = volume;
    if (!apply)
        return;
    // mLock is recursive, so a channel that calls back into Audio from this loop can lock it again
    // on the same thread.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    LIST_LOOP(SoundChannel, channel, mChannels, kSite, 4)
    channel->SetVolume(channel->mVolume);
}

void Audio::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    // 0.75 becomes 75. NaN fails both comparisons and ends as 0.
    float scaled = volume * 100.0f;
    // Clamped before the conversion, which is undefined outside int's range.
    plat::MusicSetGlobalVolume(scaled >= 100.0f ? 100 : (scaled > 0.0f ? static_cast<int>(scaled) : 0));
}

void Audio::StopAllSounds()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    LIST_LOOP(SoundChannel, channel, mChannels, kSite, 5)
    channel->Stop();
}

// Volume 1 gives 0, 0.5 gives -605, and 0 reaches exactly -2333, which fails the test and becomes
// -10000; volumes above 1 are held at 0.
int Audio::VolumeToAttenuation(float volume)
{
    double a = std::trunc((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    // NaN and negative volumes fall through to silence.
    if (a > -2333.0)
        return a > 0.0 ? 0 : static_cast<int>(a);
    return -10000;
}

// Missing keys are given their defaults before the read, 1.0 for sound and 0.75 for music, so the
// values read are set ones.
void Audio::LoadVolumes()
{
    Registry registry;
    registry.Load(kSettingsFile);
    if (registry.Find(kSoundKey) == nullptr)
        registry.SetFloat(kSoundKey, 1.0f);
    if (registry.Find(kMusicKey) == nullptr)
        registry.SetFloat(kMusicKey, 0.75f);
    float sound = registry.GetFloat(kSoundKey);
    float music = registry.GetFloat(kMusicKey);
    registry.Close();
    SetSoundVolume(sound, true);
    SetMusicVolume(music);
    mVolumesLoaded = true;
}

void Audio::SaveVolumes()
{
    // Until LoadVolumes has run, the members do not hold the stored settings, and saving them
    // would overwrite those.
    if (!mVolumesLoaded)
        return;
    Registry registry;
    registry.Load(kSettingsFile);
    registry.SetFloat(kSoundKey, mSoundVolume);
    registry.SetFloat(kMusicKey, mMusicVolume);
    registry.Close();
}

void Audio::AddChannel(SoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mChannels.Add(channel);
}

void Audio::RemoveChannel(SoundChannel* channel)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mChannels.Remove(channel);
}

void Audio::AddMusic(Music* music)
{
    // A song listed twice would be updated and paused twice per call.
    if (mMusicList.Find(music) < 0)
        mMusicList.Add(music);
}

void Audio::RemoveMusic(Music* music)
{
    mMusicList.Remove(music);
}
