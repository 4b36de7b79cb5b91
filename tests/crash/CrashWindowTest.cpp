// The report window run headless: its states, sending to a local server with "OK", "retry" and unusable
// answers, and a screenshot of each state.
#include "engine/crash/CrashWindow.h"
#include "engine/crash/CrashReporter.h"
#include "net/TestHttpServer.h"
#include "net/WebTestSupport.h"
#include "platform/Files.h"
#include "platform/Net.h"
#include "platform/Window.h"
#include "platform/WindowIcon.h"
#include "support/IconFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <png.h>
#include <string>
#include <vector>

namespace
{

// The address names no port. The tests that send open a WebPortScope with the port of their own
// local server, or of a closed one, so nothing goes to port 80.
constexpr const char* kAddress = "http://127.0.0.1/cgi-bin/errorreport.cgi";
constexpr const char* kCrash = "<MODULE>/x/mopplet</MODULE><STACKWALK>000F:00001234</STACKWALK>";

// Screenshots go next to the test program, where they outlive the test's program folder.
void WriteScreenshot(const CrashWindow& view, const std::string& file)
{
    const std::string exe = plat::ExecutablePath();
    // Adding 1 keeps the slash, so the file name can be appended directly to the folder.
    const std::string name = exe.substr(0, exe.rfind('/') + 1) + file;
    std::vector<uint8_t> rgb;
    // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x008000 becomes
    // the bytes 00, 80, 00. The casts drop the bits above.
    for (uint32_t p : view.Pixels())
    {
        rgb.push_back(static_cast<uint8_t>(p >> 16));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p));
    }
    // libpng's simplified interface expects this structure zeroed, with the version filled in,
    // before it is used.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = CrashWindow::kWidth;
    image.height = CrashWindow::kHeight;
    image.format = PNG_FORMAT_RGB;
    // The call returns nonzero on success. A row is kWidth * 3 bytes because the rows are packed
    // without padding. A failed check here leaves this helper but not the test that called it.
    ASSERT_NE(png_image_write_to_file(&image, name.c_str(), 0, rgb.data(), CrashWindow::kWidth * 3, nullptr),
              0);
}

uint32_t PanelPixel(const CrashWindow& view)
{
    // Column 11, row 100 lies on the panel outside the text boxes, so it shows the background
    // colour, which tells the state: red for the error, green while asking, blue while sending.
    return view.Pixels()[100 * CrashWindow::kWidth + 11];
}

class CrashWindowTest : public testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test opens a window
    // without video.
    void SetUp() override { ASSERT_TRUE(plat::InitVideo()) << plat::VideoError(); }
    // The hook set by Run refers to that method's local variables and must not outlive it.
    void TearDown() override { CrashReporter::SetLoopHookForTests(nullptr); }

    // Runs the window with a script called on every pass until it returns true; then the window closes.
    void Run(CrashReporter& reporter, std::function<bool(CrashReporter&)> script)
    {
        // The bound keeps a script that waits for something that does not come from hanging the
        // test run; Run then closes the window and reports the failure.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        CrashReporter::SetLoopHookForTests(
            [&](CrashReporter& r)
            {
                if (script(r) || std::chrono::steady_clock::now() > until)
                    r.Command(CrashWindow::kCloseButton);
            });
        // This returns once the window has closed. Until then the script runs inside the window's
        // own loop, through the hook, in this same thread.
        reporter.RunWindow(kCrash);
        EXPECT_LT(std::chrono::steady_clock::now(), until) << "the script did not finish";
    }

    static void Prepare(CrashReporter& reporter, bool allow = true)
    {
        // The fields are set directly, so the window tests need neither a real crash record nor a
        // configuration.
        reporter.mAppName = "Mopplet Prime";
        reporter.mAllowErrorReports = allow;
        reporter.mReportAddress = kAddress;
        reporter.mCrashText = kCrash;
    }

    // Presses Send twice (description, then send) with text typed in between; waits for the outcome.
    static std::function<bool(CrashReporter&)> SendOnce(std::string typed, String* status)
    {
        // The step count lives in the lambda, so each call of SendOnce makes a script that starts
        // afresh. The status pointer must stay valid until Run returns.
        return [typed, status, step = 0](CrashReporter& r) mutable
        {
            if (step == 0)
            {
                // The first press merely opens the description box, which is why the text is typed
                // between the two presses.
                r.Command(CrashWindow::kSendButton);
                for (char ch : typed)
                    r.View()->KeyChar(ch);
                r.Command(CrashWindow::kSendButton);
                step = 1;
                return false;
            }
            // The answer arrives in a later pass of the loop, so the script looks again on each
            // pass instead of waiting here, which would stop the window.
            if (!r.mResultShown)
                return false;
            *status = r.View()->GetText(CrashWindow::kStatusBox);
            return true;
        };
    }

    // As a member of the fixture the folder exists before SetUp and the test body and stays until
    // both are done.
    testing_support::TempFolder mFolder;
};

} // namespace

TEST_F(CrashWindowTest, StatesAndScreenshots)
{
    web_test::TestHttpServer server({{{{0, "HTTP/1.0 200 OK\r\n\r\n<RESULT>OK</RESULT>"}}}});
    web_test::WebPortScope port(server.Port());
    CrashReporter reporter;
    Prepare(reporter);
    std::vector<uint32_t> panels;
    Run(reporter,
        [&, step = 0](CrashReporter& r) mutable
        {
            CrashWindow& view = *r.View();
            // Pixels holds the last drawn picture, so the view is drawn before the panel colour is
            // read.
            view.Draw();
            // One colour is kept per pass. The first three passes see the error, asking and
            // sending states, which the checks after the run depend on.
            panels.push_back(PanelPixel(view));
            if (step == 0)
            {
                EXPECT_TRUE(view.IsShown(CrashWindow::kCrashTextBox));
                EXPECT_FALSE(view.IsShown(CrashWindow::kUserTextBox));
                EXPECT_STREQ(view.GetText(CrashWindow::kCloseButton).c_str(), "Close Mopplet Prime");
                WriteScreenshot(view, "crash_window_error.png");
                // The press changes the state at once, but its new look is checked on the next
                // pass, where the view is drawn again.
                r.Command(CrashWindow::kSendButton);
            }
            else if (step == 1)
            {
                EXPECT_TRUE(r.mAskedForDescription);
                EXPECT_TRUE(view.IsShown(CrashWindow::kUserTextBox));
                EXPECT_FALSE(view.IsShown(CrashWindow::kCrashTextBox));
                EXPECT_STREQ(view.GetText(CrashWindow::kSendButton).c_str(), "Send Now");
                for (char ch : std::string("It froze while typing\rafter a drag"))
                    view.KeyChar(ch);
                // The caret, a line of the text's ink in the gap before a character, moves left five.
                auto caretAt = [&view](int column)
                {
                    view.Draw();
                    // The typed Enter puts the caret on the second line: 110 is the top of the box
                    // and 4 its inset, and 3 more rows reach into the middle of the letters.
                    const int y = 110 + 4 + CrashWindow::kLineHeight + 3;
                    // Characters are 6 pixels wide from x = 19, and the caret stands one pixel
                    // before its character. After the 12 characters of "after a drag" that is 19 +
                    // 72 - 1 = 90; five steps left bring it to column 7, at x = 60.
                    return view.Pixels()[y * CrashWindow::kWidth + 15 + 4 + column * 6 - 1] == 0x008000u;
                };
                EXPECT_TRUE(caretAt(12));
                for (int i = 0; i < 5; ++i)
                    r.WindowProc({r.mReportWindow, plat::WM_KEYDOWN, plat::VK_LEFT, 0});
                EXPECT_TRUE(caretAt(7));
                EXPECT_FALSE(caretAt(12));
                WriteScreenshot(view, "crash_window_asking.png");
                r.Command(CrashWindow::kSendButton);
            }
            else if (step == 2)
            {
                EXPECT_TRUE(r.mSending);
                EXPECT_FALSE(view.IsEnabled(CrashWindow::kSendButton));
                WriteScreenshot(view, "crash_window_sending.png");
            }
            else if (r.mResultShown)
            {
                WriteScreenshot(view, "crash_window_sent.png");
                return true;
            }
            // The step stays at 3 from then on, so later passes wait for the result without
            // running the earlier checks again.
            step = step < 3 ? step + 1 : step;
            return false;
        });
    // The run may have ended early, so the count is checked before the entries are used.
    ASSERT_GE(panels.size(), 3u);
    EXPECT_EQ(panels[0], 0xFF0000u);
    EXPECT_EQ(panels[1], 0x008000u);
    EXPECT_EQ(panels[2], 0x0000FFu);
    // The description's line break is sent as blanks.
    const std::vector<std::string> requests = server.Requests();
    // Enter is stored as two characters, a carriage return and a line feed, and each turns into a
    // blank; that accounts for the two %20 after "typing".
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("%3cUSER%3eIt%20froze%20while%20typing%20%20after%20a%20drag%3c%2fUSER%3e"),
              std::string::npos)
        << requests[0];
    EXPECT_TRUE(reporter.mCloseRequested);
}

TEST_F(CrashWindowTest, Answers)
{
    const std::string ok = "HTTP/1.0 200 OK\r\n\r\n<RESULT>OK</RESULT>";
    const std::string retry = "HTTP/1.0 200 OK\r\n\r\n<RESULT>retry</RESULT>";
    struct Case
    {
        const char* name;
        std::vector<web_test::Script> scripts;
        // The number of requests expected at the server, the repeats after "retry" included.
        size_t requests;
        const char* shown;
        // Send stays off after a success, so that a report is not sent twice, and comes back on
        // after a failure.
        bool sendEnabled;
    };
    // A "retry" answer is followed by at most three more tries, so the case that gets nothing else
    // makes 1 + 3 = 4 requests. Its single script serves all four. The result is compared by case:
    // "ok" does not count as "OK".
    const std::vector<Case> cases = {
        {"ok", {{{{0, ok}}}}, 1, "Error report sent successfully!", false},
        {"retry then ok", {{{{0, retry}}}, {{{0, ok}}}}, 2, "Error report sent successfully!", false},
        // Three retries, then the answer counts as none.
        {"always retry", {{{{0, retry}}}}, 4, "Error: Could not contact Quillfern reporting server!", true},
        {"no result",
         {{{{0, "HTTP/1.0 200 OK\r\n\r\n<STATUS>OK</STATUS>"}}}},
         1,
         "Error: Could not contact Quillfern reporting server!",
         true},
        {"wrong case",
         {{{{0, "HTTP/1.0 200 OK\r\n\r\n<RESULT>ok</RESULT>"}}}},
         1,
         "Error: Could not contact Quillfern reporting server!",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        web_test::TestHttpServer server(c.scripts);
        web_test::WebPortScope port(server.Port());
        CrashReporter reporter;
        Prepare(reporter);
        String status;
        Run(reporter, SendOnce("", &status));
        EXPECT_EQ(server.Requests().size(), c.requests);
        // The status box keeps its first line when the outcome is added, so the text must begin
        // with the contact line and contain the outcome further on.
        EXPECT_EQ(std::string(status.c_str()).rfind("Contacting Quillfern ...\r\n\r\n", 0), 0u)
            << status.c_str();
        EXPECT_NE(std::string(status.c_str()).find(c.shown), std::string::npos) << status.c_str();
        // The view can still be asked after RunWindow has returned; its controls keep their last
        // state.
        EXPECT_EQ(reporter.View()->IsEnabled(CrashWindow::kSendButton), c.sendEnabled);
    }
}

TEST_F(CrashWindowTest, FailedSendsCanBeRepeated)
{
    // Nothing listens: the failure text, Send enabled again, and the next press sends at once.
    web_test::ClosedPort closed;
    web_test::WebPortScope port(closed.Port());
    CrashReporter reporter;
    Prepare(reporter);
    String first;
    String second;
    Run(reporter,
        [&, step = 0](CrashReporter& r) mutable
        {
            // Both presses fall in one pass: the first asks for a description, the second sends
            // with none typed.
            if (step == 0)
            {
                r.Command(CrashWindow::kSendButton);
                r.Command(CrashWindow::kSendButton);
                step = 1;
            }
            else if (step == 1 && r.mResultShown)
            {
                first = r.View()->GetText(CrashWindow::kStatusBox);
                EXPECT_TRUE(r.View()->IsEnabled(CrashWindow::kSendButton));
                // After a failure one press is enough. It starts the sending at once and does not
                // go back to asking for a description.
                r.Command(CrashWindow::kSendButton);
                EXPECT_TRUE(r.mSending);
                EXPECT_FALSE(r.mAskedForDescription);
                step = 2;
            }
            else if (step == 2 && r.mResultShown)
            {
                second = r.View()->GetText(CrashWindow::kStatusBox);
                return true;
            }
            return false;
        });
    EXPECT_NE(std::string(first.c_str())
                  .find("Could not send error report:\r\nCould not connect to server\r\n\r\n"
                        "We're sorry we couldn't connect"),
              std::string::npos)
        << first.c_str();
    // Equal texts show that the second attempt starts the status box afresh; adding to the first
    // failure would give a longer text.
    EXPECT_STREQ(second.c_str(), first.c_str());
}

TEST_F(CrashWindowTest, WithoutAnAddressOrAllowance)
{
    {
        // No report address: the send fails at once with the failure text.
        CrashReporter reporter;
        Prepare(reporter);
        reporter.mReportAddress = "";
        String status;
        // No server is needed here, because the address is turned down before a connection is
        // tried.
        Run(reporter, SendOnce("", &status));
        EXPECT_NE(std::string(status.c_str()).find("Invalid URL (no http://)"), std::string::npos);
    }
    {
        // Reports not allowed: Send stays disabled and does nothing; Close still works.
        CrashReporter reporter;
        Prepare(reporter, false);
        Run(reporter,
            [](CrashReporter& r)
            {
                // The command is then given directly in spite of the disabled button, so the
                // refusal has to come from the command itself and not just from the button
                // ignoring clicks.
                EXPECT_FALSE(r.View()->IsEnabled(CrashWindow::kSendButton));
                r.Command(CrashWindow::kSendButton);
                EXPECT_FALSE(r.mAskedForDescription);
                EXPECT_FALSE(r.mSending);
                return true;
            });
        EXPECT_TRUE(reporter.mCloseRequested);
    }
}

TEST_F(CrashWindowTest, TheWindowCarriesTheProgramsIcon)
{
    // The pictures have to be in the folder before Run opens the window that takes its icon from
    // them.
    ASSERT_TRUE(testing_support::WriteIconPictures(mFolder));
    CrashReporter reporter;
    Prepare(reporter);
    std::vector<plat::IconSize> sizes;
    Run(reporter,
        [&](CrashReporter& r)
        {
            // Without a window the list stays empty, and the comparison after the run fails.
            if (plat::IsWindow(r.mReportWindow))
                sizes = plat::WindowIconSizes(r.mReportWindow);
            return true;
        });
    EXPECT_EQ(sizes, (std::vector<plat::IconSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
}

TEST_F(CrashWindowTest, TerminationSignalClosesTheWindow)
{
    CrashReporter reporter;
    Prepare(reporter);
    constexpr int kPatience = 100;
    // The value -1 means that the signal has not been raised yet; from 0 on it counts the passes
    // the window has survived since.
    int passesAfterSignal = -1;
    Run(reporter,
        [&](CrashReporter&)
        {
            if (passesAfterSignal < 0)
            {
                // In a single-threaded program raise returns after the handler has run, so the
                // next passes already see its effect.
                std::raise(SIGTERM);
                passesAfterSignal = 0;
                return false;
            }
            // The script gives up on pass 101, and Run then presses Close. That leaves the count
            // above kPatience, which is how the last check tells a close by the signal from a
            // close by the script.
            return ++passesAfterSignal > kPatience;
        });
    EXPECT_TRUE(reporter.mCloseRequested);
    EXPECT_LE(passesAfterSignal, kPatience) << "the window stayed up after SIGTERM";
}

TEST_F(CrashWindowTest, ClicksAndTyping)
{
    CrashReporter reporter;
    Prepare(reporter);
    Run(reporter,
        [step = 0](CrashReporter& r) mutable
        {
            CrashWindow& view = *r.View();
            if (step == 0)
            {
                // A press on Send released elsewhere is no click; a click asks for the description.
                view.MouseDown(20, 390);
                // The result 0 means that no button was clicked. The points used below go through
                // WindowProc instead, the way real mouse messages arrive.
                EXPECT_EQ(view.MouseUp(300, 390), 0);
                r.WindowProc({r.mReportWindow, plat::WM_LBUTTONDOWN, 0, plat::PackPoint(20, 390)});
                r.WindowProc({r.mReportWindow, plat::WM_LBUTTONUP, 0, plat::PackPoint(20, 390)});
                EXPECT_TRUE(r.mAskedForDescription);
                // The description holds at most 255 characters; backspace takes a line break whole.
                for (int i = 0; i < 300; ++i)
                    r.WindowProc({r.mReportWindow, plat::WM_CHAR, 'x', 0});
                EXPECT_EQ(view.GetText(CrashWindow::kUserTextBox).Length(), CrashWindow::kMaxUserText);
                // Full is full at the caret too.
                r.WindowProc({r.mReportWindow, plat::WM_KEYDOWN, plat::VK_HOME, 0});
                r.WindowProc({r.mReportWindow, plat::WM_CHAR, 'y', 0});
                // With the box full, a character typed at the start must neither go in nor push
                // the last one out.
                EXPECT_EQ(view.GetText(CrashWindow::kUserTextBox).Find("y"), -1);
                r.WindowProc({r.mReportWindow, plat::WM_KEYDOWN, plat::VK_END, 0});
                // There are more backspaces than characters, 300 against 255, so the box ends
                // empty and the surplus must do nothing.
                for (int i = 0; i < 300; ++i)
                    view.KeyChar(8);
                view.KeyChar('a');
                view.KeyChar('\r');
                view.KeyChar(8);
                EXPECT_STREQ(view.GetText(CrashWindow::kUserTextBox).c_str(), "a");
                // A click puts the caret at the nearest character boundary of the line clicked.
                for (char ch : std::string("bcd\refgh"))
                    view.KeyChar(ch);
                // The text is now "abcd", a line break, "efgh". The click at x = 32 is one pixel
                // right of the boundary at 19 + 2 * 6 = 31, so the caret goes after "ab" and the
                // mark gives "ab!cd".
                view.MouseDown(15 + 4 + 2 * 6 + 1, 110 + 4 + 3);
                view.KeyChar('!');
                // Here x = 35 lies nearer to boundary 3 at 37 than to boundary 2 at 31, so the
                // caret goes after "efg" and Delete removes the "h".
                view.MouseDown(15 + 4 + 3 * 6 - 2, 110 + 4 + CrashWindow::kLineHeight + 3);
                r.WindowProc({r.mReportWindow, plat::WM_KEYDOWN, plat::VK_DELETE, 0});
                EXPECT_STREQ(view.GetText(CrashWindow::kUserTextBox).c_str(), "ab!cd\r\nefg");
                // Close posts the close message; the loop ends when it arrives.
                r.WindowProc({r.mReportWindow, plat::WM_LBUTTONDOWN, 0, plat::PackPoint(300, 400)});
                r.WindowProc({r.mReportWindow, plat::WM_LBUTTONUP, 0, plat::PackPoint(300, 400)});
                step = 1;
            }
            // The script does not ask Run to close the window. The click on Close has to end it,
            // or the 30 seconds run out and Run reports a failure.
            return false;
        });
    EXPECT_TRUE(reporter.mCloseRequested);
}

// Every letter and digit drawn alone where the crash text starts: only g, j, p, q and y reach the two rows
// below the baseline, both of them, and nothing reaches past its cell; the descenders of one line keep a
// clear row above the capitals of the next.
TEST(CrashWindowFont, OnlyGJPQYDescend)
{
    // The view draws into its own pixels, so this test needs neither the fixture nor an open
    // window.
    CrashWindow view;
    // The first line of the crash-text box: white on dark red.
    constexpr int kLeft = 15 + 4;
    constexpr int kTop = 110 + 4;
    // Bit r: ink in row r below top, over columns columns from the left edge.
    auto inkRows = [&view](int top, int columns)
    {
        view.Draw();
        // One bit per row for two lines of text, so twice the line height must not exceed the 32
        // bits of this value.
        uint32_t rows = 0;
        for (int r = 0; r < 2 * CrashWindow::kLineHeight; ++r)
            for (int x = kLeft; x < kLeft + columns * 6; ++x)
                if (view.Pixels()[static_cast<size_t>(top + r) * CrashWindow::kWidth + x] == 0xFFFFFFu)
                    rows |= 1u << r;
        return rows;
    };
    // The rows above the baseline, as the low kBaseline bits. The descent mask takes the rows from
    // there up to kGlyphRows, so the two masks share no bit.
    constexpr uint32_t kBody = (1u << CrashWindow::kBaseline) - 1;
    constexpr uint32_t kDescent = ((1u << CrashWindow::kGlyphRows) - 1) & ~kBody;
    std::string glyphs;
    for (char ch = '0'; ch <= '9'; ++ch)
        glyphs += ch;
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        glyphs += {ch, static_cast<char>(ch - 'A' + 'a')};
    for (const char ch : glyphs)
    {
        SCOPED_TRACE(std::string(1, ch));
        view.SetText(CrashWindow::kCrashTextBox, String(std::string(1, ch).c_str()));
        const uint32_t rows = inkRows(kTop, 1);
        EXPECT_NE(rows & kBody, 0u);
        // The descent rows are compared for equality, so a descender that inks just one of its two
        // rows fails, as does another letter that inks either.
        EXPECT_EQ(rows & kDescent, std::string("gjpqy").find(ch) != std::string::npos ? kDescent : 0u);
        // The scan covers two line heights, so ink that falls below the character's own rows, even
        // into the next line, shows up here.
        EXPECT_EQ(rows & ~(kBody | kDescent), 0u);
    }

    // Five letters with descenders stand above five capitals, the closest that two lines of this
    // font come to each other.
    view.SetText(CrashWindow::kCrashTextBox, String("gjpqy\r\nTJEHB"));
    const uint32_t both = inkRows(kTop, 5);
    const uint32_t first = both & (kBody | kDescent);
    // Shifting by the line height brings the second line's top row to bit 0, so its rows are
    // counted the same way as the first line's.
    const uint32_t second = both >> CrashWindow::kLineHeight;
    ASSERT_NE(first, 0u);
    // The search for the highest row below would not end on a value without bits, so this check
    // has to stop the test first.
    ASSERT_NE(second, 0u);
    // The lowest row of the first line's ink, the highest of the second's, as rows from the top.
    int lowest = 0;
    // The loop stops at the highest set bit: with 0x1FF it ends at 8, since shifting by 9 leaves
    // nothing.
    while (first >> (lowest + 1))
        ++lowest;
    int highest = 0;
    while (!((second >> highest) & 1u))
        ++highest;
    // Both rows are measured from the top of the first line. If its ink ends in row 8 and the next
    // begins in row 10, the difference is 2 and row 9 is clear.
    EXPECT_GE(CrashWindow::kLineHeight + highest - lowest, 2);
}

// Each script is typed into an empty box; "~" starts a key: L R U D (arrows), H (Home), E (End), B
// (Backspace), X (Delete), N (Enter). The result shows the caret as "|".
TEST(CrashTextEdit, EditsAtTheCaret)
{
    struct Case
    {
        const char* name;
        // The limit counts stored characters, so a line break uses up two of them.
        int limit;
        int columns;
        const char* script;
        const char* want;
    };
    // Up and Down aim for the column the caret started from: from column 6 the short line "xy"
    // allows just 2, yet the next line up gets 6 again. At four columns "abcdefgh" wraps after
    // "abcd", where offset 4 is both the end of one line and the start of the next; End then Home
    // must still stay on the first. With nine characters and a limit of ten, Enter is refused
    // because it would need eleven.
    const Case cases[] = {
        {"typing in the middle", 255, 75, "helo~L~Ll", "hel|lo"},
        {"backspace in the middle", 255, 75, "abcd~L~L~B", "a|cd"},
        {"delete in the middle", 255, 75, "abcd~H~R~X", "a|cd"},
        {"enter breaks the line at the caret", 255, 75, "abcd~L~L~N", "ab\r\n|cd"},
        {"a line break is one step back and one backspace", 255, 75, "ab~Ncd~H~L~B", "a|\r\ncd"},
        {"a line break is one delete", 255, 75, "ab~Ncd~U~E~X", "ab|cd"},
        {"home and end of a line", 255, 75, "ab~Ncd~Nef~U~Hx~Ey", "ab\r\nxcdy|\r\nef"},
        {"up and down keep their column across a short line", 255, 75, "abcdef~Nxy~Nabcdef~U~U",
         "abcdef|\r\nxy\r\nabcdef"},
        {"down from the middle", 255, 75, "abcdef~Nabcdef~U~H~R~R~D!", "abcdef\r\nab!|cdef"},
        {"nothing before the start or past the end", 255, 75, "ab~H~L~U~B", "|ab"},
        {"nothing past the end", 255, 75, "ab~R~D~X", "ab|"},
        {"home and up on wrapped lines", 255, 10, "hello world again~U~HX", "hello X|world again"},
        {"end of a word split across lines stays on its line", 255, 4, "abcdefgh~U~E~Hx", "x|abcdefgh"},
        {"typing at the limit is refused anywhere", 10, 75, "abcdefghij~H~R!", "a|bcdefghij"},
        {"a line break needs room for two", 10, 75, "123456789~N", "123456789|"},
        {"room made by deleting can be typed into", 10, 75, "abcdefghij~L~B!", "abcdefgh!|j"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CrashTextEdit edit(c.limit, c.columns);
        for (const char* p = c.script; *p; ++p)
        {
            if (*p != '~')
            {
                // The cast keeps characters above 127 from turning negative where char is signed.
                edit.Char(static_cast<unsigned char>(*p));
                continue;
            }
            // The pointer moves on to the letter after the mark, and the loop's own step then
            // passes the letter. A script must therefore not end in "~", or the loop would run
            // past its end.
            switch (*++p)
            {
            case 'L':
                edit.Key(plat::VK_LEFT);
                break;
            case 'R':
                edit.Key(plat::VK_RIGHT);
                break;
            case 'U':
                edit.Key(plat::VK_UP);
                break;
            case 'D':
                edit.Key(plat::VK_DOWN);
                break;
            case 'H':
                edit.Key(plat::VK_HOME);
                break;
            case 'E':
                edit.Key(plat::VK_END);
                break;
            case 'B':
                edit.Char(8);
                // Backspace and Enter reach the editor as characters, while the arrows, Home, End
                // and Delete come as keys, the same split the window messages have.
                break;
            case 'X':
                edit.Key(plat::VK_DELETE);
                break;
            case 'N':
                edit.Char('\r');
                break;
            }
        }
        std::string shown = edit.Text();
        // The caret is an offset into the stored text, with a line break counted as two: in
        // "ab\r\n|cd" it is 4.
        shown.insert(static_cast<size_t>(edit.Caret()), "|");
        EXPECT_EQ(shown, c.want);
    }
}
