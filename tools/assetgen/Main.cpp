// assetgen <run folder> [--sheet <png> [--sheet-page <n>]] [--list]
// Writes every picture, font, sound, the music module and the data files the game reads.
#include "tools/assetgen/AssetWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string root, sheet;
    bool list = false;
    int page = -1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
            sheet = argv[++i];
        else if (std::strcmp(argv[i], "--sheet-page") == 0 && i + 1 < argc)
            page = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (root.empty())
            root = argv[i];
        else
        {
            std::fprintf(stderr, "usage: assetgen <run folder> [--sheet <png>] [--list]\n");
            return 2;
        }
    }
    if (list)
    {
        assetgen::AssetWriter::PrintManifest();
        if (root.empty())
            return 0;
    }
    if (root.empty())
    {
        std::fprintf(stderr, "usage: assetgen <run folder> [--sheet <png>] [--list]\n");
        return 2;
    }
    return assetgen::AssetWriter::Run(root, sheet, page) ? 0 : 1;
}
