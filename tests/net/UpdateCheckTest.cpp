#include "engine/net/UpdateCheck.h"

#include "net/TestHttpServer.h"
#include "net/WebTestSupport.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace web_test;

namespace
{

const char kHeader[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

void SetUpdateServer(const testing_support::TempFolder& folder, const std::string& address)
{
    folder.WriteText("Profiles/CONFIG.CFG", "Profiles=Ann\r\nApp::UpdateServer=" + address + "\r\n");
}

} // namespace

TEST(UpdateCheck, ReadsTheAnswerFromTheBody)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool update;
        const char* page;
    };
    const Case cases[] = {
        {"newer version", std::string(kHeader) + "0\r\nhttp://example.com/get\r\n", true,
         "http://example.com/get"},
        {"https page without a last line end", std::string(kHeader) + "0\r\nhttps://example.com/get", true,
         "https://example.com/get"},
        {"none, page still kept", std::string(kHeader) + "1\r\nhttp://example.com/get\r\n", false,
         "http://example.com/get"},
        {"other first line", std::string(kHeader) + "00\r\n", false, ""},
        {"no page line", std::string(kHeader) + "0\r\n", true, ""},
        {"page that is not a web address", std::string(kHeader) + "0\r\nftp://example.com/get\r\n", true, ""},
        {"page without a host", std::string(kHeader) + "0\r\nhttp:///get\r\n", true, ""},
        {"page running a command", std::string(kHeader) + "0\r\n; rm -rf ~\r\n", true, ""},
        {"bare line feeds", "HTTP/1.0 200 OK\nContent-Type: text/plain\n\n0\nhttp://example.com/get\n", false,
         ""},
        {"no body", "HTTP/1.0 204 No Content\r\n", false, ""},
        {"nothing", "", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        SetUpdateServer(folder, "http://127.0.0.1");
        TestHttpServer server({{{{0, c.reply}}}});
        WebPortScope port(server.Port());
        UpdateCheck check("Mopplet Prime", "1.0");
        EXPECT_TRUE(check.mBusy);
        PumpUntil([&] { return !check.mBusy; });
        EXPECT_FALSE(check.mBusy);
        EXPECT_EQ(check.mStatus, WebClient::kDone);
        EXPECT_EQ(check.mUpdateAvailable, c.update);
        EXPECT_STREQ(check.GetURL().c_str(), c.page);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0],
                  "GET http://127.0.0.1/win32updatecheck2.php?prod=Mopplet%20Prime&ver=1.0 "
                  "HTTP/1.0\r\nUser-Agent:Quillfernware\r\n\r\n");
    }
}

TEST(UpdateCheck, WithoutAServerItEndsAtOnceWithNoUpdate)
{
    for (const char* settings : {"", "Profiles=Ann\r\n", "App::UpdateServer=\r\n"})
    {
        SCOPED_TRACE(settings);
        testing_support::TempFolder folder;
        if (*settings)
            folder.WriteText("Profiles/CONFIG.CFG", settings);
        UpdateCheck check("Mopplet Prime", "1.0");
        EXPECT_FALSE(check.mBusy);
        EXPECT_FALSE(check.mUpdateAvailable);
        EXPECT_STREQ(check.GetURL().c_str(), "");
        // Reading the setting does not write the file.
        EXPECT_EQ(folder.Has("Profiles/CONFIG.CFG"), *settings != 0);
    }
}

TEST(UpdateCheck, FailuresGiveNoUpdate)
{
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
        EXPECT_EQ(check.mStatus, WebClient::kError);
        EXPECT_FALSE(check.mUpdateAvailable);
    }
}

TEST(UpdateCheck, SilentServerTimesOutAfterFiveSeconds)
{
    testing_support::TempFolder folder;
    SetUpdateServer(folder, "http://127.0.0.1");
    TestHttpServer server({{{}, true}});
    WebPortScope port(server.Port());
    plat::ManualClock clock(1000);
    plat::SetClock(&clock);
    {
        UpdateCheck check("Mopplet Prime", "1.0");
        PumpUntil([&] { return server.Requests().size() == 1; });
        clock.Advance(4999);
        PumpFor(50);
        EXPECT_TRUE(check.mBusy);
        clock.Advance(1);
        PumpUntil([&] { return !check.mBusy; }, 2000);
        EXPECT_FALSE(check.mBusy);
        EXPECT_EQ(check.mStatus, WebClient::kTimeOut);
        EXPECT_FALSE(check.mUpdateAvailable);
    }
    plat::SetClock(nullptr);
}
