// Bytes as a music module, loaded through the resolver and played on the offline output from an order
// the bytes choose: a few frames rendered, paused, resumed at another volume, stopped, played again and
// freed. Whatever the library takes must play without a crash, and a handle once freed is refused.
#include "platform/Files.h"
#include "platform/Music.h"
#include "platform/Sound.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// The library under test is not instrumented: a full quarantine and a deep allocation stack for every one
// of its many allocations cost most of each input's time while finding nothing, so the quarantine holds
// about one input's frees (a use after free in our own code is still caught) and an allocation keeps two
// frames, enough for the leak suppressions to name the library.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=1:malloc_context_size=2";
}

namespace
{

void Render(int frames)
{
    static std::vector<int16_t> out;
    out.resize(static_cast<size_t>(frames) * 2);
    if (!plat::RenderAudio(out.data(), frames))
        std::abort();
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        plat::SetAudioBackend(plat::AudioBackend::Offline);
        return plat::MusicInit();
    }();
    if (!started)
        std::abort();
    const std::string file = size > (1u << 20) ? "" : fuzz_support::WriteInputFile("fuzz.module", data, size);
    if (file.empty())
        return 0;
    bool cutShort = false;
    const uint32_t handle = plat::MusicLoad(file, &cutShort);
    if (handle == 0)
        return 0;
    // The order and the row to start at, and whether the song loops, from the last bytes.
    const uint8_t last = size > 0 ? data[size - 1] : 0;
    const uint32_t position = static_cast<uint32_t>(last % 8) | static_cast<uint32_t>(last / 8 % 4) << 16;
    const bool loop = (last & 0x80) != 0;
    // Without reset: a module just loaded is in its initial state already, and making it again (as a reset
    // does) would only double the library's work on the same bytes.
    if (plat::MusicPlay(handle, position, loop, false))
    {
        Render(512);
        if (plat::MusicGetState(handle) == plat::MusicState::Playing)
        {
            if (!plat::MusicPause(handle) || plat::MusicGetState(handle) != plat::MusicState::Paused)
                std::abort();
            Render(64);
            if (!plat::MusicSetVolume(handle, 40) || !plat::MusicResume(handle))
                std::abort();
            Render(512);
        }
        plat::MusicStop(handle);
        Render(64);
        plat::MusicPlay(handle, position + 1, !loop, false);
        Render(256);
    }
    if (!plat::MusicFreeModule(handle) || plat::MusicPlay(handle, 0, false, true))
        std::abort();
    return 0;
}
