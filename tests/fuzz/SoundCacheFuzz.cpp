// Bytes as a sound-cache file, loaded on the silent output with one copy.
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
    const std::string file = fuzz_support::WriteInputFile("fuzz.cached", data, size);
    if (file.empty())
        return 0;
    Sound sound;
    if (sound.LoadCache(file.c_str(), 1))
        sound.PlayAtRate(3.0f);
    return 0;
}
