// A module-music player: one module file with named start positions (songs), fades driven by the update
// loop and a counted pause. A jukebox file names the module and its songs.
#pragma once

#include "engine/base/List.h"
#include "engine/base/String.h"

#include <cstdint>

class SongEntry
{
public:
    String mName;
    // Order in the low 16 bits, row in the high 16 bits.
    int32_t mPosition = 0;
};

class Music
{
public:
    Music() = default;
    virtual ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // A second load replaces the module this player held.
    bool Load(const String& file);
    // Reads name + ".xml".
    void LoadJukebox(const String& name);
    // Its own handle on other's module, and other's songs.
    void LoadFrom(const Music& other);
    void AddSong(const String& name, int position);
    // Song names compare without regard to case; an unknown name does nothing.
    void Play(const String& song, bool loop);
    void PlayAt(int position, bool loop);
    void FadeIn(const String& song, float seconds, bool loop);
    void FadeOut(float seconds);
    void Update();
    void SetVolume(double volume);
    void Pause(bool pause);
    void Stop();

    // The fade's change per update, spread over seconds at 100 updates a second. A fade of zero or
    // negative seconds ends at once.
    static float FadeStep(float seconds);

    float mVolume = 1.0f;
    bool mFadingOut = false;
    bool mFadingIn = false;
    float mFadeStep = 0.0f;
    int32_t mPauseCount = 0;
    String mFile;
    uint32_t mHandle = 0;
    // SongEntry pointers, owned.
    List mSongs;
};

// The jukebox's numbers: blanks and line breaks around the digits are trimmed, then every character must
// be a digit of the base (2..36); otherwise, or beyond 32 bits, the result is 0.
int32_t ParseJukeboxNumber(const String& text, int base);
