// Bytes as a jukebox file read into a player, whose songs are then asked for by name and faded; the same
// bytes also go through the check for a cut-off module.
#include <cstddef>
#include <cstdint>

#include "engine/audio/Music.h"
#include "platform/Files.h"
#include "platform/Music.h"
#include "platform/Sound.h"
#include "tests/fuzz/FuzzInput.h"

int FuzzInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        plat::SetAudioBackend(plat::AudioBackend::Null);
        started = plat::MusicInit();
    }
    (void)plat::ModuleCutShort(data, size);
    if (fuzz_support::WriteInputFile("fuzzbox.xml", data, size).empty())
        return 0;
    Music music;
    music.LoadJukebox("cached\\fuzzbox");
    Music copy;
    copy.LoadFrom(music);
    for (int i = 0; i < music.mSongs.mCount; ++i)
    {
        const SongEntry* song = music.mSongs.Get<SongEntry>(i);
        copy.FadeIn(song->mName, 0.01f, i % 2 == 0);
        copy.Update();
    }
    copy.FadeOut(0.02f);
    copy.Update();
    return 0;
}
