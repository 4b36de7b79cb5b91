// The text data the game reads: level tuning, the stored puzzles, card defaults and distributor
// properties. All lines end in CR LF.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace assetgen
{

class DataFiles
{
public:
    static std::string GameData();
    static std::string Puzzles();
    static std::string PartnerProperties();
    static std::string Devices();
    // songs: name and order position in the module.
    static std::string Jukebox(const std::string& moduleName,
                               const std::vector<std::pair<std::string, int>>& songs);
};

} // namespace assetgen
