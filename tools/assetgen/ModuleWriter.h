// The game's music: one XM module with its own synthesised instruments, every song at its own
// order position and looping back to its own first order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace assetgen
{

class ModuleWriter
{
public:
    // The module file's bytes; songs receives each song's name and first order.
    static std::vector<unsigned char> Build(std::vector<std::pair<std::string, int>>& songs);
};

} // namespace assetgen
