// Bytes as a jukebox file read into a player, whose songs are then asked for by name and faded; the same
// bytes also go through the check for a cut-off module.
#include <cstddef>
#include <cstdint>

#include "engine/audio/Music.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Music.h"
#include "platform/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::MessageBoxRecorder boxes;
    static bool started = false;
    if (!started)
    {
        plat::SetAudioBackend(plat::AudioBackend::Null);
        started = plat::MusicInit();
    }
    (void)plat::ModuleCutShort(data, size);
    if (!plat::WriteWholeFile("fuzzbox.xml", data, size))
        return 0;
    Music music;
    music.LoadJukebox("fuzzbox");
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
