/*
 * Checks which addresses may be handed to the desktop's URL opener and how that opener is started.
 * The first test runs the address check alone over a table; the others go through OpenURL with the
 * opener replaced by a script in a temporary folder, so no browser is started. The script reports
 * back only through a file, which the tests poll for because the opener runs as a separate
 * process.
 */
#include "platform/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace plat;

namespace
{

TEST(OpenURL, OnlyHttpAndHttpsWithAHost)
{
    struct Case
    {
        const char* url;
        bool ok;
    };
    // The port cases sit at the edges of 1 to 65535: 0 is just below, 65536 just above, and
    // 99999999999 is too large for 32 bits, so a parser that wraps around would be noticed.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://www.example.com/path?q=1#top", true},
        {"HTTPS://Example.COM/", true},
        {"http://example.com:8080/x", true},
        {"http://10.0.0.1/", true},
        {"https://example.com/a;b$(id)`x`'\"", true}, // passed as one argument, never to a shell
        {"", false},
        {"http://", false},
        {"https:///path", false},
        {"http://:80/", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"-http://example.com", false},
        {" http://example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\n", false},
        {"http://exa\x01mple.com", false},
        {"http://user@example.com/", false},
        {"http://user:pw@example.com/", false},
        {"http://-example.com/", false},
        {"http://.example.com/", false},
        {"http://example.com:/", false},
        {"http://example.com:0/", false},
        {"http://example.com:65536/", false},
        {"http://example.com:99999999999/", false},
        {"http://example.com\\evil", false},
        {"http://ex\xE4mple.com/", false},
        {"http://[::1]/", false},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so a reason left by an earlier refusal cannot count for this one. A
        // reason must be given exactly when the address is refused.
        std::string why;
        EXPECT_EQ(IsOpenableUrl(c.url, &why), c.ok) << c.url;
        EXPECT_EQ(why.empty(), c.ok) << c.url << ": " << why;
    }
}

// The opener seam runs a small script that writes its arguments to a file.
class OpenerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // $0 is the script's own path, so the output lands beside it as opener.out: the argument
        // count, a bar, then the first argument.
        mFolder.WriteText("opener", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out\"\n");
        std::filesystem::permissions(mFolder.Real("opener"), std::filesystem::perms::owner_all);
        SetUrlOpener(mFolder.Real("opener"));
    }
    // The opener setting outlives the fixture, so it is put back for later tests.
    void TearDown() override { SetUrlOpener("xdg-open"); }

    std::string WaitForOutput()
    {
        for (int i = 0; i < 2000; ++i)
        {
            // The shell creates opener.out before printf fills it, so the file is read only once
            // no child is left running.
            if (ReapChildren() == 0 && mFolder.Has("opener.out"))
                return mFolder.ReadText("opener.out");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return "(no output)";
    }

    testing_support::TempFolder mFolder;
};

TEST_F(OpenerFixture, StartsTheOpenerWithTheAddressAsItsOnlyArgument)
{
    // A shell would split or expand this text at the semicolon, $(...), backquotes, & and |.
    // Getting "1|" plus the unchanged address back shows that none parsed it.
    const std::string url = "https://example.com/a;b$(touch${IFS}pwned)`id`&c=1|x";
    std::string why;
    ASSERT_TRUE(OpenURL(url, &why)) << why;
    EXPECT_EQ(WaitForOutput(), "1|" + url);
    EXPECT_FALSE(mFolder.Has("pwned"));
}

TEST_F(OpenerFixture, RefusedAddressStartsNothing)
{
    std::string why;
    EXPECT_FALSE(OpenURL("file:///etc/passwd", &why));
    EXPECT_FALSE(why.empty());
    // Gives an opener started by mistake time to write its file before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(mFolder.Has("opener.out"));
}

TEST_F(OpenerFixture, MissingOpenerIsAFailure)
{
    SetUrlOpener(mFolder.Real("no-such-opener"));
    std::string why;
    EXPECT_FALSE(OpenURL("http://example.com/", &why));
    EXPECT_NE(why.find("could not start"), std::string::npos) << why;
    // A bare name is searched for in PATH, unlike the full path above; both must fail in OpenURL
    // itself and leave no child to reap.
    SetUrlOpener("no-such-opener-in-path");
    EXPECT_FALSE(OpenURL("http://example.com/", &why));
    EXPECT_EQ(ReapChildren(), 0);
}

} // namespace
