// Runs every generator in turn into one output tree.
#pragma once

#include <string>

namespace assetgen
{

class AssetWriter
{
public:
    // Cleans the tree, writes everything; the contact sheet too when a path is given (only its
    // 1000-row band sheetPage when that is not negative).
    static bool Run(const std::string& root, const std::string& sheetPath, int sheetPage = -1);
    // One line per resource: kind, game name, file written, width, height, frames.
    static void PrintManifest();
};

} // namespace assetgen
