#include "platform/Instance.h"
#include "platform/Files.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "support/LockHolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace plat;

namespace
{

// A fresh program folder, $XDG_RUNTIME_DIR pointed at a folder of the test's choosing (or unset), and a
// top-level window that records the notify messages it receives.
class InstanceFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = getenv("XDG_RUNTIME_DIR");
        mHadRuntime = old != nullptr;
        if (old)
            mOldRuntime = old;
        UseRuntime(mFolder.Path());
        ASSERT_TRUE(InitVideo()) << VideoError();
        mWindow = CreateTopLevelWindow(WindowOptions{},
                                       [this](const Message& m)
                                       {
                                           if (m.msg == mNotify)
                                               ++mNotified;
                                           return 0;
                                       });
        ASSERT_NE(mWindow, WindowHandle::None);
        mNotify = RegisterMessage("Mopplet PrimeNotify");
    }

    void TearDown() override
    {
        ShutdownVideo();
        if (mHadRuntime)
            setenv("XDG_RUNTIME_DIR", mOldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    static void UseRuntime(const std::string& folder)
    {
        if (folder.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }

    // Pumps until a notify arrived or a second has passed.
    bool WaitForNotify()
    {
        for (int i = 0; i < 1000 && mNotified == 0; ++i)
        {
            Message m;
            while (PeekMessage(m))
                DispatchMessage(m);
            if (mNotified == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return mNotified > 0;
    }

    void ExpectSecondStartNotifiesTheFirst(const std::string& folder)
    {
        Instance first("Mopplet PrimeMutex", "Mopplet PrimeNotify");
        Instance second("Mopplet PrimeMutex", "Mopplet PrimeNotify");
        EXPECT_EQ(Instance::Folder(), folder);
        ASSERT_EQ(first.Acquire(), Instance::Result::First);
        ASSERT_TRUE(first.Listen(mNotify));
        EXPECT_EQ(second.Acquire(), Instance::Result::AlreadyRunning);
        EXPECT_TRUE(second.Notify());
        EXPECT_TRUE(WaitForNotify());
        EXPECT_EQ(mNotified, 1);
        EXPECT_TRUE(std::filesystem::exists(folder + "/Mopplet_PrimeMutex.lock"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/Mopplet_PrimeNotify.sock"));
    }

    testing_support::TempFolder mFolder;
    bool mHadRuntime = false;
    std::string mOldRuntime;
    WindowHandle mWindow = WindowHandle::None;
    uint32_t mNotify = 0;
    int mNotified = 0;
};

TEST_F(InstanceFixture, SecondStartNotifiesTheFirst)
{
    ExpectSecondStartNotifiesTheFirst(mFolder.Path());
}

// The second start as a real second process: it finds the lock held, notifies and ends with code 0.
TEST_F(InstanceFixture, SecondProcessNotifiesAndEndsWithZero)
{
    testing::FLAGS_gtest_death_test_style = "fast";
    Instance first("Mopplet PrimeMutex", "Mopplet PrimeNotify");
    ASSERT_EQ(first.Acquire(), Instance::Result::First);
    ASSERT_TRUE(first.Listen(mNotify));
    EXPECT_EXIT(
        {
            Instance second("Mopplet PrimeMutex", "Mopplet PrimeNotify");
            if (second.Acquire() != Instance::Result::AlreadyRunning)
                ExitProcess(1);
            ExitProcess(second.Notify() ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(WaitForNotify());
}

TEST_F(InstanceFixture, ProgramFolderStandsInWithoutARuntimeFolder)
{
    UseRuntime("");
    ExpectSecondStartNotifiesTheFirst(ProgramFolder());
}

TEST_F(InstanceFixture, FolderPathTooLongForASocketAddress)
{
    std::string deep = mFolder.Path();
    while (deep.size() < 200)
        deep += "/a-rather-long-folder-name";
    std::filesystem::create_directories(deep);
    UseRuntime(deep);
    ExpectSecondStartNotifiesTheFirst(deep);
}

TEST_F(InstanceFixture, ReleaseLetsTheNextStartBeFirst)
{
    {
        Instance first("AppMutex", "AppNotify");
        ASSERT_EQ(first.Acquire(), Instance::Result::First);
        EXPECT_EQ(first.Acquire(), Instance::Result::First) << "asking again keeps the lock";
        ASSERT_TRUE(first.Listen(mNotify));
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder.Real("AppNotify.sock")));
    Instance next("AppMutex", "AppNotify");
    EXPECT_EQ(next.Acquire(), Instance::Result::First);
    // Nobody listens: the notify fails instead of waiting.
    Instance late("AppMutex", "AppNotify");
    EXPECT_EQ(late.Acquire(), Instance::Result::AlreadyRunning);
    EXPECT_FALSE(late.Notify());
}

TEST_F(InstanceFixture, StaleSocketFileIsReplaced)
{
    mFolder.WriteText("AppNotify.sock", "left by a crash");
    Instance first("AppMutex", "AppNotify");
    ASSERT_EQ(first.Acquire(), Instance::Result::First);
    ASSERT_TRUE(first.Listen(mNotify));
    Instance second("AppMutex", "AppNotify");
    EXPECT_TRUE(second.Notify());
    EXPECT_TRUE(WaitForNotify());
}

TEST(Instance, ARuntimeFolderServesOnlyWhenItIsTheUsersAndClosedToOthers)
{
    struct Case
    {
        bool isFolder;
        uint32_t mode;
        uint32_t owner;
        bool used;
    };
    const uint32_t me = 1000;
    const Case cases[] = {
        {true, 040700, me, true},    {true, 040755, me, true},  {true, 040500, me, true},
        {true, 040770, me, false},   {true, 040777, me, false}, {true, 041777, me, false},
        {true, 040722, me, false},   {true, 040700, 0, false},  {true, 040700, 1001, false},
        {false, 0100600, me, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Instance::IsPrivateFolder(c.isFolder, c.mode, c.owner, me), c.used)
            << std::oct << c.mode << std::dec << " owned by " << c.owner;
}

// A runtime folder that is missing, no folder, or open to others' writes is passed over for the data folder.
TEST_F(InstanceFixture, AnUnusableRuntimeFolderGivesWayToTheDataFolder)
{
    mFolder.WriteText("a-file", "x");
    const std::string open = mFolder.Real("open");
    std::filesystem::create_directories(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    for (const std::string& runtime : {mFolder.Real("missing"), mFolder.Real("a-file"), open})
    {
        SCOPED_TRACE(runtime);
        UseRuntime(runtime);
        std::string refused;
        EXPECT_EQ(Instance::Folder(&refused), DataFolder());
        EXPECT_EQ(refused, runtime);
        Instance first("AppMutex", "AppNotify");
        EXPECT_EQ(first.RefusedFolder(), runtime);
        EXPECT_EQ(first.Acquire(), Instance::Result::First);
        EXPECT_TRUE(std::filesystem::exists(DataFolder() + "/AppMutex.lock"));
        EXPECT_FALSE(std::filesystem::exists(open + "/AppMutex.lock"));
    }
}

// Where no lock file can be made (a folder stands in its place, as a read-only data folder would refuse it),
// the user's instance socket still keeps a second start out and carries its notify; it is free again once
// the first lets go.
TEST_F(InstanceFixture, WithoutALockFileTheInstanceSocketStillKeepsASecondStartOut)
{
    UseRuntime("");
    std::filesystem::create_directories(DataFolder() + "/AppMutex.lock");
    {
        Instance first("AppMutex", "AppNotify");
        ASSERT_EQ(first.Acquire(), Instance::Result::First);
        EXPECT_NE(first.LockFileFailure(), "");
        ASSERT_TRUE(first.Listen(mNotify));
        Instance second("AppMutex", "AppNotify");
        EXPECT_EQ(second.Acquire(), Instance::Result::AlreadyRunning);
        EXPECT_TRUE(second.Notify());
        EXPECT_TRUE(WaitForNotify());
        EXPECT_EQ(mNotified, 1);
        // Another application name is another instance.
        Instance other("OtherMutex", "OtherNotify");
        EXPECT_EQ(other.Acquire(), Instance::Result::First);
    }
    Instance next("AppMutex", "AppNotify");
    EXPECT_EQ(next.Acquire(), Instance::Result::First);

    // Copies given runtime folders of their own still share the data folder: the later one is kept out.
    std::filesystem::remove(DataFolder() + "/AppMutex.lock");
    const std::string own = mFolder.Real("own-runtime");
    std::filesystem::create_directories(own);
    std::filesystem::permissions(own, std::filesystem::perms::owner_all);
    UseRuntime(own);
    Instance elsewhere("AppMutex", "AppNotify");
    EXPECT_EQ(elsewhere.Acquire(), Instance::Result::AlreadyRunning);
}

// Only a process of this user holding the lock file is a running copy. Another user's hold on it (anyone who
// can open the file can lock it) is in the way of the file only: the start goes on and holds the instance
// socket, which keeps this user's later starts out and carries their notify.
TEST_F(InstanceFixture, OnlyAHolderOfTheLockFileRunningAsThisUserIsARunningCopy)
{
    const std::string lock = mFolder.Real("AppMutex.lock");
    {
        testing_support::LockHolder holder(lock, geteuid());
        ASSERT_TRUE(holder.Held());
        Instance second("AppMutex", "AppNotify");
        EXPECT_EQ(second.Acquire(), Instance::Result::AlreadyRunning);
        EXPECT_EQ(second.LockFileFailure(), "");
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "a process of another user needs root to be made";
    testing_support::LockHolder holder(lock, 4242);
    ASSERT_TRUE(holder.Held());
    Instance first("AppMutex", "AppNotify");
    ASSERT_EQ(first.Acquire(), Instance::Result::First);
    EXPECT_EQ(first.LockFileFailure(), lock + ": held by a process of another user");
    ASSERT_TRUE(first.Listen(mNotify));
    Instance second("AppMutex", "AppNotify");
    EXPECT_EQ(second.Acquire(), Instance::Result::AlreadyRunning);
    EXPECT_TRUE(second.Notify());
    EXPECT_TRUE(WaitForNotify());
}

TEST_F(InstanceFixture, NamesAreMadeSafeForFileNames)
{
    Instance odd("../x/y Mutex", "a/b");
    ASSERT_EQ(odd.Acquire(), Instance::Result::First);
    EXPECT_TRUE(std::filesystem::exists(mFolder.Real("_.._x_y_Mutex.lock")));
}

} // namespace
