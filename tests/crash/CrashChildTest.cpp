// A child that faults on purpose is restarted in report-only mode and reports what it captured.
#include "net/TestHttpServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

struct ChildResult
{
    bool exited = false;
    int code = -1;
    std::string out;
};

ChildResult RunChild(const testing_support::TempFolder& folder, const std::string& mode, uint16_t port = 0)
{
    const std::string outPath = folder.Real("child.out");
    // Sanitizer builds arm the fault capture only when asked to.
    // The instance lock and the user's files stay in the test's folder too.
    std::vector<std::string> env = {"MOPPLET_CRASH_FOLDER=" + folder.Path(), "MOPPLET_CRASH_OUT=" + outPath,
                                    "MOPPLET_FAULT_REPORTS=1", "XDG_RUNTIME_DIR=" + folder.Path(),
                                    "XDG_DATA_HOME=" + folder.Path()};
    if (port != 0)
    {
        env.push_back("MOPPLET_CRASH_PORT=" + std::to_string(port));
        env.push_back("MOPPLET_CRASH_SEND=1");
    }
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = CRASH_CHILD_PATH;
    std::string argument = mode;
    char* const argv[] = {program.data(), argument.data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0)
    {
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    ChildResult result;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > until)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exited = WIFEXITED(status);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.out = folder.ReadText("child.out");
    return result;
}

// Reads the element <name>...</name> at pos; false when another text stands there.
bool Element(const std::string& text, size_t& pos, const std::string& name, std::string& content)
{
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    if (text.compare(pos, open.size(), open) != 0)
        return false;
    const size_t end = text.find(close, pos + open.size());
    if (end == std::string::npos)
        return false;
    content = text.substr(pos + open.size(), end - pos - open.size());
    pos = end + close.size();
    return true;
}

bool Shaped(const std::string& text, const char* pattern)
{
    // '9' stands for a digit, 'F' for an upper-case hexadecimal digit; everything else for itself.
    if (text.size() != strlen(pattern))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool ok = pattern[i] == '9' ? isdigit(static_cast<unsigned char>(c)) != 0
                        : pattern[i] == 'F'
                            ? (isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))
                            : c == pattern[i];
        if (!ok)
            return false;
    }
    return true;
}

// The crash text's structure: every element in order with a value of the right form, EXTENDED_INFO only
// when extended is given. Returns the frames.
std::vector<std::string> CheckCrashText(const std::string& text, const char* module,
                                        const char* extended = nullptr)
{
    std::vector<std::string> frames;
    size_t pos = 0;
    std::string value;
    EXPECT_TRUE(Element(text, pos, "MODULE", value)) << text;
    EXPECT_EQ(value.front(), '/');
    EXPECT_NE(value.find(module), std::string::npos) << value;
    while (Element(text, pos, "STACKWALK", value))
    {
        EXPECT_TRUE(Shaped(value, "FFFF:FFFFFFFF")) << value;
        frames.push_back(value);
    }
    EXPECT_TRUE(Element(text, pos, "PRODUCT", value) && value == "Mopplet Prime") << text;
    EXPECT_TRUE(Element(text, pos, "VERSION", value) && value == "1.0") << text;
    EXPECT_TRUE(Element(text, pos, "RUNTIME", value) && Shaped(value, "99:99:99")) << text;
    EXPECT_TRUE(Element(text, pos, "FULLSCREEN", value) && (value == "true" || value == "false")) << text;
    EXPECT_TRUE(Element(text, pos, "SAFEMODE", value) && (value == "true" || value == "false")) << text;
    EXPECT_TRUE(Element(text, pos, "RESOLUTION", value) && value.find(" x ") != std::string::npos &&
                value.find(" : ") != std::string::npos)
        << text;
    EXPECT_TRUE(Element(text, pos, "OS", value) && value.rfind("Linux ", 0) == 0) << text;
    EXPECT_TRUE(Element(text, pos, "DDRAW", value) && !value.empty()) << text;
    if (extended)
    {
        EXPECT_TRUE(Element(text, pos, "EXTENDED_INFO", value) && value == extended) << text;
    }
    EXPECT_EQ(text.substr(pos, 1), "\n") << text;
    return frames;
}

} // namespace

TEST(CrashChild, FaultsAreReportedWithTheirFields)
{
    // A fault on the main thread, one on a thread of ours, an abort and the command-line switch all end
    // in the same report; so does a thread that used up its stack. An abort stops inside the C library,
    // whose frames need not be walkable.
    struct Case
    {
        const char* mode;
        const char* module;
        bool callers;
        const char* extended;
    };
    // An application's own text, as its last update left it, comes after the system summary.
    for (const Case& c :
         {Case{"main", "crash_child", true, nullptr}, Case{"thread", "crash_child", true, nullptr},
          Case{"overflow", "crash_child", true, nullptr}, Case{"abort", "libc", false, nullptr},
          Case{"-crash", "crash_child", true, nullptr},
          Case{"extended", "crash_child", true, "Level 3, 1200 points"}})
    {
        SCOPED_TRACE(c.mode);
        testing_support::TempFolder folder;
        const ChildResult result = RunChild(folder, c.mode);
        ASSERT_TRUE(result.exited) << "code " << result.code;
        EXPECT_EQ(result.code, 1);
        const std::vector<std::string> frames = CheckCrashText(result.out, c.module, c.extended);
        // The first frame is the faulting instruction inside the program's own code, and the walk goes on
        // to its callers.
        ASSERT_GE(frames.size(), c.callers ? 2u : 1u) << result.out;
        EXPECT_NE(frames[0], "0000:00000000");
        if (c.callers)
        {
            EXPECT_NE(frames[1], "0000:00000000");
        }
    }
}

TEST(CrashChild, OnlyTheWholeSwitchStartsTheTestCrash)
{
    // An option that merely contains "-crash" starts the program as usual.
    for (const char* mode : {"--no-crash-reports", "-crashes"})
    {
        SCOPED_TRACE(mode);
        testing_support::TempFolder folder;
        const ChildResult result = RunChild(folder, mode);
        ASSERT_TRUE(result.exited) << "code " << result.code;
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.out, "");
    }
    testing_support::TempFolder folder;
    const ChildResult result = RunChild(folder, "-CRASH");
    ASSERT_TRUE(result.exited) << "code " << result.code;
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find("<PRODUCT>Mopplet Prime</PRODUCT>"), std::string::npos) << result.out;
}

TEST(CrashChild, ReportOnlyModeSendsTheReport)
{
    web_test::TestHttpServer server({{{{0, "HTTP/1.0 200 OK\r\n\r\n<RESULT>OK</RESULT>"}}}});
    testing_support::TempFolder folder;
    folder.WriteText("Profiles/CONFIG.CFG", "App::ReportServer=http://127.0.0.1/cgi-bin/errorreport.cgi\r\n");
    const ChildResult result = RunChild(folder, "main", server.Port());
    ASSERT_TRUE(result.exited);
    EXPECT_NE(result.out.find("Error report sent successfully!"), std::string::npos) << result.out;
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        requests[0].rfind("GET http://127.0.0.1/cgi-bin/errorreport.cgi?mopplet_prime%20%3cERRORREPORT%3e"
                          "%3cMODULE%3e%2f",
                          0),
        0u)
        << requests[0];
    EXPECT_NE(requests[0].find("%3c%2fERRORREPORT%3e HTTP/1.0\r\nUser-Agent:QuillfernBugTracker\r\n\r\n"),
              std::string::npos)
        << requests[0];
}
