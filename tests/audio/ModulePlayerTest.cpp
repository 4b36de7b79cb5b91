// Module music through libopenmpt on the offline output.
#include "platform/Files.h"
#include "platform/Music.h"
#include "platform/Sound.h"
#include "tests/audio/TestModule.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat;
using audio_test::CountCrossings;
using audio_test::Peak;

namespace
{

// Plays a small generated module through the plat music calls on the offline backend and judges
// the result by ear-like measures: Peak tells sound from silence and CountCrossings tells pitch.
// Tests move playback on by rendering frames, 44100 to the second, so durations are exact and
// nothing waits for a clock. The usual path is load, play, render, then compare the samples or the
// reported state. SetUp has to choose the backend before it starts the music, and TearDown undoes
// this in reverse.
class ModulePlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        SetAudioBackend(AudioBackend::Offline);
        ASSERT_TRUE(MusicInit());
        std::vector<uint8_t> module = audio_test::MakeModule(3);
        ASSERT_TRUE(WriteWholeFile("music\\tunes.mod", module.data(), module.size()));
    }
    void TearDown() override
    {
        // The global volume outlives a single handle, and a test that stops early may leave it
        // lowered, so it is put back before the music is freed.
        MusicSetGlobalVolume(100);
        MusicFree();
        SetAudioBackend(AudioBackend::Sdl);
    }
    // Returns interleaved stereo, two samples to a frame, so 4410 frames give 8820 values. A
    // failed render is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    static std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(RenderAudio(out.data(), frames));
        return out;
    }

    // Built before SetUp and destroyed after TearDown, so the relative music paths have a place
    // for the whole test.
    testing_support::TempFolder mFolder;
};

// A failed load returns handle 0 and a failed play returns false; the reason is read from
// MusicErrorCode straight after, as the next failure replaces it.
TEST_F(ModulePlayer, LoadErrors)
{
    EXPECT_EQ(MusicLoad("music\\missing.mod"), 0u);
    EXPECT_EQ(MusicErrorCode(), kMusicErrorFileOpen);
    mFolder.WriteText("music/junk.mod", "this is no module at all");
    EXPECT_EQ(MusicLoad("music\\junk.mod"), 0u);
    EXPECT_EQ(MusicErrorCode(), kMusicErrorFormat);
    EXPECT_FALSE(MusicPlay(12345, 0, true, true));
    EXPECT_EQ(MusicErrorCode(), kMusicErrorHandle);
    uint32_t h = MusicLoad("MUSIC\\Tunes.MOD");
    EXPECT_NE(h, 0u) << "names resolve without regard to case";

    // After a restart of the music an old handle reaches nothing.
    MusicFree();
    ASSERT_TRUE(MusicInit());
    uint32_t again = MusicLoad("music\\tunes.mod");
    // The new handle must differ from the old one, or the stale handle would start the newly
    // loaded module.
    EXPECT_NE(again, h);
    EXPECT_FALSE(MusicPlay(h, 0, true, true));
}

TEST_F(ModulePlayer, OrderPositionsPickTheSong)
{
    uint32_t h = MusicLoad("music\\tunes.mod");
    ASSERT_NE(h, 0u);
    int crossings[3] = {};
    for (int order = 0; order < 3; ++order)
    {
        ASSERT_TRUE(MusicPlay(h, static_cast<uint32_t>(order), true, true));
        // A tenth of a second stays inside one order, which lasts 0.16 s, so the count belongs to
        // a single pitch.
        std::vector<int16_t> out = Render(4410);
        EXPECT_GT(Peak(out), 1000) << order;
        crossings[order] = CountCrossings(out);
    }
    // Each order plays an octave above the one before.
    EXPECT_NEAR(crossings[1], 2 * crossings[0], crossings[0] / 5);
    EXPECT_NEAR(crossings[2], 2 * crossings[1], crossings[1] / 5);
    // The row sits in the high word: from row 4 of order 1 the note waits for the jump back to row 0.
    ASSERT_TRUE(MusicPlay(h, 1 | (4u << 16), true, true));
    // 441 frames are 10 ms, half of one row, so playback is still in row 4, where no note has
    // started yet.
    EXPECT_EQ(Peak(Render(441)), 0);
    // The four rows left take 0.08 s, so after a full second the song has long gone back to row 0
    // and sounds at the pitch of order 1 again.
    Render(44100);
    EXPECT_NEAR(CountCrossings(Render(4410)), crossings[1], crossings[1] / 5);
}

TEST_F(ModulePlayer, LoopOrStopAtTheEnd)
{
    uint32_t h = MusicLoad("music\\tunes.mod");
    ASSERT_TRUE(MusicPlay(h, 0, false, true));
    Render(44100); // eight rows at speed 1 are 0.16 s
    EXPECT_EQ(MusicGetState(h), MusicState::Stopped);
    EXPECT_EQ(Peak(Render(1000)), 0);
    // The stopped handle can be played again without a new load. Looping, one second holds about
    // six passes of 0.16 s, and the song must still sound.
    ASSERT_TRUE(MusicPlay(h, 0, true, true));
    Render(44100);
    EXPECT_EQ(MusicGetState(h), MusicState::Playing);
    EXPECT_GT(Peak(Render(1000)), 1000);
}

TEST_F(ModulePlayer, ResetStartsFromTheModulesInitialSpeed)
{
    std::vector<uint8_t> module = audio_test::MakeModule(2, true);
    ASSERT_TRUE(WriteWholeFile("music\\speed.mod", module.data(), module.size()));
    uint32_t h = MusicLoad("music\\speed.mod");
    // Order 0 runs at speed 1; order 1 sets none. Once order 1 is reached with a reset it runs at the
    // module's initial speed 6, so its eight rows take 0.96 s rather than 0.16 s before the song ends.
    ASSERT_TRUE(MusicPlay(h, 0, true, true));
    // Lets order 0 set speed 1 first; without that, the next play would have no changed speed to
    // reset.
    Render(4410);
    ASSERT_TRUE(MusicPlay(h, 1, false, true));
    // Half a second lies between 0.16 s and 0.96 s, so a song still playing here shows that speed
    // 1 was not carried over. The next full second passes the end.
    Render(22050);
    EXPECT_EQ(MusicGetState(h), MusicState::Playing);
    Render(44100);
    EXPECT_EQ(MusicGetState(h), MusicState::Stopped);
}

TEST_F(ModulePlayer, PauseOnlyPlayingResumeOnlyPaused)
{
    uint32_t h = MusicLoad("music\\tunes.mod");
    EXPECT_FALSE(MusicPause(h)) << "not playing yet";
    EXPECT_FALSE(MusicResume(h)) << "a stopped channel never restarts";
    ASSERT_TRUE(MusicPlay(h, 0, true, true));
    EXPECT_FALSE(MusicResume(h));
    EXPECT_TRUE(MusicPause(h));
    EXPECT_EQ(MusicGetState(h), MusicState::Paused);
    EXPECT_EQ(Peak(Render(1000)), 0);
    EXPECT_TRUE(MusicResume(h));
    EXPECT_GT(Peak(Render(1000)), 1000);
    EXPECT_TRUE(MusicStop(h));
    // Stopping leaves nothing to resume, unlike pausing; only a new play would start the handle
    // again.
    EXPECT_FALSE(MusicResume(h));
    EXPECT_EQ(Peak(Render(1000)), 0);
}

TEST_F(ModulePlayer, HandlesOnOneFileAreIndependent)
{
    uint32_t a = MusicLoad("music\\tunes.mod");
    uint32_t b = MusicLoad("music\\tunes.mod");
    ASSERT_NE(a, b);
    ASSERT_TRUE(MusicPlay(a, 0, true, true));
    ASSERT_TRUE(MusicPlay(b, 2, true, true));
    // With a paused, the rendered sound is that of b alone.
    EXPECT_TRUE(MusicPause(a));
    std::vector<int16_t> out = Render(4410);
    int alone = CountCrossings(out);
    ASSERT_TRUE(MusicStop(b));
    ASSERT_TRUE(MusicResume(a));
    // Order 2 is two octaves above order 0, so its count is about four times as high: 40 against
    // 160 gives 120 < 160. A factor of three leaves room for error.
    EXPECT_LT(CountCrossings(Render(4410)) * 3, alone) << "a plays its own, lower song";
}

TEST_F(ModulePlayer, ChannelAndGlobalVolume)
{
    uint32_t h = MusicLoad("music\\tunes.mod");
    ASSERT_TRUE(MusicPlay(h, 0, true, true));
    // The first 10 ms are thrown away so that the start of the note does not affect the reference
    // peak.
    Render(441);
    int full = Peak(Render(4410));
    ASSERT_TRUE(MusicSetVolume(h, 50));
    EXPECT_NEAR(Peak(Render(4410)), full / 2, full / 20);
    MusicSetGlobalVolume(50);
    // The two volumes multiply: half of the channel times half of the whole leaves a quarter of
    // the peak.
    EXPECT_NEAR(Peak(Render(4410)), full / 4, full / 20);
    MusicSetGlobalVolume(300);
    EXPECT_EQ(MusicGetGlobalVolume(), 100);
    // Out of range, a channel volume is refused with false, while the global volume above is
    // clamped to 100.
    EXPECT_FALSE(MusicSetVolume(h, 101));
    EXPECT_FALSE(MusicSetVolume(h, -1));
    ASSERT_TRUE(MusicSetVolume(h, 0));
    EXPECT_EQ(Peak(Render(1000)), 0);
}

TEST_F(ModulePlayer, CallsBetweenBeginAndCommitArriveTogether)
{
    uint32_t h = MusicLoad("music\\tunes.mod");
    MusicBegin();
    ASSERT_TRUE(MusicPlay(h, 0, true, true));
    ASSERT_TRUE(MusicSetVolume(h, 0));
    MusicCommit();
    // The peak must be exactly 0, so even one frame heard before the volume arrived would fail the
    // test.
    EXPECT_EQ(Peak(Render(4410)), 0);
}

} // namespace
