// Writes the Ogg Vorbis fixtures of the audio tests: a sine tone of the asked channels, rate, length and
// pitch (the right channel a fifth above the left). Links libvorbisenc only, never the engine, whose
// Tremor exports the same symbols.
#include "tools/assetgen/OggEncoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: %s out.ogg channels rate frames hz\n", argv[0]);
        return 2;
    }
    const int channels = std::atoi(argv[2]);
    const long rate = std::atol(argv[3]);
    const long frames = std::atol(argv[4]);
    const double hz = std::atof(argv[5]);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr)
        return 1;

    const double pi = 3.14159265358979323846;
    const std::vector<unsigned char> ogg = assetgen::OggEncoder::Encode(
        channels, rate, 0.5f, 1234, frames,
        [&](float** planes, long from, long count)
        {
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    planes[c][i] = static_cast<float>(0.5 * std::sin(2.0 * pi * hz * (c == 0 ? 1.0 : 1.5) *
                                                                     static_cast<double>(from + i) / rate));
        });
    if (ogg.empty())
        return 1;
    std::fwrite(ogg.data(), 1, ogg.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
