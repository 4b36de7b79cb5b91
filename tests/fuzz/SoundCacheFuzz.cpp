// Bytes as a sound-cache file, loaded on the silent output with one copy.
#include <cstddef>
#include <cstdint>

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::MessageBoxRecorder boxes;
    if (gAudio.mDirectSound == nullptr)
    {
        plat::SetAudioBackend(plat::AudioBackend::Null);
        plat::CreateSoundDevice(&gAudio.mDirectSound);
    }
    if (!plat::WriteWholeFile("fuzz.cached", data, size))
        return 0;
    Sound sound;
    if (sound.LoadCache("fuzz.cached", 1))
        sound.PlayAtRate(3.0f);
    return 0;
}
