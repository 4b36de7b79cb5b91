// The sound device's mixer, heard through the offline output.
#include "platform/Files.h"
#include "platform/Music.h"
#include "platform/Sound.h"
#include "tests/audio/TestModule.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace plat;

namespace
{

// Each test has its own device. Buffers from Make belong to the fixture, so a test that releases
// one itself must also take it out of mBuffers.
class Mixer : public testing::Test
{
protected:
    void SetUp() override
    {
        SetAudioBackend(AudioBackend::Offline);
        ASSERT_EQ(CreateSoundDevice(&mDevice), kSoundOk);
    }
    void TearDown() override
    {
        // Buffers go before the device that made them, and the backend is switched only once both
        // are released.
        for (SoundBuffer* b : mBuffers)
            b->Release();
        mDevice->Release();
        SetAudioBackend(AudioBackend::Sdl);
    }

    // A buffer whose every sample is `value` (16-bit) or `value8` (8-bit).
    SoundBuffer* Make(int channels, int bits, uint32_t rate, uint32_t frames, int value)
    {
        WaveFormat f{1,
                     static_cast<uint16_t>(channels),
                     rate,
                     0,
                     static_cast<uint16_t>(channels * bits / 8),
                     static_cast<uint16_t>(bits)};
        // Filled in afterwards because it needs the block size: 16-bit stereo at 44100 is 4 *
        // 44100 = 176400.
        f.avgBytesPerSec = f.blockAlign * rate;
        BufferDesc desc{36, 0xAA, frames * f.blockAlign, 0, &f};
        SoundBuffer* b = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &b), kSoundOk);
        // An ASSERT can't be used in a function that returns a value, so a failed creation is
        // handed back as null.
        if (b == nullptr)
            return nullptr;
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, kLockEntireBuffer), kSoundOk);
        // Counts samples, not frames, so both sides of a stereo buffer are filled. Locking the
        // entire buffer from offset 0 puts it all in the first region.
        for (uint32_t i = 0; i < n1 / (bits / 8); ++i)
        {
            if (bits == 16)
                static_cast<int16_t*>(p1)[i] = static_cast<int16_t>(value);
            else
                static_cast<uint8_t*>(p1)[i] = static_cast<uint8_t>(value);
        }
        b->Unlock(p1, n1, p2, n2);
        // Kept in order of creation: tests reach their first buffer as mBuffers[0].
        mBuffers.push_back(b);
        return b;
    }

    // Offline, playback moves on only by the frames pulled here, so the tests can count positions
    // exactly.
    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(RenderAudio(out.data(), frames));
        return out;
    }

    static bool Playing(SoundBuffer* b)
    {
        uint32_t status = 0;
        b->GetStatus(&status);
        return (status & kStatusPlaying) != 0;
    }

    // Output frames until the first silent frame.
    static int Heard(const std::vector<int16_t>& out)
    {
        // Both sides must be zero to count as silence, so this works for buffers with a nonzero
        // value. With no silent frame the result is the full length.
        for (size_t i = 0; i < out.size(); i += 2)
            if (out[i] == 0 && out[i + 1] == 0)
                return static_cast<int>(i / 2);
        return static_cast<int>(out.size() / 2);
    }

    SoundDevice* mDevice = nullptr;
    std::vector<SoundBuffer*> mBuffers;
};

TEST_F(Mixer, VolumeInHundredthsOfDecibels)
{
    struct Case
    {
        int32_t volume;
        int expected;
    };
    // The gain is 10^(volume / 2000): -600 gives 0.5012 and so 5012 from 10000, -2000 gives a
    // tenth, and -6000 a thousandth. At -10000 the result is below one step and comes out as 0.
    for (Case c : {Case{0, 10000}, Case{-600, 5012}, Case{-2000, 1000}, Case{-6000, 10}, Case{-10000, 0}})
    {
        SoundBuffer* b = Make(1, 16, 44100, 64, 10000);
        ASSERT_EQ(b->SetVolume(c.volume), kSoundOk);
        b->Play(0, 0, 0);
        std::vector<int16_t> out = Render(8);
        EXPECT_NEAR(out[0], c.expected, 1) << c.volume;
        EXPECT_EQ(out[0], out[1]) << "mono plays on both sides";
        // Only 8 of the 64 frames have been played, so without the stop this voice would add to
        // the next case.
        b->Stop();
    }
    SoundBuffer* b = mBuffers[0];
    // 0 is the top of the range: volume can only weaken a buffer, never amplify it.
    EXPECT_EQ(b->SetVolume(1), kSoundInvalidParam);
    EXPECT_EQ(b->SetVolume(-10001), kSoundInvalidParam);
}

TEST_F(Mixer, FrequencySetsRateAndPitch)
{
    struct Case
    {
        uint32_t hz;
        int heard;
    };
    // Frames heard are 441 * 44100 / hz: half the rate doubles the length to 882, and twice the
    // rate gives 220.5, hence the tolerance of one.
    for (Case c : {Case{44100, 441}, Case{22050, 882}, Case{88200, 221}, Case{11025, 1764}})
    {
        SoundBuffer* b = Make(1, 16, 44100, 441, 1000);
        ASSERT_EQ(b->SetFrequency(c.hz), kSoundOk);
        b->Play(0, 0, 0);
        // 4000 frames outlast the slowest case of 1764, so each buffer has ended before its state
        // is checked.
        std::vector<int16_t> out = Render(4000);
        EXPECT_NEAR(Heard(out), c.heard, 1) << c.hz;
        EXPECT_FALSE(Playing(b));
        // Starts at 1 so that the 0 expected below has to be written by the call.
        uint32_t pos = 1;
        b->GetCurrentPosition(&pos, nullptr);
        EXPECT_EQ(pos, 0u) << "a one-shot returns to its start";
    }
    SoundBuffer* b = mBuffers[0];
    // The accepted rates run from 100 to 100000, both included.
    EXPECT_EQ(b->SetFrequency(99), kSoundInvalidParam);
    EXPECT_EQ(b->SetFrequency(100001), kSoundInvalidParam);
    EXPECT_EQ(b->SetFrequency(kFrequencyOriginal), kSoundOk);
    uint32_t hz = 0;
    b->GetFrequency(&hz);
    EXPECT_EQ(hz, 44100u);
}

TEST_F(Mixer, SampleFormatsAndClipping)
{
    // 8-bit unsigned: 0xC0 is +64 steps, i.e. +16384 in 16-bit terms.
    SoundBuffer* b8 = Make(2, 8, 44100, 32, 0xC0);
    b8->Play(0, 0, 0);
    std::vector<int16_t> out = Render(4);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], 16384);
    // Most of its 32 frames are still to come and would add to the stereo check.
    b8->Stop();

    // A stereo buffer keeps its sides apart.
    SoundBuffer* st = Make(2, 16, 44100, 32, 0);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // Locks 8 bytes, two stereo frames, and writes only the first. A range that doesn't pass the
    // buffer's end needs no second region, so null is given for it.
    ASSERT_EQ(st->Lock(0, 8, &p1, &n1, nullptr, nullptr, 0), kSoundOk);
    static_cast<int16_t*>(p1)[0] = 1200;
    static_cast<int16_t*>(p1)[1] = -700;
    st->Unlock(p1, n1, nullptr, 0);
    // This one may be left playing: its remaining frames are zero and add nothing to the sums
    // below.
    st->Play(0, 0, 0);
    out = Render(2);
    EXPECT_EQ(out[0], 1200);
    EXPECT_EQ(out[1], -700);

    // Loud voices over each other clip instead of wrapping.
    Make(1, 16, 44100, 32, 30000)->Play(0, 0, 0);
    Make(1, 16, 44100, 32, 30000)->Play(0, 0, 0);
    out = Render(4);
    // 30000 + 30000 = 60000 doesn't fit 16 bits and must stop at 32767.
    EXPECT_EQ(out[2], 32767);
    // Four voices are needed because the two positive ones are still playing: 2 * 30000 - 4 *
    // 30000 = -60000, which stops at -32768.
    Make(1, 16, 44100, 32, -30000)->Play(0, 0, 0);
    Make(1, 16, 44100, 32, -30000)->Play(0, 0, 0);
    Make(1, 16, 44100, 32, -30000)->Play(0, 0, 0);
    Make(1, 16, 44100, 32, -30000)->Play(0, 0, 0);
    out = Render(4);
    EXPECT_EQ(out[0], -32768);
}

TEST_F(Mixer, OtherFormatsAreRefused)
{
    struct Case
    {
        WaveFormat format;
        int32_t result;
    };
    // Fields are tag, channels, rate, bytes a second, bytes a frame and bits. Two of the accepted
    // rows sit on the rate limits of 100 and 100000. Each refused row breaks one rule: the tag,
    // three or no channels, 24 bits, a rate just outside the limits, or, in the last, 2 bytes a
    // frame where 16-bit stereo needs 4.
    const Case cases[] = {
        {{1, 1, 44100, 88200, 2, 16}, kSoundOk},          {{1, 2, 100, 200, 2, 8}, kSoundOk},
        {{1, 2, 100000, 400000, 4, 16}, kSoundOk},        {{2, 1, 44100, 88200, 2, 16}, kSoundBadFormat},
        {{1, 3, 44100, 264600, 6, 16}, kSoundBadFormat},  {{1, 0, 44100, 0, 0, 16}, kSoundBadFormat},
        {{1, 1, 44100, 132300, 3, 24}, kSoundBadFormat},  {{1, 1, 99, 198, 2, 16}, kSoundBadFormat},
        {{1, 1, 100001, 200002, 2, 16}, kSoundBadFormat}, {{1, 2, 44100, 88200, 2, 16}, kSoundBadFormat},
    };
    for (const Case& c : cases)
    {
        BufferDesc desc{36, 0xAA, 64, 0, &c.format};
        SoundBuffer* b = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &b), c.result)
            << c.format.formatTag << " " << c.format.channels << " " << c.format.samplesPerSec << " "
            << c.format.bitsPerSample;
        // The pointer must stay null when creation is refused.
        EXPECT_EQ(b != nullptr, c.result == kSoundOk);
        if (b != nullptr)
            b->Release();
    }
    WaveFormat ok{1, 1, 44100, 88200, 2, 16};
    // With a good format an empty buffer is a wrong parameter, while a missing format counts as a
    // bad one.
    BufferDesc empty{36, 0xAA, 0, 0, &ok};
    SoundBuffer* b = nullptr;
    EXPECT_EQ(mDevice->CreateSoundBuffer(&empty, &b), kSoundInvalidParam);
    BufferDesc none{36, 0xAA, 64, 0, nullptr};
    EXPECT_EQ(mDevice->CreateSoundBuffer(&none, &b), kSoundBadFormat);
}

TEST_F(Mixer, LockGivesTwoRegionsAcrossTheEnd)
{
    SoundBuffer* b = Make(1, 16, 44100, 100, 0);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The buffer has 200 bytes, so 40 from offset 180 split into 20 up to the end and 20 from the
    // start. The second region begins at the buffer's first byte, which puts the first one 180
    // bytes after it.
    ASSERT_EQ(b->Lock(180, 40, &p1, &n1, &p2, &n2, 0), kSoundOk);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 20u);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 180);
    // An offset equal to the size is already outside, and so is a length one byte over it.
    EXPECT_EQ(b->Lock(200, 4, &p1, &n1, &p2, &n2, 0), kSoundInvalidParam);
    EXPECT_EQ(b->Lock(0, 201, &p1, &n1, &p2, &n2, 0), kSoundInvalidParam);
}

TEST_F(Mixer, DuplicatesShareDataAndPlayOverEachOther)
{
    SoundBuffer* a = Make(1, 16, 44100, 100, 0);
    SoundBuffer* dup = nullptr;
    ASSERT_EQ(mDevice->DuplicateSoundBuffer(a, &dup), kSoundOk);
    mBuffers.push_back(dup);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // Filled only after the duplicate was made: a duplicate with data of its own would stay
    // silent.
    ASSERT_EQ(a->Lock(0, 0, &p1, &n1, nullptr, nullptr, kLockEntireBuffer), kSoundOk);
    for (uint32_t i = 0; i < n1 / 2; ++i)
        static_cast<int16_t*>(p1)[i] = 3000;
    a->Unlock(p1, n1, nullptr, 0);

    dup->Play(0, 0, 0);
    std::vector<int16_t> out = Render(50);
    EXPECT_EQ(out[0], 3000) << "the duplicate hears the original's data";
    // The original starts 50 frames behind, so this block mixes its first half with the
    // duplicate's second half: 3000 + 3000.
    a->Play(0, 0, 0);
    out = Render(50);
    EXPECT_EQ(out[0], 6000);
    EXPECT_EQ(Heard(out), 50);
    out = Render(50);
    EXPECT_EQ(out[0], 3000) << "the duplicate ended first; the original plays on";
    EXPECT_FALSE(Playing(dup));
    // The original has now given exactly its 100 frames and still counts as playing: a one-shot
    // stops only when the mixer next asks it for more.
    EXPECT_TRUE(Playing(a));

    // Releasing the original keeps the shared data for the duplicate.
    mBuffers.erase(mBuffers.begin());
    a->Release();
    dup->Play(0, 0, 0);
    out = Render(10);
    EXPECT_EQ(out[0], 3000);
}

TEST_F(Mixer, LoopingStopAndPosition)
{
    SoundBuffer* b = Make(1, 16, 44100, 100, 500);
    b->Play(0, 0, kPlayLooping);
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
    std::vector<int16_t> out = Render(350);
    EXPECT_EQ(Heard(out), 350);
    uint32_t pos = 0;
    b->GetCurrentPosition(&pos, nullptr);
    // Positions are in bytes: 350 frames are three passes of 100 and 50 more, and 50 frames of 2
    // bytes make 100.
    EXPECT_EQ(pos, 100u) << "50 frames into the fourth pass";

    b->Stop();
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Render(10)[0], 0);
    b->GetCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 100u) << "stop keeps the position";

    // Byte 180 is frame 90, so only 10 frames are left to hear now that the buffer no longer
    // loops.
    ASSERT_EQ(b->SetCurrentPosition(180), kSoundOk);
    b->Play(0, 0, 0);
    EXPECT_EQ(Heard(Render(100)), 10);
    EXPECT_EQ(b->SetCurrentPosition(200), kSoundInvalidParam);
}

// Every kind of voice the mixer has, pulled in blocks of uneven sizes (so any wide inner loop meets every
// head and tail length). Each hash was taken from the plain per-sample mixer: a faster one must give the
// same samples bit for bit.
TEST_F(Mixer, RepresentativeLoadsMixBitForBit)
{
    struct Voice
    {
        int channels;
        int bits;
        uint32_t rate;
        uint32_t frames;
        int32_t volume;
        uint32_t hz; // 0: the buffer's own rate
        bool loop;
        // In frames here, turned into bytes when the position is set.
        uint32_t startFrame;
    };
    struct Load
    {
        const char* name;
        std::vector<Voice> voices;
        uint64_t hash;
    };
    // A hash belongs to its whole row: voice order, lengths, rates and volumes all feed the
    // result, so changing any of them calls for a new hash.
    const Load loads[] = {
        {"at the output rate",
         {{2, 16, 44100, 3000, 0, 0, true, 0},
          {1, 16, 44100, 1777, -300, 0, true, 5},
          {2, 8, 44100, 2500, -602, 0, false, 0},
          {1, 8, 44100, 999, -1200, 0, true, 998},
          {2, 16, 44100, 4100, -2500, 0, false, 17}},
         0xf731b2d4ba463313ull},
        {"resampled",
         {{1, 16, 22050, 2000, 0, 0, true, 0},
          {2, 16, 11025, 1500, -450, 0, true, 3},
          {1, 8, 32000, 2200, -800, 0, false, 0},
          {2, 8, 48000, 1300, -150, 0, true, 1},
          {1, 16, 44100, 3333, -700, 96000, true, 100},
          {2, 16, 44100, 900, -1000, 100, true, 0},
          {1, 8, 8000, 5000, 0, 100000, false, 0}},
         0xaac8069caad56545ull},
        {"loud enough to clip",
         {{2, 16, 44100, 2048, 0, 0, true, 0},
          {2, 16, 44100, 2049, 0, 0, true, 1},
          {1, 16, 22050, 1500, 0, 0, true, 0},
          {2, 8, 44100, 1024, 0, 0, true, 0},
          {1, 8, 11025, 700, 0, 0, true, 0}},
         0x56c90d645d622d99ull},
        {"silent and nearly silent",
         {{2, 16, 44100, 1000, -10000, 0, true, 0},
          {1, 16, 22050, 1000, -9000, 0, false, 0},
          {1, 8, 44100, 600, -5000, 0, true, 0}},
         0x94ee783ea927d1d3ull},
    };
    // The blocks add up to 6908 frames, long enough for every one-shot voice in the table to reach
    // its end within the first round.
    const int blocks[] = {1, 3, 7, 8, 15, 16, 17, 31, 64, 100, 1000, 1024, 13, 4096, 2, 511};
    for (const Load& load : loads)
    {
        // Seeded anew for each load, so a load's data doesn't depend on the ones before it. Within
        // a load the noise runs on from voice to voice.
        uint32_t noise = 0x2545F491u;
        std::vector<SoundBuffer*> voices;
        for (const Voice& v : load.voices)
        {
            SoundBuffer* b = Make(v.channels, v.bits, v.rate, v.frames, 0);
            ASSERT_NE(b, nullptr);
            void* p1 = nullptr;
            uint32_t n1 = 0;
            ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, kLockEntireBuffer), kSoundOk);
            // Full-range noise with the extremes at the ends of the data.
            const uint32_t samples = n1 / static_cast<uint32_t>(v.bits / 8);
            for (uint32_t i = 0; i < samples; ++i)
            {
                // A xorshift generator written out in full, so the data is the same with every
                // standard library. It also steps for the samples replaced by an extreme.
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // Two samples at each end are a whole stereo frame or two mono ones. A looping
                // voice thus leaps from the highest value to the lowest as it wraps.
                const bool low = i < 2;
                const bool high = i + 2 >= samples;
                if (v.bits == 16)
                    static_cast<int16_t*>(p1)[i] = low    ? int16_t{-32768}
                                                   : high ? int16_t{32767}
                                                          : static_cast<int16_t>(noise >> 16);
                else
                    static_cast<uint8_t*>(p1)[i] = low    ? uint8_t{0}
                                                   : high ? uint8_t{255}
                                                          : static_cast<uint8_t>(noise >> 24);
            }
            b->Unlock(p1, n1, nullptr, 0);
            ASSERT_EQ(b->SetVolume(v.volume), kSoundOk);
            if (v.hz != 0)
            {
                ASSERT_EQ(b->SetFrequency(v.hz), kSoundOk);
            }
            // The position is set in bytes: frame 5 of 16-bit mono is byte 10.
            ASSERT_EQ(b->SetCurrentPosition(v.startFrame * static_cast<uint32_t>(v.channels * v.bits / 8)),
                      kSoundOk);
            b->Play(0, 0, v.loop ? kPlayLooping : 0);
            voices.push_back(b);
        }
        // FNV-1a taken a whole sample at a time rather than by bytes. The cast to 16 bits keeps a
        // negative sample's sign from spreading into the upper bits.
        uint64_t hash = 0xcbf29ce484222325ull;
        for (int round = 0; round < 3; ++round)
        {
            for (int frames : blocks)
            {
                for (int16_t s : Render(frames))
                    hash = (hash ^ static_cast<uint16_t>(s)) * 0x100000001b3ull;
            }
            // Changes between blocks: a new rate, a new volume, a restart from the middle.
            voices[0]->SetFrequency(round == 0 ? 30000 : kFrequencyOriginal);
            // The first voice goes to 30000 Hz after the first round and back to its own rate
            // after the second, while this one drops to -100 and then -200. Changes made after the
            // third round are no longer heard.
            voices[1]->SetVolume(-100 * (round + 1));
            // 0, 4 and 8 bytes are whole frames in every format used here. Played again without
            // the loop flag, the last voice is a one-shot from then on.
            voices.back()->SetCurrentPosition(4 * static_cast<uint32_t>(round));
            voices.back()->Play(0, 0, 0);
        }
        EXPECT_EQ(hash, load.hash) << load.name << ": 0x" << std::hex << hash;
        // The buffers live until TearDown, so they are stopped here to keep them out of the next
        // load's hash.
        for (SoundBuffer* b : voices)
            b->Stop();
    }
}

TEST_F(Mixer, MusicMixesIntoTheSameOutput)
{
    ASSERT_TRUE(MusicInit());
    // A second start is refused with its own error code, and one MusicFree is enough to end the
    // first.
    EXPECT_FALSE(MusicInit());
    EXPECT_EQ(MusicErrorCode(), kMusicErrorAlready);
    MusicFree();
    // Once freed, the load fails for lack of MusicInit, not for the file, which was never written.
    EXPECT_EQ(MusicLoad("x.mod"), 0u);
    EXPECT_EQ(MusicErrorCode(), kMusicErrorInit);
}

TEST(MixerOutput, NullBackendSucceedsSilently)
{
    SetAudioBackend(AudioBackend::Null);
    SoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&device), kSoundOk);
    // Filled with ones to show that the buffer is cleared even though the call returns false.
    int16_t out[4] = {1, 1, 1, 1};
    EXPECT_FALSE(RenderAudio(out, 2));
    EXPECT_EQ(out[0], 0);
    device->Release();
    SetAudioBackend(AudioBackend::Sdl);
}

} // namespace

namespace
{

// SDL's output on its dummy driver: the callback mixes, so a one-shot buffer reaches its end and stops.
TEST(MixerOutput, SdlOutputMixesInItsCallback)
{
    SetAudioBackend(AudioBackend::Sdl);
    // The driver is named before the device is created, since that is when the output is opened.
    SetSdlAudioDriver("dummy");
    SoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&device), kSoundOk);
    WaveFormat f{1, 1, 44100, 88200, 2, 16};
    // 882 bytes are 441 frames, a hundredth of a second of sound.
    BufferDesc desc{36, 0xAA, 882, 0, &f};
    SoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b), kSoundOk);
    b->Play(0, 0, 0);
    uint32_t status = kStatusPlaying;
    // Waits in steps of 10 ms for 5 seconds at most, as the mixing happens on SDL's thread in its
    // own time.
    for (int i = 0; i < 500 && (status & kStatusPlaying); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u);
    int16_t out[2];
    EXPECT_FALSE(RenderAudio(out, 1)) << "only the offline output is pulled";
    b->Release();
    device->Release();
    SetSdlAudioDriver(nullptr);
}

// Music opens SDL's output first; then one thread plays the music and at last restarts it while another
// opens sound devices, plays on them and closes them, all while SDL's thread mixes. The audio locks are
// taken in one order, so this finishes; taken in two it could hang for good.
TEST(MixerOutput, MusicBeforeSoundFromTwoThreadsFinishes)
{
    testing_support::TempFolder folder;
    const std::vector<uint8_t> module = audio_test::MakeModule(2);
    ASSERT_TRUE(WriteWholeFile("tune.mod", module.data(), module.size()));
    SetAudioBackend(AudioBackend::Sdl);
    SetSdlAudioDriver("dummy");
    ASSERT_TRUE(MusicInit(kMusicDeviceOutput));
    const uint32_t h = MusicLoad("tune.mod");
    ASSERT_NE(h, 0u);
    constexpr int kRounds = 30;
    // Counts finished threads. join has no time limit, so the main thread watches this before it
    // joins.
    std::atomic<int> done{0};
    std::thread music(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                MusicBegin();
                // Switches between positions 0 and 1, so each round restarts the music while the
                // other thread opens and closes devices.
                MusicPlay(h, static_cast<uint32_t>(i % 2), true, false);
                MusicSetVolume(h, 50 + i);
                MusicCommit();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                MusicPause(h);
                MusicResume(h);
            }
            // Leaving the output and opening it again, while sound devices come and go.
            for (int i = 0; i < 2; ++i)
            {
                // The handle is not used after this point, because the library it came from is
                // closed.
                MusicFree();
                MusicInit(kMusicDeviceOutput);
            }
            ++done;
        });
    std::thread sound(
        [&]
        {
            WaveFormat f{1, 1, 44100, 88200, 2, 16};
            BufferDesc desc{36, 0xAA, 4410, 0, &f};
            for (int i = 0; i < kRounds; ++i)
            {
                SoundDevice* device = nullptr;
                // A device that can't be made is passed over: this test judges only whether both
                // threads finish, not what they achieve.
                if (CreateSoundDevice(&device) != kSoundOk)
                    continue;
                SoundBuffer* b = nullptr;
                if (device->CreateSoundBuffer(&desc, &b) == kSoundOk)
                {
                    b->Play(0, 0, kPlayLooping);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    b->SetVolume(-600);
                    // Released while still looping, so the buffer has to leave the mixer as it
                    // runs.
                    b->Release();
                }
                device->Release();
            }
            ++done;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done < 2)
    {
        // The threads hold the locks for good: nothing after this could run.
        std::fprintf(stderr, "the audio threads did not finish within a minute: a lock-order deadlock\n");
        // Joining would wait forever, and destroying a thread that was not joined ends the program
        // anyway. _Exit leaves at once without running destructors.
        std::_Exit(1);
    }
    music.join();
    sound.join();
    // Pairs with the last MusicInit made by the music thread.
    MusicFree();
    SetSdlAudioDriver(nullptr);
}

} // namespace
