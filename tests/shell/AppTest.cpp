/*
 * Drives application objects through construction, start, single passes, restart and shutdown, and
 * checks the files, windows, log lines and exit codes that come of it. Many tests hand a
 * heap-allocated app to Scenario::Start, move the scenario's clock on with Advance, and let Finish
 * end the run; Finish answers true when a restart was asked for. Others build the object on the
 * stack and call one method without starting it. gApp, gGraphics, gDebugLog and the process
 * arguments are shared by the whole process, so the order of construction, start and finish
 * matters, and what a test changes there can reach the next.
 */
#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MainIcon.h"
#include "game/GameApp.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "platform/WindowIcon.h"
#include "support/IconFiles.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

TEST(AppTest, ConstructionDefaultsAndAFreshStartAfterRestart)
{
    Scenario scenario;
    auto* app = new ScriptedApp();
    // The constructor itself registers the object; Start has not run yet.
    EXPECT_EQ(gApp, app);
    ASSERT_TRUE(scenario.Start(app));
    EXPECT_EQ(app->mUpdateRate, 100);
    EXPECT_TRUE(app->mActive);
    EXPECT_FALSE(app->mAllowErrorReports);
    EXPECT_EQ(app->mLoadTotal, 100);
    EXPECT_TRUE(plat::IsFolder("Profiles"));
    // Copied to a local, so the comparison further down needs nothing from the first object once
    // Finish has ended it.
    const int32_t stamp = app->mInstanceStamp;
    // Any value but 0 would do: it shows that the next object counts from 0 again instead of
    // carrying on.
    app->mNextObjectID = 5;
    app->Restart();
    // A restart sets mQuit just as a shutdown does; only the result of Finish tells the two apart.
    EXPECT_TRUE(app->mQuit);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(gApp, nullptr);

    auto* next = new ScriptedApp();
    EXPECT_EQ(next->mNextObjectID, 0);
    EXPECT_NE(next->mInstanceStamp, stamp);
    EXPECT_FALSE(next->mRestart);
    // The same scenario is started a second time, so graphics must come up again after the first
    // run has closed them.
    ASSERT_TRUE(scenario.Start(next));
    EXPECT_TRUE(gGraphics.IsReady());
}

TEST(AppTest, UnnamedDefaultsBeforeTheGameNamesItself)
{
    Scenario scenario;
    // A plain App that is never started: only the constructor has run when the names are read.
    App app;
    EXPECT_STREQ(app.mName.c_str(), "Unnamed App");
    EXPECT_STREQ(app.mTitle.c_str(), "Unnamed App");
    EXPECT_STREQ(app.mVersion.c_str(), ".01alpha");
    EXPECT_EQ(app.mCursor, app.mArrowCursor);
}

TEST(AppTest, ShutdownActsOnce)
{
    Scenario scenario;
    auto* app = new ScriptedApp();
    ASSERT_TRUE(scenario.Start(app));
    // Kept before Shutdown, so that the check asks about the window that existed and not about
    // whatever mWindow holds afterwards.
    const plat::WindowHandle window = app->mWindow;
    app->Shutdown();
    EXPECT_FALSE(plat::IsWindow(window));
    // The window is already gone here; the repeated call has to cope with that and must not turn
    // the quit into a restart, which Finish would report as true.
    app->Shutdown();
    EXPECT_TRUE(app->mQuit);
    EXPECT_FALSE(scenario.Finish());
}

TEST(AppTest, CacheFolderFollowsTheVersion)
{
    struct Case
    {
        const char* name;
        bool useCache;
        const char* stored; // null: no info file
        // Whether keep.bin, which stands for earlier cache content, survives the check.
        bool kept;
    };
    const Case cases[] = {
        {"cache off: deleted", false, "beta1", false},
        {"same version in another case: kept", true, "BETA1", true},
        {"other version: emptied", true, "beta2", false},
        {"no version stored: emptied", true, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        scenario.Folder().WriteText("cached/keep.bin", "x");
        // Without a stored version the folder still exists, because keep.bin was written into it;
        // the check then meets a cache of unknown version.
        if (c.stored)
            scenario.Folder().WriteText("cached/cacheinfo.cfg", std::string("Version=") + c.stored + "\r\n");
        ScriptedApp app;
        // Version and cache switch have to be set before the check, whose outcome depends on both.
        app.SetVersion("beta1");
        app.mUseCache = c.useCache;
        app.CheckCacheVersion();
        EXPECT_EQ(scenario.Folder().Has("cached/keep.bin"), c.kept);
        // With the cache on, the info file ends up naming the current version in its own spelling,
        // even where the content was kept: a stored "BETA1" reads "beta1" afterwards. With the
        // cache off the whole folder goes, not just its content.
        if (c.useCache)
            EXPECT_EQ(scenario.Folder().ReadText("cached/cacheinfo.cfg"), "Version=beta1\r\n");
        else
            EXPECT_FALSE(scenario.Folder().Has("cached"));
    }
}

// IsUpdateCheckDue answers and also writes: a check that is due stores the current time, and so
// does one that is not due when remember is true. With nothing stored it writes a time 25 days
// back, so the first check falls due 5 days later.
TEST(AppTest, UpdateCheckFallsDueThirtyDaysAfterTheLast)
{
    constexpr int64_t kDay = 86400;
    struct Case
    {
        const char* name;
        bool stored;
        int64_t age; // seconds since the stored time
        bool remember;
        bool due;
        int64_t newAge; // age of the stored time afterwards
    };
    const Case cases[] = {
        {"first test: backdated 25 days", false, 0, false, false, 25 * kDay},
        {"29 days: not yet", true, 29 * kDay, false, false, 29 * kDay},
        {"29 days and remembered: starts again", true, 29 * kDay, true, false, 0},
        {"30 days: due", true, 30 * kDay, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own scenario, so a time stored by one is not found by the next.
        Scenario scenario;
        ScriptedApp app;
        const int64_t now = plat::SecondsSince1970();
        if (c.stored)
            scenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                        "App::LastUpdate=" + std::to_string(now - c.age) + "\r\n");
        EXPECT_EQ(app.IsUpdateCheckDue(c.remember), c.due);
        // Read back through a separate Registry, which shows that the time reached the file and
        // not only the memory of the app. The backslash path names the same file that was written
        // above with a slash.
        Registry config;
        config.Load("Profiles\\CONFIG.CFG");
        const int64_t age = plat::SecondsSince1970() - config.GetInt64("App::LastUpdate");
        // The clock is read several times between writing and checking, so the age may be off by a
        // second or so.
        EXPECT_NEAR(static_cast<double>(age), static_cast<double>(c.newAge), 2.0);
    }
    // With update checks disallowed the answer is no and nothing is stored, whereas the first case
    // above creates the file even though its answer is no as well.
    Scenario scenario;
    ScriptedApp app;
    app.mUpdateChecksAllowed = false;
    EXPECT_FALSE(app.IsUpdateCheckDue(false));
    EXPECT_FALSE(scenario.Folder().Has("Profiles/CONFIG.CFG"));
}

// An edited file may hold any number as the time of the last check: a time at the ends of the int or int64
// range reads as long past or yet to come, never as an overflow.
TEST(AppTest, AStoredCheckTimeAtTheEndsOfTheRangeIsReadWithoutOverflow)
{
    constexpr int64_t kInterval = 30 * 86400;
    const int64_t stored[] = {INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX};
    for (const int64_t value : stored)
        for (const bool remember : {false, true})
        {
            SCOPED_TRACE(std::to_string(value) + (remember ? ", remembered" : ""));
            Scenario scenario;
            ScriptedApp app;
            scenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                        "App::LastUpdate=" + std::to_string(value) + "\r\n");
            // The interval is taken from the current time, which cannot overflow; the current time
            // minus INT64_MIN, or INT64_MAX plus the interval, would. The result is computed and
            // not listed, because INT32_MAX is an ordinary time that the clock can pass.
            const bool due = value <= plat::SecondsSince1970() - kInterval;
            EXPECT_EQ(app.IsUpdateCheckDue(remember), due);
            Registry config;
            config.Load("Profiles\\CONFIG.CFG");
            const int64_t now = plat::SecondsSince1970();
            // A due or remembered check replaces even an extreme value with the current time.
            // Otherwise the stored number must come back exactly, so no tolerance is allowed
            // there.
            if (due || remember)
                EXPECT_NEAR(static_cast<double>(config.GetInt64("App::LastUpdate")), static_cast<double>(now),
                            2.0);
            else
                EXPECT_EQ(config.GetInt64("App::LastUpdate"), value);
        }
}

TEST(AppTest, SwitchesAreWholeArgumentsInAnyCaseAfterTheProgramPath)
{
    struct Case
    {
        // The first entry is the program path, which never counts as a switch.
        std::vector<const char*> args;
        bool crash;
        bool hwtest;
    };
    // A switch has to equal one whole argument apart from case. "-crashed" and "x-hwtest" merely
    // contain one, and "-hwtest -crash" is a single argument with a space in it, so it matches
    // neither switch.
    const Case cases[] = {
        {{"/games/-crash/mopplet", "-HWTEST"}, false, true},
        {{"mopplet", "-Crash"}, true, false},
        {{"mopplet", "--no-crash-reports"}, false, false},
        {{"mopplet", "-crashed", "x-hwtest", "-hwtest2"}, false, false},
        {{"mopplet", "-hwtest -crash"}, false, false},
        {{"mopplet", "-hwtest", "-CRASH"}, true, true},
        {{"mopplet"}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.back());
        App::SetProcessArguments(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(App::HasSwitch("-crash"), c.crash);
        EXPECT_EQ(App::HasSwitch("-hwtest"), c.hwtest);
    }
    // mCommandLine joins the arguments after the path with spaces, in lower case. "Two Words" is
    // one argument here, yet its bounds can no longer be seen in the joined text.
    const char* args[] = {"/games/-crash/mopplet", "-HWTEST", "Two Words"};
    App::SetProcessArguments(3, args);
    Scenario scenario;
    auto* app = new ScriptedApp();
    ASSERT_TRUE(scenario.Start(app));
    EXPECT_STREQ(app->mCommandLine.c_str(), "-hwtest two words");
    // The arguments are static and outlive this test's app; emptied, they do not pass -HWTEST on
    // to later tests.
    App::SetProcessArguments(0, nullptr);
}

// The second start, also where no lock file can be made (a read-only data folder and no runtime folder;
// here a folder stands where the lock file would go, which holds for root too): the user's instance socket
// still hands it over.
TEST(AppTest, SecondStartNotifiesTheFirstAndEndsWithZero)
{
    // The fast style forks the child at the EXPECT_EXIT line, so it sees the folder and the
    // environment as they are now while the first app goes on in the parent. The threadsafe style
    // would run the test again from its beginning.
    testing::FLAGS_gtest_death_test_style = "fast";
    for (const bool lockFile : {true, false})
    {
        SCOPED_TRACE(lockFile ? "lock file" : "no lock file can be made");
        Scenario scenario;
        auto* first = new ScriptedApp();
        if (!lockFile)
        {
            unsetenv("XDG_RUNTIME_DIR");
            // The lock file is named after the app with spaces turned into underscores: "Scripted
            // App" gives "Scripted_AppMutex.lock". The folder has to be there before Start tries
            // to make the file.
            std::string lock = std::string(first->mName.c_str()) + "Mutex.lock";
            std::replace(lock.begin(), lock.end(), ' ', '_');
            std::filesystem::create_directories(scenario.Folder().Real(lock));
        }
        ASSERT_TRUE(scenario.Start(first));
        // LockFileFailure has to be empty exactly when the lock file could be made, which shows
        // that the second round really runs without one.
        EXPECT_NE(first->mMutex->LockFileFailure().empty(), !lockFile);
        // Minimized on purpose, so that the effect of the notification on the window can be seen
        // below.
        plat::ShowWindow(first->mWindow, plat::ShowCommand::Minimize);
        // The block runs in the child process. The exit hook is removed there so that the process
        // really ends and gives an exit code; code 3 would show that Init had returned.
        EXPECT_EXIT(
            {
                plat::SetExitHook(nullptr);
                ScriptedApp second;
                second.Init(nullptr);
                plat::ExitProcess(3); // not reached: the second start ends in Init
            },
            testing::ExitedWithCode(0), "");
        // The notification comes from another process and may arrive late, so passes are run until
        // it is seen, up to 2000 with a real millisecond between them.
        bool notified = false;
        for (int i = 0; i < 2000 && !notified; ++i)
        {
            scenario.Pass();
            notified = std::find(first->mSeen.begin(), first->mSeen.end(), first->mNotifyMessage) !=
                       first->mSeen.end();
            if (!notified)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(notified);
        EXPECT_FALSE(plat::IsMinimized(first->mWindow));
        // The notification is handled as a window message and must not show up as player input.
        EXPECT_EQ(first->mInputQueue.mCount, 0);
    }
}

// The check main makes before it builds the first object: a second copy ends in it. The objects built after
// it take the lock over, and a restart hands it on to the next, so no other start gets in between; it is
// given up with the last object.
TEST(AppTest, TheClaimedInstanceIsTakenOverAndHandedOnAtARestart)
{
    testing::FLAGS_gtest_death_test_style = "fast";
    Scenario scenario;
    // Plays another start with the same lock and notify names. It runs in this very process, yet
    // must be refused just as a foreign process would be. The Instance is local, so it does not
    // outlast the call.
    const auto anotherStart = []
    {
        plat::Instance other("Scripted AppMutex", "Scripted AppNotify");
        return other.Acquire();
    };
    // Claimed while no app object exists yet.
    App::ClaimInstance("Scripted App");
    EXPECT_EQ(anotherStart(), plat::Instance::Result::AlreadyRunning);
    EXPECT_EXIT(
        {
            plat::SetExitHook(nullptr);
            App::ClaimInstance("Scripted App");
            plat::ExitProcess(3); // not reached
        },
        testing::ExitedWithCode(0), "");
    auto* app = new ScriptedApp();
    // The lock is already held by this process, so Start succeeds only if the app takes the claim
    // over instead of meeting it as a second copy would.
    ASSERT_TRUE(scenario.Start(app));
    EXPECT_EQ(anotherStart(), plat::Instance::Result::AlreadyRunning);
    app->Restart();
    EXPECT_TRUE(scenario.Finish());
    // Between the two objects no app exists, and the claim has to hold all the same.
    EXPECT_EQ(anotherStart(), plat::Instance::Result::AlreadyRunning) << "given up during the restart";
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    EXPECT_EQ(anotherStart(), plat::Instance::Result::AlreadyRunning);
    // No restart was asked for, so this was the last object and the next start counts as the
    // first.
    EXPECT_FALSE(scenario.Finish());
    EXPECT_EQ(anotherStart(), plat::Instance::Result::First);
}

// What a save killed between writing its temporary file and renaming it leaves behind goes at the next
// start; the files of a writer that still runs stay.
TEST(AppTest, AStartRemovesTheTemporaryFilesOfWritesThatNeverEnded)
{
    Scenario scenario;
    // Gains the id of a process that has surely ended. _exit leaves the child without running the
    // exit handlers and buffer flushes it inherited from the test; waitpid reaps it, since an
    // unreaped child still occupies its id.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child);
    // The parent of the test process is running and is not the test process itself, so its file
    // belongs to another live writer.
    const std::string running = std::to_string(getppid());
    scenario.Folder().WriteText("Profiles/.tmp-" + ended + "-12", "Profiles=Ann");
    // One leftover lies a level deeper, so the cleanup has to go into the profile folders too.
    scenario.Folder().WriteText("Profiles/Ann/.tmp-" + ended + "-13", "partial");
    scenario.Folder().WriteText("Profiles/.tmp-" + running + "-1", "in flight");
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    EXPECT_FALSE(scenario.Folder().Has("Profiles/.tmp-" + ended + "-12"));
    EXPECT_FALSE(scenario.Folder().Has("Profiles/Ann/.tmp-" + ended + "-13"));
    EXPECT_TRUE(scenario.Folder().Has("Profiles/.tmp-" + running + "-1"));
    std::ifstream log(gDebugLog.Path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Two and not three: the file of the running process is neither removed nor counted.
    EXPECT_NE(text.find("Removed 2 temporary files left by unfinished writes"), std::string::npos);
}

TEST(GameAppTest, NamesItselfAndRunsTheLoaderToTheEnd)
{
    Scenario scenario;
    auto* game = new GameApp();
    ASSERT_TRUE(scenario.Start(game));
    EXPECT_EQ(plat::WindowCaption(game->mWindow), "Mopplet Prime 1.0");
    EXPECT_TRUE(game->mUseCache);
    EXPECT_TRUE(game->mAllowErrorReports);
    EXPECT_FALSE(gGraphics.mHardwareTransform);
    EXPECT_TRUE(scenario.Folder().Has("cached/cacheinfo.cfg"));
    // The loader works beside the main thread, so its counters are final only after this wait.
    ASSERT_TRUE(scenario.WaitLoaded());
    // Safe mode skips four hardware-only steps; the count ends one past the last step.
    EXPECT_EQ(game->mLoadDone, gGraphics.mSafeMode ? 225 : 229);
    EXPECT_EQ(game->mLoadTotal, GameApp::kLoadSteps);
    EXPECT_EQ(game->mUpdateRate, 100);
    // Passes run during loading have already counted updates, so only the difference is checked:
    // 100 ms at 100 updates a second make 10.
    const int updates = game->mUpdateCount;
    scenario.Advance(100);
    EXPECT_EQ(game->mUpdateCount, updates + 10);
    EXPECT_GT(gGraphics.mPresentCount, 0);
    EXPECT_TRUE(Scenario::Screenshot(scenario.Folder().Real("loaded.png")));
    EXPECT_TRUE(scenario.Folder().Has("loaded.png"));
}

TEST(AppTest, WithoutADisplayTheRunOnlyPumpsUntilLoadingEnds)
{
    Scenario scenario;
    // Has to come before Start, which would otherwise find a display and create the window.
    plat::ShutdownVideo();
    auto* app = new ScriptedApp();
    ASSERT_TRUE(scenario.Start(app));
    EXPECT_EQ(app->mWindow, plat::WindowHandle::None);
    // Start reports success although the app is already quitting; the passes that follow only wait
    // for the loader.
    EXPECT_TRUE(app->mQuit);
    const uint32_t slept = scenario.Clock().SleptTotal();
    scenario.Advance(100);
    // One pass sleeps a fixed 25 ms, however far the clock was moved. The 100 ms would make 10
    // updates due in a normal run; here none is run.
    EXPECT_EQ(scenario.Clock().SleptTotal() - slept, 25u);
    EXPECT_EQ(app->mUpdates, 0);
    EXPECT_FALSE(scenario.Finish());
}

// The window takes every picture of the program's icon that reads whole at its size; the others are named
// in one log line, and without any the window keeps the desktop's icon. Nothing else comes of them.
TEST(AppTest, TheWindowTakesTheIconPicturesThatReadWhole)
{
    using testing_support::TempFolder;
    // taken lists the sizes the window must end up with, smallest first. logged holds the parts
    // that one log line must contain; left empty, it means that no such line may appear.
    struct Case
    {
        const char* name;
        std::function<void(const TempFolder&)> prepare;
        std::vector<plat::IconSize> taken;
        std::vector<std::string> logged;
    };
    // The first is the folder the window is made in; the others are given to it afterwards.
    const Case kCases[] = {
        {"none",
         [](const TempFolder&) {},
         {},
         {"Icons\\MAINICON16.png is missing", "Icons\\MAINICON64.png is missing",
          "the window keeps the desktop's icon"}},
        {"every size",
         [](const TempFolder& f) { testing_support::WriteIconPictures(f); },
         {{16, 16}, {32, 32}, {48, 48}, {64, 64}},
         {}},
        {"one damaged, one of another size",
         [](const TempFolder& f)
         {
             // A valid PNG signature followed by text: the file looks like a picture at its start
             // and fails only when it is read.
             f.WriteText("Icons/MAINICON32.png", "\x89PNG\r\n\x1a\n not a picture");
             // The name promises 48 pixels but the picture has 40, so it reads well and is still
             // turned down.
             testing_support::WriteDiscPng(f.Real("Icons/MAINICON48.png"), 40, 40);
         },
         {{16, 16}, {64, 64}},
         {"Icons\\MAINICON32.png does not read", "Icons\\MAINICON48.png is not of its size"}},
    };
    const auto logText = []
    {
        std::ifstream log(gDebugLog.Path(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };
    // One scenario serves all cases, so their order matters: the last one damages two of the four
    // pictures written by the case before it, and sizes 16 and 64 are still there to be taken.
    Scenario scenario;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        c.prepare(scenario.Folder());
        // The log keeps growing over the cases; its length now marks where the text of this case
        // begins.
        const size_t before = logText().size();
        if (scenario.HasApp())
            MainIcon::Apply(gApp->mWindow);
        else
            ASSERT_TRUE(scenario.Start(new ScriptedApp()));
        EXPECT_EQ(plat::WindowIconSizes(gApp->mWindow), c.taken);
        EXPECT_TRUE(scenario.Boxes().Records().empty());
        const std::string all = logText();
        // The start of the app may begin the log anew and leave it shorter than before. substr
        // throws when its start lies past the end, hence the limit.
        const std::string text = all.substr(std::min(before, all.size()));
        const size_t line = text.find("Window icon: ");
        if (c.logged.empty())
            EXPECT_EQ(line, std::string::npos) << text;
        else
        {
            ASSERT_NE(line, std::string::npos);
            // Cut down to the single line, so that parts spread over several lines would not pass.
            const std::string logged = text.substr(line, text.find('\n', line) - line);
            for (const std::string& part : c.logged)
                EXPECT_NE(logged.find(part), std::string::npos) << part << " in " << logged;
        }
    }
}

TEST(GameAppTest, DistributorPropertiesApplyBeforeTheWindowExists)
{
    Scenario scenario;
    // Written before the app is built and started, because the title has to be known by the time
    // the window gets its caption.
    scenario.Folder().WriteText("properties/partner.xml",
                                "<Properties><Entry id=\"Title\">Some Title</Entry>"
                                "<Entry id=\"DontUpdate\">true</Entry></Properties>");
    auto* game = new GameApp();
    ASSERT_TRUE(scenario.Start(game));
    EXPECT_EQ(plat::WindowCaption(game->mWindow), "Some Title 1.0");
    EXPECT_FALSE(game->mUpdateChecksAllowed);
    // Only the title changes. mName, from which the lock file's name is built, stays as it was.
    EXPECT_STREQ(game->mName.c_str(), "Mopplet Prime");
}

TEST(GameAppTest, ScoreFactorDoublesInExpertGames)
{
    Scenario scenario;
    GameApp game;
    // 15 and 30 are exact as floats, so they can be compared without a tolerance.
    EXPECT_EQ(game.ApplyScoreFactor(15.0f), 15.0f);
    game.mExpert = true;
    EXPECT_EQ(game.ApplyScoreFactor(15.0f), 30.0f);
}

} // namespace
