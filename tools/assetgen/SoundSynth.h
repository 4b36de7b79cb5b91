// Synthesised sound effects: pops, squeaks, clanks, chimes, whooshes, bubbles and little creature
// voices, written as 16-bit PCM WAV or Ogg Vorbis.
#pragma once

#include "tools/assetgen/OutputTree.h"

#include <string>
#include <vector>

namespace assetgen
{

struct SoundEntry
{
    std::string mName;
    bool mOgg = false;
    bool mStereo = false;
};

class SoundSynth
{
public:
    static const std::vector<SoundEntry>& Sounds();
    static bool WriteAll(OutputTree& tree);
    // 16-bit samples, interleaved when stereo; exposed for the module's instruments too.
    static std::vector<int16_t> Render(const std::string& name, bool stereo, int rate);
    static std::vector<unsigned char> EncodeWav(const std::vector<int16_t>& samples, int channels, int rate);
    static std::vector<unsigned char> EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate);
};

} // namespace assetgen
