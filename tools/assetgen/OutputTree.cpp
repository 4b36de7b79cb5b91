/*
 * Maps backslash-separated names onto real paths under a root, creates the folders on the way and
 * writes the bytes. WriteText goes through Write, and Write through PathFor, so they share the
 * folder spellings, the list of written names and a failure flag that stays set once raised.
 */
#include "tools/assetgen/OutputTree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace assetgen
{

namespace fs = std::filesystem;

namespace
{
const char* const kOwnedFolders[] = {"textures", "fonts", "sounds", "music", "data", "properties", "cached"};

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

OutputTree::OutputTree(std::string root) : mRoot(std::move(root)) {}

void OutputTree::Clean()
{
    std::error_code ec;
    fs::create_directories(mRoot, ec);
    // The paths are gathered first, as removing entries during the walk may upset the iterator.
    std::vector<fs::path> doomed;
    for (const auto& entry : fs::directory_iterator(mRoot, ec))
    {
        const std::string name = Lower(entry.path().filename().string());
        for (const char* owned : kOwnedFolders)
            if (name == owned)
                doomed.push_back(entry.path());
    }
    for (const auto& p : doomed)
        fs::remove_all(p, ec);
}

std::string OutputTree::PathFor(const std::string& name, const std::string& ext)
{
    // Each folder keeps the first spelling the tool used for it.
    std::string real = mRoot;
    std::string key;
    size_t start = 0;
    while (true)
    {
        const size_t sep = name.find('\\', start);
        if (sep == std::string::npos)
            break;
        const std::string part = name.substr(start, sep - start);
        // The key is the lower-case path so far: "Fonts\Big\a" stores "fonts/" and "fonts/big/",
        // and a later "fonts\BIG\b" finds both and lands in the same "Fonts/Big".
        key += Lower(part) + "/";
        auto it = mFolderSpelling.find(key);
        if (it == mFolderSpelling.end())
        {
            const std::string parentReal = real;
            it = mFolderSpelling.emplace(key, parentReal + "/" + part).first;
        }
        real = it->second;
        start = sep + 1;
    }
    std::error_code ec;
    fs::create_directories(real, ec);
    return real + "/" + name.substr(start) + ext;
}

bool OutputTree::Write(const std::string& name, const std::string& ext,
                       const std::vector<unsigned char>& bytes)
{
    const std::string path = PathFor(name, ext);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer before the test, so a failed open, write or flush shows in the
    // stream's state.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        mFailed = true;
        return false;
    }
    mWritten.push_back(name + ext);
    return true;
}

bool OutputTree::WriteText(const std::string& name, const std::string& ext, const std::string& text)
{
    return Write(name, ext, std::vector<unsigned char>(text.begin(), text.end()));
}

} // namespace assetgen
