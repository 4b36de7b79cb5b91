// Ogg Vorbis encoding for the generator's sounds and the audio tests' fixtures. It needs libvorbisenc
// alone, so the fixture writer builds it in without the engine, whose Tremor exports the same symbols.
#pragma once

#include <functional>
#include <vector>

namespace assetgen
{

class OggEncoder
{
public:
    // Writes count frames from frame `from` on into planes, one a channel.
    using Fill = std::function<void(float** planes, long from, long count)>;
    // One logical stream of frames frames, variable bit rate at quality; a fixed serial number keeps the
    // bytes the same on every run. Empty when the encoder takes no such stream.
    static std::vector<unsigned char> Encode(int channels, long rate, float quality, int serial, long frames,
                                             const Fill& fill);
};

} // namespace assetgen
