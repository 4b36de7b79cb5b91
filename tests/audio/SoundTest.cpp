// Sound effects, their loaders and cache, and the audio device's volumes and pauses.
#include "engine/audio/Sound.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Music.h"
#include "platform/Files.h"
#include "platform/Music.h"
#include "tests/audio/AudioFixture.h"
#include "tests/audio/TestModule.h"
#include "tests/images/LogText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using audio_test::AudioFixture;
using audio_test::Constant16;
using audio_test::MakeWav;

namespace
{

// Follows sound effects from files on disk to rendered samples. The loaders turn WAV, Ogg or
// cached data into a Sound's channels, whose buffers are read back here and compared; then channel
// choice, gain, pitch and pauses are tried, and last the volumes and life of gAudio, including a
// run without an output. State is shared through gAudio, so tests that shut it down or change its
// settings put it back. Where a loader takes a number after the path, it is the count of extra
// channels: 0 gives one channel, 2 gives three.
class SoundTest : public AudioFixture
{
protected:
    static SoundChannel* Channel(Sound& s, int i) { return s.mChannels.Get<SoundChannel>(i); }
    static std::vector<uint8_t> Pcm(SoundChannel* c)
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // Locked from offset 0 as a whole, the buffer comes back in one piece, so the first
        // pointer and size cover all samples. They are copied before Unlock, after which the
        // pointer may no longer be used.
        EXPECT_EQ(c->mBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, plat::kLockEntireBuffer), plat::kSoundOk);
        std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        c->mBuffer->Unlock(p1, n1, p2, n2);
        return out;
    }
    static plat::WaveFormat Format(SoundChannel* c)
    {
        plat::WaveFormat f;
        c->mBuffer->GetFormat(&f);
        return f;
    }
    // The rate the buffer plays at now, which pitch and rate change; mBaseFrequency keeps the rate
    // of the file.
    static uint32_t Frequency(SoundChannel* c)
    {
        uint32_t hz = 0;
        c->mBuffer->GetFrequency(&hz);
        return hz;
    }
    // In hundredths of a decibel, from 0 at full volume down to -10000 for silence.
    static int32_t Attenuation(SoundChannel* c)
    {
        int32_t v = 0;
        c->mBuffer->GetVolume(&v);
        return v;
    }
    static std::string Fixture(const char* name) { return std::string(AUDIO_FIXTURES) + "/" + name; }
    // Copies with plain stdio because the fixtures lie outside the test's folder. A missing
    // fixture ends only this helper, not the calling test, so later checks fail too.
    void CopyFixture(const char* name, const std::string& to)
    {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen(Fixture(name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        // An int, so that a byte of 0xFF is not mistaken for EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        WriteFile(to, bytes);
    }
};

TEST_F(SoundTest, WavFormatsLoadExactly)
{
    struct Case
    {
        int channels;
        int bits;
        uint32_t rate;
        uint16_t blockAlign;
    };
    // The block size is channels times bytes per sample, for example 2 x 16 / 8 = 4. The 400 bytes
    // below are a whole number of blocks in all four cases.
    for (Case c : {Case{1, 16, 22050, 2}, Case{2, 16, 44100, 4}, Case{1, 8, 11025, 1}, Case{2, 8, 8000, 2}})
    {
        std::vector<uint8_t> pcm;
        // The values step by 7 and wrap at 256 (i = 37 gives 259, stored as 3), so neighbouring
        // bytes differ and a swapped or shifted byte shows.
        for (int i = 0; i < 400; ++i)
            pcm.push_back(static_cast<uint8_t>(i * 7));
        WriteFile("Sounds\\t.wav", MakeWav(c.channels, c.bits, c.rate, pcm));
        Sound s;
        s.LoadWav("Sounds\\t.wav", 0);
        ASSERT_EQ(s.mChannels.mCount, 1) << c.channels << "x" << c.bits;
        plat::WaveFormat f = Format(Channel(s, 0));
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.samplesPerSec, c.rate);
        EXPECT_EQ(f.blockAlign, c.blockAlign);
        // The file's rate is also kept as the base from which later pitches are worked out.
        EXPECT_EQ(Channel(s, 0)->mBaseFrequency, c.rate);
        EXPECT_EQ(Pcm(Channel(s, 0)), pcm);
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(SoundTest, CorruptWavShowsItsMessage)
{
    std::vector<uint8_t> good = MakeWav(1, 16, 22050, Constant16(10, 5));
    // Returns a copy of the good file with the text laid over it from offset at; the closing zero
    // of the text is not written.
    auto with = [&](size_t at, const char* bytes)
    {
        std::vector<uint8_t> v = good;
        for (size_t i = 0; bytes[i] != 0; ++i)
            v[at + i] = static_cast<uint8_t>(bytes[i]);
        return v;
    };
    struct Case
    {
        std::vector<uint8_t> file;
        const char* message;
    };
    std::vector<uint8_t> bits24 = good;
    // Offset 34 holds the bits per sample in the 44-byte header, so the file is sound except for a
    // depth that is not supported.
    bits24[34] = 24;
    // The number in the message tells how far loading got: 1 for the RIFF mark at offset 0, 2 for
    // WAVE at offset 8, 3 for a missing or cut format or data chunk, 4 for an unsupported depth or
    // a data chunk that ends before its size.
    const Case cases[] = {
        {with(0, "RIFX"), "Could not load WAV sound (1)"},
        {{'R', 'I'}, "Could not load WAV sound (1)"},
        {with(8, "WAVF"), "Could not load WAV sound (2)"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'}, "Could not load WAV sound (2)"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 12), "Could not load sound (3)"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 30), "Could not load sound (3)"},
        {with(36, "dat_"), "Could not load sound (3)"},
        {bits24, "Could not load sound (4)"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 40), "Could not load sound (4)"},
    };
    for (const Case& c : cases)
    {
        // A recorder of its own for each round, so the count of one box is not mixed with those of
        // earlier files.
        plat::MessageBoxRecorder boxes;
        WriteFile("Sounds\\Bad.wav", c.file);
        // The log keeps growing, so its length is noted and only what comes after is searched.
        const size_t mark = LogText().size();
        Sound s;
        s.LoadWav("Sounds\\Bad.wav", 2);
        EXPECT_EQ(s.mChannels.mCount, 0) << c.message;
        std::vector<plat::BoxRecord> r = boxes.Records();
        // Ends the test when there is no box, because r[0] is read next.
        ASSERT_EQ(r.size(), 1u) << c.message;
        // The box and the log both say which file it is.
        const std::string named = std::string(c.message) + ": Sounds\\Bad.wav";
        EXPECT_EQ(r[0].text, named);
        EXPECT_EQ(r[0].caption, "HEY");
        EXPECT_EQ(r[0].buttons, plat::BoxButtons::Ok);
        EXPECT_NE(LogSince(mark).find(named + "\r\n"), std::string::npos) << c.message;
        // After a failed load there are no channels, and a play must get by without one.
        s.Play();
    }
}

TEST_F(SoundTest, WavDataPastTheEndKeepsWhatIsThere)
{
    std::vector<uint8_t> file = MakeWav(1, 16, 22050, Constant16(10, 300));
    file[40] = 0xFF; // claims 255 bytes, holds 20
    WriteFile("long.wav", file);
    Sound s;
    // The claimed length is cut to the 20 bytes present instead of the file being refused.
    s.LoadWav("long.wav", 0);
    ASSERT_EQ(s.mChannels.mCount, 1);
    EXPECT_EQ(Pcm(Channel(s, 0)), Constant16(10, 300));
}

TEST_F(SoundTest, MissingSoundShowsTheLoadMessage)
{
    Sound s;
    s.Load("Sounds\\Nothing", 1);
    EXPECT_EQ(s.mChannels.mCount, 0);
    // Load takes the path without an extension, and the message names it just as it was given.
    EXPECT_EQ(Boxes("Sound Error"), std::vector<std::string>{"Error: Could not load sound: Sounds\\Nothing"});
}

TEST_F(SoundTest, OggFixturesDecode)
{
    struct Case
    {
        const char* fixture;
        uint16_t channels;
        uint32_t rate;
        uint32_t frames;
    };
    const double pi = 3.14159265358979323846;
    for (Case c : {Case{"mono22k.ogg", 1, 22050, 11025}, Case{"stereo44k.ogg", 2, 44100, 4410}})
    {
        CopyFixture(c.fixture, "Sounds\\tone.ogg");
        Sound s;
        s.LoadOgg("Sounds\\tone.ogg", 1);
        ASSERT_EQ(s.mChannels.mCount, 2) << c.fixture;
        plat::WaveFormat f = Format(Channel(s, 0));
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.samplesPerSec, c.rate);
        EXPECT_EQ(f.bitsPerSample, 16);
        // Read from the second channel, to show that the extra channel holds the decoded samples
        // too.
        std::vector<uint8_t> pcm = Pcm(Channel(s, 1));
        // Decoding must give the exact length: 11025 mono frames are 22050 bytes, 4410 stereo
        // frames are 17640.
        ASSERT_EQ(pcm.size(), c.frames * f.blockAlign);
        // Lossy: each sample within 3% of full scale of the tone written (the left at 441 Hz, the
        // right a fifth above), away from the edges where the codec's window rings.
        double worst = 0;
        // Written as i + 200 < frames, since frames - 200 would wrap around for a short unsigned
        // count.
        for (uint32_t i = 200; i + 200 < c.frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // Samples are interleaved and two bytes wide: frame 200, right channel, starts at
                // byte (400 + 1) * 2 = 802.
                size_t at = (i * c.channels + static_cast<uint32_t>(ch)) * 2;
                // The low byte comes first; the cast to 16 bits restores the sign, so FF FF reads
                // as -1.
                auto got = static_cast<int16_t>(pcm[at] | (pcm[at + 1] << 8));
                // Half of full scale, the same amplitude and frequencies as the fixture writer
                // uses.
                double want = 0.5 * 32768 * std::sin(2 * pi * 441 * (ch == 0 ? 1.0 : 1.5) * i / c.rate);
                worst = std::max(worst, std::fabs(got - want));
            }
        // The limit is about 983 steps of a 16-bit sample.
        EXPECT_LT(worst, 0.03 * 32768) << c.fixture;
    }
}

TEST_F(SoundTest, CorruptOggLeavesTheSoundEmptyAndLogsTheFile)
{
    CopyFixture("mono22k.ogg", "good.ogg");
    std::vector<uint8_t> good;
    ASSERT_TRUE(plat::ReadWholeFile("good.ogg", good, SIZE_MAX));
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {'O', 'g', 'g', 'S'},
        std::vector<uint8_t>(good.begin(), good.begin() + 60),
        std::vector<uint8_t>(1000, 0x4F),
    };
    std::vector<uint8_t> flipped = good;
    // The first 30 bytes stay as they are, so the file still starts like an Ogg stream and the
    // damage is met further in.
    for (size_t i = 30; i < 200 && i < flipped.size(); ++i)
        flipped[i] ^= 0x5A;
    bad.push_back(flipped);
    for (size_t i = 0; i < bad.size(); ++i)
    {
        WriteFile("bad.ogg", bad[i]);
        const size_t mark = LogText().size();
        Sound s;
        s.LoadOgg("bad.ogg", 0);
        EXPECT_EQ(s.mChannels.mCount, 0) << i;
        // Unlike a bad WAV, a bad Ogg file shows no box, as the last check of this test confirms;
        // the log is where the failure is told.
        EXPECT_NE(LogSince(mark).find("Ogg sound bad.ogg "), std::string::npos) << i;
    }
    // Cut short, a stream is not taken for whole: the log names the file whether or not what is left loads.
    for (size_t cutAt : {good.size() * 2 / 3, good.size() - 1})
    {
        WriteFile("cut.ogg", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cutAt)));
        const size_t mark = LogText().size();
        Sound cut;
        cut.LoadOgg("cut.ogg", 0);
        const std::string log = LogSince(mark);
        EXPECT_NE(log.find("Ogg sound cut.ogg "), std::string::npos) << cutAt;
        EXPECT_NE(log.find("cut off or damaged"), std::string::npos) << cutAt;
    }
    // Cut in its audio pages, a longer stream decodes up to its last whole page without any error of the
    // decoder's: it plays, the log says it is cut off, and the cache does not keep it.
    CopyFixture("long22k.ogg", "long.ogg");
    std::vector<uint8_t> longer;
    ASSERT_TRUE(plat::ReadWholeFile("long.ogg", longer, SIZE_MAX));
    // Half-way into its last page.
    const std::string text(longer.begin(), longer.end());
    // Ogg pages start with this mark, so its last occurrence is the start of the last page.
    const size_t lastPage = text.rfind("OggS");
    ASSERT_GT(lastPage, 0u);
    // The cut falls midway between that start and the end of the file: a last page from 9000 to
    // 10000 would be cut at 9500.
    WriteFile("cut.ogg",
              std::vector<uint8_t>(longer.begin(),
                                   longer.begin() + static_cast<long>((lastPage + longer.size()) / 2)));
    {
        const size_t mark = LogText().size();
        Sound cut;
        cut.LoadOgg("cut.ogg", 0);
        EXPECT_EQ(cut.mChannels.mCount, 1);
        EXPECT_NE(LogSince(mark).find("Ogg sound cut.ogg is cut off or damaged"), std::string::npos);
        // The cache is preferred to the file, so a stored cut version would go on being played
        // even after the file was replaced.
        EXPECT_FALSE(plat::Exists("cached\\cut.cached"));
    }
    // The whole file says nothing.
    const size_t mark = LogText().size();
    Sound whole;
    whole.LoadOgg("good.ogg", 0);
    EXPECT_EQ(whole.mChannels.mCount, 1);
    // A whole stream must not be reported, or the warning would mean nothing.
    EXPECT_EQ(LogSince(mark).find("Ogg sound"), std::string::npos);
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(SoundTest, CacheIsWrittenAndPreferred)
{
    // The extension is taken off only after the last backslash: the dot in the folder v1.2 stays,
    // and a path without an extension gives the same result as one with it.
    EXPECT_EQ(Sound::CachePath("Sounds\\Bonus\\GotJewel.ogg"), "cached\\Sounds\\Bonus\\GotJewel.cached");
    EXPECT_EQ(Sound::CachePath("Sounds\\Bonus\\GotJewel"), "cached\\Sounds\\Bonus\\GotJewel.cached");
    EXPECT_EQ(Sound::CachePath("Sounds\\v1.2\\Pop"), "cached\\Sounds\\v1.2\\Pop.cached");

    CopyFixture("stereo44k.ogg", "Sounds\\Bonus\\GotJewel.ogg");
    std::vector<uint8_t> decoded;
    {
        Sound first;
        first.Load("Sounds\\Bonus\\GotJewel", 0);
        ASSERT_EQ(first.mChannels.mCount, 1);
        // Keeps the samples as decoded from the Ogg file, to compare with the cache and with what
        // is later loaded from it.
        decoded = Pcm(Channel(first, 0));
    }
    std::vector<uint8_t> cache;
    ASSERT_TRUE(plat::ReadWholeFile("cached\\Sounds\\Bonus\\GotJewel.cached", cache, SIZE_MAX));
    // The cache is a header of 56 bytes followed by the bare samples, so this stereo fixture takes
    // 56 + 17640 = 17696 bytes.
    ASSERT_EQ(cache.size(), 56 + decoded.size());
    EXPECT_EQ(cache[0] | (cache[1] << 8), 1);    // PCM
    EXPECT_EQ(cache[16] | (cache[17] << 8), 36); // description size
    EXPECT_EQ(cache[20], 0xAA);                  // flags
    EXPECT_EQ(std::vector<uint8_t>(cache.begin() + 56, cache.end()), decoded);

    // The Ogg file is no longer read: spoil it, and the cache still serves.
    WriteFile("Sounds\\Bonus\\GotJewel.ogg", {'x'});
    Sound second;
    second.Load("Sounds\\Bonus\\GotJewel", 2);
    // Two extra channels make three; the last one is compared so that copies made from the cache
    // are covered as well.
    ASSERT_EQ(second.mChannels.mCount, 3);
    EXPECT_EQ(Pcm(Channel(second, 2)), decoded);
    EXPECT_EQ(Format(Channel(second, 0)).channels, 2);
}

TEST_F(SoundTest, CorruptCacheFallsThroughToTheFile)
{
    std::vector<uint8_t> pcm = Constant16(50, 1234);
    WriteFile("Sounds\\Pop.wav", MakeWav(1, 16, 22050, pcm));
    {
        // The first load reads the WAV file and leaves the cache entry that is spoiled below.
        Sound s;
        s.Load("Sounds\\Pop", 0);
    }
    std::vector<uint8_t> cache;
    ASSERT_TRUE(plat::ReadWholeFile("cached\\Sounds\\Pop.cached", cache, SIZE_MAX));
    // An empty file, a header one byte short of its 56, and samples one byte short of what the
    // header claims.
    std::vector<std::vector<uint8_t>> corrupt = {{},
                                                 std::vector<uint8_t>(cache.begin(), cache.begin() + 55),
                                                 std::vector<uint8_t>(cache.begin(), cache.end() - 1)};
    std::vector<uint8_t> badFormat = cache;
    badFormat[2] = 7; // seven channels
    corrupt.push_back(badFormat);
    std::vector<uint8_t> huge = cache;
    // Offset 27 is the top byte of the length, so the claim is at least 0x7F000000, over two
    // billion bytes. It has to be checked against the file before that much is read.
    huge[27] = 0x7F; // claims far more bytes than it holds
    corrupt.push_back(huge);
    for (size_t i = 0; i < corrupt.size(); ++i)
    {
        WriteFile("cached\\Sounds\\Pop.cached", corrupt[i]);
        Sound s;
        s.Load("Sounds\\Pop", 0);
        // A bad cache counts as no cache: the sound comes from the WAV file with the same samples
        // and no box.
        ASSERT_EQ(s.mChannels.mCount, 1) << i;
        EXPECT_EQ(Pcm(Channel(s, 0)), pcm) << i;
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// Adds a sound of one second at a constant level of 10000. With no waveform in the way, a rendered
// sample shows the gain directly, and the sound is long enough not to end during these tests.
class LoadedSound : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        WriteFile("beep.wav", MakeWav(1, 16, 22050, Constant16(22050, 10000)));
    }
    // Gives the highest index that is playing, or -1 for none, so a test that wants one exact
    // channel has to stop the others first.
    static int Playing(Sound& s)
    {
        int which = -1;
        for (int i = 0; i < s.mChannels.mCount; ++i)
            if (Channel(s, i)->IsPlaying())
                which = i;
        return which;
    }
};

TEST_F(LoadedSound, PlaysRoundRobinFromTheSecondChannel)
{
    Sound s;
    s.Load("beep", 2);
    ASSERT_EQ(s.mChannels.mCount, 3);
    // The next channel starts at 1, not 0, and wraps at three: 1, 2, 0, 1.
    for (int expected : {1, 2, 0, 1})
    {
        s.Play();
        EXPECT_EQ(Playing(s), expected);
        // Stopped at once so that the next round finds just the channel it started.
        Channel(s, expected)->Stop();
    }
    EXPECT_EQ(s.GetNextChannel(), Channel(s, 2));
}

TEST_F(LoadedSound, OneChannelRestartsWhereItIs)
{
    Sound s;
    s.Load("beep", 0);
    s.Play();
    Render(441); // 220.5 source frames at half the output rate
    uint32_t before = Channel(s, 0)->GetPosition();
    // The position is in bytes: 220.5 frames of two bytes are 441, and a whole frame ends at 440.
    EXPECT_NEAR(before, 440u, 2u);
    s.Play();
    // Playing a channel that is already running does not rewind it; the sound carries on from the
    // same byte.
    EXPECT_EQ(Channel(s, 0)->GetPosition(), before);
    EXPECT_TRUE(Channel(s, 0)->IsPlaying());
}

TEST_F(LoadedSound, HeardAtTheChannelsGain)
{
    Sound s;
    s.Load("beep", 0);
    s.Play(0.5f);
    // Volume follows a curve and not a straight line to decibels; 0.5 is 6.05 dB down.
    EXPECT_EQ(Attenuation(Channel(s, 0)), -605);
    std::vector<int16_t> out = Render(100);
    // The gain is 10 to the power of -605 / 2000, about 0.498, so the level of 10000 comes out
    // near 4983.
    EXPECT_NEAR(out[10], 10000 * std::pow(10.0, -605 / 2000.0), 2);

    gAudio.SetSoundVolume(0.5f, true);
    // The device volume multiplies the channel's own, 0.5 x 0.5 = 0.25, and reaches a channel that
    // is already playing; the level drops to about 2698.
    EXPECT_EQ(Attenuation(Channel(s, 0)), Audio::VolumeToAttenuation(0.25f));
    // The channel keeps its own volume and not the product, so a later change of the device volume
    // starts from the right value.
    EXPECT_EQ(Channel(s, 0)->mVolume, 0.5f);
    out = Render(100);
    EXPECT_NEAR(out[10], 10000 * std::pow(10.0, -1138 / 2000.0), 2);
}

TEST_F(LoadedSound, ZeroSoundVolumeSuppressesEveryPlay)
{
    Sound s;
    s.Load("beep", 2);
    gAudio.SetSoundVolume(0.0f, true);
    s.Play();
    s.PlayAtRate(2.0f);
    s.PlayAtPitch(3.0);
    EXPECT_EQ(Playing(s), -1);
    // A suppressed play does not use up a turn either, so the order of channels is the same once
    // sound is back.
    EXPECT_EQ(s.mNextChannel, 1);
}

TEST_F(LoadedSound, PitchAndRateClampToTheDevice)
{
    Sound s;
    s.Load("beep", 0);
    struct Case
    {
        double semitones;
        uint32_t hz;
    };
    // The rate is 22050 x 2^(semitones / 12): 12 doubles it to 44100. At -100 it would be about 68
    // and at 100 about 7.1 million, so both are held to the limits 100 and 100000.
    for (Case c : {Case{12, 44100}, Case{-12, 11025}, Case{0, 22050}, Case{-100, 100}, Case{100, 100000}})
    {
        s.PlayAtPitch(c.semitones);
        EXPECT_EQ(Frequency(Channel(s, 0)), c.hz) << c.semitones;
    }
    s.PlayAtRate(1.5f);
    EXPECT_EQ(Frequency(Channel(s, 0)), 33075u);
    // NaN fails ordinary comparisons, so it needs care when clamping; it has to end at the lower
    // limit.
    s.PlayAtRate(std::nanf(""));
    EXPECT_EQ(Frequency(Channel(s, 0)), 100u);
    s.Play();
    EXPECT_EQ(Frequency(Channel(s, 0)), 22050u) << "a plain play resets the frequency";
}

TEST_F(LoadedSound, PausesNest)
{
    Sound s;
    s.Load("beep", 0);
    SoundChannel* c = Channel(s, 0);
    c->PlayLooping(1.0f);
    Render(441);
    uint32_t at = c->GetPosition();
    c->Pause(true);
    c->Pause(true);
    // Two pauses and one resume leave a depth of 1, so the channel stays silent.
    c->Pause(false);
    EXPECT_FALSE(c->IsPlaying());
    // Rendering while paused must not move the position, which is compared after the last resume.
    Render(441);
    c->Pause(false);
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_EQ(c->GetPosition(), at);
    uint32_t status = 0;
    c->mBuffer->GetStatus(&status);
    // Resuming has to start the buffer as a loop again, or it would fall silent at its end.
    EXPECT_TRUE(status & plat::kStatusLooping);
    // A resume too many is ignored. If the depth went to -1, the next pause would only bring it to
    // 0 and not pause.
    c->Pause(false);
    EXPECT_EQ(c->mPauseDepth, 0);
    EXPECT_TRUE(c->IsPlaying());

    // A channel stopped when paused stays stopped on resume.
    c->Stop();
    c->Pause(true);
    c->Pause(false);
    EXPECT_FALSE(c->IsPlaying());
}

TEST_F(LoadedSound, DeactivationPausesUntilBothEnd)
{
    Sound s;
    s.Load("beep", 0);
    s.Play();
    gAudio.Activate(false); // the game pauses
    gAudio.Activate(false); // the window loses focus
    gAudio.Activate(true);
    // One of the two reasons to pause still holds, so a single activation is not enough.
    EXPECT_FALSE(Channel(s, 0)->IsPlaying());
    gAudio.Activate(true);
    EXPECT_TRUE(Channel(s, 0)->IsPlaying());
    gAudio.StopAllSounds();
    EXPECT_FALSE(Channel(s, 0)->IsPlaying());
}

TEST_F(LoadedSound, LoaderThreadEnrolsWhileTheMainThreadChangesVolumes)
{
    // Other channels may already be enrolled, so the counts are compared with this one.
    const int before = gAudio.mChannels.mCount;
    // Made at full size before the thread starts, so the sounds do not move while the loader fills
    // them.
    std::vector<Sound> sounds(20);
    std::thread loader(
        [&sounds]
        {
            for (Sound& s : sounds)
                s.Load("beep", 3);
        });
    // Both calls in this loop go through the channel list while the loader adds to it, which is
    // the clash this test provokes.
    for (int i = 0; i < 200; ++i)
    {
        gAudio.SetSoundVolume(i % 2 == 0 ? 0.5f : 1.0f, true);
        gAudio.Activate(false);
        gAudio.Activate(true);
    }
    loader.join();
    // Twenty sounds of four channels each add 80. The count is read after the join, when no more
    // can arrive.
    EXPECT_EQ(gAudio.mChannels.mCount, before + 80);
    for (Sound& s : sounds)
        s.Unload();
    // Unloading takes a sound's channels out of the device's list again, so no entry points to a
    // channel that is gone.
    EXPECT_EQ(gAudio.mChannels.mCount, before);
}

TEST_F(LoadedSound, ShutdownReleasesEveryBuffer)
{
    Sound s;
    s.Load("beep", 1);
    s.Play();
    gAudio.Shutdown();
    // The channels still belong to the sound and outlive the shutdown; only their buffers are
    // released, so every later use has to expect a null one.
    EXPECT_EQ(Channel(s, 0)->mBuffer, nullptr);
    EXPECT_EQ(Channel(s, 1)->mBuffer, nullptr);
    EXPECT_EQ(gAudio.mChannels.mCount, 0);
    s.Play();
    EXPECT_FALSE(Channel(s, 0)->IsPlaying());
    EXPECT_EQ(s.GetNextChannel(), nullptr);
    // Unloading after the shutdown must cope with buffers already released and channels no longer
    // enrolled.
    s.Unload();
    // Starts the device again so that the fixture's tear-down finds it as SetUp left it.
    gAudio.Init(plat::WindowHandle::None);
}

TEST(VolumeToAttenuation, Curve)
{
    struct Case
    {
        float volume;
        int attenuation;
    };
    // Values outside 0 to 1 are clamped: 2.0 counts as full and -1.0 as silent. Zero gets the
    // floor of -10000, far below the -2245 of 0.01.
    for (Case c : {Case{1.0f, 0}, Case{0.5f, -605}, Case{0.25f, -1138}, Case{0.1f, -1682}, Case{0.0f, -10000},
                   Case{0.01f, -2245}, Case{-1.0f, -10000}, Case{2.0f, 0}})
        EXPECT_EQ(Audio::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
    // NaN must give silence, not full volume or an undefined conversion to an integer.
    EXPECT_EQ(Audio::VolumeToAttenuation(std::nanf("")), -10000);
}

// Adds nothing to the fixture; it only groups the tests of the saved volumes under a name of their
// own.
class Volumes : public AudioFixture
{
};

TEST_F(Volumes, DefaultsAreWrittenAtStartAndSavedAtShutdown)
{
    std::string text = mFolder.ReadText("Profiles/CONFIG.CFG");
    EXPECT_NE(text.find("Audio::SoundVolume=1.0"), std::string::npos) << text;
    EXPECT_NE(text.find("Audio::MusicVolume=0.75"), std::string::npos) << text;
    EXPECT_EQ(gAudio.mSoundVolume, 1.0f);
    EXPECT_EQ(gAudio.mMusicVolume, 0.75f);

    gAudio.SetSoundVolume(0.25f, true);
    gAudio.SetMusicVolume(0.5f);
    // The music volume is passed on as a percentage, 0.5 x 100 = 50.
    EXPECT_EQ(plat::MusicGetGlobalVolume(), 50);
    gAudio.Shutdown();
    text = mFolder.ReadText("Profiles/CONFIG.CFG");
    EXPECT_NE(text.find("Audio::SoundVolume=0.25"), std::string::npos) << text;

    // A second shutdown writes nothing.
    ASSERT_TRUE(plat::DeleteFile("Profiles\\CONFIG.CFG"));
    gAudio.Shutdown();
    EXPECT_FALSE(mFolder.Has("Profiles/CONFIG.CFG"));

    gAudio.Init(plat::WindowHandle::None);
    // With the file deleted, the default returns and not the 0.25 set earlier in this run.
    EXPECT_EQ(gAudio.mSoundVolume, 1.0f);
}

TEST_F(Volumes, SavedVolumesAreLoaded)
{
    // The shutdown comes first because it saves the current volumes and would overwrite the file
    // written next.
    gAudio.Shutdown();
    mFolder.WriteText("Profiles/CONFIG.CFG", "Audio::SoundVolume=0.3\r\nAudio::MusicVolume=0.2\r\n");
    gAudio.Init(plat::WindowHandle::None);
    EXPECT_FLOAT_EQ(gAudio.mSoundVolume, 0.3f);
    EXPECT_FLOAT_EQ(gAudio.mMusicVolume, 0.2f);
    EXPECT_EQ(plat::MusicGetGlobalVolume(), 20);
}

} // namespace

namespace
{

// Polls test() every millisecond until it holds or seconds of real time have passed.
template <class Test> bool WithinSeconds(int seconds, Test test)
{
    // A steady clock, so a change of the system time cannot shorten or stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tried before the deadline is looked at, so one that already holds returns
    // without sleeping.
    while (!test())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Without an output, as on a machine without a sound card: sound effects are silently off, and the music
// plays on the silent device in real time with no box. Only when even that device fails does the box show.
TEST(NoDevice, SoundsAreOffAndMusicPlaysSilently)
{
    // This test has no fixture, so it makes its own folder and starts and stops gAudio itself.
    testing_support::TempFolder folder;
    plat::MessageBoxRecorder boxes;
    plat::SetAudioBackend(plat::AudioBackend::Sdl);
    // SDL finds no driver of this name, which stands for a machine without a sound card whatever
    // the real one has.
    plat::SetSdlAudioDriver("no-such-driver");
    const size_t mark = LogText().size();
    gAudio.Init(plat::WindowHandle::None);
    EXPECT_EQ(gAudio.mDirectSound, nullptr);
    EXPECT_TRUE(boxes.Records().empty()) << boxes.Records()[0].text;
    EXPECT_NE(LogSince(mark).find("Music plays silently: there is no sound output ("), std::string::npos)
        << LogSince(mark);

    std::vector<uint8_t> wav = MakeWav(1, 16, 22050, Constant16(10, 1));
    ASSERT_TRUE(plat::WriteWholeFile("beep.wav", wav.data(), wav.size()));
    Sound s;
    s.Load("beep", 1);
    s.Play();
    // Without a device a load makes no channels, and the play before this had to cope with that.
    EXPECT_EQ(s.mChannels.mCount, 0);
    EXPECT_TRUE(boxes.Records().empty()) << "sound effects are silently off";
    // The saved volumes are still read without a device, since the music needs its volume.
    EXPECT_TRUE(gAudio.mVolumesLoaded);

    // The jukebox's songs go on in real time. Order 1 of the module is eight rows at speed 1 (0.16 s).
    std::vector<uint8_t> module = audio_test::MakeModule(3);
    ASSERT_TRUE(plat::WriteWholeFile("music\\tunes.mod", module.data(), module.size()));
    folder.WriteText("music/jukebox.xml", "<SONGFILE>music\\tunes.mod</SONGFILE>"
                                          "<SONG><NAME>Tune</NAME><HEX>1</HEX></SONG>");
    {
        // The inner scope destroys the Music object before gAudio is shut down.
        Music music;
        music.LoadJukebox("music\\jukebox");
        ASSERT_NE(music.mHandle, 0u);
        const uint32_t h = music.mHandle;
        // The position has the row in its high word and the order in its low word.
        auto row = [h] { return plat::MusicGetPosition(h) >> 16; };

        // Played once, the song ends when its time has passed (a turn of the silent clock aside), not before.
        const auto start = std::chrono::steady_clock::now();
        // The song is asked for in lower case though the list calls it Tune, so names match
        // without regard to case.
        music.Play("tune", false);
        EXPECT_EQ(plat::MusicGetPosition(h) & 0xFFFF, 1u) << "order 1";
        // Five seconds are a generous limit for a busy machine; the song itself needs 0.16 s.
        EXPECT_TRUE(WithinSeconds(5, [h] { return plat::MusicGetState(h) == plat::MusicState::Stopped; }));
        // The bound is 130 ms instead of 160 to allow for a song that began partway through a turn
        // of the silent clock.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(130));

        // Looping, its rows move on; paused, they stand still; resumed, they move on again.
        music.Play("Tune", true);
        EXPECT_TRUE(WithinSeconds(5, [&] { return row() > 0; }));
        EXPECT_EQ(plat::MusicGetPosition(h) & 0xFFFF, 1u);
        gAudio.Activate(false);
        const uint32_t held = plat::MusicGetPosition(h);
        // Three rows of 20 ms, enough for a song that was not paused to show it by its position.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(plat::MusicGetPosition(h), held);
        gAudio.Activate(true);
        EXPECT_TRUE(WithinSeconds(5, [&] { return plat::MusicGetPosition(h) != held; }));

        // Fades run from the updates as ever.
        music.FadeOut(0.1f);
        // Eleven updates cover a fade from 1.0 in steps of 0.1, with one to spare for rounding.
        for (int i = 0; i < 11; ++i)
            gAudio.Update();
        EXPECT_EQ(plat::MusicGetState(h), plat::MusicState::Stopped);
        EXPECT_EQ(music.mVolume, 0.0f);
    }
    gAudio.Shutdown();

    plat::SetSilentMusicRefusedForTests(true);
    gAudio.Init(plat::WindowHandle::None);
    std::vector<plat::BoxRecord> r = boxes.Records();
    // The recorder has run since the start of the test, so exactly one box also means that the
    // first part showed none.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].caption, "Music Interface Error");
    EXPECT_EQ(r[0].text, "The BASS music interface could not initialize because:\n\n[There is insufficent "
                         "memory.]\n\nMusic will not play during the game.");
    gAudio.Shutdown();
    // These settings hold for the whole process, so they are put back for the tests that follow.
    plat::SetSilentMusicRefusedForTests(false);
    plat::SetSdlAudioDriver(nullptr);
    plat::SetAudioBackend(plat::AudioBackend::Offline);
}

} // namespace

TEST_F(SoundTest, BeepIsAShortToneThroughTheMixer)
{
    ASSERT_NE(gAudio.mBeepBuffer, nullptr);
    // Rendered and dropped, so that what is measured next belongs to the beep.
    Render(441); // drain anything started before
    plat::Beep();
    std::vector<int16_t> tone = Render(8820); // 200 ms
    int peak = 0;
    // Widened to int because the magnitude of -32768 does not fit in 16 bits.
    for (int16_t v : tone)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 1000);
    // 120 ms of tone, then silence again.
    std::vector<int16_t> after = Render(4410);
    // The 200 ms above already cover the 120 ms tone, so every later sample has to be exactly 0.
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; }));

    // Set directly on the device, to show that the beep looks at the sound volume when it is asked
    // for; it is put back to 1.0 at the end.
    gAudio.mSoundVolume = 0.0f;
    plat::Beep();
    std::vector<int16_t> muted = Render(4410);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](int16_t v) { return v == 0; }));
    gAudio.mSoundVolume = 1.0f;
}
