/*
 * Drives a WebClient against scripted local servers and checks the bytes it sends, the text it
 * keeps and the order of its status changes. RecordingClient notes status and text at each
 * StatusChanged, so a plain request leaves a busy entry and one final entry. Requests advance
 * while messages are pumped: a test calls Get, pumps until the status is no longer kBusy and,
 * where silence matters, pumps on past the time-out to show that nothing more is reported. The
 * last two tests need no server and check the helpers for reply text and host names.
 */
#include "engine/net/WebClient.h"

#include "net/TestHttpServer.h"
#include "net/WebTestSupport.h"
#include "platform/Net.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace web_test;

namespace
{

const char kOkHeader[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// True for done, error and time-out alike, so a waiting test stops at a failure too instead of
// using up the pump's ten seconds.
bool Settled(const WebClient& client)
{
    return client.mStatus != WebClient::kBusy;
}

struct ReplyCase
{
    const char* name;
    Script script;
    // The most bytes kept of the whole reply, header included.
    int limit;
    std::string expected;
};

// The letters follow the position in the text, so a stretch lost or doubled on the way would
// usually show in the comparison. For n below the header's length the result is the header alone,
// longer than n.
std::string Long(size_t n)
{
    std::string s(kOkHeader);
    while (s.size() < n)
        s.push_back(static_cast<char>('a' + s.size() % 26));
    return s;
}

} // namespace

// The end of a reply is the server's close, not a length in the header. A close without a single
// byte is therefore a finished request with empty text, not an error.
TEST(WebClient, ReadsTheWholeReplyUntilTheServerCloses)
{
    const std::string body = std::string(kOkHeader) + "0\r\nhttp://example.com/\r\n";
    const std::string big = Long(70000);
    // A limit cuts the reply without making it fail: with 8, the pieces "abcdef" and "ghijkl" give
    // "abcdefgh". The case with the zero byte passes an explicit length, since a std::string made
    // from the bare literal would end at that byte.
    const ReplyCase cases[] = {
        {"one piece", {{{0, body}}}, 65535, body},
        // Pauses longer than the receive retry, so the reply arrives over several timer rounds.
        {"split",
         {{{0, "HTTP/1.0 200 OK\r\n"}, {300, "Content-Type: text/plain\r\n\r\n"}, {40, "0\r\n"}}},
         65535,
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n0\r\n"},
        {"cut at the limit", {{{0, big}}}, 65535, big.substr(0, 65535)},
        {"cut at a small limit over pieces", {{{0, "abcdef"}, {30, "ghijkl"}}}, 8, "abcdefgh"},
        {"cut at a zero byte",
         {{{0, std::string("HTTP/1.0 200 OK\r\n\r\nab\0cd", 23)}}},
         65535,
         "HTTP/1.0 200 OK\r\n\r\nab"},
        {"no body", {{{0, "HTTP/1.0 204 No Content\r\n\r\n"}}}, 65535, "HTTP/1.0 204 No Content\r\n\r\n"},
        {"closed without a reply", {{}}, 65535, ""},
    };
    for (const ReplyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestHttpServer server({c.script});
        WebPortScope port(server.Port());
        RecordingClient client;
        client.Get("http://127.0.0.1/check", 5000, c.limit);
        PumpUntil([&] { return Settled(client); });
        // Two changes however many pieces arrive: busy, then done. The arrival of a part is not
        // reported.
        ASSERT_EQ(client.mChanges.size(), 2u);
        EXPECT_EQ(client.mChanges[0].status, WebClient::kBusy);
        EXPECT_EQ(client.mStatus, WebClient::kDone);
        EXPECT_EQ(std::string(client.mText.c_str()), c.expected);
    }
}

TEST(WebClient, SendsTheRequestTextByteForByte)
{
    struct Case
    {
        const char* address;
        const char* agent; // null keeps the default
        const char* request;
    };
    // A percent sign is left as it is, so an address that already holds %25 is not escaped twice.
    // An address without a path goes out without one; no slash is added.
    const Case cases[] = {
        {"http://127.0.0.1/a/b.php?x=1&y=2", nullptr,
         "GET http://127.0.0.1/a/b.php?x=1&y=2 HTTP/1.0\r\nUser-Agent:Quillfernware\r\n\r\n"},
        {"http://127.0.0.1/check?prod=Mopplet Prime&ver=1.0", nullptr,
         "GET http://127.0.0.1/check?prod=Mopplet%20Prime&ver=1.0 "
         "HTTP/1.0\r\nUser-Agent:Quillfernware\r\n\r\n"},
        // A name, not a number: looked up through the system's host table.
        {"http://localhost/x", nullptr,
         "GET http://localhost/x HTTP/1.0\r\nUser-Agent:Quillfernware\r\n\r\n"},
        {"http://127.0.0.1", "Mopplet Crash Reporter",
         "GET http://127.0.0.1 HTTP/1.0\r\nUser-Agent:Mopplet Crash Reporter\r\n\r\n"},
        // Characters other than blanks go unchanged, but a line break or a high byte would break the
        // request line, so those are escaped as well.
        {"http://127.0.0.1/r?t=a\r\nb\t\x7f\xe9%25<>", nullptr,
         "GET http://127.0.0.1/r?t=a%0D%0Ab%09%7F%E9%25<> HTTP/1.0\r\nUser-Agent:Quillfernware\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        TestHttpServer server({{{{0, kOkHeader}}}});
        WebPortScope port(server.Port());
        RecordingClient client;
        // Has to come before Get, which builds the request text with the agent in it.
        if (c.agent)
            client.SetUserAgent(c.agent);
        client.Get(c.address, 5000, 65535);
        // The request text is complete when Get returns, before anything is pumped; the check on
        // the server's side below shows that the same bytes arrive.
        EXPECT_EQ(std::string(client.mRequest.c_str()), c.request);
        PumpUntil([&] { return Settled(client); });
        EXPECT_EQ(client.mStatus, WebClient::kDone);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0], c.request);
    }
}

TEST(WebClient, FailuresEndTheRequestWithTheirMessage)
{
    ClosedPort closed;
    struct Case
    {
        const char* address;
        // False when Get rejects the address itself and reports the error straight away; true when
        // the request starts and then fails at the lookup or the connection.
        bool busyFirst;
        const char* message;
    };
    const Case cases[] = {
        {"127.0.0.1/check", false, "Invalid URL (no http://)"},
        {"https://127.0.0.1/check", false, "Invalid URL (no http://)"},
        // The port suffix is part of the name looked up, which names no host.
        {"http://127.0.0.1:8080/check", true, "Host was not found"},
        {"http:///check", true, "Host was not found"},
        {"http://no host/check", true, "Host was not found"},
        {"http://127.0.0.1/check", true, "Could not connect to server"},
    };
    WebPortScope port(closed.Port());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        RecordingClient client;
        client.Get(c.address, 300, 65535);
        if (!c.busyFirst)
        {
            // Nothing has been pumped yet, so this error must have come from within Get.
            EXPECT_TRUE(Settled(client)) << "reported at once";
        }
        PumpUntil([&] { return Settled(client); });
        // Past the time-out: the ended request reports nothing more.
        PumpFor(400);
        std::vector<Change> expected;
        if (c.busyFirst)
            expected.push_back({WebClient::kBusy, ""});
        expected.push_back({WebClient::kError, c.message});
        EXPECT_EQ(client.mChanges, expected);
    }
}

// Both servers give the same two changes: what had arrived before the stall is not handed out, and
// the text is the "Time-out" message.
TEST(WebClient, SlowServerTimesOut)
{
    const Script scripts[] = {
        {{}, true},                           // never answers
        {{{0, "HTTP/1.0 200 OK\r\n"}}, true}, // starts, then stalls
    };
    for (const Script& script : scripts)
    {
        TestHttpServer server({script});
        WebPortScope port(server.Port());
        RecordingClient client;
        client.Get("http://127.0.0.1/slow", 300, 65535);
        PumpUntil([&] { return Settled(client); });
        PumpFor(300);
        const std::vector<Change> expected = {{WebClient::kBusy, ""}, {WebClient::kTimeOut, "Time-out"}};
        EXPECT_EQ(client.mChanges, expected);
    }
}

TEST(WebClient, SecondRequestEndsTheFirstSilently)
{
    const std::string reply = std::string(kOkHeader) + "second";
    // The first connection hangs, so the first request is still open when the second one starts;
    // the second connection gets the answer.
    TestHttpServer server({{{}, true}, {{{0, reply}}}});
    WebPortScope port(server.Port());
    RecordingClient client;
    client.Get("http://127.0.0.1/first", 1000, 65535);
    // Without this wait the second request could be the first to connect and would then get the
    // hanging script.
    PumpUntil([&] { return server.Requests().size() == 1; });
    client.Get("http://127.0.0.1/second", 5000, 65535);
    PumpUntil([&] { return Settled(client); });
    PumpFor(1100); // the first request's time-out would have come by now
    // Busy twice in a row: the second Get reports its own start, and the first request ends
    // without a change of its own.
    const std::vector<Change> expected = {
        {WebClient::kBusy, ""}, {WebClient::kBusy, ""}, {WebClient::kDone, reply}};
    EXPECT_EQ(client.mChanges, expected);
}

TEST(WebClient, HandlerMayStartTheNextRequest)
{
    // As a sender does that tries again on a "retry" answer.
    class RetryingClient : public RecordingClient
    {
    public:
        void StatusChanged() override
        {
            // Recorded before the next Get, which reports busy through this same method while it
            // is still running; the other way round the list would be out of order.
            RecordingClient::StatusChanged();
            // The count goes up only on a "retry" answer. The first makes it 1 and the second 2,
            // and both send again; a third would make it 3 and stop.
            if (mStatus == kDone && mText.Contains("retry") && ++mTries < 3)
                Get("http://127.0.0.1/again", 5000, 65535);
        }
        int mTries = 0;
    };
    const std::string retry = std::string(kOkHeader) + "retry";
    const std::string ok = std::string(kOkHeader) + "OK";
    TestHttpServer server({{{{0, retry}}}, {{{0, retry}}}, {{{0, ok}}}});
    WebPortScope port(server.Port());
    RetryingClient client;
    client.Get("http://127.0.0.1/first", 5000, 65535);
    // A handler that sends again has set the status back to busy before the pump looks at it, so
    // this wait runs through to the last answer.
    PumpUntil([&] { return Settled(client); });
    EXPECT_EQ(client.mStatus, WebClient::kDone);
    EXPECT_EQ(std::string(client.mText.c_str()), ok);
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(client.mChanges.size(), 6u); // busy and done for each
}

TEST(WebClient, DestroyingOrCancellingARunningRequestLeavesNothingBehind)
{
    // The answer waits 200 ms, so the clients below are destroyed or cancelled before it comes.
    TestHttpServer server({{{{200, kOkHeader}}}});
    WebPortScope port(server.Port());
    {
        RecordingClient client;
        client.Get("http://127.0.0.1/gone", 300, 65535);
        PumpUntil([&] { return server.Requests().size() == 1; });
    }
    // Destroyed while its lookup is still on its way.
    {
        RecordingClient client;
        client.Get("http://127.0.0.1/gone", 300, 65535);
    }
    // Also serves the two destroyed clients: the 500 ms pumped below outlast their 300 ms
    // time-outs, so a late message for one of them would be handled while this test is still
    // running.
    RecordingClient cancelled;
    cancelled.Get("http://127.0.0.1/cancelled", 300, 65535);
    cancelled.Cancel();
    PumpFor(500);
    const std::vector<Change> expected = {{WebClient::kBusy, ""}};
    EXPECT_EQ(cancelled.mChanges, expected);
    EXPECT_EQ(cancelled.mStatus, WebClient::kBusy) << "Cancel leaves the status alone";
}

TEST(WebClient, ReplyTextStopsAtTheFirstZeroByte)
{
    // The length counts the zero byte and what follows it, and the text still ends before it. No
    // bytes at all, even with a null pointer, give empty text.
    EXPECT_STREQ(WebClient::ReplyText("ab\0cd", 5).c_str(), "ab");
    EXPECT_STREQ(WebClient::ReplyText("abc", 3).c_str(), "abc");
    EXPECT_STREQ(WebClient::ReplyText(nullptr, 0).c_str(), "");
}

TEST(Net, HostNamesThatCannotNameAHostAreRefused)
{
    // Accepted are dotted numbers, hyphens and also underscores.
    for (const char* name : {"127.0.0.1", "localhost", "updates.example-1.com", "a_b"})
        EXPECT_TRUE(plat::IsValidHostName(name)) << name;
    // A colon is refused, which is why an address with a port suffix names no host. Blanks,
    // slashes, line breaks and bytes above 127 are refused as well.
    for (const char* name : {"", "127.0.0.1:80", "a b", "a/b", "a\r\n", "\xe9t\xe9"})
        EXPECT_FALSE(plat::IsValidHostName(name)) << name;
    // One character more than the 253 a DNS name can have.
    EXPECT_FALSE(plat::IsValidHostName(std::string(254, 'a')));
}
