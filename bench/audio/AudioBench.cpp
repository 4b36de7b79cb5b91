// Mixing 32 looping voices (44100 Hz, 16-bit stereo, each at half volume) into 441000 output frames: our
// mixer against SDL2_mixer, both driven the same way, by SDL's audio thread on its disk driver writing to
// /dev/null with no delay, in 1024-frame blocks, in the same run. SDL2_mixer can only run behind an SDL
// audio device, so this is the one way both can run alike. A hook on the audio thread after each mixed
// block (SDL2_mixer's post-mix hook, a mix source of ours) clocks the run there: from the first block after
// the voices start until 441000 more frames are mixed, in wall time and in the audio thread's CPU time,
// which a busy machine disturbs less. Our mixer alone on its offline output is timed too, for reference
// (what the driver thread adds), and not compared. The ratios (SDL2_mixer / ours, medians when repeated)
// are printed at the end: above 1 means ours is faster.
#include "bench/BenchMedians.h"
#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace
{

constexpr int kVoices = 32;
constexpr int kFrames = 441000;
constexpr int kVoiceFrames = 44100;
constexpr int kBlock = 1024;

std::vector<int16_t> VoiceSamples(int voice)
{
    std::vector<int16_t> s(static_cast<size_t>(kVoiceFrames) * 2);
    for (int i = 0; i < kVoiceFrames; ++i)
    {
        double t = static_cast<double>(i) / 44100.0;
        s[2 * i] = static_cast<int16_t>(3000 * std::sin(2 * 3.14159265 * (220 + 10 * voice) * t));
        s[2 * i + 1] = static_cast<int16_t>(3000 * std::sin(2 * 3.14159265 * (330 + 10 * voice) * t));
    }
    return s;
}

// SDL's disk driver as the output of both sides: the audio thread runs the mixer as fast as it can.
void UseDiskDriver()
{
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The clock of one run, kept by the audio thread; Wait returns once the run is mixed.
class MixClock
{
public:
    void Arm()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mArmed = true;
        mStarted = false;
        mDone = false;
        mFrames = 0;
    }
    // After each mixed block, on the audio thread. The block that starts the clock is not counted.
    void Block(int frames)
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mArmed)
            return;
        if (!mStarted)
        {
            mStarted = true;
            mCpuStart = ThreadCpuSeconds();
            mWallStart = WallSeconds();
            return;
        }
        mFrames += frames;
        if (mFrames < kFrames)
            return;
        mCpu = ThreadCpuSeconds() - mCpuStart;
        mWall = WallSeconds() - mWallStart;
        mArmed = false;
        mDone = true;
        mWake.notify_one();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mLock);
        mWake.wait(lock, [this] { return mDone; });
    }
    double Wall() const { return mWall; }
    double Cpu() const { return mCpu; }

private:
    std::mutex mLock;
    std::condition_variable mWake;
    bool mArmed = false;
    bool mStarted = false;
    bool mDone = false;
    int64_t mFrames = 0;
    double mCpuStart = 0, mWallStart = 0, mCpu = 0, mWall = 0;
};

MixClock gClock;

constexpr const char* kCpuCounter = "audio thread CPU ms";

void Record(benchmark::State& state, double cpuSeconds)
{
    state.counters[kCpuCounter] = benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

// Our voices: 32 looping buffers on an open sound device.
struct OurVoices
{
    bool Open(plat::AudioBackend backend)
    {
        plat::SetAudioBackend(backend);
        if (plat::CreateSoundDevice(&device) != plat::kSoundOk)
            return false;
        plat::WaveFormat format{1, 2, 44100, 176400, 4, 16};
        for (int v = 0; v < kVoices; ++v)
        {
            plat::BufferDesc desc{36, 0xAA, kVoiceFrames * 4, 0, &format};
            plat::SoundBuffer* b = nullptr;
            device->CreateSoundBuffer(&desc, &b);
            void* p1 = nullptr;
            uint32_t n1 = 0;
            b->Lock(0, 0, &p1, &n1, nullptr, nullptr, plat::kLockEntireBuffer);
            std::vector<int16_t> samples = VoiceSamples(v);
            std::memcpy(p1, samples.data(), n1);
            b->Unlock(p1, n1, nullptr, 0);
            b->SetVolume(-602); // half amplitude, as SDL2_mixer's volume 64 of 128
            buffers.push_back(b);
        }
        return true;
    }
    void Play()
    {
        for (plat::SoundBuffer* b : buffers)
        {
            b->SetCurrentPosition(0);
            b->Play(0, 0, plat::kPlayLooping);
        }
    }
    void Stop()
    {
        for (plat::SoundBuffer* b : buffers)
            b->Stop();
    }
    ~OurVoices()
    {
        for (plat::SoundBuffer* b : buffers)
            b->Release();
        if (device != nullptr)
            device->Release();
    }
    plat::SoundDevice* device = nullptr;
    std::vector<plat::SoundBuffer*> buffers;
};

class BlockHook : public plat::MixSource
{
public:
    void Mix(float*, int frames) override { gClock.Block(frames); }
};

void OurMixer(benchmark::State& state)
{
    UseDiskDriver();
    plat::SetSdlAudioDriver("disk");
    OurVoices voices;
    if (!voices.Open(plat::AudioBackend::Sdl))
    {
        state.SkipWithError("our output could not open SDL's disk driver");
        return;
    }
    BlockHook hook;
    plat::AddMixSource(&hook);
    double cpu = 0;
    for (auto _ : state)
    {
        plat::LockMixer();
        voices.Play();
        gClock.Arm();
        plat::UnlockMixer();
        gClock.Wait();
        plat::LockMixer();
        voices.Stop();
        plat::UnlockMixer();
        state.SetIterationTime(gClock.Wall());
        cpu += gClock.Cpu();
    }
    Record(state, cpu);
    plat::RemoveMixSource(&hook);
    plat::SetSdlAudioDriver(nullptr);
}

void SDLCALL AfterMix(void*, Uint8*, int len)
{
    gClock.Block(len / 4);
}

void SdlMixer(benchmark::State& state)
{
    UseDiskDriver();
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBlock) != 0)
    {
        state.SkipWithError("SDL2_mixer could not open the disk driver");
        return;
    }
    Mix_AllocateChannels(kVoices);
    std::vector<std::vector<int16_t>> samples;
    std::vector<Mix_Chunk*> chunks;
    for (int v = 0; v < kVoices; ++v)
    {
        samples.push_back(VoiceSamples(v));
        Mix_Chunk* c = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.back().data()), kVoiceFrames * 4);
        Mix_VolumeChunk(c, 64);
        chunks.push_back(c);
    }
    Mix_SetPostMix(AfterMix, nullptr);
    double cpu = 0;
    for (auto _ : state)
    {
        SDL_LockAudio();
        for (int v = 0; v < kVoices; ++v)
            Mix_PlayChannel(v, chunks[static_cast<size_t>(v)], -1);
        gClock.Arm();
        SDL_UnlockAudio();
        gClock.Wait();
        Mix_HaltChannel(-1);
        state.SetIterationTime(gClock.Wall());
        cpu += gClock.Cpu();
    }
    Record(state, cpu);
    Mix_SetPostMix(nullptr, nullptr);
    for (Mix_Chunk* c : chunks)
        Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Reference only: the same voices pulled straight from our offline output on this thread.
void OurMixerOffline(benchmark::State& state)
{
    OurVoices voices;
    if (!voices.Open(plat::AudioBackend::Offline))
    {
        state.SkipWithError("no offline output");
        return;
    }
    voices.Play();
    std::vector<int16_t> out(kBlock * 2);
    for (auto _ : state)
    {
        for (int done = 0; done < kFrames; done += kBlock)
            plat::RenderAudio(out.data(), std::min(kBlock, kFrames - done));
        benchmark::DoNotOptimize(out.data());
    }
    voices.Stop();
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        mTimes.Take(runs);
    }
    void PrintRatio() const
    {
        const bench::RunTimes* ours = mTimes.Find("OurMixer/min_time:1.000/manual_time");
        const bench::RunTimes* theirs = mTimes.Find("SdlMixer/min_time:1.000/manual_time");
        const bench::RunTimes* offline = mTimes.Find("OurMixerOffline/min_time:1.000");
        std::printf("\n32 voices into %d frames (%s), both mixers on SDL's audio thread (disk driver):\n",
                    kFrames, mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        if (ours != nullptr && theirs != nullptr)
        {
            const auto cpu = [](const bench::RunTimes* t)
            {
                const auto it = t->counters.find(kCpuCounter);
                return it != t->counters.end() ? it->second : 0.0;
            };
            std::printf(
                "  wall time          ours %8.2f ms   SDL2_mixer %8.2f ms   SDL2_mixer / ours = %.2f\n",
                ours->real, theirs->real, theirs->real / ours->real);
            if (cpu(ours) > 0 && cpu(theirs) > 0)
                std::printf(
                    "  audio thread CPU   ours %8.2f ms   SDL2_mixer %8.2f ms   SDL2_mixer / ours = %.2f\n",
                    cpu(ours), cpu(theirs), cpu(theirs) / cpu(ours));
            std::printf("  (above 1: ours is faster)\n");
        }
        if (offline != nullptr)
            std::printf("  reference, not compared: ours offline on this thread %.2f ms\n", offline->real);
    }

private:
    bench::MedianTimes mTimes;
};

} // namespace

BENCHMARK(OurMixer)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(SdlMixer)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(OurMixerOffline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
