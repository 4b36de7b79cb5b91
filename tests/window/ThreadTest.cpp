/*
 * Exercises the thread wrapper, the recursive lock and the process exit hook. Results from other
 * threads come back through atomics, which start at the value a failed check would leave wherever
 * a body that never ran could otherwise pass unnoticed. Exits are either turned into an exception
 * by a hook or run in a child process, so the test program itself survives them.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace plat;

namespace
{

TEST(Threads, JoinableAndDetached)
{
    std::atomic<int> ran{0};
    std::atomic<bool> onMain{true};
    {
        Thread t;
        ASSERT_TRUE(t.Start(
            [&]
            {
                onMain = IsMainThread();
                SetCurrentThreadName("a name longer than fifteen bytes");
                ++ran;
            }));
        // Holds even if the body has already finished: a thread counts as running until it is
        // joined.
        EXPECT_TRUE(t.Running());
        EXPECT_FALSE(t.Start([] {})) << "one body per thread object";
        t.Join();
        EXPECT_FALSE(t.Running());
        EXPECT_TRUE(t.Start([&] { ++ran; })); // reusable after the join; the destructor joins
    }
    // Read after the block because only the destructor's join guarantees that the second body has
    // run: 1 from the first start, 1 from the second, none from the refused one.
    EXPECT_EQ(ran.load(), 2);
    EXPECT_FALSE(onMain.load());
    EXPECT_TRUE(IsMainThread());

    std::atomic<bool> detachedRan{false};
    ASSERT_TRUE(Thread::StartDetached([&] { detachedRan = true; }));
    // A detached thread cannot be joined, so its flag is polled for about two seconds at least.
    for (int i = 0; i < 2000 && !detachedRan.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(detachedRan.load());
}

TEST(Threads, PrioritiesAreBestEffort)
{
    std::atomic<bool> lowered{false}, normal{false};
    Thread t;
    t.Start(
        [&]
        {
            lowered = SetCurrentThreadPriority(ThreadPriority::BelowNormal);
            // Raising may be refused without privileges; it must not fail loudly either way.
            SetCurrentThreadPriority(ThreadPriority::AboveNormal);
            // Shows only that the body got past the raise, whatever that call answered.
            normal = true;
        });
    t.Join();
    EXPECT_TRUE(lowered.load());
    EXPECT_TRUE(normal.load());
}

TEST(RecursiveLockTest, SameThreadReentersOthersWait)
{
    RecursiveLock lock;
    lock.Enter();
    lock.Enter();
    // Starts true so that only a refused TryEnter can clear it. Two Enters need two Leaves: the
    // other thread is refused at depth 2 and 1, and gets in at 0.
    std::atomic<bool> otherGot{true};
    std::thread([&] { otherGot = lock.TryEnter(); }).join();
    EXPECT_FALSE(otherGot.load());
    lock.Leave();
    std::thread([&] { otherGot = lock.TryEnter(); }).join();
    EXPECT_FALSE(otherGot.load()) << "still held once";
    lock.Leave();
    std::thread(
        [&]
        {
            otherGot = lock.TryEnter();
            // The thread that took the lock must release it, before it ends and the lock is
            // destroyed.
            if (otherGot)
                lock.Leave();
        })
        .join();
    EXPECT_TRUE(otherGot.load());
}

struct Exited
{
    int code;
};

TEST(ExitProcessTest, HookCatchesTheExit)
{
    // The hook leaves by throwing, so control never returns into ExitProcess and the code travels
    // in the exception.
    const ExitHook previous = SetExitHook([](int code) { throw Exited{code}; });
    try
    {
        ExitProcess(3);
        ADD_FAILURE() << "ExitProcess returned";
    }
    catch (const Exited& e)
    {
        EXPECT_EQ(e.code, 3);
    }
    // Restores the earlier hook; the non-null result shows that the throwing one was still
    // installed after use.
    EXPECT_NE(SetExitHook(previous), nullptr);
}

TEST(ExitProcessTest, EndsTheProcessEvenWhenTheHookReturns)
{
    // The statement runs in a child process, so the hook set there does not reach later tests.
    EXPECT_EXIT(
        {
            SetExitHook([](int) {});
            ExitProcess(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitProcess(7), testing::ExitedWithCode(7), "");
}

} // namespace
