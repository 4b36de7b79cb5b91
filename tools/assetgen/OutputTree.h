// The runnable tree the tool writes: maps the game's "\"-separated names onto real paths with one
// spelling per folder (the game's resolver ignores case), and records every file written.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen
{

class OutputTree
{
public:
    explicit OutputTree(std::string root);

    // Removes the folders this tool owns and any "cached" folder, so stale files never survive.
    void Clean();
    // Real path for a game name plus extension (".png"); creates its folders.
    std::string PathFor(const std::string& name, const std::string& ext);
    bool Write(const std::string& name, const std::string& ext, const std::vector<unsigned char>& bytes);
    bool WriteText(const std::string& name, const std::string& ext, const std::string& text);
    const std::string& Root() const { return mRoot; }
    // Game names with extension, in the order written.
    const std::vector<std::string>& Written() const { return mWritten; }
    bool Failed() const { return mFailed; }

private:
    std::string mRoot;
    std::map<std::string, std::string> mFolderSpelling;
    std::vector<std::string> mWritten;
    bool mFailed = false;
};

} // namespace assetgen
