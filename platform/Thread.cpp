/*
 * Runs callables on joinable or detached threads, each wrapped so that fault handling is set up
 * before the body and released after it. A Thread holds its std::thread in a State that exists
 * from a successful Start until Join. The remaining functions act on the calling thread or end the
 * process through a replaceable hook.
 */
#include "platform/Thread.h"

#include "platform/Fault.h"

#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace plat
{
namespace
{

// Taken during static initialization, so it names the thread that runs the program's initializers.
const std::thread::id gMainThread = std::this_thread::get_id();
std::atomic<ExitHook> gExitHook{nullptr};

// Lower nice values mean more CPU time; going below the current value normally needs privilege, so
// raising priority can fail.
int NiceOf(ThreadPriority priority)
{
    switch (priority)
    {
    case ThreadPriority::Lowest:
        return 10;
    case ThreadPriority::BelowNormal:
        return 5;
    case ThreadPriority::Normal:
        return 0;
    case ThreadPriority::AboveNormal:
        return -5;
    case ThreadPriority::Highest:
        return -10;
    }
    return 0;
}

// Every thread of ours gets an alternate signal stack, so a fault on an exhausted stack is still caught.
std::function<void()> WithFaultStack(std::function<void()> body)
{
    return [body = std::move(body)]
    {
        PrepareThreadForFaults();
        body();
        ReleaseThreadFaultStack();
    };
}

} // namespace

struct Thread::State
{
    std::thread thread;
};

Thread::Thread() = default;

Thread::~Thread()
{
    // Blocks until the body returns, because destroying a joinable std::thread terminates the
    // program.
    Join();
}

bool Thread::Start(std::function<void()> body)
{
    // A finished body still counts as running until Join, so a restart needs Join first.
    if (Running())
        return false;
    try
    {
        auto state = std::make_unique<State>();
        state->thread = std::thread(WithFaultStack(std::move(body)));
        // Stored only once the thread exists, so a failed start leaves the object unchanged.
        mState = std::move(state);
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

void Thread::Join()
{
    if (mState && mState->thread.joinable())
        mState->thread.join();
    mState.reset();
}

bool Thread::Running() const
{
    return mState && mState->thread.joinable();
}

bool Thread::StartDetached(std::function<void()> body)
{
    try
    {
        std::thread(WithFaultStack(std::move(body))).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    // On Linux a nice value set for a thread id applies to that thread alone.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, NiceOf(priority)) == 0;
}

void SetCurrentThreadName(const char* name)
{
    // Linux limits thread names to 16 bytes with the NUL and rejects longer ones, so snprintf cuts
    // to 15 characters.
    char shortName[16] = {};
    snprintf(shortName, sizeof shortName, "%s", name ? name : "");
    pthread_setname_np(pthread_self(), shortName);
}

bool IsMainThread()
{
    return std::this_thread::get_id() == gMainThread;
}

void ExitProcess(int code)
{
    if (ExitHook hook = gExitHook.load())
        hook(code);
    // _exit skips stdio flushing, atexit handlers and static destructors, so buffered output must
    // be written here, after the hook has had its turn.
    fflush(nullptr);
    _exit(code);
}

ExitHook SetExitHook(ExitHook hook)
{
    return gExitHook.exchange(hook);
}

} // namespace plat
