#include "platform/Window.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxX11.h"
#include "platform/System.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace plat;

namespace
{

InputEvent Event(InputEvent::Kind kind)
{
    InputEvent e;
    e.kind = kind;
    return e;
}

// A shown top-level window on SDL's offscreen driver whose procedure records what reaches it.
class WindowFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitVideo()) << VideoError();
        WindowOptions options;
        options.caption = "Mopplet Prime 1.0";
        options.width = 320;
        options.height = 200;
        mWindow = CreateTopLevelWindow(options, [this](const Message& m) { return Handle(m); });
        ASSERT_NE(mWindow, WindowHandle::None) << VideoError();
        Drain();
        mSeen.clear();
    }

    void TearDown() override
    {
        SetClock(nullptr);
        ShutdownVideo();
    }

    virtual int32_t Handle(const Message& m)
    {
        mSeen.push_back(m);
        return 0;
    }

    // Dispatches everything pending; returns how many messages there were.
    int Drain()
    {
        int n = 0;
        Message m;
        while (PeekMessage(m))
        {
            DispatchMessage(m);
            ++n;
        }
        return n;
    }

    std::vector<uint32_t> SeenIds(bool skipNoise = true) const
    {
        std::vector<uint32_t> ids;
        for (const Message& m : mSeen)
            if (!skipNoise || m.msg != WM_PAINT)
                ids.push_back(m.msg);
        return ids;
    }

    WindowHandle mWindow = WindowHandle::None;
    std::vector<Message> mSeen;
};

TEST_F(WindowFixture, PostedMessagesArriveInOrderFromAnyThread)
{
    EXPECT_TRUE(PostMessage(mWindow, WM_USER + 1, 1, -1));
    std::thread other(
        [&]
        {
            for (uint32_t i = 2; i <= 4; ++i)
                PostMessage(mWindow, WM_USER + i, i, 0);
        });
    other.join();
    Drain();
    ASSERT_EQ(SeenIds(), (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
    EXPECT_EQ(mSeen[0].lParam, -1);
    EXPECT_EQ(mSeen[0].window, mWindow);

    EXPECT_FALSE(PostMessage(static_cast<WindowHandle>(9999), WM_USER, 0, 0));
    // A thread message (no window) is taken but reaches no procedure.
    PostQuitMessage(3);
    Message m;
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.msg, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(DispatchMessage(m), 0);
}

TEST_F(WindowFixture, WaitEndsOnAPostOrAfterItsTime)
{
    EXPECT_FALSE(WaitMessage(10));
    std::thread other(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            PostMessage(mWindow, WM_USER, 0, 0);
        });
    EXPECT_TRUE(WaitMessage(5000));
    other.join();
    Drain();
    EXPECT_EQ(SeenIds(), (std::vector<uint32_t>{WM_USER}));
    InvalidateWindow(mWindow);
    EXPECT_TRUE(WaitMessage(0));
}

TEST_F(WindowFixture, PaintsCoalesceAndComeAfterQueuedMessages)
{
    InvalidateWindow(mWindow);
    InjectInput(mWindow, Event(InputEvent::Kind::Exposed));
    PostMessage(mWindow, WM_USER, 0, 0);
    Drain();
    EXPECT_EQ(SeenIds(false), (std::vector<uint32_t>{WM_USER, WM_PAINT}));

    // A synchronous paint runs at once and takes the pending one with it.
    mSeen.clear();
    InvalidateWindow(mWindow);
    PaintNow(mWindow);
    EXPECT_EQ(SeenIds(false), (std::vector<uint32_t>{WM_PAINT}));
    EXPECT_EQ(Drain(), 0);
}

TEST_F(WindowFixture, TimersFollowTheInstalledClock)
{
    ManualClock clock(5000);
    SetClock(&clock);
    ASSERT_TRUE(SetTimer(mWindow, 7, 100));
    ASSERT_TRUE(SetTimer(mWindow, 8, 100));
    EXPECT_EQ(Drain(), 0);
    clock.Advance(99);
    EXPECT_EQ(Drain(), 0);
    clock.Advance(1);
    Drain();
    // Both due; each arrives once however long the pump runs.
    ASSERT_EQ(mSeen.size(), 2u);
    EXPECT_EQ(mSeen[0].msg, WM_TIMER);
    EXPECT_EQ(mSeen[0].wParam + mSeen[1].wParam, 15u);
    mSeen.clear();
    clock.Advance(350); // a late pump sees one tick per timer, not a burst
    Drain();
    EXPECT_EQ(mSeen.size(), 2u);
    mSeen.clear();
    EXPECT_TRUE(KillTimer(mWindow, 7));
    EXPECT_FALSE(KillTimer(mWindow, 7));
    clock.Advance(100);
    Drain();
    ASSERT_EQ(mSeen.size(), 1u);
    EXPECT_EQ(mSeen[0].wParam, 8u);
    EXPECT_FALSE(SetTimer(static_cast<WindowHandle>(9999), 1, 10));
}

// A procedure that runs a modal loop from inside a handler, as a dialog does.
class ModalFixture : public WindowFixture
{
protected:
    int32_t Handle(const Message& m) override
    {
        mSeen.push_back(m);
        if (m.msg == WM_USER + 1)
        {
            ++mDepth;
            PostMessage(mWindow, WM_USER + 10, mDepth, 0);
            if (mDepth < 3)
                PostMessage(mWindow, WM_USER + 1, 0, 0);
            Drain();
            --mDepth;
        }
        return 0;
    }
    uint32_t mDepth = 0;
};

TEST_F(ModalFixture, PumpRunsAgainFromInsideAHandler)
{
    PostMessage(mWindow, WM_USER + 1, 0, 0);
    PostMessage(mWindow, WM_USER + 2, 0, 0);
    EXPECT_EQ(Drain(), 1); // the nested pumps took everything else
    const std::vector<uint32_t> want = {WM_USER + 1,  WM_USER + 2, WM_USER + 10, WM_USER + 1,
                                        WM_USER + 10, WM_USER + 1, WM_USER + 10};
    EXPECT_EQ(SeenIds(), want);
    EXPECT_EQ(mDepth, 0u);
}

TEST_F(WindowFixture, RegisteredMessagesAndBroadcast)
{
    const uint32_t notify = RegisterMessage("Mopplet PrimeNotify");
    EXPECT_GE(notify, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterMessage("MOPPLET PRIMENOTIFY"), notify);
    EXPECT_NE(RegisterMessage("Something else"), notify);
    EXPECT_EQ(RegisterMessage(""), 0u);

    std::vector<Message> hidden;
    const WindowHandle message = CreateMessageWindow(
        [&](const Message& m)
        {
            hidden.push_back(m);
            return 0;
        });
    EXPECT_EQ(BroadcastMessage(notify, 0, 0), 1);
    Drain();
    ASSERT_EQ(mSeen.size(), 1u);
    EXPECT_EQ(mSeen[0].msg, notify);
    EXPECT_TRUE(hidden.empty()) << "message windows are not top-level";
    // Another thread's work reaches the message window on this thread.
    std::thread([&] { PostMessage(message, WM_APP + 5, 9, 0); }).join();
    Drain();
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0].wParam, 9u);
    DestroyWindow(message);
}

TEST_F(WindowFixture, DestroyingAWindowDropsWhatWasPendingForIt)
{
    ManualClock clock;
    SetClock(&clock);
    std::vector<uint32_t> seen;
    const WindowHandle other = CreateMessageWindow(
        [&](const Message& m)
        {
            seen.push_back(m.msg);
            return 0;
        });
    PostMessage(other, WM_USER, 0, 0);
    SetTimer(other, 1, 10);
    DestroyWindow(other);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_DESTROY}));
    EXPECT_FALSE(IsWindow(other));
    clock.Advance(50);
    EXPECT_EQ(Drain(), 0);
    EXPECT_EQ(SendMessage(other, WM_USER, 0, 0), 0);

    // The default processing of a close destroys the window.
    SetWindowProc(mWindow, nullptr);
    PostMessage(mWindow, WM_CLOSE, 0, 0);
    Drain();
    EXPECT_FALSE(IsWindow(mWindow));
    EXPECT_EQ(MainWindow(), WindowHandle::None);
}

TEST_F(WindowFixture, InputTakesTheTranslationPath)
{
    using Kind = InputEvent::Kind;
    InputEvent press = Event(Kind::ButtonDown);
    press.button = 1;
    press.x = 20;
    press.y = 30;
    InputEvent release = press;
    release.kind = Kind::ButtonUp;
    InputEvent move = Event(Kind::MouseMove);
    move.x = 21;
    move.y = 30;

    InjectInput(mWindow, press);
    InjectInput(mWindow, release);
    InjectInput(mWindow, move);
    SetCapture(mWindow);
    EXPECT_EQ(GetCapture(), mWindow);
    press.time = 200;
    InjectInput(mWindow, press);
    InjectInput(mWindow, move); // captured: no WM_SETCURSOR
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), WindowHandle::None);
    Drain();
    const std::vector<uint32_t> want = {WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_SETCURSOR,
                                        WM_MOUSEMOVE,   WM_LBUTTONDBLCLK, WM_MOUSEMOVE};
    EXPECT_EQ(SeenIds(), want);

    // A maximise is undone by the layer and arrives as the command.
    mSeen.clear();
    InjectInput(mWindow, Event(Kind::Maximized));
    Drain();
    ASSERT_FALSE(mSeen.empty());
    EXPECT_EQ(mSeen[0].msg, WM_SYSCOMMAND);
    EXPECT_EQ(mSeen[0].wParam, SC_MAXIMIZE);
}

TEST_F(WindowFixture, TerminationSignalEndsTheSession)
{
    std::raise(SIGTERM);
    Drain();
    EXPECT_EQ(SeenIds(), (std::vector<uint32_t>{WM_ENDSESSION}));
}

TEST_F(WindowFixture, CaptionPointerAndClientRect)
{
    EXPECT_EQ(WindowCaption(mWindow), "Mopplet Prime 1.0");
    SetWindowCaption(mWindow, "Caf\xE9");
    EXPECT_EQ(WindowCaption(mWindow), "Caf\xE9");

    SetWindowBounds(mWindow, 64, 64, 320, 200);
    ScreenRect rect;
    ASSERT_TRUE(GetClientRectOnScreen(mWindow, rect));
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    OverridePointerPosition(true, rect.left + 5, rect.top - 3);
    PointerPosition pos;
    ASSERT_TRUE(GetPointerPosition(mWindow, pos));
    OverridePointerPosition(false);
    EXPECT_EQ(pos.clientX, 5);
    EXPECT_EQ(pos.clientY, -3);
    EXPECT_EQ(pos.screenX, rect.left + 5);
    EXPECT_FALSE(GetPointerPosition(static_cast<WindowHandle>(9999), pos));
    // Over the client area, its far edges included, on the pointer's seam.
    for (const auto& [x, y, over] :
         {std::tuple{5, 5, true}, std::tuple{320, 200, true}, std::tuple{0, 0, true},
          std::tuple{321, 100, false}, std::tuple{100, -1, false}})
    {
        OverridePointerPosition(true, rect.left + x, rect.top + y);
        EXPECT_EQ(IsPointerOverWindow(mWindow), over) << x << "," << y;
    }
    EXPECT_FALSE(IsPointerOverWindow(static_cast<WindowHandle>(9999)));
    OverridePointerPosition(false);
    EXPECT_NE(NativeWindow(mWindow), nullptr);
    // There is one top-level window.
    EXPECT_EQ(CreateTopLevelWindow(WindowOptions{}, nullptr), WindowHandle::None);
}

// The window's own mouse events place the pointer, for any thread to read: moves and presses; a leave
// marks it gone until the next move; a warp moves it at once; another window's events do not count.
TEST_F(WindowFixture, TheWindowsMouseEventsPlaceThePointer)
{
    SetWindowBounds(mWindow, 64, 64, 320, 200);
    ScreenRect rect;
    ASSERT_TRUE(GetClientRectOnScreen(mWindow, rect));
    EXPECT_FALSE(LastPointer().known);
    const auto mouse = [](InputEvent::Kind kind, int32_t x, int32_t y)
    {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = 1;
        return e;
    };
    InjectInput(mWindow, mouse(InputEvent::Kind::MouseMove, 30, 40));
    TrackedPointer tracked = LastPointer();
    EXPECT_TRUE(tracked.known);
    EXPECT_FALSE(tracked.gone);
    EXPECT_EQ(tracked.clientX, 30);
    EXPECT_EQ(tracked.clientY, 40);
    PointerPosition pos;
    ASSERT_TRUE(GetPointerPosition(mWindow, pos));
    EXPECT_EQ(pos.screenX, rect.left + 30);
    EXPECT_EQ(pos.clientY, 40);

    std::thread reader([] { EXPECT_EQ(LastPointer().clientX, 30); });
    reader.join();

    InjectInput(mWindow, mouse(InputEvent::Kind::ButtonDown, -5, 250));
    EXPECT_EQ(LastPointer().clientX, -5);
    EXPECT_EQ(LastPointer().clientY, 250);
    InjectInput(mWindow, mouse(InputEvent::Kind::MouseLeave, 0, 0));
    EXPECT_TRUE(LastPointer().gone);
    EXPECT_EQ(LastPointer().clientX, -5);
    const WindowHandle messages = CreateMessageWindow(nullptr);
    InjectInput(messages, mouse(InputEvent::Kind::MouseMove, 1, 1));
    EXPECT_TRUE(LastPointer().gone);
    DestroyWindow(messages);
    InjectInput(mWindow, mouse(InputEvent::Kind::MouseMove, 7, 8));
    EXPECT_FALSE(LastPointer().gone);

    SetPointerPosition(rect.left + 100, rect.top + 90);
    EXPECT_EQ(LastPointer().clientX, 100);
    EXPECT_EQ(LastPointer().clientY, 90);
    // Forgotten with the window.
    DestroyWindow(mWindow);
    EXPECT_FALSE(LastPointer().known);
}

TEST_F(WindowFixture, CursorsAreSetWhetherOrNotTheDriverDrawsThem)
{
    const CursorHandle arrow = LoadSystemCursor(SystemCursor::Arrow);
    const CursorHandle drag = CreateMonoCursor(DragCursorImage());
    SetCursor(drag);
    EXPECT_EQ(CurrentCursor(), drag);
    SetCursor(arrow);
    EXPECT_EQ(CurrentCursor(), arrow);
    DestroyCursor(arrow);
    EXPECT_EQ(CurrentCursor(), CursorHandle::None);
    SetCursor(arrow); // gone: ignored
    EXPECT_EQ(CurrentCursor(), CursorHandle::None);
    DestroyCursor(drag);
}

TEST(MonoCursor, SdlMasksFromAndXor)
{
    // Per pixel: AND, XOR -> SDL data, SDL mask.
    struct Case
    {
        int andBit, xorBit, data, mask;
        const char* label;
    };
    const Case cases[] = {
        {1, 0, 0, 0, "transparent"},
        {0, 0, 1, 1, "black"},
        {0, 1, 0, 1, "white"},
        {1, 1, 1, 0, "inverted"},
    };
    for (const Case& c : cases)
    {
        MonoCursorImage image;
        for (int i = 0; i < 128; ++i)
        {
            image.andMask[i] = c.andBit ? 0xFF : 0x00;
            image.xorMask[i] = c.xorBit ? 0xFF : 0x00;
        }
        uint8_t data[128], mask[128];
        MonoCursorToSdl(image, data, mask);
        EXPECT_EQ(data[77], c.data ? 0xFF : 0x00) << c.label;
        EXPECT_EQ(mask[77], c.mask ? 0xFF : 0x00) << c.label;
    }
}

TEST(MonoCursor, BuiltInPicturesKeepToTheirBoxes)
{
    struct Case
    {
        const char* label;
        MonoCursorImage image;
        int hotX, hotY, top, bottom, left, right; // bounding box of drawn pixels; -1 for none
    };
    const Case cases[] = {
        {"invisible", InvisibleCursorImage(), 16, 16, -1, -1, -1, -1},
        {"drag", DragCursorImage(), 15, 10, 4, 25, 6, 23},
        {"hand", HandCursorImage(), 11, 4, 4, 25, 6, 22},
    };
    for (const Case& c : cases)
    {
        int top = -1, bottom = -1, left = 99, right = -1;
        bool white = false;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                const bool drawn = !(c.image.andMask[y * 4 + x / 8] & bit);
                if (!drawn)
                    continue;
                white |= (c.image.xorMask[y * 4 + x / 8] & bit) != 0;
                if (top < 0)
                    top = y;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_EQ(c.image.hotX, c.hotX) << c.label;
        EXPECT_EQ(c.image.hotY, c.hotY) << c.label;
        EXPECT_EQ(top, c.top) << c.label;
        EXPECT_EQ(bottom, c.bottom) << c.label;
        EXPECT_EQ(right, c.right) << c.label;
        if (c.left >= 0)
        {
            EXPECT_EQ(left, c.left) << c.label;
            EXPECT_TRUE(white) << c.label << ": a white fill inside the outline";
        }
    }
    // The hand's hot spot is on its outline, the finger tip.
    const MonoCursorImage hand = HandCursorImage();
    EXPECT_FALSE(hand.andMask[4 * 4 + 11 / 8] & (0x80 >> (11 % 8)));
}

TEST_F(WindowFixture, MessageBoxesAreRecordedAndAnswered)
{
    MessageBoxRecorder recorder(BoxAnswer::Yes);
    EXPECT_EQ(
        ShowMessageBox(mWindow, "Start a new game?", "Mopplet Prime", BoxButtons::YesNo, BoxIcon::Warning),
        BoxAnswer::Yes);
    recorder.SetAnswer(BoxAnswer::Ok);
    EXPECT_EQ(ShowMessageBox(WindowHandle::None, "Saved.", "Note", BoxButtons::Ok), BoxAnswer::Ok);
    const std::vector<BoxRecord> records = recorder.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Start a new game?");
    EXPECT_EQ(records[0].caption, "Mopplet Prime");
    EXPECT_EQ(records[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(records[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(records[0].shownOnMainThread);
    EXPECT_EQ(records[1].caption, "Note");
    // A box asked for without an owner belongs to the game's window all the same.
    EXPECT_EQ(records[0].owner, mWindow);
    EXPECT_EQ(records[1].owner, mWindow);
}

// The owner is a window that can be seen: a message window or a hidden one hands the box to the game's
// window, and with that hidden too (or gone) the box belongs to none.
TEST_F(WindowFixture, ABoxBelongsToAWindowInSight)
{
    MessageBoxRecorder recorder;
    const WindowHandle messages = CreateMessageWindow(nullptr);
    ShowMessageBox(messages, "a", "x", BoxButtons::Ok);
    ShowWindow(mWindow, ShowCommand::Hide);
    ShowMessageBox(WindowHandle::None, "b", "x", BoxButtons::Ok);
    ShowWindow(mWindow, ShowCommand::Show);
    DestroyWindow(mWindow);
    ShowMessageBox(WindowHandle::None, "c", "x", BoxButtons::Ok);
    DestroyWindow(messages);
    const std::vector<BoxRecord> records = recorder.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].owner, mWindow);
    EXPECT_EQ(records[1].owner, WindowHandle::None);
    EXPECT_EQ(records[2].owner, WindowHandle::None);
}

// Each character one unit wide, but "W" three.
int32_t Units(const std::string& text)
{
    int32_t width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            width += c == 'W' ? 3 : 1;
    return width;
}

TEST(BoxText, WrapsAtSpacesAndBreaksOnlyWordsTooLongForALine)
{
    const struct
    {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 10, {"short"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"one  two   three", 8, {"one  two", "three"}},
        {"first\r\nsecond\n\nfourth\r\n", 20, {"first", "second", "", "fourth"}},
        {"abcdefghijklmnop qr", 6, {"abcdef", "ghijkl", "mnop", "qr"}},
        {"WWWWW", 7, {"WW", "WW", "W"}},
        {"W", 1, {"W"}}, // a character wider than the line still takes one
        {"  indented text", 10, {"  indented", "text"}},
        {"tab\there", 20, {"tab here"}},
        // A two-byte character is never split.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"", 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapBoxText(c.text, c.width, Units), c.lines) << c.text;
}

// A save failure under a long profile name: a 300-character line with a path no space breaks.
TEST(BoxText, ALongLineWithALongPathFitsTheWidth)
{
    const std::string path =
        "/home/player/.local/share/mopplet-prime/Profiles/" + std::string(180, 'x') + "/game.sav";
    std::string text = "Your game could not be saved to " + path + ": No space left on device.";
    text += std::string(300 - text.size(), '!');
    ASSERT_EQ(text.size(), 300u);
    const std::vector<std::string> lines = WrapBoxText(text, 60, Units);
    std::string joined;
    for (const std::string& line : lines)
    {
        EXPECT_LE(Units(line), 60) << line;
        joined += line;
    }
    EXPECT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.front(), "Your game could not be saved to");
    // Only the spaces the lines broke at are gone.
    std::string spaceless = text;
    std::erase(spaceless, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, spaceless);
}

// On an X server whose fonts lack some of the locale's character sets, the box draws what they lack as the
// nearest ASCII, never as the junk the font set would make of it.
TEST(BoxText, WhatTheFontsLackIsDrawnAsTheNearestAscii)
{
    using plat::BoxRepertoire;
    using plat::DrawableBoxText;
    const struct
    {
        const char* text;
        const char* latin1;
        const char* ascii;
    } cases[] = {
        {"Save Error\r\n(ENOSPC)", "Save Error\r\n(ENOSPC)", "Save Error\r\n(ENOSPC)"},
        {"J\xC3\xB6rg\xE2\x82\xAC", "J\xC3\xB6rgEUR", "JorgEUR"},
        {"wait\xE2\x80\xA6 \xE2\x80\x93 \xE2\x80\x94", "wait... - -", "wait... - -"},
        {"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x98single\xE2\x80\x99 \xE2\x80\x9Elow\xE2\x80\x9C",
         "\"quoted\" 'single' \"low\"", "\"quoted\" 'single' \"low\""},
        {"\xE2\x80\xA2 \xE2\x84\xA2 \xC5\x92\xC5\x93 \xC5\xA0\xC5\xBD \xC5\xB8", "* TM OEoe SZ Y",
         "* TM OEoe SZ Y"},
        {"\xC3\x86\xC3\x9F\xC3\xA9 \xC2\xA9 \xC2\xBD \xC2\xAB\xC2\xBB \xC2\xA0",
         "\xC3\x86\xC3\x9F\xC3\xA9 \xC2\xA9 \xC2\xBD \xC2\xAB\xC2\xBB \xC2\xA0", "AEsse (C) 1/2 <<>>  "},
        // What cp1252 leaves undefined arrives as U+FFFD; a character of no table, and a broken byte.
        {"\xEF\xBF\xBD \xE6\x97\xA5 \xC2\x85 \xFF", "? ? ? ?", "? ? ? ?"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DrawableBoxText(c.text, BoxRepertoire::Unicode), c.text);
        EXPECT_EQ(DrawableBoxText(c.text, BoxRepertoire::Latin1), c.latin1) << c.text;
        EXPECT_EQ(DrawableBoxText(c.text, BoxRepertoire::Ascii), c.ascii) << c.text;
    }
}

TEST_F(WindowFixture, AnotherThreadsBoxIsShownByThePumpWhileItWaits)
{
    MessageBoxRecorder recorder(BoxAnswer::No);
    std::atomic<int> answer{-1};
    std::thread loader(
        [&]
        {
            answer = static_cast<int>(ShowMessageBox(mWindow, "Cannot load \"Textures\\x.png\"", "Error",
                                                     BoxButtons::YesNo, BoxIcon::Error));
        });
    // Nothing is shown until the main thread pumps; the asker keeps waiting meanwhile.
    for (int i = 0; i < 2000 && answer.load() < 0; ++i)
    {
        Message m;
        while (PeekMessage(m))
            DispatchMessage(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader.join();
    EXPECT_EQ(answer.load(), static_cast<int>(BoxAnswer::No));
    const std::vector<BoxRecord> records = recorder.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Cannot load \"Textures\\x.png\"");
    EXPECT_TRUE(records[0].shownOnMainThread);
}

TEST_F(WindowFixture, ABoxWaitingWhenThePumpStopsFails)
{
    MessageBoxRecorder recorder;
    std::atomic<bool> asked{false};
    std::atomic<int> answer{-1};
    std::thread loader(
        [&]
        {
            asked = true;
            answer = static_cast<int>(ShowMessageBox(mWindow, "late", "Error", BoxButtons::Ok));
        });
    while (!asked.load())
        std::this_thread::yield();
    ShutdownVideo();
    loader.join();
    // Either it was already waiting and is released, or it came after the stop: never shown, never stuck.
    EXPECT_EQ(answer.load(), static_cast<int>(BoxAnswer::Failed));
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_EQ(static_cast<int>(ShowMessageBox(WindowHandle::None, "main", "x", BoxButtons::Ok)),
              static_cast<int>(BoxAnswer::Ok));
}

// Once the session is to end, nobody answers a box: it is not shown but noted on one line, and answers at
// once as the safe choice would, on any thread and before the pump has even taken the signal's message.
// The next start of the video is a new session.
TEST_F(WindowFixture, AfterTerminationBoxesAreNotedNotShown)
{
    static std::vector<std::string> gNoted;
    gNoted.clear();
    const BoxNoteSink previous = SetBoxNoteSink([](const char* line) { gNoted.emplace_back(line); });
    MessageBoxRecorder recorder(BoxAnswer::Yes);
    EXPECT_FALSE(TerminationNoted());
    std::raise(SIGTERM);
    EXPECT_EQ(ShowMessageBox(mWindow, "Your game could not be saved to Profiles\\Pat:\r\nDisk full.",
                             "Save Error", BoxButtons::Ok),
              BoxAnswer::Ok);
    EXPECT_TRUE(TerminationNoted());
    Drain();
    EXPECT_EQ(SeenIds(), (std::vector<uint32_t>{WM_ENDSESSION}));
    EXPECT_EQ(ShowMessageBox(mWindow, "Keep it?", "Caf\xE9", BoxButtons::YesNo), BoxAnswer::No);
    // Another thread's box is answered without waiting for a pump.
    std::atomic<int> answer{-1};
    std::thread loader(
        [&] { answer = static_cast<int>(ShowMessageBox(mWindow, "late", "Error", BoxButtons::YesNo)); });
    loader.join();
    EXPECT_EQ(answer.load(), static_cast<int>(BoxAnswer::No));
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_EQ(gNoted, (std::vector<std::string>{
                          "The game is ending: a box is not shown: Save Error: Your game could not be saved "
                          "to Profiles\\Pat: Disk full.",
                          "The game is ending: a box is not shown: Caf\xC3\xA9: Keep it?",
                          "The game is ending: a box is not shown: Error: late"}));

    ShutdownVideo();
    ASSERT_TRUE(InitVideo());
    EXPECT_FALSE(TerminationNoted());
    EXPECT_EQ(ShowMessageBox(WindowHandle::None, "again", "x", BoxButtons::YesNo), BoxAnswer::Yes);
    EXPECT_EQ(recorder.Records().size(), 1u);
    // The program's own word that its window's close ends it counts the same.
    NoteTermination();
    EXPECT_EQ(ShowMessageBox(WindowHandle::None, "closed", "x", BoxButtons::Ok), BoxAnswer::Ok);
    EXPECT_EQ(recorder.Records().size(), 1u);
    EXPECT_EQ(gNoted.size(), 4u);
    SetBoxNoteSink(previous);
}

TEST(Beep, IsCountedAndHandedToTheSoundLayer)
{
    static int gHeard = 0;
    const uint32_t before = BeepCount();
    const BeepHandler previous = SetBeepHandler([] { ++gHeard; });
    Beep();
    Beep();
    SetBeepHandler(previous);
    EXPECT_EQ(BeepCount() - before, 2u);
    EXPECT_EQ(gHeard, 2);
}

} // namespace
