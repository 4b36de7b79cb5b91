// Bytes as an Ogg Vorbis file, loaded on the silent output with one copy; messages are recorded, not shown.
#include <cstddef>
#include <cstdint>

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "platform/Files.h"
#include "platform/Sound.h"
#include "tests/fuzz/FuzzInput.h"

int FuzzInput(const uint8_t* data, size_t size)
{
    if (gAudio.mDirectSound == nullptr)
    {
        plat::SetAudioBackend(plat::AudioBackend::Null);
        plat::CreateSoundDevice(&gAudio.mDirectSound);
    }
    const std::string file = fuzz_support::WriteInputFile("fuzz.ogg", data, size);
    if (file.empty())
        return 0;
    Sound sound;
    sound.LoadOgg(file.c_str(), 1);
    sound.Play();
    sound.PlayAtPitch(-30.0);
    return 0;
}
