// A fresh program folder with gAudio started on the offline output and message boxes recorded.
#pragma once

#include "engine/audio/Audio.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace audio_test
{

// The folder and the recorder are members, so they exist before SetUp starts gAudio and outlast
// the Shutdown in TearDown.
class AudioFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is chosen before Init and put back only after Shutdown, so gAudio never sees
        // it change while running.
        plat::SetAudioBackend(plat::AudioBackend::Offline);
        gAudio.Init(plat::WindowHandle::None);
        ASSERT_NE(gAudio.mDirectSound, nullptr);
    }
    void TearDown() override
    {
        gAudio.Shutdown();
        plat::SetAudioBackend(plat::AudioBackend::Sdl);
    }

    // Output is interleaved stereo, two samples a frame: 4410 frames give 8820 samples. Each call
    // carries the sound on from where the last one stopped.
    static std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(plat::RenderAudio(out.data(), frames));
        return out;
    }

    // A failed write ends only this helper; the test is marked failed but runs on.
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(plat::WriteWholeFile(name, bytes.data(), bytes.size()));
    }

    std::vector<std::string> Boxes(const char* caption) const
    {
        std::vector<std::string> texts;
        for (const plat::BoxRecord& r : mBoxes.Records())
            if (r.caption == caption)
                texts.push_back(r.text);
        return texts;
    }

    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
};

// Low byte first, and bits above the sixteenth are dropped: 0x1234 becomes 34 12.
inline void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A canonical WAV file: 44-byte header, then `pcm`.
inline std::vector<uint8_t> MakeWav(int channels, int bits, uint32_t rate, const std::vector<uint8_t>& pcm)
{
    std::vector<uint8_t> v;
    for (char c : std::string("RIFF"))
        v.push_back(static_cast<uint8_t>(c));
    // The RIFF size leaves out its own 8 bytes of tag and size, hence 36 of the 44 header bytes:
    // 100 bytes of pcm give 136.
    Put32(v, static_cast<uint32_t>(36 + pcm.size()));
    for (char c : std::string("WAVEfmt "))
        v.push_back(static_cast<uint8_t>(c));
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(channels));
    Put32(v, rate);
    // Bytes a second, then bytes a frame: 16-bit stereo at 44100 gives 176400 and 4.
    Put32(v, rate * static_cast<uint32_t>(channels * bits / 8));
    Put16(v, static_cast<uint32_t>(channels * bits / 8));
    Put16(v, static_cast<uint32_t>(bits));
    for (char c : std::string("data"))
        v.push_back(static_cast<uint8_t>(c));
    Put32(v, static_cast<uint32_t>(pcm.size()));
    v.insert(v.end(), pcm.begin(), pcm.end());
    return v;
}

// 16-bit mono PCM of `frames` samples all equal to value.
inline std::vector<uint8_t> Constant16(int frames, int16_t value)
{
    // Yields two bytes a sample, so it goes with MakeWav's channels 1 and bits 16.
    std::vector<uint8_t> pcm;
    for (int i = 0; i < frames; ++i)
        Put16(pcm, static_cast<uint16_t>(value));
    return pcm;
}

} // namespace audio_test
