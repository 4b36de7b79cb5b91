#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{
namespace
{

std::mutex gFolderLock;
// Built on first use: the program folder is set during static initialisation, before this unit's
// globals would otherwise exist.
std::string& Folder()
{
    static std::string folder;
    return folder;
}
// Empty while the program folder serves.
std::string& DataFolderSlot()
{
    static std::string folder;
    return folder;
}
// Set when the user has no data folder at all: data names then live nowhere.
bool gNoDataFolder = false;
// The data folder passed over for belonging to another user, and that user; empty when none was.
std::string& RefusedFolderSlot()
{
    static std::string folder;
    return folder;
}
uint32_t gRefusedFolderOwner = 0;
std::atomic<uint32_t> gTempCounter{0};

// The first components of the names the program writes.
constexpr const char* kDataNames[] = {"Profiles", "cached", "HardwareTestResults", "DEBUG.TXT"};

std::mutex gReadErrorLock;
std::map<std::string, int>& ReadErrors()
{
    static std::map<std::string, int> errors;
    return errors;
}
// Real paths (files or folders) whose writes fail, with the error they fail with.
std::mutex gWriteErrorLock;
std::map<std::string, int>& WriteErrors()
{
    static std::map<std::string, int> errors;
    return errors;
}

// Bounds on the search for stale temporary files.
constexpr int kMaxStaleDepth = 8;
constexpr int kMaxStaleEntries = 100000;

// Deeper trees than this are left standing rather than risking running out of descriptors.
constexpr int kMaxTreeDepth = 128;

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : mFd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return mFd; }
    bool Ok() const { return mFd >= 0; }
    void Reset(int fd = -1)
    {
        if (mFd >= 0)
            close(mFd);
        mFd = fd;
    }
    int Release()
    {
        int fd = mFd;
        mFd = -1;
        return fd;
    }

private:
    int mFd;
};

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
    {
        if (b[i] == '\0' || FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return b[i] == '\0';
}

// Splits a program-relative name into its components. Refuses absolute names, empty components and
// the components "." and "..". One trailing separator is allowed and marks a folder name.
bool SplitName(const std::string& name, std::vector<std::string>& parts, bool& folderName)
{
    parts.clear();
    folderName = false;
    if (name.empty() || IsSeparator(name[0]) || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start < name.size())
    {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        parts.push_back(std::move(part));
        if (end == name.size())
            break;
        start = end + 1;
        if (start == name.size())
            folderName = true;
    }
    return true;
}

std::string JoinName(const std::vector<std::string>& parts, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
    {
        if (i)
            out += '\\';
        out += parts[i];
    }
    return out;
}

// Names in a folder (without "." and ".."), with the type the listing reports.
bool ListNames(int dirFd, std::vector<std::pair<std::string, unsigned char>>& out)
{
    out.clear();
    // A fresh open of "." has its own read position, so the caller's descriptor is left alone.
    int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    if (!dir)
    {
        close(fd);
        return false;
    }
    while (dirent* entry = readdir(dir))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        out.emplace_back(entry->d_name, entry->d_type);
    }
    closedir(dir);
    return true;
}

// Finds the entry of a folder that a name component means: the exact spelling when it exists, else the
// first entry in byte order equal to it without regard to ASCII case. The folder is listed only when the
// exact spelling is missing, or always when asked; others, when given, receives the entries of a listing
// that answer to the name as well and were not chosen.
bool FindEntry(int dirFd, const std::string& want, std::string& found,
               std::vector<std::string>* others = nullptr, bool listAlways = false)
{
    struct stat st
    {
    };
    const bool exact = fstatat(dirFd, want.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exact)
        found = want;
    if (exact && !listAlways)
        return true;
    std::vector<std::pair<std::string, unsigned char>> names;
    if (!ListNames(dirFd, names))
        return exact;
    bool any = exact;
    for (const auto& [entry, type] : names)
    {
        if (!EqualNoCase(want, entry.c_str()) || (exact && entry == want))
            continue;
        if (!exact && (!any || entry < found))
        {
            if (any && others != nullptr)
                others->push_back(found);
            found = entry;
            any = true;
        }
        else if (others != nullptr)
        {
            others->push_back(entry);
        }
    }
    if (others != nullptr)
        std::sort(others->begin(), others->end());
    return any;
}

std::atomic<FileNoteSink> gNoteSink{nullptr};
// Data names already looked at for entries that differ only by case, and the real paths already noted.
std::mutex gNoteLock;
std::set<std::string>& CheckedNames()
{
    static std::set<std::string> names;
    return names;
}
std::set<std::string>& NotedNames()
{
    static std::set<std::string> names;
    return names;
}

// Whether the entries beside a data name are still to be looked at in this run (each is looked at once, so a
// name the program uses all the time costs one listing).
bool FirstLook(const std::string& realPath)
{
    std::lock_guard<std::mutex> lock(gNoteLock);
    return CheckedNames().insert(realPath).second;
}

void NoteOthers(const std::string& name, const std::string& chosen, const std::vector<std::string>& others)
{
    {
        std::lock_guard<std::mutex> lock(gNoteLock);
        if (!NotedNames().insert(chosen).second)
            return;
    }
    const FileNoteSink sink = gNoteSink.load();
    if (sink == nullptr)
        return;
    std::string line = "Several entries answer to " + name + ": " + chosen + " is used; left alone:";
    for (const std::string& other : others)
        line += " " + other;
    sink(line.c_str());
}

bool IsDataPart(const std::string& first)
{
    for (const char* name : kDataNames)
    {
        if (EqualNoCase(first, name))
            return true;
    }
    return false;
}

// The folder a name lives in, decided by its first component.
std::string RootOf(const std::vector<std::string>& parts)
{
    return !parts.empty() && IsDataPart(parts[0]) ? DataFolder() : ProgramFolder();
}

int OpenRoot(const std::vector<std::string>& parts)
{
    return open(RootOf(parts).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The real path of the first count components (all when count is npos); the root is the whole name's.
// Empty for a data name when there is no data folder.
std::string RealPathOf(const std::vector<std::string>& parts, bool folderName,
                       size_t count = std::string::npos)
{
    std::string path = RootOf(parts);
    if (path.empty())
        return path;
    count = std::min(count, parts.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += parts[i];
    }
    if (folderName)
        path += '/';
    return path;
}

// Maps the components onto the real spelling, component by component from their root folder. Entries
// that differ from the chosen one only by case are noted: for the program's own data (where a copied or
// restored folder brings them) whenever they exist, elsewhere when the folder is listed anyway.
void MatchParts(std::vector<std::string>& parts)
{
    const bool data = !parts.empty() && IsDataPart(parts[0]);
    const std::vector<std::string> given = parts;
    Fd dir(OpenRoot(parts));
    for (size_t i = 0; i < parts.size() && dir.Ok(); ++i)
    {
        std::string found;
        std::vector<std::string> others;
        const bool look = data && FirstLook(RealPathOf(parts, false, i + 1));
        if (!FindEntry(dir.Get(), parts[i], found, &others, look))
            return;
        parts[i] = found;
        if (!others.empty())
            NoteOthers(JoinName(given, i + 1), RealPathOf(parts, false, i + 1), others);
        if (i + 1 < parts.size())
            dir.Reset(openat(dir.Get(), found.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
}

// False with errno set when the data could not all be written.
bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        ssize_t done = write(fd, data, size);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (done == 0)
        {
            errno = ENOSPC;
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// Removes everything inside an open folder without following links. Takes ownership of dirFd.
bool RemoveContents(int dirFd, int depth)
{
    Fd dir(dirFd);
    std::vector<std::pair<std::string, unsigned char>> names;
    if (!ListNames(dir.Get(), names))
        return false;
    bool ok = true;
    for (const auto& [name, type] : names)
    {
        struct stat st
        {
        };
        if (fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode))
        {
            int sub = depth < kMaxTreeDepth
                          ? openat(dir.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                          : -1;
            if (sub < 0 || !RemoveContents(sub, depth + 1) ||
                unlinkat(dir.Get(), name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        }
        else if (unlinkat(dir.Get(), name.c_str(), 0) != 0)
        {
            ok = false;
        }
    }
    return ok;
}

// Creates an absolute folder path with its missing parents, for the owner only. 0, or the error of the
// step that failed.
int MakeOwnerFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string step = folder.substr(0, slash);
        if (mkdir(step.c_str(), 0700) != 0)
        {
            if (errno != EEXIST)
                return errno;
            struct stat st
            {
            };
            if (stat(step.c_str(), &st) != 0)
                return errno;
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
        }
        if (slash == std::string::npos)
            return 0;
    }
}

} // namespace

bool SetProgramFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gFolderLock);
    if (folder.empty() || chdir(folder.c_str()) != 0)
        return false;
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return false;
    Folder() = buffer;
    return true;
}

bool EnterExecutableFolder()
{
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return false;
    return SetProgramFolder(slash == 0 ? "/" : exe.substr(0, slash));
}

const std::string& ProgramFolder()
{
    std::lock_guard<std::mutex> lock(gFolderLock);
    if (Folder().empty())
    {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer))
            Folder() = buffer;
    }
    return Folder();
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

bool SetDataFolder(const std::string& folder)
{
    std::string real;
    if (!folder.empty())
    {
        char buffer[PATH_MAX];
        struct stat st
        {
        };
        if (folder[0] != '/' || !realpath(folder.c_str(), buffer) || stat(buffer, &st) != 0 ||
            !S_ISDIR(st.st_mode))
            return false;
        real = buffer;
    }
    std::lock_guard<std::mutex> lock(gFolderLock);
    DataFolderSlot() = real;
    gNoDataFolder = false;
    RefusedFolderSlot().clear();
    return true;
}

bool EnterUserDataFolder(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    // Relative values are not valid base folders and are ignored, as the base-directory rules say.
    std::string base;
    const char* xdg = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    if (base.empty())
    {
        std::lock_guard<std::mutex> lock(gFolderLock);
        DataFolderSlot().clear();
        gNoDataFolder = true;
        RefusedFolderSlot().clear();
        return false;
    }
    const std::string folder = base + "/" + name;
    const bool made = MakeOwnerFolders(folder) == 0;
    // Another user's folder is theirs to read and replace: nothing of ours goes there, nor is read from
    // there, as if there were no data folder at all.
    struct stat st
    {
    };
    if (made && stat(folder.c_str(), &st) == 0 && st.st_uid != geteuid())
    {
        std::lock_guard<std::mutex> lock(gFolderLock);
        DataFolderSlot().clear();
        gNoDataFolder = true;
        RefusedFolderSlot() = folder;
        gRefusedFolderOwner = st.st_uid;
        return false;
    }
    if (made && SetDataFolder(folder))
        return true;
    std::lock_guard<std::mutex> lock(gFolderLock);
    DataFolderSlot() = folder;
    gNoDataFolder = false;
    RefusedFolderSlot().clear();
    return false;
}

std::string RefusedDataFolder(uint32_t* owner)
{
    std::lock_guard<std::mutex> lock(gFolderLock);
    if (owner != nullptr)
        *owner = gRefusedFolderOwner;
    return RefusedFolderSlot();
}

std::string DataFolder()
{
    {
        std::lock_guard<std::mutex> lock(gFolderLock);
        if (!DataFolderSlot().empty())
            return DataFolderSlot();
        if (gNoDataFolder)
            return std::string();
    }
    return ProgramFolder();
}

bool IsDataName(const std::string& name)
{
    std::vector<std::string> parts;
    bool folderName = false;
    return SplitName(name, parts, folderName) && IsDataPart(parts[0]);
}

bool ResolvePath(const std::string& name, std::string& realPath)
{
    std::vector<std::string> parts;
    bool folderName = false;
    if (!SplitName(name, parts, folderName))
        return false;
    MatchParts(parts);
    std::string real = RealPathOf(parts, folderName);
    if (real.empty())
        return false;
    realPath = std::move(real);
    return true;
}

FileNoteSink SetFileNoteSink(FileNoteSink sink)
{
    return gNoteSink.exchange(sink);
}

void SetReadErrorForTests(const std::string& name, int error)
{
    std::string path;
    if (!ResolvePath(name, path))
        return;
    std::lock_guard<std::mutex> lock(gReadErrorLock);
    if (error == 0)
        ReadErrors().erase(path);
    else
        ReadErrors()[path] = error;
}

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& out, size_t limit, ReadFailure* failure,
                   int* error)
{
    out.clear();
    ReadFailure dummyFailure = ReadFailure::None;
    int dummyError = 0;
    ReadFailure& why = failure ? *failure : dummyFailure;
    int& code = error ? *error : dummyError;
    why = ReadFailure::None;
    code = 0;
    const auto fail = [&](ReadFailure reason, int number)
    {
        out.clear();
        why = reason;
        code = number;
        return false;
    };
    std::string path;
    if (!ResolvePath(name, path))
        return fail(ReadFailure::Missing, ENOENT);
    // Non-blocking only for the open, so a pipe or device with that name cannot hang us.
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Ok())
        return fail(errno == ENOENT || errno == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable,
                    errno);
    struct stat st
    {
    };
    if (fstat(fd.Get(), &st) != 0)
        return fail(ReadFailure::Unreadable, errno);
    if (!S_ISREG(st.st_mode) || st.st_size < 0)
        return fail(ReadFailure::Unreadable, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // Before anything is allocated: the size on disk (a sparse file costs no space) must not decide it.
    if (static_cast<uint64_t>(st.st_size) > limit)
        return fail(ReadFailure::TooLarge, EFBIG);
    const int flags = fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(ReadFailure::Unreadable, errno);
    {
        std::lock_guard<std::mutex> lock(gReadErrorLock);
        if (!ReadErrors().empty() && ReadErrors().count(path) > 0)
        {
            errno = ReadErrors()[path];
            return fail(ReadFailure::Unreadable, errno);
        }
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // Bounded by the size seen at open: a file that grows meanwhile is read up to that size.
    while (got < out.size())
    {
        ssize_t n = read(fd.Get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(ReadFailure::Unreadable, errno);
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return true;
}

namespace
{
std::atomic<bool> gDurableWrites{true};

// The error a test set for writes to what name resolves to or to a folder above it; 0 for none.
int TestWriteError(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(gWriteErrorLock);
        if (WriteErrors().empty())
            return 0;
    }
    std::string path;
    if (!ResolvePath(name, path))
        return 0;
    std::lock_guard<std::mutex> lock(gWriteErrorLock);
    for (const auto& [below, error] : WriteErrors())
    {
        if (path.compare(0, below.size(), below) == 0 &&
            (path.size() == below.size() || path[below.size()] == '/'))
            return error;
    }
    return 0;
}

bool Fail(int* error, int why)
{
    if (error != nullptr)
        *error = why;
    return false;
}

// Opens the folder that holds the name's last component, down from the name's root folder one folder at a
// time and none of them through a link: a link planted in a shared data folder must not lead a write, a
// new folder, a rename or a delete anywhere else (the root itself may be a link). A link in place of a
// folder on the way fails with ELOOP. Missing folders are made when asked (the data folder too, when it
// could not be made at the start, so the reason given is the real one), else they fail with ENOENT. -1 with
// the system's error number in why on failure.
int OpenParentFolder(const std::vector<std::string>& parts, bool make, int& why)
{
    const std::string root = RootOf(parts);
    if (root.empty())
    {
        why = ENOENT;
        return -1;
    }
    struct stat st
    {
    };
    if (make && IsDataPart(parts[0]) && stat(root.c_str(), &st) != 0)
    {
        why = MakeOwnerFolders(root);
        if (why != 0)
            return -1;
    }
    Fd dir(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; dir.Ok() && i + 1 < parts.size(); ++i)
    {
        std::string folder;
        if (!FindEntry(dir.Get(), parts[i], folder))
        {
            if (!make)
            {
                why = ENOENT;
                return -1;
            }
            folder = parts[i];
            if (mkdirat(dir.Get(), folder.c_str(), 0777) != 0 && errno != EEXIST)
            {
                why = errno;
                return -1;
            }
        }
        if (fstatat(dir.Get(), folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        {
            why = ELOOP;
            return -1;
        }
        dir.Reset(openat(dir.Get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!dir.Ok())
        why = errno;
    return dir.Release();
}

// Makes the folder given in an open folder. True when a folder (not a link to one) is there afterwards.
bool MakeFolderIn(int dirFd, const std::string& given, int* error)
{
    std::string leaf;
    if (!FindEntry(dirFd, given, leaf))
    {
        leaf = given;
        if (mkdirat(dirFd, leaf.c_str(), 0777) == 0)
            return true;
        if (errno != EEXIST)
            return Fail(error, errno);
    }
    struct stat st
    {
    };
    if (fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(error, errno);
    if (S_ISDIR(st.st_mode))
        return true;
    // A link is not taken for the folder it leads to; anything else is in the folder's way.
    return Fail(error, S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR);
}

} // namespace

bool SetDurableWritesForTests(bool durable)
{
    return gDurableWrites.exchange(durable);
}

void SetWriteErrorForTests(const std::string& name, int error)
{
    std::string path;
    if (!ResolvePath(name, path))
        return;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::lock_guard<std::mutex> lock(gWriteErrorLock);
    if (error == 0)
        WriteErrors().erase(path);
    else
        WriteErrors()[path] = error;
}

std::string ErrorText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

bool WriteWholeFile(const std::string& name, const void* data, size_t size, int* error)
{
    std::vector<std::string> parts;
    bool folderName = false;
    if (!SplitName(name, parts, folderName) || folderName || (size > 0 && !data))
        return Fail(error, EINVAL);
    if (const int why = TestWriteError(name))
        return Fail(error, why);
    int walkError = 0;
    Fd dir(OpenParentFolder(parts, true, walkError));
    if (!dir.Ok())
        return Fail(error, walkError);
    // The file itself is never followed: a link in its place is replaced by the rename, its target untouched.
    std::string leaf;
    if (!FindEntry(dir.Get(), parts.back(), leaf))
        leaf = parts.back();
    struct stat old
    {
    };
    const bool replacing =
        fstatat(dir.Get(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);

    std::string temp;
    Fd file;
    for (int attempt = 0; attempt < 64 && !file.Ok(); ++attempt)
    {
        temp = ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(gTempCounter.fetch_add(1));
        file.Reset(
            openat(dir.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!file.Ok() && errno != EEXIST)
            return Fail(error, errno);
    }
    if (!file.Ok())
        return Fail(error, EEXIST);

    bool ok = WriteAll(file.Get(), static_cast<const uint8_t*>(data), size) &&
              (!replacing || fchmod(file.Get(), old.st_mode & 0777) == 0) &&
              (!gDurableWrites || fsync(file.Get()) == 0);
    int why = ok ? 0 : errno;
    if (close(file.Release()) != 0 && ok)
    {
        ok = false;
        why = errno;
    }
    if (ok && renameat(dir.Get(), temp.c_str(), dir.Get(), leaf.c_str()) != 0)
    {
        ok = false;
        why = errno;
    }
    if (!ok)
    {
        unlinkat(dir.Get(), temp.c_str(), 0);
        return Fail(error, why);
    }
    // Makes the rename itself durable; the new content is already on disk whatever this says.
    if (gDurableWrites)
        fsync(dir.Get());
    return true;
}

std::FILE* OpenAppendFile(const std::string& realPath, bool empty)
{
    if (realPath.empty())
        return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Non-blocking only for the open, so a pipe of that name cannot hang us.
        Fd fd(open(realPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   0666));
        struct stat st
        {
        };
        if (fd.Ok() && fstat(fd.Get(), &st) != 0)
            return nullptr;
        // A second name of a file is a link as much as a symbolic one is.
        if (fd.Ok() && !(S_ISREG(st.st_mode) && st.st_nlink > 1))
        {
            // Emptied only now: emptying at the open would have emptied what a second name leads to.
            const int flags = fcntl(fd.Get(), F_GETFL);
            if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
                (empty && S_ISREG(st.st_mode) && ftruncate(fd.Get(), 0) != 0))
                return nullptr;
            std::FILE* file = fdopen(fd.Get(), "a");
            if (file != nullptr)
                fd.Release();
            return file;
        }
        if (!fd.Ok() && errno != ELOOP)
            return nullptr;
        // A link in the file's place goes, and a file of our own is made there.
        if (attempt > 0 || unlink(realPath.c_str()) != 0)
            return nullptr;
    }
    return nullptr;
}

namespace
{

// The id in a temporary file's name ".tmp-<pid>-<n>"; 0 for any other name.
pid_t TemporaryFileOwner(const char* name)
{
    if (strncmp(name, ".tmp-", 5) != 0)
        return 0;
    const char* p = name + 5;
    long long pid = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        pid = pid * 10 + (*p - '0');
        if (pid > INT_MAX)
            return 0;
    }
    if (p == digits || *p != '-' || p[1] == '\0')
        return 0;
    for (++p; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
            return 0;
    }
    return static_cast<pid_t>(pid);
}

// When a process started, in seconds since 1970; negative when unknown.
double ProcessStartTime(pid_t pid)
{
    static const double boot = []
    {
        double seconds = -1.0;
        if (FILE* f = fopen("/proc/stat", "re"))
        {
            char line[256];
            while (fgets(line, sizeof line, f))
            {
                unsigned long long value = 0;
                if (sscanf(line, "btime %llu", &value) == 1)
                {
                    seconds = static_cast<double>(value);
                    break;
                }
            }
            fclose(f);
        }
        return seconds;
    }();
    const long ticks = sysconf(_SC_CLK_TCK);
    if (boot < 0.0 || ticks <= 0)
        return -1.0;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    Fd fd(open(path, O_RDONLY | O_CLOEXEC));
    char text[1024];
    const ssize_t n = fd.Ok() ? read(fd.Get(), text, sizeof text - 1) : -1;
    if (n <= 0)
        return -1.0;
    text[n] = '\0';
    // The command name may hold anything, brackets included: the fields start after the last ')'.
    const char* p = strrchr(text, ')');
    if (!p)
        return -1.0;
    // After it: the state (field 3) and on to the start time (field 22).
    for (int field = 2; field < 22 && p; ++field)
        p = strchr(p + 1, ' ');
    if (!p)
        return -1.0;
    const unsigned long long start = strtoull(p + 1, nullptr, 10);
    return boot + static_cast<double>(start) / static_cast<double>(ticks);
}

bool IsStale(pid_t owner, const struct stat& st)
{
    if (kill(owner, 0) != 0 && errno == ESRCH)
        return true;
    // A running process of that id: the file is stale only when it is older than that process. The
    // margin covers the start time's rounding; a write keeps its temporary file for moments only.
    const double start = ProcessStartTime(owner);
    const double written =
        static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
    return start >= 0.0 && written < start - 2.0;
}

int RemoveStaleIn(int dirFd, int depth, int& budget)
{
    std::vector<std::pair<std::string, unsigned char>> names;
    if (!ListNames(dirFd, names))
        return 0;
    int removed = 0;
    for (const auto& [name, type] : names)
    {
        if (--budget < 0)
            break;
        struct stat st
        {
        };
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
        {
            if (depth >= kMaxStaleDepth)
                continue;
            Fd sub(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.Ok())
                removed += RemoveStaleIn(sub.Get(), depth + 1, budget);
            continue;
        }
        const pid_t owner = TemporaryFileOwner(name.c_str());
        if (S_ISREG(st.st_mode) && owner > 0 && IsStale(owner, st) && unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace

int RemoveStaleTemporaryFiles()
{
    Fd root(open(DataFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int budget = kMaxStaleEntries;
    return root.Ok() ? RemoveStaleIn(root.Get(), 1, budget) : 0;
}

bool Exists(const std::string& name)
{
    std::string path;
    struct stat st
    {
    };
    return ResolvePath(name, path) && stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& name)
{
    std::string path;
    struct stat st
    {
    };
    return ResolvePath(name, path) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace
{

// The folder named, its parents made on the way when asked.
bool MakeFolderOf(const std::string& name, bool makeParents, int* error)
{
    std::vector<std::string> parts;
    bool folderName = false;
    if (!SplitName(name, parts, folderName))
        return Fail(error, EINVAL);
    int why = 0;
    Fd dir(OpenParentFolder(parts, makeParents, why));
    if (!dir.Ok())
        return Fail(error, why);
    return MakeFolderIn(dir.Get(), parts.back(), error);
}

} // namespace

bool MakeFolder(const std::string& name, int* error)
{
    return MakeFolderOf(name, false, error);
}

bool MakeFolderChain(const std::string& name, int* error)
{
    return MakeFolderOf(name, true, error);
}

bool ListFolder(const std::string& name, std::vector<FolderEntry>& out)
{
    out.clear();
    std::string path;
    if (!ResolvePath(name, path))
        return false;
    Fd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::pair<std::string, unsigned char>> names;
    if (!dir.Ok() || !ListNames(dir.Get(), names))
        return false;
    for (const auto& [entry, type] : names)
    {
        bool isFolder = type == DT_DIR;
        if (type == DT_UNKNOWN || type == DT_LNK)
        {
            struct stat st
            {
            };
            isFolder = fstatat(dir.Get(), entry.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(FolderEntry{entry, isFolder});
    }
    std::sort(out.begin(), out.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool DeleteFile(const std::string& name, int* error)
{
    std::vector<std::string> parts;
    bool folderName = false;
    if (!SplitName(name, parts, folderName) || folderName)
        return Fail(error, EINVAL);
    int why = 0;
    Fd dir(OpenParentFolder(parts, false, why));
    if (!dir.Ok())
        return Fail(error, why);
    std::string leaf;
    if (!FindEntry(dir.Get(), parts.back(), leaf))
        return Fail(error, ENOENT);
    struct stat st
    {
    };
    if (fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(error, errno);
    if (S_ISDIR(st.st_mode))
        return Fail(error, EISDIR);
    if (unlinkat(dir.Get(), leaf.c_str(), 0) != 0)
        return Fail(error, errno);
    return true;
}

namespace
{

bool Rename(const std::string& from, const std::string& to, bool replace, int* error)
{
    std::vector<std::string> source;
    std::vector<std::string> target;
    bool folderName = false;
    if (!SplitName(from, source, folderName) || folderName || !SplitName(to, target, folderName) ||
        folderName)
        return Fail(error, EINVAL);
    if (RootOf(source) != RootOf(target))
        return Fail(error, EXDEV);
    if (const int why = TestWriteError(to))
        return Fail(error, why);
    int why = 0;
    Fd sourceDir(OpenParentFolder(source, false, why));
    if (!sourceDir.Ok())
        return Fail(error, why);
    Fd targetDir(OpenParentFolder(target, false, why));
    if (!targetDir.Ok())
        return Fail(error, why);
    std::string sourceLeaf;
    if (!FindEntry(sourceDir.Get(), source.back(), sourceLeaf))
        return Fail(error, ENOENT);
    std::string targetLeaf;
    const bool taken = FindEntry(targetDir.Get(), target.back(), targetLeaf);
    if (!taken)
        targetLeaf = target.back();
    struct stat st
    {
    };
    if (fstatat(sourceDir.Get(), sourceLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(error, errno);
    if (S_ISDIR(st.st_mode) ||
        (taken && fstatat(targetDir.Get(), targetLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(st.st_mode)))
        return Fail(error, EISDIR);
    if (!replace)
    {
        if (taken)
            return Fail(error, EEXIST);
        if (renameat2(sourceDir.Get(), sourceLeaf.c_str(), targetDir.Get(), targetLeaf.c_str(),
                      RENAME_NOREPLACE) == 0)
            return true;
        // A file system without the flag: the name was free a moment ago, which is all the others can say.
        if (errno != EINVAL)
            return Fail(error, errno);
    }
    if (renameat(sourceDir.Get(), sourceLeaf.c_str(), targetDir.Get(), targetLeaf.c_str()) != 0)
        return Fail(error, errno);
    return true;
}

} // namespace

bool RenameFile(const std::string& from, const std::string& to, int* error)
{
    return Rename(from, to, true, error);
}

bool RenameFileNoReplace(const std::string& from, const std::string& to, int* error)
{
    return Rename(from, to, false, error);
}

bool DeleteTree(const std::string& name)
{
    std::vector<std::string> parts;
    bool folderName = false;
    if (!SplitName(name, parts, folderName))
        return false;
    int why = 0;
    Fd dir(OpenParentFolder(parts, false, why));
    if (!dir.Ok())
        return why == ENOENT;
    std::string leaf;
    if (!FindEntry(dir.Get(), parts.back(), leaf))
        return true;
    struct stat st
    {
    };
    if (fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return false;
    int tree = openat(dir.Get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (tree < 0)
        return false;
    bool emptied = RemoveContents(tree, 1);
    return unlinkat(dir.Get(), leaf.c_str(), AT_REMOVEDIR) == 0 && emptied;
}

int OpenForRead(const std::string& name)
{
    std::string path;
    if (!ResolvePath(name, path))
        return -1;
    // Non-blocking only for the open, so a pipe or device with that name cannot hang us.
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st
    {
    };
    if (!fd.Ok() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    int flags = fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    return fd.Release();
}

} // namespace plat
