/*
 * Mixes sound buffers and outside sources into 16-bit stereo for SDL's audio callback or for a
 * caller that pulls it through RenderAudio. A Device holds the output open and creates Buffers;
 * secondary ones enter themselves in a global list. MixOutput walks that list, each playing Buffer
 * adding its samples to a float accumulator at its own rate and gain, then the sources add theirs
 * and the sum is clipped. The mixer lock guards lists and play state, the output lock the counted
 * opening and closing.
 */
#include "platform/Sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat
{
namespace
{

// The order of the audio locks is in platform/Sound.h: the output lock, then SDL's device lock, then the
// mixer lock. SDL's audio thread holds its device lock while the callback takes the mixer lock, and closing
// the SDL device waits for that thread, so neither the output lock nor any SDL audio call may be reached
// with the mixer lock held.
std::recursive_mutex gMixerLock;
std::mutex gOutputLock;   // open and close of the output; never held by the callback
std::string gOutputError; // (output lock)
// The backend for the next opening. gOpenBackend holds the one now open, so changing the choice
// meanwhile does not make the close act on the wrong one.
std::atomic<AudioBackend> gBackend{AudioBackend::Sdl};
AudioBackend gOpenBackend = AudioBackend::Null;
// How many holders the open output has; the first opens it and the last closes it. Under the
// output lock.
int gClients = 0;
SDL_AudioDeviceID gSdlDevice = 0;
// Atomic because RenderAudio reads it without the output lock.
std::atomic<bool> gOfflineOpen{false};

class Buffer;
std::vector<Buffer*> gBuffers;    // every secondary buffer (mixer lock)
// Not owned: a source must be removed before it is destroyed.
std::vector<MixSource*> gSources; // (mixer lock)
// Two floats per frame, kept between calls so that its memory is reused.
std::vector<float> gAccumulator;  // (mixer lock)

// Samples and format, shared by a buffer and its duplicates, so bytes written through one are
// heard in the others.
struct SampleData
{
    std::vector<uint8_t> bytes;
    WaveFormat format;
};

// A format that passes has a blockAlign of 1 to 4, which the mixer divides by: two channels of 16
// bits give 4. avgBytesPerSec is not checked; CreateSoundBuffer works it out again.
bool ValidFormat(const WaveFormat& f)
{
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= kFrequencyMin &&
           f.samplesPerSec <= kFrequencyMax &&
           f.blockAlign == static_cast<uint32_t>(f.channels) * f.bitsPerSample / 8;
}

// Volume counts hundredths of a decibel, so -2000 gives a gain of 0.1 and 0 gives 1. The minimum
// gives exactly 0, which MixInto tests for to skip the sample work.
float GainOf(int32_t volume)
{
    if (volume <= kVolumeMin)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// One frame in 32.32 fixed point: the step of a buffer that runs at the output rate.
constexpr uint64_t kOne = uint64_t{1} << 32;

template <class T> float SampleAt(const T* data, uint64_t index)
{
    // Unsigned 8-bit samples rest at 128. They are brought to the 16-bit range, 0 to -32768 and
    // 255 to 32512, so both widths mix at the same level.
    if constexpr (sizeof(T) == 1)
        return (static_cast<float>(data[index]) - 128.0f) * 256.0f;
    else
        return static_cast<float>(data[index]);
}

// One sample at a time: the whole of a run without SIMD, and the tail of one with it.
template <class T, int C> void AddRunScalar(float* dst, const T* src, int from, int frames, float gain)
{
    for (int k = from; k < frames; ++k)
    {
        float l = SampleAt(src, static_cast<uint64_t>(k) * C) * gain;
        float r = C == 2 ? SampleAt(src, static_cast<uint64_t>(k) * C + 1) * gain : l;
        dst[2 * k] += l;
        dst[2 * k + 1] += r;
    }
}

#if defined(__SSE2__)
// Eight 16-bit samples as two vectors of floats, times the gain. Every lane does what the scalar form
// does to its sample (convert, multiply, later add), so the sums come out the same to the bit.
inline void Widen(__m128i s, __m128 gain, __m128& lo, __m128& hi)
{
    // Pairing each sample with itself puts it in the top half of a 32-bit lane, and the arithmetic
    // shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE and then -2.
    lo = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16)), gain);
    hi = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16)), gain);
}

// The low eight unsigned 8-bit samples as 16-bit ones, (x - 128) * 256: exactly the scalar form's value.
inline __m128i Lift(__m128i s)
{
    // Flipping the top bit subtracts 128, and placing the byte above a zero byte multiplies by
    // 256: 200 becomes 0x48, then 0x4800, which is 18432 or 72 * 256.
    return _mm_unpacklo_epi8(_mm_setzero_si128(), _mm_xor_si128(s, _mm_set1_epi8(static_cast<char>(0x80))));
}

inline void Accumulate(float* dst, __m128 v)
{
    // Unaligned access, because a run may start at any frame of the accumulator.
    _mm_storeu_ps(dst, _mm_add_ps(_mm_loadu_ps(dst), v));
}

// Four frames of mono: each sample to both sides.
inline void AccumulateMono(float* dst, __m128 v)
{
    Accumulate(dst, _mm_unpacklo_ps(v, v));
    Accumulate(dst + 4, _mm_unpackhi_ps(v, v));
}

// Eight frames a step.
template <class T, int C> int AddRunSimd(float* dst, const T* src, int frames, float gain)
{
    const __m128 g = _mm_set1_ps(gain);
    int k = 0;
    // Only whole groups of eight are done and their count is returned: of 21 frames, 16 are added
    // here and AddRunScalar does the other 5.
    for (; k + 8 <= frames; k += 8)
    {
        const T* at = src + k * C;
        float* out = dst + 2 * k;
        __m128 a, b;
        if constexpr (sizeof(T) == 2)
        {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            Widen(s, g, a, b);
            if constexpr (C == 2)
            {
                Accumulate(out, a);
                Accumulate(out + 4, b);
                __m128 c, d;
                // Eight stereo frames are sixteen samples, so a second load is needed.
                Widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)), g, c, d);
                Accumulate(out + 8, c);
                Accumulate(out + 12, d);
            }
            else
            {
                AccumulateMono(out, a);
                AccumulateMono(out + 8, b);
            }
        }
        else if constexpr (C == 2)
        {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            Widen(Lift(s), g, a, b);
            Accumulate(out, a);
            Accumulate(out + 4, b);
            __m128 c, d;
            // Lift reads only the low eight bytes, so the upper eight are moved down first.
            Widen(Lift(_mm_unpackhi_epi64(s, s)), g, c, d);
            Accumulate(out + 8, c);
            Accumulate(out + 12, d);
        }
        else
        {
            // Loads just eight bytes, one per frame; a full 16-byte load could read past the end
            // of the data.
            Widen(Lift(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))), g, a, b);
            AccumulateMono(out, a);
            AccumulateMono(out + 8, b);
        }
    }
    return k;
}
#endif

// Adds a run of frames at the output rate, where the mixer spends its time.
template <class T, int C> void AddRun(float* dst, const T* src, int frames, float gain)
{
    // Without SSE2 this stays 0 and the scalar loop takes the whole run.
    int done = 0;
#if defined(__SSE2__)
    done = AddRunSimd<T, C>(dst, src, frames, gain);
#endif
    AddRunScalar<T, C>(dst, src, done, frames, gain);
}

// Linear between each frame and the next for a run of frames that all have a next; the position after.
template <class T, int C>
uint64_t Resample(float* dst, const T* data, int frames, uint64_t position, uint64_t step, float gain)
{
    for (int k = 0; k < frames; ++k)
    {
        // The high half of the position is the frame and the low half the fraction. At 3.5 this
        // gives frame 3 and t 0.5, so the output is midway between frames 3 and 4.
        const uint64_t at = position >> 32;
        const float t = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        for (int c = 0; c < C; ++c)
        {
            const float a = SampleAt(data, at * C + c);
            const float b = SampleAt(data, (at + 1) * C + c);
            const float v = (a + (b - a) * t) * gain;
            dst[2 * k + c] += v;
            // Mono adds the same value to the right side.
            if (C == 1)
                dst[2 * k + 1] += v;
        }
        position += step;
    }
    return position;
}

// The sum to 16-bit output, clipped, fractions cut toward zero.
void ToOutput(const float* acc, int16_t* out, int samples)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 top = _mm_set1_ps(32767.0f);
    const __m128 bottom = _mm_set1_ps(-32768.0f);
    for (; i + 8 <= samples; i += 8)
    {
        // Clipped before the conversion: a float beyond the int range converts to the lowest int,
        // so a very loud positive sum would come out as -32768.
        const __m128i lo = _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(_mm_loadu_ps(acc + i), top), bottom));
        const __m128i hi = _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(_mm_loadu_ps(acc + i + 4), top), bottom));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
    }
#endif
    for (; i < samples; ++i)
    {
        float v = acc[i];
        // Same clipping for the samples left over, before the cast, which is undefined for values
        // outside int.
        out[i] =
            static_cast<int16_t>(v >= 32767.0f ? 32767 : (v <= -32768.0f ? -32768 : static_cast<int>(v)));
    }
}

// A reference-counted sound with its own position, rate and volume over shared sample data. A
// secondary buffer is in gBuffers from construction to destruction; the primary one only carries a
// format and is not mixed.
class Buffer final : public SoundBuffer
{
public:
    Buffer(std::shared_ptr<SampleData> data, bool primary) : mData(std::move(data)), mPrimary(primary)
    {
        mFrequency = mData->format.samplesPerSec;
        if (!mPrimary)
        {
            std::lock_guard<std::recursive_mutex> lock(gMixerLock);
            gBuffers.push_back(this);
        }
    }
    ~Buffer() override
    {
        if (!mPrimary)
        {
            // Taking the lock waits for a mix running on another thread, so the audio callback
            // cannot reach a buffer that is being destroyed.
            std::lock_guard<std::recursive_mutex> lock(gMixerLock);
            gBuffers.erase(std::remove(gBuffers.begin(), gBuffers.end(), this), gBuffers.end());
        }
    }

    uint32_t Release() override
    {
        // Kept in a local because no member may be read after the delete.
        uint32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t GetFormat(WaveFormat* out) override
    {
        if (out == nullptr)
            return kSoundInvalidParam;
        *out = mData->format;
        return kSoundOk;
    }
    int32_t SetFormat(const WaveFormat* format) override
    {
        if (!mPrimary)
            return kSoundInvalidParam;
        if (format == nullptr || !ValidFormat(*format))
            return kSoundBadFormat;
        // Stored for GetFormat alone; the output keeps its own rate and layout.
        mData->format = *format;
        return kSoundOk;
    }
    // Hands out pointers straight into the sample data, which is treated as a ring. With 1000
    // bytes, offset 900 and 300 wanted, the first part is the 100 bytes at 900 and the second the
    // 200 bytes at the start.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                 uint32_t* secondBytes, uint32_t flags) override
    {
        if (first == nullptr || firstBytes == nullptr || mPrimary)
            return kSoundInvalidParam;
        uint32_t size = static_cast<uint32_t>(mData->bytes.size());
        if (flags & kLockEntireBuffer)
        {
            offset = 0;
            bytes = size;
        }
        if (offset >= size || bytes == 0 || bytes > size)
            return kSoundInvalidParam;
        uint8_t* base = mData->bytes.data();
        uint32_t head = std::min(bytes, size - offset);
        *first = base + offset;
        *firstBytes = head;
        if (second != nullptr)
            *second = head < bytes ? base : nullptr;
        if (secondBytes != nullptr)
            *secondBytes = bytes - head;
        // A range that wraps needs somewhere to report its second part, so it fails without one.
        if (head < bytes && second == nullptr)
            return kSoundInvalidParam;
        return kSoundOk;
    }
    // Nothing to write back, since Lock gave out the data itself.
    int32_t Unlock(void*, uint32_t, void*, uint32_t) override { return kSoundOk; }
    int32_t Play(uint32_t, uint32_t, uint32_t flags) override
    {
        if (mPrimary)
            return kSoundOk;
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        // The position is left alone: a buffer already playing carries on, and only its looping
        // changes.
        mPlaying = true;
        mLooping = (flags & kPlayLooping) != 0;
        return kSoundOk;
    }
    int32_t Stop() override
    {
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        // The position stays, so a later Play resumes from here; SetCurrentPosition(0) rewinds.
        mPlaying = false;
        mLooping = false;
        return kSoundOk;
    }
    int32_t GetStatus(uint32_t* status) override
    {
        if (status == nullptr)
            return kSoundInvalidParam;
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        *status = (mPlaying ? kStatusPlaying : 0) | (mPlaying && mLooping ? kStatusLooping : 0);
        return kSoundOk;
    }
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        // Whole frames turned into bytes, the fraction dropped: frame 10 of 16-bit stereo is byte
        // 40. Play and write position are the same here.
        uint32_t bytes = static_cast<uint32_t>(mPosition >> 32) * mData->format.blockAlign;
        if (play != nullptr)
            *play = bytes;
        if (write != nullptr)
            *write = bytes;
        return kSoundOk;
    }
    int32_t SetCurrentPosition(uint32_t position) override
    {
        if (mPrimary)
            return kSoundInvalidParam;
        if (position >= mData->bytes.size())
            return kSoundInvalidParam;
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        // Rounded down to the start of a frame: with 4-byte frames, position 10 becomes frame 2,
        // byte 8.
        mPosition = static_cast<uint64_t>(position / mData->format.blockAlign) << 32;
        return kSoundOk;
    }
    int32_t GetFrequency(uint32_t* hz) override
    {
        if (hz == nullptr)
            return kSoundInvalidParam;
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        *hz = mFrequency;
        return kSoundOk;
    }
    int32_t SetFrequency(uint32_t hz) override
    {
        if (hz == kFrequencyOriginal)
            hz = mData->format.samplesPerSec;
        if (hz < kFrequencyMin || hz > kFrequencyMax || mPrimary)
            return kSoundInvalidParam;
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        mFrequency = hz;
        return kSoundOk;
    }
    int32_t GetVolume(int32_t* volume) override
    {
        if (volume == nullptr)
            return kSoundInvalidParam;
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        *volume = mVolume;
        return kSoundOk;
    }
    int32_t SetVolume(int32_t volume) override
    {
        if (volume < kVolumeMin || volume > kVolumeMax)
            return kSoundInvalidParam;
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        mVolume = volume;
        // Worked out once here, so the mixer needs no pow for each block.
        mGain = GainOf(volume);
        return kSoundOk;
    }

    // Makes a stopped buffer at position 0 that shares the samples and takes over rate and volume.
    Buffer* Duplicate()
    {
        // It enters gBuffers before its settings are copied, which does no harm: a stopped buffer
        // adds nothing to a mix.
        Buffer* copy = new Buffer(mData, false);
        std::lock_guard<std::recursive_mutex> lock(gMixerLock);
        copy->mFrequency = mFrequency;
        copy->mVolume = mVolume;
        copy->mGain = mGain;
        return copy;
    }

    // Mixer lock held.
    void MixInto(float* acc, int frames)
    {
        if (!mPlaying)
            return;
        const WaveFormat& f = mData->format;
        // Whole frames only; 1002 bytes of 4-byte frames count as 250 and the last 2 bytes are not
        // played.
        const uint64_t count = mData->bytes.size() / f.blockAlign;
        // Happens for a duplicate of the primary buffer, whose data is empty. Stopping here keeps
        // a count of 0 out of the modulo and the count - 1 below.
        if (count == 0)
        {
            mPlaying = false;
            mPosition = 0;
            return;
        }
        if (mGain == 0.0f)
        {
            // Silent, but time still passes.
            Advance(frames, count);
            return;
        }
        if (f.bitsPerSample == 16)
        {
            if (f.channels == 2)
                MixFrames<int16_t, 2>(acc, frames, count);
            else
                MixFrames<int16_t, 1>(acc, frames, count);
        }
        else if (f.channels == 2)
            MixFrames<uint8_t, 2>(acc, frames, count);
        else
            MixFrames<uint8_t, 1>(acc, frames, count);
    }

private:
    // How far the position moves per output frame, in 32.32 fixed point: exactly kOne at the
    // output rate, twice that at double the rate.
    uint64_t Step() const { return (static_cast<uint64_t>(mFrequency) << 32) / kOutputRate; }

    // Moves time on without touching samples, with the same loop and stop rules as MixFrames, so a
    // muted buffer stays in step and still ends.
    void Advance(int frames, uint64_t count)
    {
        uint64_t end = count << 32;
        mPosition += Step() * static_cast<uint64_t>(frames);
        if (mPosition >= end)
        {
            if (mLooping)
                mPosition %= end;
            else
            {
                mPlaying = false;
                mPosition = 0;
            }
        }
    }

    // Adds one block to acc, taking the cheapest of three ways for each stretch: a plain run at
    // the output rate, a resampled run, or a single frame at the end of the data. Each way moves i
    // and mPosition together, and the loop then looks again.
    template <class T, int C> void MixFrames(float* acc, int frames, uint64_t count)
    {
        const T* data = reinterpret_cast<const T*>(mData->bytes.data());
        const float gain = mGain;
        const uint64_t step = Step();
        const uint64_t end = count << 32;
        int i = 0;
        while (i < frames)
        {
            // Tested before samples are read, so the ways below may rely on a position inside the
            // data. A one-shot sound stops here and leaves the rest of the block as it was.
            if (mPosition >= end)
            {
                if (!mLooping)
                {
                    mPlaying = false;
                    mPosition = 0;
                    return;
                }
                mPosition %= end;
            }
            // The fraction must be 0 too: after a change of frequency a buffer can run at the
            // output rate and still lie between two frames.
            if (step == kOne && (mPosition & 0xFFFFFFFFu) == 0)
            {
                // Same rate as the output: a straight run up to the end of the data.
                uint64_t at = mPosition >> 32;
                // Ends at whichever comes first, the data or the block. The minimum is taken in 64
                // bits, and being no more than frames it fits an int.
                int run = static_cast<int>(std::min<uint64_t>(count - at, static_cast<uint64_t>(frames - i)));
                AddRun<T, C>(acc + 2 * i, data + at * C, run, gain);
                i += run;
                mPosition += static_cast<uint64_t>(run) << 32;
                continue;
            }
            // Resampled: linear between this frame and the next. Below the last frame the next is the one
            // after, so a run up to there needs no tests on the way.
            const uint64_t last = (count - 1) << 32;
            if (mPosition < last)
            {
                // The division rounds up to count the outputs that start before the last frame.
                // With 10 frames, position 7 and step 0.75 it gives 3, for 7, 7.75 and 8.5; the
                // next, 9.25, is left to the code below.
                const uint64_t reach = (last - mPosition + step - 1) / step;
                const int run =
                    static_cast<int>(std::min<uint64_t>(reach, static_cast<uint64_t>(frames - i)));
                mPosition = Resample<T, C>(acc + 2 * i, data, run, mPosition, step, gain);
                i += run;
                continue;
            }
            // The last frame leads to the first again when looping.
            uint64_t at = mPosition >> 32;
            // A one-shot sound has nothing after its last frame, so it holds that value.
            uint64_t next = at + 1 < count ? at + 1 : (mLooping ? 0 : at);
            float t = static_cast<float>(mPosition & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            for (int c = 0; c < 2; ++c)
            {
                // Mono reads its one channel for both sides.
                int ch = C == 2 ? c : 0;
                float a = SampleAt(data, at * C + ch);
                float b = SampleAt(data, next * C + ch);
                acc[2 * i + c] += (a + (b - a) * t) * gain;
            }
            ++i;
            mPosition += step;
        }
    }

    std::shared_ptr<SampleData> mData;
    // The creator holds the first reference.
    std::atomic<uint32_t> mRefs{1};
    bool mPrimary;
    // Play state, under the mixer lock.
    bool mPlaying = false;
    bool mLooping = false;
    uint64_t mPosition = 0; // frames, 32.32 fixed point
    uint32_t mFrequency = 0;
    int32_t mVolume = 0;
    float mGain = 1.0f;
};

// Makes one block. The lock is held throughout, so a change to a buffer takes effect between
// blocks and not inside one.
void MixOutput(int16_t* out, int frames)
{
    std::lock_guard<std::recursive_mutex> lock(gMixerLock);
    // Sets the sums to zero; memory is allocated only when a block is larger than those before.
    gAccumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
    float* acc = gAccumulator.data();
    for (size_t b = 0; b < gBuffers.size(); ++b)
        gBuffers[b]->MixInto(acc, frames);
    // A source must add to acc, which already holds the buffers' sums. It runs with the mixer lock
    // held, and as the lock is recursive it may call buffer methods.
    for (MixSource* source : gSources)
        source->Mix(acc, frames);
    ToOutput(acc, out, frames * 2);
}

void SDLCALL OutputCallback(void*, Uint8* stream, int len)
{
    // A frame is two 16-bit samples, so 4096 bytes are 1024 frames.
    MixOutput(reinterpret_cast<int16_t*>(stream), len / 4);
}

// Call with the output lock held, as a failure writes gOutputError. Offline only raises a flag and
// Null starts nothing, so both succeed.
bool OpenBackend(AudioBackend backend)
{
    if (backend == AudioBackend::Offline)
    {
        gOfflineOpen = true;
        return true;
    }
    if (backend == AudioBackend::Null)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        gOutputError = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = OutputCallback;
    SDL_AudioSpec have{};
    // The last 0 allows no changes to the format: SDL converts if the hardware differs, so the
    // callback can count on 16-bit stereo at kOutputRate.
    gSdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (gSdlDevice == 0)
    {
        gOutputError = SDL_GetError();
        // Undoes the successful init, as CloseBackend is not called after a failed open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; the callback runs from here on.
    SDL_PauseAudioDevice(gSdlDevice, 0);
    return true;
}

void CloseBackend(AudioBackend backend)
{
    if (backend == AudioBackend::Offline)
        gOfflineOpen = false;
    if (backend != AudioBackend::Sdl)
        return;
    // The callback takes the mixer lock: closing waits for it, so the lock must not be held here.
    SDL_CloseAudioDevice(gSdlDevice);
    gSdlDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Reference-counted maker of buffers. Each Device stands for one client of the output, opened in
// CreateSoundDevice and given back with its last reference.
class Device final : public SoundDevice
{
public:
    uint32_t Release() override
    {
        uint32_t left = --mRefs;
        if (left == 0)
        {
            CloseAudioOutput();
            delete this;
        }
        return left;
    }
    int32_t SetCooperativeLevel(void*, uint32_t) override { return kSoundOk; }
    int32_t CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out) override
    {
        if (desc == nullptr || out == nullptr)
            return kSoundInvalidParam;
        *out = nullptr;
        auto data = std::make_shared<SampleData>();
        if (desc->flags & kBufferFlagPrimary)
        {
            // The primary buffer has no samples, only the output's format: two 16-bit channels, 4
            // bytes a frame.
            data->format = WaveFormat{1, 2, kOutputRate, kOutputRate * 4, 4, 16};
            *out = new Buffer(std::move(data), true);
            return kSoundOk;
        }
        if (desc->format == nullptr || !ValidFormat(*desc->format))
            return kSoundBadFormat;
        // At least 4 bytes make one whole frame even in the largest format, 16-bit stereo.
        if (desc->bufferBytes < 4 || desc->bufferBytes > 0x0FFFFFFF)
            return kSoundInvalidParam;
        data->format = *desc->format;
        // Worked out here, since ValidFormat does not check the caller's figure.
        data->format.avgBytesPerSec = data->format.samplesPerSec * data->format.blockAlign;
        try
        {
            // Starts as silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
            data->bytes.assign(desc->bufferBytes, data->format.bitsPerSample == 8 ? 0x80 : 0);
        }
        catch (const std::bad_alloc&)
        {
            return kSoundOutOfMemory;
        }
        *out = new Buffer(std::move(data), false);
        return kSoundOk;
    }
    int32_t DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out) override
    {
        if (original == nullptr || out == nullptr)
            return kSoundInvalidParam;
        *out = nullptr;
        // Only buffers made here have data to share; another SoundBuffer implementation gives null
        // and is refused.
        Buffer* buffer = dynamic_cast<Buffer*>(original);
        if (buffer == nullptr)
            return kSoundInvalidParam;
        *out = buffer->Duplicate();
        return kSoundOk;
    }

private:
    std::atomic<uint32_t> mRefs{1};
};

} // namespace

void SetAudioBackend(AudioBackend backend)
{
    // Takes effect at the next opening; an output that is open keeps its backend.
    gBackend = backend;
}

AudioBackend GetAudioBackend()
{
    return gBackend;
}

void SetSdlAudioDriver(const char* name)
{
    // The program's choice wins over SDL_AUDIODRIVER from the environment.
    if (name != nullptr)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

bool OpenAudioOutput()
{
    std::lock_guard<std::mutex> lock(gOutputLock);
    if (gClients > 0)
    {
        // Later clients share the running output, even if another backend has been chosen since.
        ++gClients;
        return true;
    }
    AudioBackend backend = gBackend;
    gOutputError.clear();
    if (!OpenBackend(backend))
    {
        // Callers get a reason even when the backend left none.
        if (gOutputError.empty())
            gOutputError = "the output did not start";
        return false;
    }
    gOpenBackend = backend;
    gClients = 1;
    return true;
}

void CloseAudioOutput()
{
    std::lock_guard<std::mutex> lock(gOutputLock);
    // A close without a matching open is ignored, so the count cannot fall below 0.
    if (gClients == 0 || --gClients > 0)
        return;
    CloseBackend(gOpenBackend);
}

int32_t CreateSoundDevice(SoundDevice** out)
{
    if (out == nullptr)
        return kSoundInvalidParam;
    *out = nullptr;
    // The Device is made only after the open succeeded, because its last Release closes the output
    // once.
    if (!OpenAudioOutput())
        return kSoundNoDriver;
    *out = new Device;
    return kSoundOk;
}

std::string AudioOutputError()
{
    std::lock_guard<std::mutex> lock(gOutputLock);
    return gOutputError;
}

// Lets the caller's own thread pull the mix when the offline backend is open. With no frames asked
// for it only tells whether that is so.
bool RenderAudio(int16_t* out, int frames)
{
    if (frames <= 0)
        return gOfflineOpen;
    if (!gOfflineOpen)
    {
        // The caller gets silence and not stale memory: 4 bytes per frame.
        std::memset(out, 0, static_cast<size_t>(frames) * 4);
        return false;
    }
    MixOutput(out, frames);
    return true;
}

void AddMixSource(MixSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(gMixerLock);
    gSources.push_back(source);
}

void RemoveMixSource(MixSource* source)
{
    // Waits for a mix running on another thread, so after the return that thread no longer uses
    // the source.
    std::lock_guard<std::recursive_mutex> lock(gMixerLock);
    gSources.erase(std::remove(gSources.begin(), gSources.end(), source), gSources.end());
}

// Lets a caller make several changes that the mixer sees together. Buffer methods may be called
// meanwhile, as the lock is recursive; the same thread must call UnlockMixer once for each
// LockMixer.
void LockMixer()
{
    gMixerLock.lock();
}

void UnlockMixer()
{
    gMixerLock.unlock();
}

} // namespace plat
