// One generated tree shared by the suite (the tool takes a few seconds), plus helpers to find files
// the way the game does: "\"-separated names, compared without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assets_test
{

struct ManifestLine
{
    std::string mKind, mName, mFile;
    int mWidth = 0, mHeight = 0, mFrames = 0;
};

class AssetTree
{
public:
    // Runs the tool into a fresh folder once per process.
    static const AssetTree& Shared();
    // Runs the tool into the given folder; returns its exit status.
    static int Generate(const std::string& root);
    static std::vector<ManifestLine> Manifest();

    const std::string& Root() const { return mRoot; }
    // The real path of a game name with extension, or nothing when absent.
    std::optional<std::string> Find(const std::string& gameName) const;
    std::vector<uint8_t> Read(const std::string& gameName) const;
    std::string ReadText(const std::string& gameName) const;

private:
    std::string mRoot;
};

// Width and height from a PNG's header; nothing when it is not a PNG.
std::optional<std::pair<int, int>> PngSize(const std::vector<uint8_t>& bytes);
std::vector<std::string> SplitCrLf(const std::string& text, bool* allCrLf);

} // namespace assets_test
