// One running instance per user and application name.
//
// A lock file held with flock on a close-on-exec descriptor stands for the instance; it lives in
// $XDG_RUNTIME_DIR, or the data folder when that is unset. The first instance then binds a local
// datagram socket beside it; a later start sends one datagram there, and the first instance broadcasts
// its notify message to its top-level windows, on the main thread's queue.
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

    // The folder the files live in.
    static std::string Folder();

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace plat
