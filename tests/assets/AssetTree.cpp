/*
 * Runs the asset tool MOPPLET_ASSETGEN as a child process and reads back what it wrote. Shared()
 * settles on one tree per process, either the folder named by MOPPLET_ASSET_TREE or a temporary
 * one filled by Generate(), and Manifest() asks the tool for its list instead of a folder. Find()
 * maps a game name to a real path, and Read() and ReadText() both go through it. PngSize() and
 * SplitCrLf() work on bytes and text already in memory.
 */
#include "AssetTree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace assets_test
{

namespace fs = std::filesystem;

namespace
{
bool SameNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // std::tolower is undefined for negative values,
                                                  // which a plain char above 0x7F can be, hence the
                                                  // casts.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

std::string MakeTemp()
{
    // mkdtemp writes the real name over the six X's in place, so the pattern has to be a
    // modifiable string.
    std::string pattern = (fs::temp_directory_path() / "mopplet-assets-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

struct SharedTree
{
    AssetTree mTree;
    std::string mRoot;
    ~SharedTree()
    {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(mRoot, ec);
    }
};
} // namespace

int AssetTree::Generate(const std::string& root)
{
    const std::string cmd = std::string("'") + MOPPLET_ASSETGEN + "' '" + root + "' > /dev/null";
    return std::system(cmd.c_str());
}

const AssetTree& AssetTree::Shared()
{
    // Being a static, the owner is destroyed at normal process exit, and that removes the
    // temporary folder.
    static std::unique_ptr<SharedTree> gShared;
    if (!gShared)
    {
        // Under ctest a set-up step has generated the tree for every process of the run.
        const char* given = std::getenv("MOPPLET_ASSET_TREE");
        if (given && *given && fs::exists(fs::path(given) / "data"))
        {
            // This tree has no SharedTree around it, so its folder is left alone at exit for the
            // other processes using it.
            static AssetTree gGiven;
            gGiven.mRoot = given;
            return gGiven;
        }
        gShared = std::make_unique<SharedTree>();
        gShared->mRoot = MakeTemp();
        gShared->mTree.mRoot = gShared->mRoot;
        if (Generate(gShared->mRoot) != 0)
            throw std::runtime_error("assetgen failed");
    }
    return gShared->mTree;
}

std::vector<ManifestLine> AssetTree::Manifest()
{
    const std::string cmd = std::string("'") + MOPPLET_ASSETGEN + "' --list";
    std::vector<ManifestLine> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    pclose(p);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        ManifestLine m;
        std::string w, h, f;
        // All six tab-separated fields must be present; a line with only five fails the last
        // getline and is dropped.
        if (std::getline(fields, m.mKind, '\t') && std::getline(fields, m.mName, '\t') &&
            std::getline(fields, m.mFile, '\t') && std::getline(fields, w, '\t') &&
            std::getline(fields, h, '\t') && std::getline(fields, f))
        {
            m.mWidth = std::atoi(w.c_str());
            m.mHeight = std::atoi(h.c_str());
            m.mFrames = std::atoi(f.c_str());
            out.push_back(m);
        }
    }
    return out;
}

// Takes one folder level per pass. For "textures\EYES.png" the first pass matches "Textures" and
// moves start to 9, and the second matches the file and returns its path in the spelling found on
// disk.
std::optional<std::string> AssetTree::Find(const std::string& gameName) const
{
    fs::path at = mRoot;
    size_t start = 0;
    while (start <= gameName.size())
    {
        size_t sep = gameName.find('\\', start);
        const std::string part =
            gameName.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        // With an error_code, a missing folder or a plain file in the middle of the name gives an
        // empty iteration, so the result is nothing and not an exception.
        std::error_code ec;
        bool found = false;
        for (const auto& e : fs::directory_iterator(at, ec))
            if (SameNoCase(e.path().filename().string(), part))
            {
                at = e.path();
                found = true;
                break;
            }
        if (!found)
            return std::nullopt;
        if (sep == std::string::npos)
            return at.string();
        start = sep + 1;
    }
    return std::nullopt;
}

// A missing file and an empty file both give an empty vector; use Find() to tell them apart.
std::vector<uint8_t> AssetTree::Read(const std::string& gameName) const
{
    const auto path = Find(gameName);
    if (!path)
        return {};
    std::ifstream in(*path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string AssetTree::ReadText(const std::string& gameName) const
{
    const auto bytes = Read(gameName);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::pair<int, int>> PngSize(const std::vector<uint8_t>& b)
{
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes reach exactly to the end of the height: signature 8, chunk length 4, type 4, width
    // 4, height 4.
    if (b.size() < 24 || !std::equal(kSig, kSig + 8, b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR")
        return std::nullopt;
    // PNG integers are big-endian: 00 00 03 20 reads as 3 * 256 + 32 = 800.
    auto be = [&](size_t o) { return (b[o] << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3]; };
    return std::make_pair(be(16), be(20));
}

std::vector<std::string> SplitCrLf(const std::string& text, bool* allCrLf)
{
    std::vector<std::string> lines;
    // The flag can only hold if the text ends in CR LF, so empty text gives no lines and false.
    bool ok = !text.empty() && text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t cr = text.find("\r\n", start);
        if (cr == std::string::npos)
        {
            lines.push_back(text.substr(start));
            ok = false;
            break;
        }
        const std::string line = text.substr(start, cr - start);
        // A lone CR or LF does not split: "a\nb\r\n" stays one line "a\nb" and clears the flag.
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos)
            ok = false;
        lines.push_back(line);
        start = cr + 2;
    }
    if (allCrLf)
        *allCrLf = ok;
    return lines;
}

} // namespace assets_test
