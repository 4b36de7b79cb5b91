/*
 * Plays songs that are start positions inside one module file and fades them one step per Update.
 * LoadJukebox opens the module through Load and fills the song list; Play then finds a name in
 * that list and hands its position to PlayAt. Fades share mVolume, mFadeStep and the two direction
 * flags, and the volume reaches the module layer through SetVolume. A player that loaded a module
 * is listed in gAudio and leaves that list when it is destroyed.
 */
#include "engine/audio/Music.h"

#include "engine/DebugLog.h"
#include "engine/audio/Audio.h"
#include "engine/files/XmlReader.h"
#include "platform/MessageBox.h"
#include "platform/Music.h"

#include <cstring>

namespace
{

const char kSite[] = "Music";

// Folds only A to Z, so bytes outside ASCII must match exactly. Both strings must end together: a
// prefix does not match.
bool SameNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

const char* LoadFailureReason(int32_t code)
{
    switch (code)
    {
    case 1:
        return "There is insufficent memory.";
    case 2:
        return "The file could not be opened.";
    case 6:
        return "The file's format is not recognised/supported.";
    case 8:
        return "BASS_Init has not been successfully called.";
    case 21:
        return "Couldn't initialize 3D support.";
    case -1:
        return "Some other mystery problem!";
    default:
        return "An unknown error.";
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// The header gives the rules. In base 16 "10002" gives 65538, which as a song position is row 1,
// order 2.
int32_t ParseJukeboxNumber(const String& text, int base)
{
    if (base < 2 || base > 36)
        return 0;
    const char* s = text.c_str();
    int begin = 0;
    int end = text.Length();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    if (begin == end)
        return 0;
    uint64_t value = 0;
    for (int i = begin; i < end; ++i)
    {
        char c = s[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 10
                    : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                           : 99;
        // 99 is above the largest base, so a character that is no digit fails here too.
        if (digit >= base)
            return 0;
        // The check after each digit keeps value within 32 bits, so the next multiplication by at
        // most 36 cannot overflow 64 bits.
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    // A row of 0x8000 or more comes out negative; PlayAt's cast to uint32_t restores the same
    // bits.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

Music::~Music()
{
    // Leaves gAudio's list first, so that a walk over the list does not meet a player whose songs
    // are already deleted.
    gAudio.RemoveMusic(this);
    for (int i = 0; i < mSongs.mCount; ++i)
        delete mSongs.Get<SongEntry>(i);
    mSongs.Clear();
}

// The name is kept even when loading fails, and LoadFrom reads it from there. The old module is
// freed before the new one is opened, so after a failure the handle is 0 and the player holds no
// module. A cut-off module still counts as loaded.
bool Music::Load(const String& file)
{
    mFile = file;
    if (mHandle != 0)
    {
        plat::MusicStop(mHandle);
        plat::MusicFreeModule(mHandle);
        mHandle = 0;
    }
    bool cutShort = false;
    mHandle = plat::MusicLoad(file.c_str(), &cutShort);
    if (cutShort)
        gDebugLog.Log("Music file %s is cut off or damaged; it plays only what it holds", file.c_str());
    if (mHandle == 0)
    {
        gDebugLog.Log("Music Initialization Error: %s (%s)", LoadFailureReason(plat::MusicErrorCode()),
                      file.c_str());
        return false;
    }
    gAudio.AddMusic(this);
    return true;
}

// Numbers are converted as they are met, so BASE has to stand before the songs it applies to. A
// BASE that does not parse becomes 0, which ParseJukeboxNumber refuses, and the songs after it
// start at position 0.
void Music::LoadJukebox(const String& name)
{
    String path(name);
    path.Append(".xml");
    XmlReader reader;
    reader.OpenFile(path);
    int base = 10;
    bool songFileSeen = false;
    XmlElement e;
    for (reader.NextElement(e); !e.mEnd; reader.NextElement(e))
    {
        if (SameNoCase(e.mName.c_str(), "BASE"))
            base = ParseJukeboxNumber(e.mContent, 10);
        else if (SameNoCase(e.mName.c_str(), "SONGFILE"))
        {
            // Set before the result of Load is known: the box below is for a jukebox that names no
            // module, while a module that fails to load is logged by Load.
            songFileSeen = true;
            Load(e.mContent);
        }
        else if (SameNoCase(e.mName.c_str(), "SONG"))
        {
            String songName("");
            int position = 0;
            XmlReader inner;
            inner.OpenString(e.mContent.c_str());
            XmlElement item;
            for (inner.NextElement(item); !item.mEnd; inner.NextElement(item))
            {
                if (item.mName == "NAME")
                    songName = item.mContent;
                else if (item.mName == "HEX")
                    position = ParseJukeboxNumber(item.mContent, base);
            }
            AddSong(songName, position);
        }
    }
    if (!songFileSeen)
    {
        gDebugLog.Log("Jukebox %s names no song file: it is missing or not a jukebox", path.c_str());
        String text;
        text.Format("Song file missing or corrupt from jukebox: %s", name.c_str());
        plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), "Jukebox Load Error",
                             plat::BoxButtons::Ok);
    }
}

void Music::LoadFrom(const Music& other)
{
    Load(other.mFile);
    for (int i = 0; i < other.mSongs.mCount; ++i)
    {
        const SongEntry* song = other.mSongs.Get<SongEntry>(i);
        AddSong(song->mName, song->mPosition);
    }
}

void Music::AddSong(const String& name, int position)
{
    auto* song = new SongEntry;
    song->mName = name;
    song->mPosition = position;
    mSongs.Add(song);
}

void Music::Play(const String& song, bool loop)
{
    // The first match wins, so a later song with the same name is not reached by name.
    LIST_LOOP(SongEntry, entry, mSongs, kSite, 0)
    {
        if (SameNoCase(entry->mName.c_str(), song.c_str()))
        {
            PlayAt(entry->mPosition, loop);
            return;
        }
    }
}

void Music::PlayAt(int position, bool loop)
{
    // Heard together with whatever the caller sets right after inside its own begin and commit.
    plat::MusicBegin();
    // A finished fade-out leaves the volume at 0; without this the next song would be silent.
    SetVolume(1.0);
    plat::MusicPlay(mHandle, static_cast<uint32_t>(position), loop, true);
    plat::MusicCommit();
}

float Music::FadeStep(float seconds)
{
    // Written as a negated test so that NaN also gives the full step.
    if (!(seconds > 0.0f))
        return 1.0f;
    // Comes to 0.01 / seconds: for 2 seconds 0.5 * 0.01 = 0.005, thus 200 updates from silence to
    // full volume.
    return (100.0f / (seconds * 100.0f)) * 0.01f;
}

void Music::FadeIn(const String& song, float seconds, bool loop)
{
    // Update handles both flags in turn, so starting one fade has to cancel the other.
    mFadingOut = false;
    if (!(seconds > 0.0f))
    {
        // Nothing to fade: the song starts at full volume.
        mFadingIn = false;
        Play(song, loop);
        return;
    }
    mFadingIn = true;
    mFadeStep = FadeStep(seconds);
    plat::MusicBegin();
    Play(song, loop);
    // Must follow Play, because PlayAt sets full volume itself.
    SetVolume(0.0);
    plat::MusicCommit();
}

void Music::FadeOut(float seconds)
{
    mFadingIn = false;
    if (!(seconds > 0.0f))
    {
        mFadingOut = false;
        Stop();
        SetVolume(0.0);
        return;
    }
    mFadingOut = true;
    // The step is measured on the full range, but the fade starts from the current volume: from
    // 0.5, a 2 second fade is done after about 100 updates instead of 200.
    mFadeStep = FadeStep(seconds);
}

void Music::Update()
{
    if (mFadingIn)
    {
        float v = mVolume + mFadeStep;
        if (v >= 1.0f)
        {
            mFadingIn = false;
            v = 1.0f;
        }
        SetVolume(v);
    }
    if (mFadingOut)
    {
        float v = mVolume - mFadeStep;
        if (v <= 0.0f)
        {
            mFadingOut = false;
            v = 0.0f;
            // Stops the module at silence, so it does not run on unheard.
            Stop();
        }
        SetVolume(v);
    }
}

void Music::SetVolume(double volume)
{
    // Keeps the exact fraction, while the layer gets whole percents cut downwards: 0.505 is sent
    // as 50. A fade reading back the cut value would never leave 0 with a step of 0.005.
    mVolume = static_cast<float>(volume);
    double scaled = volume * 100.0;
    plat::MusicSetVolume(mHandle, scaled >= 100.0 ? 100 : (scaled > 0.0 ? static_cast<int>(scaled) : 0));
}

// The module resumes only when each pause has been matched by a resume. A surplus resume leaves
// the count at 0, so it cannot cancel a later pause.
void Music::Pause(bool pause)
{
    if (pause)
        ++mPauseCount;
    else if (mPauseCount > 0)
        --mPauseCount;
    if (mPauseCount > 0)
        plat::MusicPause(mHandle);
    else
        plat::MusicResume(mHandle);
}

// Leaves mVolume and the fade flags alone, so a fade in progress keeps stepping.
void Music::Stop()
{
    plat::MusicStop(mHandle);
}
