// Bytes as an Ogg Vorbis file, loaded on the silent output with one copy; messages are recorded, not shown.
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
    if (!plat::WriteWholeFile("fuzz.ogg", data, size))
        return 0;
    Sound sound;
    sound.LoadOgg("fuzz.ogg", 1);
    sound.Play();
    sound.PlayAtPitch(-30.0);
    return 0;
}
