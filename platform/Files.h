// The program folder, the user's data folder and the file resolver.
//
// Every name the program uses is relative, uses "\" (or "/") as separator and is compared without regard to
// case: each component is matched against what exists, exact spelling first, else the first
// case-insensitive (ASCII) match in byte order. Missing components are created with the spelling given.
// Absolute names, empty names and ".", ".." or empty components (a leading or doubled separator) are
// refused; one trailing separator marks a folder name. Every descriptor is close-on-exec.
//
// The first component decides where a name lives: what the program writes ("Profiles", "cached",
// "HardwareTestResults", "DEBUG.TXT") lies in the data folder, everything else (what ships with the game)
// in the program folder, which may be read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat
{

// Sets the program folder (an absolute or cwd-relative path), changes into it and stores its absolute path.
bool SetProgramFolder(const std::string& folder);
// Moves the process into the folder of its own executable and makes that the program folder.
bool EnterExecutableFolder();
// The program folder's absolute path; when never set, the current folder at the first call.
const std::string& ProgramFolder();
// Absolute path of the running executable (empty when unknown).
std::string ExecutablePath();

// Makes folder (an absolute path of an existing folder) the data folder; "" lets the program folder serve
// again.
bool SetDataFolder(const std::string& folder);
// $XDG_DATA_HOME/<name>, or $HOME/.local/share/<name> when XDG_DATA_HOME is unset, empty or relative;
// created with its missing parents (owner only) and made the data folder. The player's files never go to
// the program folder instead: a folder that cannot be made stays the data folder all the same (writes there
// fail, and the next write tries to make it again), and when neither variable gives an absolute path there
// is no data folder at all (data names resolve to nothing). False in both cases, and when the folder there
// belongs to another user: that one is not used, and there is no data folder (see RefusedDataFolder).
bool EnterUserDataFolder(const std::string& name);
// The folder EnterUserDataFolder passed over because it belongs to another user (whose id owner receives,
// when given); empty when it passed over none.
std::string RefusedDataFolder(uint32_t* owner = nullptr);
// The data folder's absolute path; the program folder's while none was set, empty when there is none.
std::string DataFolder();
// True when the name's first component is one of those that live in the data folder.
bool IsDataName(const std::string& name);

// Maps a program-relative name onto the real absolute path (a trailing separator is kept as "/"). Returns
// false for refused names. Components that do not exist keep the spelling given. Where several entries
// answer to a name, the one chosen is noted once a run (see SetFileNoteSink); the others are left alone.
bool ResolvePath(const std::string& name, std::string& realPath);
// Where the layer's notes go (one line each, any thread, never while the layer holds a lock); none while
// null. Returns the sink before.
using FileNoteSink = void (*)(const char* line);
FileNoteSink SetFileNoteSink(FileNoteSink sink);

enum class ReadFailure
{
    None,
    Missing,    // nothing of that name
    Unreadable, // something is there but could not be read: not a regular file, no permission, I/O error
    TooLarge,   // a regular file larger than the reader's limit; nothing of it was read
};
// Reads a whole regular file of at most limit bytes, at most the size it had when opened; the size is
// checked before anything is allocated. False (and out empty) otherwise, with the reason in failure and
// the system's error number in error when asked (EISDIR for a folder, EFBIG for a file over the limit).
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& out, size_t limit,
                   ReadFailure* failure = nullptr, int* error = nullptr);
// Test seam: reading the file that name resolves to now fails as an I/O error would (error 0 ends that).
void SetReadErrorForTests(const std::string& name, int error);
// Writes the whole file to a temporary file (".tmp-<pid>-<n>", made new, never through a link) in the same
// folder, flushes it and renames it over the old one (whatever its case), so a crash or a full disk never
// leaves a half-written file; on failure the old file stays. Missing folders are created. No link below the
// root folder is followed: a link in the file's place is replaced by the new file and its target left as
// it was, and a link in place of a folder on the way fails the write (ELOOP). A file that exists keeps its
// permission bits. On failure error, when given, receives the system's error number of the step that failed
// (EINVAL for a refused name).
bool WriteWholeFile(const std::string& name, const void* data, size_t size, int* error = nullptr);
// Opens a file at a real path (the log's, as ResolvePath gives it) for appending, made when missing and
// emptied first when asked, close-on-exec. A link in its place, symbolic or a second name of another file,
// is removed and a new file made, so a link planted there never leads the writes into another file. Null
// when it cannot be opened.
std::FILE* OpenAppendFile(const std::string& realPath, bool empty);
// Test seam: writing the file that name resolves to, or any file below it when it is a folder, fails with
// error before anything is made, as a full disk or a read-only folder would (error 0 ends that).
void SetWriteErrorForTests(const std::string& name, int error);
// The system's text for an error number, as strerror gives it ("No space left on device").
std::string ErrorText(int error);
// Test seam: whether WriteWholeFile flushes the file and its folder to the disk (on unless turned off). The
// rename alone keeps a killed writer's file whole; the flush is for a machine that loses power, which the
// suites not about durability leave out. Returns the setting before.
bool SetDurableWritesForTests(bool durable);
// Removes the temporary files of writes that never finished from the data folder and the folders below
// it: those of processes no longer running, and those older than the start of the process whose id they
// carry (so ids used again do not keep them). Returns how many were removed.
int RemoveStaleTemporaryFiles();
// True when the name exists (a file or a folder, links followed).
bool Exists(const std::string& name);
// True when the name is a folder (links followed).
bool IsFolder(const std::string& name);
// Folder creation, deletes and renames walk down from the root folder as writes do, no link below the root
// followed: a link in place of a folder on the way, or in place of the folder made, fails the operation
// (ELOOP), and what it leads to is left as it was. The root folder itself may be a link. On failure error,
// when given, receives the system's error number (EINVAL for a refused name).
//
// Creates one folder (its parent must exist). True when it exists afterwards.
bool MakeFolder(const std::string& name, int* error = nullptr);
// Creates every folder of the chain named, the last component included (the data folder too, as a write
// does).
bool MakeFolderChain(const std::string& name, int* error = nullptr);
struct FolderEntry
{
    std::string name;
    bool isFolder; // links followed
};
// Lists a folder without "." and "..", sorted in byte order of the names.
bool ListFolder(const std::string& name, std::vector<FolderEntry>& out);
// Deletes a file or a link (never a folder, never what a link leads to). False when nothing was deleted.
bool DeleteFile(const std::string& name, int* error = nullptr);
// Renames a file or a link (never a folder) within its root folder, replacing a file of the new name
// (whatever its case). False when nothing was renamed.
bool RenameFile(const std::string& from, const std::string& to, int* error = nullptr);
// The same, but never replacing: EEXIST when anything answers to the new name, whatever its case.
bool RenameFileNoReplace(const std::string& from, const std::string& to, int* error = nullptr);
// Deletes a folder and everything inside it. Links inside are removed as links, a link on the way to it
// or in its place is refused, so nothing outside the root folder is touched. True when the folder is
// gone (or never existed); false when it is not a folder or something could not be removed.
bool DeleteTree(const std::string& name);
// Opens a regular file for reading with close-on-exec; returns a descriptor or -1.
int OpenForRead(const std::string& name);

} // namespace plat
