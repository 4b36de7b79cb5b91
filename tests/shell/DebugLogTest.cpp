/*
 * Checks what the session log writes to DEBUG.TXT, byte for byte, through opening, logging,
 * disabling and destruction. Lines logged before Open are held in memory; Open writes the begin
 * line and then the held lines, and the destructor adds the end line while the log is enabled.
 * That is why many tests put the log in an inner block and read the file after it. Logging from
 * several threads shares one lock, which the fault path does not wait for. When the file cannot be
 * written, the lines go to standard error.
 */
#include "engine/DebugLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace
{

const std::string kBegin = "*** BEGIN QUILLFERN SESSION ***\r\n";
const std::string kEnd = "*** END QUILLFERN SESSION ***\r\n";

// Splits at each CR LF and requires the text to end with one: "a\r\nb\r\n" gives "a" and "b" with
// start at 6, the size of the text. An unfinished last line is reported, not returned.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

TEST(DebugLog, SecondSessionReplacesTheFirst)
{
    // Declared before the logs, so the folder outlives them and their end lines can still be read.
    testing_support::TempFolder folder;
    {
        DebugLog log;
        log.Open();
        log.Log("first %d", 1);
    }
    {
        DebugLog log;
        log.Open();
        log.Log("second %s %d", "run", 2);
    }
    EXPECT_EQ(folder.ReadText("DEBUG.TXT"), kBegin + "second run 2\r\n" + kEnd);
}

TEST(DebugLog, LongLinesAreCutTo2047Characters)
{
    testing_support::TempFolder folder;
    // The longest line that passes whole; it pins the limit from below while the longer one pins
    // it from above.
    const std::string exact(2047, 'x');
    const std::string longer(5000, 'y');
    {
        DebugLog log;
        log.Open();
        log.Log("%s", exact.c_str());
        log.Log("%s", longer.c_str());
        // The fault path is a separate entry and has to cut at the same length.
        log.LogFromFault(longer.c_str());
    }
    std::vector<std::string> lines = Lines(folder.ReadText("DEBUG.TXT"));
    // The begin line, three logged lines and the end line; a cut line must not continue on a
    // second one.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], exact);
    EXPECT_EQ(lines[2], std::string(2047, 'y'));
    EXPECT_EQ(lines[3], std::string(2047, 'y'));
}

TEST(DebugLog, DisabledLogWritesNothing)
{
    testing_support::TempFolder folder;
    {
        DebugLog log;
        log.Open();
        // Switched off only after Open, so the begin line is already in the file. The end line is
        // missing because the destructor respects the switch too.
        log.mEnabled = false;
        log.Log("lost");
    }
    EXPECT_EQ(folder.ReadText("DEBUG.TXT"), kBegin);
}

TEST(DebugLog, LinesOfTwoThreadsNeverInterleave)
{
    testing_support::TempFolder folder;
    static constexpr int kLines = 300;
    // Long enough to make a mix of two writes likely to show, and below the 2047 limit, so the
    // lines can be compared whole.
    const std::string a(1500, 'a'), b(1500, 'b');
    {
        DebugLog log;
        log.Open();
        auto writer = [&log](const std::string& text)
        {
            for (int i = 0; i < kLines; ++i)
                log.Log("%s", text.c_str());
        };
        std::thread first(writer, a);
        std::thread second(writer, b);
        first.join();
        second.join();
    }
    std::vector<std::string> lines = Lines(folder.ReadText("DEBUG.TXT"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * kLines + 2));
    int as = 0, bs = 0;
    // Leaves out the begin and end lines. A line mixed from both threads equals neither text, so
    // one of the counts would fall short of 300.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        as += lines[i] == a;
        bs += lines[i] == b;
    }
    EXPECT_EQ(as, kLines);
    EXPECT_EQ(bs, kLines);
}

TEST(DebugLog, FaultPathSkipsTheLineWhileTheLockIsBusy)
{
    testing_support::TempFolder folder;
    {
        DebugLog log;
        log.Open();
        {
            std::lock_guard<std::mutex> busy(log.mLock);
            // Another thread stands for the faulting one; it must return at once, not wait.
            std::thread fault([&log] { log.LogFromFault("skipped"); });
            // The lock is freed only after this block, so a fault path that waited for it would
            // hang here.
            fault.join();
        }
        // The text is written as it stands and not used as a format, so the percent sign needs no
        // doubling.
        log.LogFromFault("written 100%");
    }
    EXPECT_EQ(folder.ReadText("DEBUG.TXT"), kBegin + "written 100%\r\n" + kEnd);
}

TEST(DebugLog, TheFileIsTouchedOnlyOnceTheLogIsOpened)
{
    testing_support::TempFolder folder;
    DebugLog running;
    // Held in memory; it appears after the begin line once the log is opened.
    running.Log("before the open");
    EXPECT_FALSE(folder.Has("DEBUG.TXT"));
    running.Open();
    running.Log("running");
    const std::string first = kBegin + "before the open\r\nrunning\r\n";
    // Read while the log is still open: each line must have reached the file without waiting for a
    // close.
    EXPECT_EQ(folder.ReadText("DEBUG.TXT"), first);
    {
        // A second start that only hands over to the running one never opens its log.
        DebugLog second;
        second.Log("already running");
    }
    // The second log has been destroyed by now, and without an Open it must not have written even
    // an end line.
    EXPECT_EQ(folder.ReadText("DEBUG.TXT"), first);
    running.Log("still running");
    running.Open(); // a second open changes nothing
    EXPECT_EQ(folder.ReadText("DEBUG.TXT"), first + "still running\r\n");
}

TEST(DebugLog, AContinuedSessionAppendsAndTheHeldLinesAreBounded)
{
    testing_support::TempFolder folder;
    folder.WriteText("DEBUG.TXT", "the session that faulted\r\n");
    const std::string line(1000, 'h');
    {
        DebugLog report;
        // Logs about twice as much text as may be held, so part of it has to be dropped.
        for (size_t i = 0; i < 2 * DebugLog::kHeldLimit / line.size(); ++i)
            report.Log("%s", line.c_str());
        report.Open(DebugLog::Session::Continued);
        report.Log("report");
    }
    const std::vector<std::string> lines = Lines(folder.ReadText("DEBUG.TXT"));
    // The old line, the begin line, the report and the end line are there in any case; the indexes
    // below rely on it.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "the session that faulted");
    EXPECT_EQ(lines[1] + "\r\n", kBegin);
    EXPECT_EQ(lines[lines.size() - 2], "report");
    EXPECT_EQ(lines.back() + "\r\n", kEnd);
    // Only what fits the bound was held: the rest of the early lines is gone.
    EXPECT_LT(lines.size(), 2 * DebugLog::kHeldLimit / line.size());
    // Four of the counted lines are not held ones, so this asks for more than kHeldLimit / 1000 -
    // 6 held lines: the bound must not drop nearly everything.
    EXPECT_GT(lines.size(), DebugLog::kHeldLimit / line.size() - 2);
}

// A link planted as the log in a shared data folder, symbolic or a second name, is replaced by the log's
// own file when the session starts or goes on: what it leads to is never emptied or written.
TEST(DebugLog, ALinkInTheLogsPlaceIsReplacedItsTargetUntouched)
{
    testing_support::TempFolder folder;
    namespace fs = std::filesystem;
    for (const DebugLog::Session session : {DebugLog::Session::New, DebugLog::Session::Continued})
        for (const bool symbolic : {true, false})
        {
            SCOPED_TRACE(std::string(session == DebugLog::Session::New ? "new" : "continued") +
                         (symbolic ? ", symbolic link" : ", second name"));
            folder.WriteText("elsewhere/precious.txt", "precious");
            const fs::path target = folder.Real("elsewhere/precious.txt");
            if (symbolic)
                fs::create_symlink(target, folder.Real("DEBUG.TXT"));
            else
                fs::create_hard_link(target, folder.Real("DEBUG.TXT"));
            {
                DebugLog log;
                log.Open(session);
                log.Log("mine");
                // Keeps the destructor from adding the end line, so the file holds just the begin
                // line and "mine".
                log.mEnabled = false;
            }
            EXPECT_EQ(folder.ReadText("elsewhere/precious.txt"), "precious");
            EXPECT_FALSE(fs::is_symlink(folder.Real("DEBUG.TXT")));
            // A count of 1 shows that the log has a file of its own and no longer shares one with
            // the target.
            EXPECT_EQ(fs::hard_link_count(folder.Real("DEBUG.TXT")), 1u);
            // A continued session appends to a plain file, but here nothing of the target's text
            // is carried over.
            EXPECT_EQ(folder.ReadText("DEBUG.TXT"), kBegin + "mine\r\n");
            // Creating the next round's link would fail if the name were still taken.
            fs::remove(folder.Real("DEBUG.TXT"));
        }
}

// A log file that cannot be written (a file where its folder should be, a full disk) loses nothing: the
// lines go to standard error, after one note naming the file, and to the file again once it takes them.
TEST(DebugLog, LinesGoToStandardErrorWhileTheFileCannotBeWritten)
{
    testing_support::TempFolder folder;
    folder.WriteText("blocker", "a file");
    const std::string blocked = folder.Real("blocker") + "/DEBUG.TXT";
    // The two paths fail at different moments: below a plain file the open fails, while /dev/full
    // opens and then refuses each write as a full disk does.
    for (const std::string& path : {blocked, std::string("/dev/full")})
    {
        testing::internal::CaptureStderr();
        {
            // Destroyed before the capture ends, because the end line goes to standard error as
            // well.
            DebugLog log;
            log.Log("held %d", 1);
            log.MoveTo(path);
            log.Log("after %d", 2);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "The log file " + path +
                                                              " cannot be written; its lines follow here.\n" +
                                                              kBegin + "held 1\r\nafter 2\r\n" + kEnd);
    }

    DebugLog log;
    testing::internal::CaptureStderr();
    log.MoveTo(blocked);
    log.Log("lost nowhere");
    // Puts a folder where the file stood, so the same path can now be opened without another
    // MoveTo.
    std::filesystem::remove(folder.Real("blocker"));
    std::filesystem::create_directories(folder.Real("blocker"));
    log.Log("in the file");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The log file " + blocked +
                                                          " cannot be written; its lines follow here.\n" +
                                                          kBegin + "lost nowhere\r\n");
    // The file takes only what is logged from now on; lines already sent to standard error are not
    // written a second time.
    EXPECT_EQ(folder.ReadText("blocker/DEBUG.TXT"), "in the file\r\n");
    log.mEnabled = false;
}

} // namespace
