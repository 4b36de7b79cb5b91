// Module players and the jukebox file, played through the offline output.
#include "engine/audio/Audio.h"
#include "engine/audio/Music.h"
#include "platform/Music.h"
#include "tests/audio/AudioFixture.h"
#include "tests/audio/TestModule.h"
#include "tests/images/LogText.h"

#include <gtest/gtest.h>

#include <string>

using audio_test::AudioFixture;
using audio_test::CountCrossings;
using audio_test::Peak;

namespace
{

class Jukebox : public AudioFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it starts gAudio, which the volume call below needs.
        AudioFixture::SetUp();
        gAudio.SetMusicVolume(1.0f);
        // The tests rely on position 2 of this module sounding much higher than position 0, so
        // that counting crossings tells which one is heard.
        std::vector<uint8_t> module = audio_test::MakeModule(3);
        WriteFile("music\\tunes.mod", module);
    }
    // The tests load this file as music\jukebox, without the extension, which LoadJukebox adds
    // itself.
    void WriteJukebox(const std::string& body) { mFolder.WriteText("music/jukebox.xml", body); }
    static int Position(const Music& m, int i) { return m.mSongs.Get<SongEntry>(i)->mPosition; }
    static std::string Name(const Music& m, int i) { return m.mSongs.Get<SongEntry>(i)->mName.c_str(); }
};

// Refused text gives 0, the same as a written zero, so a caller can't tell the two apart.
TEST(JukeboxNumber, StrictAfterTrimming)
{
    struct Case
    {
        const char* text;
        int base;
        int32_t value;
    };
    // Blanks and line ends are trimmed at both ends, but one inside the number or a sign refuses
    // it. FFFFFFFF still fits 32 bits and comes out as -1, while one digit more gives 0. In base
    // 8, 777 is 7*64 + 7*8 + 7 = 511. Bases 1 and 37 lie just outside the valid 2 to 36.
    for (Case c : {Case{"1A", 16, 26}, Case{"1a", 16, 26}, Case{"1A", 10, 0}, Case{" 12\r\n", 10, 12},
                   Case{"\t10001\n", 16, 65537}, Case{"", 10, 0}, Case{"  ", 16, 0}, Case{"1 2", 10, 0},
                   Case{"-3", 10, 0}, Case{"+3", 10, 0}, Case{"FFFFFFFF", 16, -1}, Case{"100000000", 16, 0},
                   Case{"777", 8, 511}, Case{"12", 1, 0}, Case{"12", 37, 0}})
        EXPECT_EQ(ParseJukeboxNumber(c.text, c.base), c.value) << '"' << c.text << "\" base " << c.base;
}

TEST_F(Jukebox, SongsTakeTheBaseInForceWhereTheyStand)
{
    // The same 1A stands before and after the base tag and must give 0 and then 26; the last
    // song's 10 is read as decimal again after the second BASE. The outer tags are written in
    // mixed case on purpose, since those are matched in any case.
    WriteJukebox("<SONG><NAME>Before</NAME><HEX>1A</HEX></SONG>\r\n"
                 "<base>16</base>\r\n"
                 "<SongFile>music\\tunes.mod</SongFile>\r\n"
                 "<SONG><NAME>Loading Theme</NAME><HEX>1A</HEX></SONG>\r\n"
                 "<SONG><HEX>2</HEX></SONG>\r\n"
                 "<SONG><name>lower</name><hex>5</hex><NAME>Garbled</NAME><HEX>xyz</HEX></SONG>\r\n"
                 "<OTHER>ignored</OTHER>\r\n"
                 "<BASE>10</BASE><SONG><NAME>Ten</NAME><HEX>10</HEX></SONG>");
    Music m;
    m.LoadJukebox("music\\jukebox");
    EXPECT_TRUE(Boxes("Jukebox Load Error").empty());
    EXPECT_NE(m.mHandle, 0u);
    // Songs without a name or with an unreadable number are still kept, in file order; only the
    // OTHER element adds nothing.
    ASSERT_EQ(m.mSongs.mCount, 5);
    EXPECT_EQ(Name(m, 0), "Before");
    EXPECT_EQ(Position(m, 0), 0) << "no BASE yet: 1A is not decimal";
    EXPECT_EQ(Position(m, 1), 26);
    EXPECT_EQ(Name(m, 2), "");
    EXPECT_EQ(Position(m, 2), 2);
    EXPECT_EQ(Name(m, 3), "Garbled") << "inner names are exact: lower-case ones are ignored";
    EXPECT_EQ(Position(m, 3), 0);
    EXPECT_EQ(Position(m, 4), 10);
}

TEST_F(Jukebox, MissingSongFileShowsTheBoxAndKeepsTheSongs)
{
    for (const char* body : {"<SONG><NAME>A</NAME><HEX>1</HEX></SONG>", "", "\x7f\x01<<garbage>>\xff</"})
    {
        // A new recorder each round, so every round must account for exactly one box of its own.
        plat::MessageBoxRecorder boxes;
        WriteJukebox(body);
        const size_t mark = LogText().size();
        Music m;
        m.LoadJukebox("music\\jukebox");
        EXPECT_NE(LogSince(mark).find("Jukebox music\\jukebox.xml names no song file"), std::string::npos)
            << body;
        EXPECT_EQ(m.mHandle, 0u);
        // Only the first body begins with '<'. The empty one has its terminating zero there and
        // the garbage starts with 0x7f, so both expect no songs.
        EXPECT_EQ(m.mSongs.mCount, body[0] == '<' ? 1 : 0);
        ASSERT_EQ(boxes.Records().size(), 1u);
        EXPECT_EQ(boxes.Records()[0].text, "Song file missing or corrupt from jukebox: music\\jukebox");
        EXPECT_EQ(boxes.Records()[0].caption, "Jukebox Load Error");
    }
    // A jukebox file that doesn't exist ends in one box as well.
    plat::MessageBoxRecorder boxes;
    Music none;
    none.LoadJukebox("music\\absent");
    EXPECT_EQ(boxes.Records().size(), 1u);
}

TEST_F(Jukebox, FailedModuleLoadIsOnlyLogged)
{
    WriteJukebox("<SONGFILE>music\\gone.mod</SONGFILE>");
    size_t mark = LogText().size();
    Music m;
    m.LoadJukebox("music\\jukebox");
    EXPECT_EQ(m.mHandle, 0u);
    // A player whose module failed to load must not be entered in the audio device's list.
    EXPECT_EQ(gAudio.mMusicList.mCount, 0);
    EXPECT_TRUE(mBoxes.Records().empty());
    EXPECT_NE(
        LogSince(mark).find("Music Initialization Error: The file could not be opened. (music\\gone.mod)"),
        std::string::npos);
    // A damaged module names its file the same way.
    std::vector<uint8_t> damaged = audio_test::MakeModule(3);
    // 200 bytes are too few for the module to be recognised, so this load fails for another reason
    // than the missing file above.
    damaged.resize(200);
    WriteFile("music\\damaged.mod", damaged);
    mark = LogText().size();
    Music d;
    EXPECT_FALSE(d.Load("music\\damaged.mod"));
    EXPECT_NE(
        LogSince(mark).find("Music Initialization Error: The file's format is not recognised/supported. "
                            "(music\\damaged.mod)"),
        std::string::npos);
    // With no module loaded these calls have nothing to act on; the test only asks that they
    // return.
    m.Play("anything", true);
    m.Pause(true);
    m.Update();
}

// The library plays a cut-off module without a word; the player's log names the file.
TEST_F(Jukebox, ACutOffModuleLoadsAndIsLoggedByName)
{
    const std::vector<uint8_t> whole = audio_test::MakeXmModule();
    EXPECT_FALSE(plat::ModuleCutShort(whole.data(), whole.size()));
    const std::vector<uint8_t> mod = audio_test::MakeModule(3);
    EXPECT_FALSE(plat::ModuleCutShort(mod.data(), mod.size())) << "only XM modules are looked into";
    // The same bytes are passed with a smaller size, from one byte missing down to a cut within
    // the first hundred bytes.
    for (size_t cut : {whole.size() - 1, whole.size() - 64, size_t{400}, size_t{100}})
        EXPECT_TRUE(plat::ModuleCutShort(whole.data(), cut)) << cut;

    WriteFile("music\\whole.xm", whole);
    WriteFile("music\\cut.xm", std::vector<uint8_t>(whole.begin(), whole.end() - 20));
    const size_t mark = LogText().size();
    Music good;
    EXPECT_TRUE(good.Load("music\\whole.xm"));
    Music cut;
    // Load still succeeds, so the log line is the only sign of the cut. The whole module must
    // leave no such line, or the log would mean nothing.
    EXPECT_TRUE(cut.Load("music\\cut.xm"));
    const std::string log = LogSince(mark);
    EXPECT_EQ(log.find("whole.xm"), std::string::npos);
    EXPECT_NE(log.find("Music file music\\cut.xm is cut off or damaged"), std::string::npos);
}

TEST_F(Jukebox, SecondSongFileReplacesTheFirstModule)
{
    WriteJukebox("<SONGFILE>music\\tunes.mod</SONGFILE><SONGFILE>music\\tunes.mod</SONGFILE>"
                 "<SONG><NAME>A</NAME><HEX>0</HEX></SONG>");
    Music m;
    m.LoadJukebox("music\\jukebox");
    // The player is listed once however many modules it went through.
    EXPECT_EQ(gAudio.mMusicList.mCount, 1);
    // Handles count up, so the first module had the one just below. A freed handle also reports
    // Stopped, which is why the failing MusicStop is needed to show that it is gone.
    EXPECT_EQ(plat::MusicGetState(m.mHandle - 1), plat::MusicState::Stopped);
    EXPECT_FALSE(plat::MusicStop(m.mHandle - 1)) << "the first module is freed";
}

TEST_F(Jukebox, SongsPlayByNameWithoutRegardToCase)
{
    WriteJukebox("<BASE>16</BASE><SONGFILE>music\\tunes.mod</SONGFILE>"
                 "<SONG><NAME>Loading Theme</NAME><HEX>0</HEX></SONG>"
                 "<SONG><NAME>Fast</NAME><HEX>2</HEX></SONG>");
    Music m;
    m.LoadJukebox("music\\jukebox");
    m.Play("LOADING theme", true);
    std::vector<int16_t> low = Render(4410);
    EXPECT_GT(Peak(low), 1000);
    m.Play("fast", true);
    std::vector<int16_t> high = Render(4410);
    // Both blocks last a tenth of a second, so more sign changes mean a higher pitch: the second
    // song really started from another position.
    EXPECT_GT(CountCrossings(high), 3 * CountCrossings(low));
    m.Play("Unknown", false);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Playing) << "an unknown song changes nothing";
}

TEST_F(Jukebox, TwoPlayersOnOneModuleAreIndependent)
{
    WriteJukebox("<SONGFILE>music\\tunes.mod</SONGFILE><SONG><NAME>A</NAME><HEX>0</HEX></SONG>"
                 "<SONG><NAME>B</NAME><HEX>2</HEX></SONG>");
    Music first;
    first.LoadJukebox("music\\jukebox");
    Music second;
    // Shares the source's module and songs but gets a handle of its own, so each player can be
    // paused or stopped alone.
    second.LoadFrom(first);
    ASSERT_NE(second.mHandle, 0u);
    EXPECT_NE(second.mHandle, first.mHandle);
    EXPECT_EQ(second.mSongs.mCount, 2);
    EXPECT_EQ(gAudio.mMusicList.mCount, 2);

    first.Play("A", true);
    second.Play("B", true);
    // Only one player sounds in each block: A while the second is paused, then B once the first
    // has stopped. If either call reached both players, the two counts would not differ like this.
    second.Pause(true);
    int a = CountCrossings(Render(4410));
    first.Stop();
    second.Pause(false);
    int b = CountCrossings(Render(4410));
    EXPECT_GT(b, 3 * a);
}

TEST_F(Jukebox, FadesRunInFloatSteps)
{
    Music m;
    ASSERT_TRUE(m.Load("music\\tunes.mod"));
    m.AddSong("A", 0);
    m.PlayAt(0, true);
    m.FadeOut(2.0f);
    // A fade counts on 100 updates a second: 2 seconds are 200 steps of 0.005, and the half second
    // further down is 50 steps of 0.02.
    EXPECT_FLOAT_EQ(m.mFadeStep, 0.005f);
    m.Update();
    EXPECT_FLOAT_EQ(m.mVolume, 0.995f);
    // The library takes whole percents, and 99.5 is cut down to 99.
    EXPECT_EQ(plat::MusicGetVolume(m.mHandle), 99);
    int updates = 1;
    // The limit of 1000 keeps a fade that never ends from hanging the test.
    while (m.mFadingOut && updates < 1000)
    {
        m.Update();
        ++updates;
    }
    // 0.005 is not exact in float: 200 subtractions from 1.0 leave a tiny positive remainder, so the
    // stop comes one update later than 200.
    EXPECT_EQ(updates, 201);
    // Exact equality holds because the last step sets the end value instead of leaving the
    // rounding remainder.
    EXPECT_EQ(m.mVolume, 0.0f);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Stopped);

    m.FadeIn("a", 0.5f, true);
    EXPECT_EQ(m.mVolume, 0.0f);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Playing);
    EXPECT_EQ(Peak(Render(441)), 0) << "a fade-in starts silent";
    updates = 0;
    while (m.mFadingIn && updates < 1000)
    {
        // Goes through the device this time, which must pass the update on to its players.
        gAudio.Update();
        ++updates;
    }
    // Likewise 50 additions of 0.02f stay just below 1.0: full volume comes on update 51.
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(m.mVolume, 1.0f);
    EXPECT_GT(Peak(Render(4410)), 1000);
}

TEST_F(Jukebox, ZeroSecondFadesEndAtOnce)
{
    Music m;
    ASSERT_TRUE(m.Load("music\\tunes.mod"));
    m.AddSong("A", 0);
    for (float seconds : {0.0f, -1.0f})
    {
        // Zero or negative seconds take the fade to its end within the call, with no Update
        // needed. The second round also starts from the song that the first one stopped.
        m.FadeIn("A", seconds, true);
        EXPECT_FALSE(m.mFadingIn);
        EXPECT_EQ(m.mVolume, 1.0f);
        m.FadeOut(seconds);
        EXPECT_FALSE(m.mFadingOut);
        EXPECT_EQ(m.mVolume, 0.0f);
        EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Stopped);
    }
}

TEST_F(Jukebox, PausesCountAndNeverRestartAStoppedSong)
{
    Music m;
    ASSERT_TRUE(m.Load("music\\tunes.mod"));
    m.PlayAt(0, true);
    m.Pause(true);
    m.Pause(true);
    // Two pauses need two resumes: the count goes 2, 1, and the song stays paused until it reaches
    // 0.
    m.Pause(false);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Paused);
    EXPECT_EQ(Peak(Render(1000)), 0);
    m.Pause(false);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Playing);
    // One resume too many must leave the count at 0; at -1 the next pause would be swallowed.
    m.Pause(false);
    EXPECT_EQ(m.mPauseCount, 0);

    // Deactivation pauses through the audio device; a faded-out song stays stopped on reactivation.
    gAudio.Activate(false);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Paused);
    gAudio.Activate(true);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Playing);
    m.FadeOut(0.0f);
    gAudio.Activate(false);
    gAudio.Activate(true);
    EXPECT_EQ(plat::MusicGetState(m.mHandle), plat::MusicState::Stopped);
}

TEST_F(Jukebox, GlobalMusicVolumeScalesEveryPlayer)
{
    Music m;
    ASSERT_TRUE(m.Load("music\\tunes.mod"));
    m.PlayAt(0, true);
    // The first hundredth of a second is thrown away, so the start of the song doesn't enter the
    // comparison of peaks.
    Render(441);
    int full = Peak(Render(4410));
    gAudio.SetMusicVolume(0.5f);
    // The new volume applies to a song already playing. Half the peak is expected, within a
    // twentieth of the full one.
    EXPECT_NEAR(Peak(Render(4410)), full / 2, full / 20);
    gAudio.SetMusicVolume(0.0f);
    EXPECT_EQ(Peak(Render(4410)), 0);
}

} // namespace
