// Mixing 32 looping voices (44100 Hz, 16-bit stereo, each at half volume) into 441000 output frames: our
// mixer on its offline output against SDL2_mixer on SDL's disk driver writing to /dev/null with no delay,
// in the same run. The ratio (SDL2_mixer time / ours) is printed at the end: above 1 means ours is faster.
#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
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

double gOurs = 0;
double gTheirs = 0;

void OurMixer(benchmark::State& state)
{
    plat::SetAudioBackend(plat::AudioBackend::Offline);
    plat::SoundDevice* device = nullptr;
    if (plat::CreateSoundDevice(&device) != plat::kSoundOk)
    {
        state.SkipWithError("no offline output");
        return;
    }
    plat::WaveFormat format{1, 2, 44100, 176400, 4, 16};
    std::vector<plat::SoundBuffer*> buffers;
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
        b->Play(0, 0, plat::kPlayLooping);
        buffers.push_back(b);
    }
    std::vector<int16_t> out(kBlock * 2);
    for (auto _ : state)
    {
        for (int done = 0; done < kFrames; done += kBlock)
            plat::RenderAudio(out.data(), std::min(kBlock, kFrames - done));
        benchmark::DoNotOptimize(out.data());
    }
    for (plat::SoundBuffer* b : buffers)
        b->Release();
    device->Release();
}

std::atomic<int64_t> gMixed{0};

void SDLCALL CountFrames(void*, Uint8*, int len)
{
    gMixed += len / 4;
}

void SdlMixer(benchmark::State& state)
{
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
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
    Mix_SetPostMix(CountFrames, nullptr);
    for (auto _ : state)
    {
        Mix_Pause(-1);
        SDL_LockAudio();
        for (int v = 0; v < kVoices; ++v)
            Mix_PlayChannel(v, chunks[static_cast<size_t>(v)], -1);
        gMixed = 0;
        auto start = std::chrono::steady_clock::now();
        SDL_UnlockAudio();
        while (gMixed < kFrames)
            std::this_thread::yield();
        auto end = std::chrono::steady_clock::now();
        Mix_HaltChannel(-1);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Mix_SetPostMix(nullptr, nullptr);
    for (Mix_Chunk* c : chunks)
        Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Keeps the fastest time per iteration of each side for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
        {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            double t = r.GetAdjustedRealTime();
            double& best = r.benchmark_name().find("SdlMixer") == 0 ? gTheirs : gOurs;
            if (best == 0 || t < best)
                best = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(OurMixer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SdlMixer)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gOurs > 0 && gTheirs > 0)
        std::printf("32 voices into %d frames: SDL2_mixer / ours = %.2f (above 1: ours is faster)\n", kFrames,
                    gTheirs / gOurs);
    benchmark::Shutdown();
    return 0;
}
