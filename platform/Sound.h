// The sound device: static PCM buffers played by our own mixer into one output stream (44100 Hz, signed
// 16-bit, stereo), shaped like the DirectSound device the engine was written for.
//
// Buffers hold 1 or 2 channels of 8-bit unsigned or 16-bit signed PCM at 100..100000 Hz. Duplicates share
// the sample data and keep their own play state. A buffer plays once or looping; a one-shot buffer that
// reaches its end stops and returns to position 0. Volumes are in hundredths of a decibel (0 full,
// -10000 silent).
//
// Output backends: SDL audio, null (always succeeds, silent, nothing advances) and offline, where a test
// pulls the mixed samples with RenderAudio. The module music (platform/Music.h) mixes into the same output.
//
// Locking, one order everywhere, outermost first:
//   1. a caller's own lock (the engine's channel list), taken before any call here;
//   2. the output lock: open and close of the output;
//   3. SDL's device lock, which SDL takes in its open, pause and close, and holds while it runs our callback;
//   4. the mixer lock: every buffer's play state, the set of sources, the module music.
// So nothing opens or closes the output (CreateSoundDevice, a device's last Release, OpenAudioOutput,
// CloseAudioOutput, MusicInit, MusicFree) while holding the mixer lock, and the callback takes only the
// mixer lock. The silent music clock (platform/Music.h) takes only the mixer lock too.
#pragma once

#include <cstdint>
#include <string>

namespace plat
{

// Result codes with the values of the DirectSound codes the engine compares.
enum SoundResult : int32_t
{
    kSoundOk = 0,
    kSoundFailed = static_cast<int32_t>(0x80004005),
    kSoundOutOfMemory = static_cast<int32_t>(0x8007000E),
    kSoundInvalidParam = static_cast<int32_t>(0x80070057),
    kSoundBadFormat = static_cast<int32_t>(0x88780064),
    kSoundNoDriver = static_cast<int32_t>(0x88780078),
    kSoundUninitialized = static_cast<int32_t>(0x887800AA),
};

enum class AudioBackend
{
    Sdl,
    Null,
    Offline,
};

struct WaveFormat
{
    uint16_t formatTag = 1; // 1: PCM, the only one accepted
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

constexpr uint32_t kBufferFlagPrimary = 0x00000001;
constexpr uint32_t kBufferFlagStatic = 0x00000002;
constexpr uint32_t kBufferFlagFrequency = 0x00000020;
constexpr uint32_t kBufferFlagVolume = 0x00000080;

struct BufferDesc
{
    uint32_t size = 36;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

constexpr uint32_t kPlayLooping = 0x00000001;
constexpr uint32_t kStatusPlaying = 0x00000001;
constexpr uint32_t kStatusLooping = 0x00000004;
constexpr uint32_t kLockEntireBuffer = 0x00000002;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeMin = -10000;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 100000;
constexpr uint32_t kFrequencyOriginal = 0;
constexpr int kOutputRate = 44100;

class SoundBuffer
{
public:
    virtual ~SoundBuffer() = default;
    // Reference counted: the last Release frees the buffer (its data when no duplicate shares it).
    virtual uint32_t Release() = 0;
    virtual int32_t GetFormat(WaveFormat* out) = 0;
    virtual int32_t SetFormat(const WaveFormat* format) = 0;
    // Lock gives the one or two regions that cover `bytes` from `offset` (wrapping at the end), or the
    // whole buffer with kLockEntireBuffer. Any thread may lock; the data stays valid until Unlock.
    virtual int32_t Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                         uint32_t* secondBytes, uint32_t flags) = 0;
    virtual int32_t Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) = 0;
    // Starts from the current position (kPlayLooping to loop).
    virtual int32_t Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    // Stops and keeps the position.
    virtual int32_t Stop() = 0;
    virtual int32_t GetStatus(uint32_t* status) = 0;
    // Positions are in bytes; the write position is the play position.
    virtual int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual int32_t SetCurrentPosition(uint32_t position) = 0;
    virtual int32_t GetFrequency(uint32_t* hz) = 0;
    virtual int32_t SetFrequency(uint32_t hz) = 0;
    virtual int32_t GetVolume(int32_t* volume) = 0;
    virtual int32_t SetVolume(int32_t volume) = 0;
};

class SoundDevice
{
public:
    virtual ~SoundDevice() = default;
    // Releasing the device closes the output once no other client (music) uses it.
    virtual uint32_t Release() = 0;
    // Priority and normal levels both succeed: there is nothing to arbitrate.
    virtual int32_t SetCooperativeLevel(void* window, uint32_t level) = 0;
    // A primary buffer (kBufferFlagPrimary) only accepts a format; it plays nothing of its own.
    virtual int32_t CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out) = 0;
    virtual int32_t DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out) = 0;
};

// The backend used by the next open of the output (Sdl by default; SDL_AUDIODRIVER picks SDL's driver).
void SetAudioBackend(AudioBackend backend);
AudioBackend GetAudioBackend();
// SDL's audio driver for the Sdl backend by name ("dummy" runs the callback and discards the output);
// empty leaves the choice to SDL and SDL_AUDIODRIVER.
void SetSdlAudioDriver(const char* name);
// Opens the default device on the output; kSoundNoDriver when the output cannot be opened.
int32_t CreateSoundDevice(SoundDevice** out);
// Why the last open of the output failed, in the audio system's words; empty after a successful open.
std::string AudioOutputError();

// Mixes `frames` stereo frames into out (2 x frames samples) when the output is offline; silence when it
// is not open or not offline. Returns false when the offline output is not open.
bool RenderAudio(int16_t* out, int frames);

// Something else mixed into the output (module music). Mix adds `frames` stereo frames to acc, called
// with the mixer lock held.
class MixSource
{
public:
    virtual ~MixSource() = default;
    virtual void Mix(float* acc, int frames) = 0;
};

// Output clients: each successful open must be matched by a close. Open fails when the backend cannot
// start; a second open shares the running output.
bool OpenAudioOutput();
void CloseAudioOutput();
void AddMixSource(MixSource* source);
void RemoveMixSource(MixSource* source);

// The mixer lock (recursive). Holding it keeps the output from mixing, so a run of calls is heard at once.
void LockMixer();
void UnlockMixer();

} // namespace plat
