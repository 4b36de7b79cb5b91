/*
 * Checks how an update check builds its request, judges the reply and ends when the server fails
 * it. The tests that use the network write the server's address into a temporary
 * Profiles/CONFIG.CFG, redirect web requests to a local port with WebPortScope and then construct
 * the UpdateCheck, whose constructor reads the setting and starts the request. The message loop
 * has to be pumped until mBusy falls, since the request makes its progress there. Two tests call
 * the static ReadReply and StatusOf directly and look for the explanation in the debug log on
 * disk.
 */
#include "engine/net/UpdateCheck.h"

#include "engine/DebugLog.h"
#include "net/TestHttpServer.h"
#include "net/WebTestSupport.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace web_test;

namespace
{

// Ends with the blank line, so whatever a case appends is the body from its first byte on.
const char kHeader[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// Call this before constructing an UpdateCheck, whose constructor takes the address from the file.
// The address is written unchecked, which lets the failure cases pass one without a scheme or with
// a port suffix.
void SetUpdateServer(const testing_support::TempFolder& folder, const std::string& address)
{
    folder.WriteText("Profiles/CONFIG.CFG", "Profiles=Ann\r\nApp::UpdateServer=" + address + "\r\n");
}

} // namespace

// The first body line decides about the update and the second names the page, independently of
// each other. "1" with a good page keeps the page but gives no update, while "0" with a refused
// page gives the update and an empty page. Only exactly "0" counts, so "00" is no update.
TEST(UpdateCheck, ReadsTheAnswerFromTheBody)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool update;
        // What GetURL gives; empty when the page is absent or refused.
        const char* page;
    };
    const Case cases[] = {
        {"newer version, page on the server's host", std::string(kHeader) + "0\r\nhttp://127.0.0.1/get\r\n",
         true, "http://127.0.0.1/get"},
        {"https page on the server's host without a last line end",
         std::string(kHeader) + "0\r\nhttps://127.0.0.1/get", true, "https://127.0.0.1/get"},
        {"https page on another host", std::string(kHeader) + "0\r\nhttps://example.com/get\r\n", true, ""},
        {"http page on another host", std::string(kHeader) + "0\r\nhttp://example.com/get\r\n", true, ""},
        {"any success status", "HTTP/1.1 201 Created\r\n\r\n0\r\nhttp://127.0.0.1/get\r\n", true,
         "http://127.0.0.1/get"},
        // An error page whose body happens to read like an answer.
        {"404", "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\n0\r\nhttp://127.0.0.1/get\r\n",
         false, ""},
        {"500", "HTTP/1.1 500 Internal Server Error\r\n\r\n0\r\nhttp://127.0.0.1/get\r\n", false, ""},
        {"redirect", "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1/\r\n\r\n0\r\n", false, ""},
        {"no status line", "\r\n0\r\nhttp://127.0.0.1/get\r\n", false, ""},
        {"a status of four digits", "HTTP/1.0 2000 OK\r\n\r\n0\r\nhttp://127.0.0.1/get\r\n", false, ""},
        {"none, page still kept", std::string(kHeader) + "1\r\nHTTP://127.0.0.1:8080/get\r\n", false,
         "HTTP://127.0.0.1:8080/get"},
        {"other first line", std::string(kHeader) + "00\r\n", false, ""},
        {"no page line", std::string(kHeader) + "0\r\n", true, ""},
        {"page that is not a web address", std::string(kHeader) + "0\r\nftp://example.com/get\r\n", true, ""},
        {"page without a host", std::string(kHeader) + "0\r\nhttp:///get\r\n", true, ""},
        {"page running a command", std::string(kHeader) + "0\r\n; rm -rf ~\r\n", true, ""},
        {"bare line feeds", "HTTP/1.0 200 OK\nContent-Type: text/plain\n\n0\nhttp://127.0.0.1/get\n", false,
         ""},
        {"no body", "HTTP/1.0 204 No Content\r\n", false, ""},
        {"nothing", "", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        // The address carries no port, since a suffix would be looked up as part of the host name.
        // WebPortScope is what brings the request to the test server.
        SetUpdateServer(folder, "http://127.0.0.1");
        // The braces are, from the outside in, the list of scripts, one script, its pieces, and
        // one piece sent without delay. After it the server closes, which ends the reply.
        TestHttpServer server({{{{0, c.reply}}}});
        WebPortScope port(server.Port());
        UpdateCheck check("Mopplet Prime", "1.0");
        // Nothing has been pumped yet, so the check is still busy however fast the server answers.
        EXPECT_TRUE(check.mBusy);
        PumpUntil([&] { return !check.mBusy; });
        EXPECT_FALSE(check.mBusy);
        // For the client a 404 or an empty reply is a finished exchange like any other, so the
        // status is kDone in all these cases. What the reply is worth shows in mUpdateAvailable
        // and GetURL.
        EXPECT_EQ(check.mStatus, WebClient::kDone);
        EXPECT_EQ(check.mUpdateAvailable, c.update);
        EXPECT_STREQ(check.GetURL().c_str(), c.page);
        // An ASSERT, because the next check indexes the first request.
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0],
                  "GET http://127.0.0.1/win32updatecheck2.php?prod=Mopplet%20Prime&ver=1.0 "
                  "HTTP/1.0\r\nUser-Agent:Quillfernware\r\n\r\n");
    }
}

// The reply comes over plain HTTP, where an https address is as easy to put in as any other: a page is
// offered only on the update server's own host, over http or https.
TEST(UpdateCheck, APageOnAnotherHostIsRefusedOverHttpAndHttps)
{
    struct Case
    {
        const char* server;
        const char* page;
        // True when the page comes back exactly as spelled, false when it comes back empty.
        bool kept;
    };
    const Case cases[] = {
        {"http://updates.example.com", "http://updates.example.com/get", true},
        {"http://updates.example.com", "https://updates.example.com/get", true},
        {"http://Updates.Example.com/service", "http://UPDATES.example.COM:8080/get?x=1", true},
        {"http://updates.example.com:8000", "HTTPS://updates.example.com#top", true},
        {"http://updates.example.com", "https://downloads.example.org/get", false},
        {"http://updates.example.com", "HTTPS://downloads.example.org/get", false},
        {"http://updates.example.com", "http://downloads.example.org/get", false},
        {"http://updates.example.com", "http://updates.example.com.example.org/get", false},
        {"http://updates.example.com", "https://updates.example.com.example.org/get", false},
        {"http://updates.example.com", "http://example.com/get", false},
        {"http://updates.example.com", "http://updates.example.co/get", false},
        {"", "http://updates.example.com/get", false},
        {"http://updates.example.com", "https://user@updates.example.com/get", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.server) + " offering " + c.page);
        bool update = false;
        String page("");
        // No connection is needed here: ReadReply works on the reply's text and takes the server's
        // address as an argument.
        UpdateCheck::ReadReply(String(kHeader) + "0\r\n" + c.page + "\r\n", c.server, update, page);
        // Refusing the page does not take back the update, which the "0" line alone decides.
        EXPECT_TRUE(update);
        EXPECT_STREQ(page.c_str(), c.kept ? c.page : "");
    }
    // Opened as binary so that the CR LF at the end of the log line is compared as it was written.
    std::ifstream log(gDebugLog.Path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("UpdateCheck: the download page \"https://downloads.example.org/get\" is refused "
                        "(not on the update server's host)\r\n"),
              std::string::npos);
}

// Zero stands for a first line that gives no status. A status needs upper-case "HTTP/" with a
// version, then blanks and exactly three digits that end at a blank, a line end or the end of the
// text. So "HTTP/1.0  204\n" gives 204, while "2000", "20" and "2x0" give 0, as does a number that
// comes only on the second line.
TEST(UpdateCheck, TheStatusLineGivesTheCode)
{
    struct Case
    {
        const char* reply;
        int status;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\n", 200},
        {"HTTP/1.1 404 Not Found\r\n\r\n0\r\n", 404},
        {"HTTP/1.0 299\r\n", 299},
        {"HTTP/1.0  204\n", 204},
        {"HTTP/1.0 500", 500},
        {"http/1.0 200 OK\r\n", 0},
        {"HTTP/ 200 OK\r\n", 0},
        {"HTTP/1.0 20 OK\r\n", 0},
        {"HTTP/1.0 2000\r\n", 0},
        {"HTTP/1.0 2x0 OK\r\n", 0},
        {"HTTP/1.0\r\n200 OK\r\n", 0},
        {"0\r\nhttp://127.0.0.1/get\r\n", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCheck::StatusOf(c.reply), c.status) << c.reply;
    bool update = false;
    String page("");
    UpdateCheck::ReadReply("HTTP/1.0 404 Not Found\r\n\r\n0\r\nhttp://127.0.0.1/get\r\n", "http://127.0.0.1",
                           update, page);
    EXPECT_FALSE(update);
    std::ifstream log(gDebugLog.Path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("UpdateCheck: the reply's status is not a success (\"HTTP/1.0 404 Not Found\"): no "
                        "update\r\n"),
              std::string::npos);
}

// A missing file, a file without the setting and an empty setting all mean that there is no server
// to ask.
TEST(UpdateCheck, WithoutAServerItEndsAtOnceWithNoUpdate)
{
    for (const char* settings : {"", "Profiles=Ann\r\n", "App::UpdateServer=\r\n"})
    {
        SCOPED_TRACE(settings);
        testing_support::TempFolder folder;
        // The empty string stands for no file at all, so nothing is written and the last check
        // expects the file to be still absent.
        if (*settings)
            folder.WriteText("Profiles/CONFIG.CFG", settings);
        UpdateCheck check("Mopplet Prime", "1.0");
        // Checked without pumping: the check has already ended when its constructor returns.
        EXPECT_FALSE(check.mBusy);
        EXPECT_FALSE(check.mUpdateAvailable);
        EXPECT_STREQ(check.GetURL().c_str(), "");
        // Reading the setting does not write the file.
        EXPECT_EQ(folder.Has("Profiles/CONFIG.CFG"), *settings != 0);
    }
}

TEST(UpdateCheck, FailuresGiveNoUpdate)
{
    // Held until the test ends, so that no other program can take the port and answer on it.
    ClosedPort closed;
    WebPortScope port(closed.Port());
    // No scheme, a port suffix that names no host, and nobody listening.
    for (const char* server : {"127.0.0.1", "http://127.0.0.1:80", "http://127.0.0.1"})
    {
        SCOPED_TRACE(server);
        testing_support::TempFolder folder;
        SetUpdateServer(folder, server);
        UpdateCheck check("Mopplet Prime", "1.0");
        PumpUntil([&] { return !check.mBusy; });
        EXPECT_FALSE(check.mBusy);
        // These end as kError because no exchange took place, unlike a reply with a bad status,
        // which ends as kDone.
        EXPECT_EQ(check.mStatus, WebClient::kError);
        EXPECT_FALSE(check.mUpdateAvailable);
    }
}

TEST(UpdateCheck, SilentServerTimesOutAfterFiveSeconds)
{
    testing_support::TempFolder folder;
    SetUpdateServer(folder, "http://127.0.0.1");
    // A script without pieces that hangs: the request is read, nothing is answered and the
    // connection stays open.
    TestHttpServer server({{{}, true}});
    WebPortScope port(server.Port());
    plat::ManualClock clock(1000);
    // Must be in place before the check is made, so that its five seconds count from 1000. The
    // pump helpers measure real time and go on working while this clock stands still.
    plat::SetClock(&clock);
    {
        UpdateCheck check("Mopplet Prime", "1.0");
        PumpUntil([&] { return server.Requests().size() == 1; });
        // The clock now reads 5999, one millisecond short of the limit; the next step makes it
        // 6000 and the time-out is due.
        clock.Advance(4999);
        PumpFor(50);
        EXPECT_TRUE(check.mBusy);
        clock.Advance(1);
        PumpUntil([&] { return !check.mBusy; }, 2000);
        EXPECT_FALSE(check.mBusy);
        EXPECT_EQ(check.mStatus, WebClient::kTimeOut);
        EXPECT_FALSE(check.mUpdateAvailable);
    }
    // The clock is a local variable, so the platform has to let go of its address before the test
    // returns. The check is already gone by then, destroyed with the inner block.
    plat::SetClock(nullptr);
}
