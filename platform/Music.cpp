#include "platform/Music.h"

#include "platform/Files.h"
#include "platform/Sound.h"
#include "platform/Thread.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat
{
namespace
{

struct Module
{
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    openmpt_module* mod = nullptr;
    MusicState state = MusicState::Stopped;
    int volume = 100;
};

openmpt_module* CreateModule(const std::vector<uint8_t>& bytes, int* error)
{
    // The library plays every song through to its end at load to time its sub-songs; nothing here asks
    // for sub-songs or durations, and seeking by order and row does not need them.
    static const openmpt_module_initial_ctl kCtls[] = {{"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    int err = 0;
    openmpt_module* mod =
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &err, nullptr, kCtls);
    if (error != nullptr)
        *error = err;
    return mod;
}

// libopenmpt leaves headroom for modules of many loud channels; ours are few and soft, so they are lifted
// 3 dB to sit beside the sound effects at full volume.
constexpr float kModuleGain = 1.4125f;

// The game's module holds every song and is well under a megabyte; a larger file is not ours.
constexpr size_t kMaxModuleFileSize = 64 * 1024 * 1024;

// Under the mixer lock; kept across MusicFree like the library's other settings.
int gGlobalVolume = 100;
// Handles are never reused, so a player left from before a MusicFree cannot reach a later module.
uint32_t gNextHandle = 1;

struct MixerLock
{
    MixerLock() { LockMixer(); }
    ~MixerLock() { UnlockMixer(); }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;
};

// The silent device's clock: a thread that, every few milliseconds, renders the music due since its last
// turn and throws it away. It takes only the mixer lock, never together with its own wake lock, and is
// stopped without the mixer lock held, since it may be waiting for it.
class SilentClock
{
public:
    bool Start(MixSource* music)
    {
        mStop = false;
        return mThread.Start([this, music] { Run(music); });
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mWake);
            mStop = true;
        }
        mWakeUp.notify_all();
        mThread.Join();
    }

private:
    static constexpr auto kTurn = std::chrono::milliseconds(10);
    static constexpr int kChunk = 1024;
    // A process stopped for longer (a debugger, a suspended machine) goes on from where the music was
    // rather than racing through what it missed.
    static constexpr uint64_t kMostBehind = kOutputRate / 2;

    void Run(MixSource* music)
    {
        SetCurrentThreadName("silent music");
        using Steady = std::chrono::steady_clock;
        const Steady::time_point start = Steady::now();
        uint64_t done = 0; // frames rendered since start
        std::vector<float> scratch(static_cast<size_t>(kChunk) * 2);
        std::unique_lock<std::mutex> wake(mWake);
        while (!mWakeUp.wait_for(wake, kTurn, [this] { return mStop; }))
        {
            wake.unlock();
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start);
            const uint64_t due = static_cast<uint64_t>(micros.count()) * kOutputRate / 1000000;
            if (due - done > kMostBehind)
                done = due - kMostBehind;
            while (done < due)
            {
                const int frames = static_cast<int>(std::min<uint64_t>(kChunk, due - done));
                std::fill(scratch.begin(), scratch.end(), 0.0f);
                {
                    MixerLock lock;
                    music->Mix(scratch.data(), frames);
                }
                done += static_cast<uint64_t>(frames);
            }
            wake.lock();
        }
    }

    Thread mThread;
    std::mutex mWake;
    std::condition_variable mWakeUp;
    bool mStop = false; // (mWake)
};

class MusicMixer final : public MixSource
{
public:
    void Mix(float* acc, int frames) override
    {
        mScratch.resize(static_cast<size_t>(frames) * 2);
        float global = static_cast<float>(gGlobalVolume) / 100.0f;
        for (auto& [handle, m] : mModules)
        {
            if (m.state != MusicState::Playing || m.mod == nullptr)
                continue;
            float gain = 32768.0f * kModuleGain * global * static_cast<float>(m.volume) / 100.0f;
            size_t got = openmpt_module_read_interleaved_float_stereo(
                m.mod, kOutputRate, static_cast<size_t>(frames), mScratch.data());
            for (size_t i = 0; i < got * 2; ++i)
                acc[i] += mScratch[i] * gain;
            if (got < static_cast<size_t>(frames))
                m.state = MusicState::Stopped; // the end of a song that does not loop
        }
    }

    std::map<uint32_t, Module> mModules;
    // On the silent device; null on the output.
    std::unique_ptr<SilentClock> mSilent;

private:
    std::vector<float> mScratch;
};

// Under the mixer lock.
MusicMixer* gMusic = nullptr;
int32_t gError = kMusicOk;
std::atomic<bool> gSilentRefused{false};

bool Fail(int32_t code)
{
    gError = code;
    return false;
}

Module* Find(uint32_t handle)
{
    if (gMusic == nullptr)
    {
        gError = kMusicErrorInit;
        return nullptr;
    }
    auto it = gMusic->mModules.find(handle);
    if (it == gMusic->mModules.end())
    {
        gError = kMusicErrorHandle;
        return nullptr;
    }
    return &it->second;
}

} // namespace

bool MusicInit(int device)
{
    {
        MixerLock lock;
        if (gMusic != nullptr)
            return Fail(kMusicErrorAlready);
        if (device != kMusicDeviceSilent && device != kMusicDeviceOutput)
            return Fail(kMusicErrorDevice);
    }
    // The output opens, and the silent clock starts, outside the mixer lock (the order in platform/Sound.h).
    auto music = std::make_unique<MusicMixer>();
    if (device == kMusicDeviceOutput)
    {
        if (!OpenAudioOutput())
        {
            MixerLock lock;
            return Fail(kMusicErrorDriver);
        }
    }
    else
    {
        music->mSilent = std::make_unique<SilentClock>();
        if (gSilentRefused || !music->mSilent->Start(music.get()))
        {
            MixerLock lock;
            return Fail(kMusicErrorMemory);
        }
    }
    {
        MixerLock lock;
        if (gMusic == nullptr)
        {
            gMusic = music.release();
            if (gMusic->mSilent == nullptr)
                AddMixSource(gMusic);
            gError = kMusicOk;
            return true;
        }
        Fail(kMusicErrorAlready);
    }
    // Another thread started the music meanwhile.
    if (music->mSilent != nullptr)
        music->mSilent->Stop();
    else
        CloseAudioOutput();
    return false;
}

void SetSilentMusicRefusedForTests(bool refused)
{
    gSilentRefused = refused;
}

bool MusicStart()
{
    MixerLock lock;
    if (gMusic == nullptr)
        return Fail(kMusicErrorInit);
    gError = kMusicOk;
    return true;
}

void MusicFree()
{
    MusicMixer* music = nullptr;
    {
        MixerLock lock;
        music = gMusic;
        if (music == nullptr)
            return;
        if (music->mSilent == nullptr)
            RemoveMixSource(music);
        gMusic = nullptr;
    }
    // Neither the silent clock's join nor the output's close may wait with the mixer lock held.
    const bool onOutput = music->mSilent == nullptr;
    if (!onOutput)
        music->mSilent->Stop();
    for (auto& [handle, m] : music->mModules)
        openmpt_module_destroy(m.mod);
    delete music;
    if (onOutput)
        CloseAudioOutput();
}

int32_t MusicErrorCode()
{
    MixerLock lock;
    return gError;
}

bool ModuleCutShort(const uint8_t* bytes, size_t size)
{
    static const char kXm[] = "Extended Module: ";
    if (bytes == nullptr || size < 60 || memcmp(bytes, kXm, sizeof kXm - 1) != 0)
        return false;
    auto u16 = [&](uint64_t at)
    { return at + 2 <= size ? static_cast<uint64_t>(bytes[at] | (bytes[at + 1] << 8)) : 0; };
    auto u32 = [&](uint64_t at) { return at + 4 <= size ? u16(at) | (u16(at + 2) << 16) : 0; };
    if (size < 80)
        return true;
    const uint64_t patterns = u16(70);
    const uint64_t instruments = u16(72);
    uint64_t at = 60 + u32(60);
    for (uint64_t i = 0; i < patterns; ++i)
    {
        if (at + 9 > size)
            return true;
        at += u32(at) + u16(at + 7);
    }
    for (uint64_t i = 0; i < instruments; ++i)
    {
        if (at + 4 > size)
            return true;
        const uint64_t headerSize = u32(at);
        const uint64_t samples = headerSize >= 29 ? u16(at + 27) : 0;
        const uint64_t sampleHeader = samples > 0 && headerSize >= 33 ? u32(at + 29) : 40;
        at += headerSize;
        uint64_t data = 0;
        for (uint64_t s = 0; s < samples; ++s)
        {
            if (at + 4 > size)
                return true;
            data += u32(at);
            at += std::max<uint64_t>(sampleHeader, 4);
        }
        at += data;
        if (at > size)
            return true;
    }
    return at > size;
}

uint32_t MusicLoad(const std::string& file, bool* cutShort)
{
    if (cutShort != nullptr)
        *cutShort = false;
    {
        MixerLock lock;
        if (gMusic == nullptr)
            return Fail(kMusicErrorInit), 0;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    ReadFailure failure = ReadFailure::None;
    if (!ReadWholeFile(file, *bytes, kMaxModuleFileSize, &failure))
    {
        MixerLock lock;
        return Fail(failure == ReadFailure::TooLarge ? kMusicErrorFormat : kMusicErrorFileOpen), 0;
    }
    // A file no loader knows is turned away before the library builds its player for it.
    if (openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, bytes->data(), bytes->size(),
                                  bytes->size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
                                  nullptr, nullptr, nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE)
    {
        MixerLock lock;
        return Fail(kMusicErrorFormat), 0;
    }
    int err = 0;
    openmpt_module* mod = CreateModule(*bytes, &err);
    if (cutShort != nullptr && mod != nullptr)
        *cutShort = ModuleCutShort(bytes->data(), bytes->size());
    MixerLock lock;
    if (mod == nullptr)
        return Fail(err == OPENMPT_ERROR_OUT_OF_MEMORY ? kMusicErrorMemory : kMusicErrorFormat), 0;
    if (gMusic == nullptr)
    {
        openmpt_module_destroy(mod);
        return Fail(kMusicErrorInit), 0;
    }
    uint32_t handle = gNextHandle++;
    if (gNextHandle == 0)
        gNextHandle = 1;
    Module& m = gMusic->mModules[handle];
    m.bytes = std::move(bytes);
    m.mod = mod;
    gError = kMusicOk;
    return handle;
}

bool MusicPlay(uint32_t handle, uint32_t position, bool loop, bool reset)
{
    MixerLock lock;
    Module* m = Find(handle);
    if (m == nullptr)
        return false;
    if (reset)
    {
        // Seeking replays the orders before the target; a fresh state then starts it from the module's
        // own speed, tempo and global volume.
        int err = 0;
        openmpt_module* fresh = CreateModule(*m->bytes, &err);
        if (fresh == nullptr)
            return Fail(err == OPENMPT_ERROR_OUT_OF_MEMORY ? kMusicErrorMemory : kMusicErrorUnknown);
        openmpt_module_destroy(m->mod);
        m->mod = fresh;
    }
    openmpt_module_set_repeat_count(m->mod, loop ? -1 : 0);
    openmpt_module_set_position_order_row(m->mod, static_cast<int32_t>(position & 0xFFFF),
                                          static_cast<int32_t>(position >> 16));
    m->state = MusicState::Playing;
    gError = kMusicOk;
    return true;
}

bool MusicStop(uint32_t handle)
{
    MixerLock lock;
    Module* m = Find(handle);
    if (m == nullptr)
        return false;
    m->state = MusicState::Stopped;
    gError = kMusicOk;
    return true;
}

bool MusicFreeModule(uint32_t handle)
{
    MixerLock lock;
    Module* m = Find(handle);
    if (m == nullptr)
        return false;
    openmpt_module_destroy(m->mod);
    gMusic->mModules.erase(handle);
    gError = kMusicOk;
    return true;
}

bool MusicPause(uint32_t handle)
{
    MixerLock lock;
    Module* m = Find(handle);
    if (m == nullptr)
        return false;
    if (m->state != MusicState::Playing)
        return Fail(kMusicErrorUnknown);
    m->state = MusicState::Paused;
    gError = kMusicOk;
    return true;
}

bool MusicResume(uint32_t handle)
{
    MixerLock lock;
    Module* m = Find(handle);
    if (m == nullptr)
        return false;
    if (m->state != MusicState::Paused)
        return Fail(kMusicErrorUnknown);
    m->state = MusicState::Playing;
    gError = kMusicOk;
    return true;
}

bool MusicSetVolume(uint32_t handle, int volume)
{
    MixerLock lock;
    Module* m = Find(handle);
    if (m == nullptr)
        return false;
    if (volume < 0 || volume > 100)
        return Fail(kMusicErrorUnknown);
    m->volume = volume;
    gError = kMusicOk;
    return true;
}

void MusicSetGlobalVolume(int volume)
{
    MixerLock lock;
    gGlobalVolume = std::clamp(volume, 0, 100);
}

int MusicGetGlobalVolume()
{
    MixerLock lock;
    return gGlobalVolume;
}

MusicState MusicGetState(uint32_t handle)
{
    MixerLock lock;
    Module* m = Find(handle);
    return m != nullptr ? m->state : MusicState::Stopped;
}

uint32_t MusicGetPosition(uint32_t handle)
{
    MixerLock lock;
    Module* m = Find(handle);
    if (m == nullptr)
        return 0xFFFFFFFFu;
    gError = kMusicOk;
    if (m->mod == nullptr)
        return 0;
    const auto order = static_cast<uint32_t>(openmpt_module_get_current_order(m->mod));
    const auto row = static_cast<uint32_t>(openmpt_module_get_current_row(m->mod));
    return (order & 0xFFFFu) | (row << 16);
}

int MusicGetVolume(uint32_t handle)
{
    MixerLock lock;
    Module* m = Find(handle);
    return m != nullptr ? m->volume : 0;
}

void MusicBegin()
{
    LockMixer();
}

void MusicCommit()
{
    UnlockMixer();
}

} // namespace plat
