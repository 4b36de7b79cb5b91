// One running instance per user and application name.
//
// A lock file held with flock on a close-on-exec descriptor stands for the instance; it lives in
// $XDG_RUNTIME_DIR when that folder is the user's own and closed to others, else in the data folder. The
// first instance then binds a local datagram socket beside it; a later start sends one datagram there, and
// the first instance broadcasts its notify message to its top-level windows, on the main thread's queue.
//
// Beside the file, the first instance also holds a listening socket in the abstract namespace, named after
// the user, the lock's name and the data folder: where no lock file can be made (a read-only data folder
// without a runtime folder), that name alone keeps a second copy out, and carries its notify. A holder of
// the name, or of the lock file, that runs as another user is ignored: anyone who can open a file can lock
// it, so another user's lock on it says nothing of ours, and the name decides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat
{

class Instance
{
public:
    enum class Result
    {
        First,          // the lock is ours
        AlreadyRunning, // another instance holds it
        Failed,         // the lock could not be tried; running on is the safe choice
    };

    // lockName and notifyName name the two files ("<name>.lock", "<name>.sock"); characters outside
    // letters, digits, '.', '-' and '_' become '_'.
    Instance(const std::string& lockName, const std::string& notifyName);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    Result Acquire();
    // First instance: listens on the socket and broadcasts message (0, 0) for every notify that arrives.
    bool Listen(uint32_t message);
    // Second instance: tells the first one. True when the datagram went out.
    bool Notify();
    // Stops listening and gives up the lock.
    void Release();

    // The folder the files live in. When $XDG_RUNTIME_DIR names a folder that is not used, refused (when
    // given) receives it.
    static std::string Folder(std::string* refused = nullptr);
    // Whether a runtime folder of this stat result may hold the lock: a folder of the user's, which neither
    // group nor others can write to.
    static bool IsPrivateFolder(bool isFolder, uint32_t mode, uint32_t owner, uint32_t user);
    // The $XDG_RUNTIME_DIR passed over for the data folder; empty when none was.
    const std::string& RefusedFolder() const;
    // Why Acquire could not hold the lock file (the system's reason); empty when it could or did not try.
    const std::string& LockFileFailure() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace plat
