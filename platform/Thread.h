// Threads, priorities, the recursive lock and the process exit.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace plat
{

enum class ThreadPriority
{
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
};

// A joinable thread; the destructor joins when it was neither joined nor detached.
class Thread
{
public:
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread; false when the system refuses (nothing runs then).
    bool Start(std::function<void()> body);
    void Join();
    bool Running() const;

    // Starts body on a thread nobody waits for.
    static bool StartDetached(std::function<void()> body);

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Best effort: raising above normal usually needs privileges the process lacks; false then, and nothing
// changes.
bool SetCurrentThreadPriority(ThreadPriority priority);
// Names the calling thread for debuggers (the first 15 bytes).
void SetCurrentThreadName(const char* name);
// True on the thread that ran static initialisation.
bool IsMainThread();

// A lock the same thread may take again; Enter and Leave pair up.
class RecursiveLock
{
public:
    void Enter() { mMutex.lock(); }
    bool TryEnter() { return mMutex.try_lock(); }
    void Leave() { mMutex.unlock(); }

private:
    std::recursive_mutex mMutex;
};

// Ends the process at once with the code: no static destructor runs. An installed hook is called first;
// a test's hook throws to catch the exit. When the hook returns, the process ends all the same.
[[noreturn]] void ExitProcess(int code);
using ExitHook = void (*)(int code);
// Installs a hook (null removes it); returns the previous one.
ExitHook SetExitHook(ExitHook hook);

} // namespace plat
