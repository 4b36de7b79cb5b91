// The program folder and the file resolver.
//
// Every name the program uses is relative to the program folder, uses "\" (or "/") as separator and is
// compared without regard to case: each component is matched against what exists, exact spelling first,
// else the first case-insensitive match in byte order. Missing components are created with the spelling
// given. Absolute names and ".", ".." or empty components are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

// Sets the program folder (an absolute or cwd-relative real path) and changes into it.
bool SetProgramFolder(const std::string& folder);
// Moves the process into the folder of its own executable and makes that the program folder.
bool EnterExecutableFolder();
const std::string& ProgramFolder();
// Absolute path of the running executable.
std::string ExecutablePath();

// Maps a program-relative name onto the real path. Returns false for refused names. Components that do
// not exist keep the spelling given (so the result names where the entry would be created).
bool ResolvePath(const std::string& name, std::string& realPath);

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& out);
// Writes the whole file to a temporary file in the same folder, flushes it and renames it over the old
// one, so a crash or a full disk never leaves a half-written file. Missing folders are created.
bool WriteWholeFile(const std::string& name, const void* data, size_t size);
bool Exists(const std::string& name);
bool IsFolder(const std::string& name);
// Creates one folder (its parent must exist). True when it exists afterwards.
bool MakeFolder(const std::string& name);
// Creates every folder of the chain named.
bool MakeFolderChain(const std::string& name);
struct FolderEntry
{
    std::string name;
    bool isFolder;
};
bool ListFolder(const std::string& name, std::vector<FolderEntry>& out);
bool DeleteFile(const std::string& name);
// Deletes a folder and everything inside it, never following links and never leaving the program folder.
bool DeleteTree(const std::string& name);
// Opens a file for reading with close-on-exec; returns a descriptor or -1.
int OpenForRead(const std::string& name);

} // namespace plat
