/*
 * Checks how SDL-shaped input events become Windows-style messages, and how text moves between
 * UTF-8 and code page 1252. Small builders make the events, Feed runs a sequence through one
 * translation state, and ExpectMessages compares what the last event produced. Earlier events in a
 * sequence therefore serve to set up state such as held buttons, a muted keyboard or a minimised
 * window. Most tests are tables whose labels name the failing row. The double-click detector and
 * the code page functions are also called directly, without going through events.
 */
#include "platform/EventTranslate.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

using namespace plat;
using Kind = InputEvent::Kind;

namespace
{

// SDL key codes used below (non-character keys are their scan code with bit 30 set).
constexpr int32_t kSdlBackspace = 8;
constexpr int32_t kSdlTab = 9;
constexpr int32_t kSdlReturn = 13;
constexpr int32_t kSdlF1 = 0x4000003A;
constexpr int32_t kSdlF10 = 0x40000043;
constexpr int32_t kSdlF13 = 0x40000068;
constexpr int32_t kSdlF24 = 0x40000073;
constexpr int32_t kSdlLeft = 0x40000050;
constexpr int32_t kSdlKpEnter = 0x40000058;
constexpr int32_t kSdlKp5 = 0x4000005D;
constexpr int32_t kSdlKp0 = 0x40000062;
constexpr int32_t kSdlLShift = 0x400000E1;
constexpr int32_t kSdlLAlt = 0x400000E2;
constexpr int32_t kSdlRAlt = 0x400000E6;

// An arbitrary non-zero handle, so a message that lost its window is told apart from a correct
// one.
constexpr WindowHandle kWin = static_cast<WindowHandle>(7);

InputEvent Key(Kind kind, int32_t key, uint16_t mod = 0, bool repeat = false)
{
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.mod = mod;
    e.repeat = repeat;
    return e;
}

InputEvent Text(const char* utf8)
{
    InputEvent e;
    e.kind = Kind::Text;
    e.text = utf8;
    return e;
}

// The time matters for double clicks, so tests that press the same button twice have to choose it
// with care. Moves and wheel events leave the button at 0.
InputEvent Mouse(Kind kind, int32_t x, int32_t y, int button = 0, uint32_t time = 0, uint16_t mod = 0)
{
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    e.time = time;
    e.mod = mod;
    return e;
}

InputEvent Plain(Kind kind)
{
    InputEvent e;
    e.kind = kind;
    return e;
}

// Leaves out lParam: tests that care about coordinates or key bits read it from the message
// themselves.
struct Expected
{
    uint32_t msg;
    uint32_t wParam;
};

// Runs the events through one translation state and returns the messages of the last event only.
std::vector<Message> Feed(std::initializer_list<InputEvent> events, bool captured = false,
                          TranslateActions* lastActions = nullptr)
{
    // Every call starts with a fresh state and a 640 by 480 client area, so nothing carries over
    // from one Feed to the next.
    TranslateContext context{kWin, 640, 480, captured};
    TranslateState state;
    std::vector<Message> out;
    for (const InputEvent& e : events)
    {
        // Clearing here, not after the loop, is what leaves the last event's messages in place.
        // The state is kept, so earlier events still have their effect.
        out.clear();
        TranslateActions actions = TranslateEvent(e, context, state, out);
        if (lastActions)
            *lastActions = actions;
    }
    return out;
}

// A wrong count ends this helper before the loop could index past the end of got. The fatal check
// leaves the helper and not the calling test, so later expectations still run.
void ExpectMessages(const std::vector<Message>& got, std::initializer_list<Expected> want, const char* label)
{
    ASSERT_EQ(got.size(), want.size()) << label;
    size_t i = 0;
    for (const Expected& w : want)
    {
        EXPECT_EQ(got[i].window, kWin) << label;
        EXPECT_EQ(got[i].msg, w.msg) << label << " #" << i;
        EXPECT_EQ(got[i].wParam, w.wParam) << label << " #" << i;
        ++i;
    }
}

// A result of 0 means the key has no virtual key. Left and right variants, and the two Enter keys,
// fold into one code, so the side is lost: right Alt gives VK_MENU just as kSdlKpEnter gives
// VK_RETURN.
TEST(KeyTable, MapsSdlKeysToVirtualKeys)
{
    struct Case
    {
        int32_t sdl;
        uint32_t vk;
    };
    const Case cases[] = {
        {'a', 'A'},
        {'z', 'Z'},
        {'0', '0'},
        {'9', '9'},
        {' ', VK_SPACE},
        {kSdlReturn, VK_RETURN},
        {kSdlKpEnter, VK_RETURN},
        {kSdlBackspace, VK_BACK},
        {27, VK_ESCAPE},
        {kSdlF1, VK_F1},
        {kSdlF10, VK_F10},
        {kSdlF13, 0x7C},
        {kSdlF24, 0x87},
        {kSdlLeft, VK_LEFT},
        {kSdlKp0, VK_NUMPAD0},
        {kSdlKp5, VK_NUMPAD0 + 5},
        {kSdlLShift, VK_SHIFT},
        {kSdlRAlt, VK_MENU},
        {'-', VK_OEM_MINUS},
        {'/', VK_OEM_2},
        {127, VK_DELETE},
        {'A', 0}, // SDL never sends upper-case key codes; nothing must pretend it did
        {0x40000200, 0},
    };
    // Prints the SDL code in hexadecimal on failure, which makes the scan code bit easy to see.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.sdl), c.vk) << std::hex << c.sdl;
}

// Alt turns a key message into its WM_SYS form, and F10 and Alt itself take that form even with no
// modifier reported. Enter, Tab and Backspace give their WM_CHAR with the key press, while a
// letter's character comes from a separate text event. Left Alt suppresses that WM_CHAR but right
// Alt does not, which is why the two Alt+Enter rows differ.
TEST(KeyMessages, PlainAltAndF10Keys)
{
    struct Case
    {
        const char* label;
        InputEvent event;
        std::vector<Expected> want;
    };
    const Case cases[] = {
        {"letter", Key(Kind::KeyDown, 'a'), {{WM_KEYDOWN, 'A'}}},
        {"letter up", Key(Kind::KeyUp, 'a'), {{WM_KEYUP, 'A'}}},
        {"shifted letter", Key(Kind::KeyDown, 'a', kModShift), {{WM_KEYDOWN, 'A'}}},
        {"left alt letter", Key(Kind::KeyDown, 'x', kModLeftAlt), {{WM_SYSKEYDOWN, 'X'}}},
        {"altgr letter", Key(Kind::KeyDown, 'q', kModRightAlt), {{WM_SYSKEYDOWN, 'Q'}}},
        {"alt letter up", Key(Kind::KeyUp, 'x', kModLeftAlt), {{WM_SYSKEYUP, 'X'}}},
        {"alt itself", Key(Kind::KeyDown, kSdlLAlt, kModLeftAlt), {{WM_SYSKEYDOWN, VK_MENU}}},
        {"alt itself up", Key(Kind::KeyUp, kSdlLAlt), {{WM_SYSKEYUP, VK_MENU}}},
        {"F10", Key(Kind::KeyDown, kSdlF10), {{WM_SYSKEYDOWN, VK_F10}}},
        {"F10 up", Key(Kind::KeyUp, kSdlF10), {{WM_SYSKEYUP, VK_F10}}},
        {"F1", Key(Kind::KeyDown, kSdlF1), {{WM_KEYDOWN, VK_F1}}},
        {"enter", Key(Kind::KeyDown, kSdlReturn), {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}}},
        {"keypad enter", Key(Kind::KeyDown, kSdlKpEnter), {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}}},
        {"tab", Key(Kind::KeyDown, kSdlTab), {{WM_KEYDOWN, VK_TAB}, {WM_CHAR, 9}}},
        {"backspace repeat",
         Key(Kind::KeyDown, kSdlBackspace, 0, true),
         {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}}},
        {"backspace up", Key(Kind::KeyUp, kSdlBackspace), {{WM_KEYUP, VK_BACK}}},
        {"alt+enter", Key(Kind::KeyDown, kSdlReturn, kModLeftAlt), {{WM_SYSKEYDOWN, VK_RETURN}}},
        {"altgr+enter",
         Key(Kind::KeyDown, kSdlReturn, kModRightAlt),
         {{WM_SYSKEYDOWN, VK_RETURN}, {WM_CHAR, 13}}},
        {"unmapped key", Key(Kind::KeyDown, 0x40000200), {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<Message> got = Feed({c.event});
        // Fatal, because the loop below indexes both lists by the size of one.
        ASSERT_EQ(got.size(), c.want.size()) << c.label;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].msg, c.want[i].msg) << c.label;
            EXPECT_EQ(got[i].wParam, c.want[i].wParam) << c.label;
        }
    }
}

// The low word is a repeat count of 1. Bit 29 says Alt is held, bit 30 that the key was already
// down, and bit 31 that it is being released, so a release gives 0xC0000001. The casts to unsigned
// let bit 31 be compared without a sign.
TEST(KeyMessages, LParamCarriesRepeatAltAndTransitionBits)
{
    const uint32_t down = static_cast<uint32_t>(Feed({Key(Kind::KeyDown, 'a')})[0].lParam);
    const uint32_t repeat = static_cast<uint32_t>(Feed({Key(Kind::KeyDown, 'a', 0, true)})[0].lParam);
    const uint32_t up = static_cast<uint32_t>(Feed({Key(Kind::KeyUp, 'a')})[0].lParam);
    const uint32_t alt = static_cast<uint32_t>(Feed({Key(Kind::KeyDown, 'a', kModLeftAlt)})[0].lParam);
    EXPECT_EQ(down, 1u);
    EXPECT_EQ(repeat, 1u | 1u << 30);
    EXPECT_EQ(up, 1u | 1u << 30 | 1u << 31);
    EXPECT_EQ(alt, 1u | 1u << 29);
}

TEST(TextMessages, OneCp1252BytePerCharacter)
{
    struct Case
    {
        const char* label;
        const char* utf8;
        std::vector<uint32_t> bytes;
    };
    // Each character becomes one byte: the three bytes E2 82 AC are the euro sign and give the
    // single byte 0x80. Characters without a place in the code page vanish, and after malformed
    // input decoding picks up at the next good character, so "\x80q" still gives 'q'. Some
    // literals are split because a hex escape would otherwise swallow a following letter such as
    // 'b' as another digit.
    const Case cases[] = {
        {"ascii", "ab", {'a', 'b'}},
        {"latin-1", "\xC3\xA9\xC3\xBF", {0xE9, 0xFF}},
        {"cp1252 high range", "\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8", {0x80, 0x93, 0x9F}},
        {"outside cp1252 dropped",
         "a\xE6\x97\xA5"
         "b",
         {'a', 'b'}},
        {"C1 control dropped", "\xC2\x81", {}},
        {"control dropped", "\x01\x7F", {}},
        {"emoji dropped", "\xF0\x9F\x98\x80z", {'z'}},
        {"truncated sequence", "\xC3", {}},
        {"stray continuation", "\x80q", {'q'}},
        {"overlong slash",
         "\xC0\xAF"
         "c",
         {'c'}},
        {"surrogate",
         "\xED\xA0\x80"
         "d",
         {'d'}},
        {"invalid lead",
         "\xFF"
         "e",
         {'e'}},
    };
    for (const Case& c : cases)
    {
        const std::vector<Message> got = Feed({Text(c.utf8)});
        ASSERT_EQ(got.size(), c.bytes.size()) << c.label;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].msg, WM_CHAR) << c.label;
            EXPECT_EQ(got[i].wParam, c.bytes[i]) << c.label;
        }
    }
}

// Looks for rules that must hold for any input, where the table above checks exact results. One
// state serves all rounds, so a bad string must not spoil the ones after it.
TEST(TextMessages, GarbageGivesOnlyDefinedPrintableBytes)
{
    // A fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    TranslateContext context{kWin, 640, 480, false};
    TranslateState state;
    std::vector<Message> out;
    for (int round = 0; round < 3000; ++round)
    {
        // Lengths run from 0 to 39. A zero byte among the random ones ends the text early, because
        // it is passed as a C string.
        std::string bytes(random() % 40, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() % 256);
        out.clear();
        TranslateEvent(Text(bytes.c_str()), context, state, out);
        // No character may produce more messages than it has bytes.
        EXPECT_LE(out.size(), bytes.size());
        for (const Message& m : out)
        {
            ASSERT_EQ(m.msg, WM_CHAR);
            ASSERT_GE(m.wParam, 0x20u);
            ASSERT_LE(m.wParam, 0xFFu);
            ASSERT_NE(m.wParam, 0x7Fu);
            // Bytes cp1252 leaves undefined never appear.
            for (uint32_t undefined : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du})
                ASSERT_NE(m.wParam, undefined);
        }
    }
}

// The mute is state that a key press sets or clears, so the order of events matters. Feed reports
// the last event alone, so an empty result here speaks of the text and not of the key press before
// it.
TEST(TextMessages, LeftAltMutesCharactersUntilAKeyWithoutIt)
{
    // The text SDL sends for Alt+x must not type an 'x'.
    EXPECT_TRUE(Feed({Key(Kind::KeyDown, 'x', kModLeftAlt), Text("x")}).empty());
    // Releasing keys does not lift the mute; the next plain press does.
    EXPECT_TRUE(Feed({Key(Kind::KeyDown, 'x', kModLeftAlt), Key(Kind::KeyUp, 'x'), Text("x")}).empty());
    ExpectMessages(Feed({Key(Kind::KeyDown, 'x', kModLeftAlt), Key(Kind::KeyDown, 'y'), Text("y")}),
                   {{WM_CHAR, 'y'}}, "after plain key");
    // AltGr types characters.
    ExpectMessages(Feed({Key(Kind::KeyDown, 'q', kModRightAlt | kModCtrl), Text("@")}), {{WM_CHAR, '@'}},
                   "altgr");
    // A muted key also gives no Backspace character.
    ExpectMessages(Feed({Key(Kind::KeyDown, kSdlBackspace, kModLeftAlt)}), {{WM_SYSKEYDOWN, VK_BACK}},
                   "alt+back");
}

// Gaining the focus tells the application first and then the window, and losing it goes the other
// way round. Being minimised and having the focus are tracked separately, so activation after a
// restore needs both an earlier minimise and a focus gained in the meantime.
TEST(WindowEvents, ActivationPaintCloseAndSession)
{
    TranslateActions actions;
    ExpectMessages(Feed({Plain(Kind::FocusGained)}), {{WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}},
                   "gained");
    ExpectMessages(Feed({Plain(Kind::FocusLost)}), {{WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0}}, "lost");
    // Minimised: the activation's high word is set, so it counts as inactive.
    ExpectMessages(Feed({Plain(Kind::Minimized), Plain(Kind::FocusGained)}),
                   {{WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE | 1u << 16}}, "minimised gained");
    ExpectMessages(Feed({Plain(Kind::Minimized), Plain(Kind::Restored), Plain(Kind::FocusGained)}),
                   {{WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}}, "restored gained");
    // Focus gained while still minimised: active again once restored, and only then.
    ExpectMessages(Feed({Plain(Kind::Minimized), Plain(Kind::FocusGained), Plain(Kind::Restored)}),
                   {{WM_ACTIVATE, WA_ACTIVE}}, "focus before restore");
    EXPECT_TRUE(Feed({Plain(Kind::Minimized), Plain(Kind::Restored)}).empty())
        << "restored without the focus";
    EXPECT_TRUE(Feed({Plain(Kind::FocusGained), Plain(Kind::Restored)}).empty()) << "not minimised before";
    ExpectMessages(Feed({Plain(Kind::Exposed)}), {{WM_PAINT, 0}}, "expose");
    ExpectMessages(Feed({Plain(Kind::Close)}), {{WM_CLOSE, 0}}, "close");
    ExpectMessages(Feed({Plain(Kind::Terminate)}), {{WM_ENDSESSION, 1}}, "terminate");
    ExpectMessages(Feed({Plain(Kind::Maximized)}, false, &actions), {{WM_SYSCOMMAND, SC_MAXIMIZE}},
                   "maximise");
    // Maximising yields a command for the application and also asks the caller to restore the
    // window.
    EXPECT_TRUE(actions.restoreWindow);
    // Reuses the same variable, so the flag must be cleared by an event that does not ask for it.
    Feed({Plain(Kind::Close)}, false, &actions);
    EXPECT_FALSE(actions.restoreWindow);
}

// WM_SETCURSOR comes before the move when the pointer is inside the client area and the mouse is
// not captured. The area is 640 wide, so x = 639 is the last column inside and 640 is already out,
// yet the move is still reported.
TEST(MouseMessages, MovesAreSignedClientCoordinatesAfterSetCursor)
{
    struct Case
    {
        const char* label;
        int32_t x, y;
        bool captured;
        bool setCursor;
        int32_t wantX, wantY;
    };
    // Both coordinates share one lParam as signed 16-bit halves. Clamping turns 40000 into 32767;
    // simply cutting it to 16 bits would give -25536, a point on the wrong side of the window.
    const Case cases[] = {
        {"inside", 10, 20, false, true, 10, 20},
        {"top-left corner", 0, 0, false, true, 0, 0},
        {"right edge is outside", 640, 5, false, false, 640, 5},
        {"inside, captured", 10, 20, true, false, 10, 20},
        {"left of the window, captured", -5, 700, true, false, -5, 700},
        {"far away clamps", 40000, -40000, true, false, 32767, -32768},
    };
    for (const Case& c : cases)
    {
        const std::vector<Message> got = Feed({Mouse(Kind::MouseMove, c.x, c.y)}, c.captured);
        ASSERT_EQ(got.size(), c.setCursor ? 2u : 1u) << c.label;
        if (c.setCursor)
        {
            EXPECT_EQ(got[0].msg, WM_SETCURSOR) << c.label;
            EXPECT_EQ(got[0].wParam, static_cast<uint32_t>(kWin)) << c.label;
            // The low word carries the hit-test result, so the high word is masked off.
            EXPECT_EQ(got[0].lParam & 0xFFFF, static_cast<int32_t>(HTCLIENT)) << c.label;
        }
        // The move is last whether or not a WM_SETCURSOR came before it.
        const Message& move = got.back();
        EXPECT_EQ(move.msg, WM_MOUSEMOVE) << c.label;
        EXPECT_EQ(PointX(move.lParam), c.wantX) << c.label;
        EXPECT_EQ(PointY(move.lParam), c.wantY) << c.label;
    }
}

// wParam describes the buttons after the event: a press includes its own bit, and a release no
// longer does, so letting go of the one held button gives 0. Held buttons come from the
// translation state, while Shift and Ctrl come from the event's modifiers.
TEST(MouseMessages, ButtonsAndKeyState)
{
    ExpectMessages(Feed({Mouse(Kind::ButtonDown, 1, 2, 1)}), {{WM_LBUTTONDOWN, MK_LBUTTON}}, "left");
    ExpectMessages(Feed({Mouse(Kind::ButtonDown, 1, 2, 3)}), {{WM_RBUTTONDOWN, MK_RBUTTON}}, "right");
    ExpectMessages(Feed({Mouse(Kind::ButtonDown, 1, 2, 2)}), {{WM_MBUTTONDOWN, MK_MBUTTON}}, "middle");
    EXPECT_TRUE(Feed({Mouse(Kind::ButtonDown, 1, 2, 4)}).empty()) << "extra buttons are not ours";
    ExpectMessages(Feed({Mouse(Kind::ButtonDown, 1, 2, 1), Mouse(Kind::ButtonUp, 1, 2, 1)}),
                   {{WM_LBUTTONUP, 0}}, "up");
    ExpectMessages(
        Feed({Mouse(Kind::ButtonDown, 1, 2, 1), Mouse(Kind::ButtonDown, 1, 2, 3, 900, kModShift | kModCtrl)}),
        {{WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL}}, "both held");
    ExpectMessages(Feed({Mouse(Kind::ButtonDown, 1, 2, 1), Mouse(Kind::MouseMove, 5, 5)}),
                   {{WM_SETCURSOR, static_cast<uint32_t>(kWin)}, {WM_MOUSEMOVE, MK_LBUTTON}}, "drag");
    // A captured release left of the window must keep its negative x, which would read as 65533 if
    // the half were taken as unsigned.
    const Message up = Feed({Mouse(Kind::ButtonUp, -3, 9, 1)}, true)[0];
    EXPECT_EQ(PointX(up.lParam), -3);
    EXPECT_EQ(PointY(up.lParam), 9);
}

// One notch is 120, stored as a signed value in the high word. Two notches back are -240, which
// reads as 0xFF10 when the word is taken as unsigned, the same as 0x10000 - 240.
TEST(MouseMessages, WheelNotchesInTheHighWord)
{
    InputEvent e = Mouse(Kind::Wheel, 3, 4);
    e.wheel = 1;
    EXPECT_EQ(Feed({e})[0].wParam >> 16, 120u);
    e.wheel = -2;
    EXPECT_EQ(Feed({e})[0].wParam >> 16, 0x10000u - 240u);
    EXPECT_EQ(Feed({e})[0].msg, WM_MOUSEWHEEL);
}

// Both limits are inclusive, and distance is measured on each axis by itself: from (10, 10) to
// (12, 8) is 2 in x and 2 in y and still counts. A press that completes a pair is used up, so a
// third is plain and a fourth doubles again.
TEST(DoubleClick, SameButtonWithin500MsAnd2Pixels)
{
    struct Press
    {
        int button;
        int32_t x, y;
        uint32_t time;
        bool dbl;
    };
    struct Case
    {
        const char* label;
        std::vector<Press> presses;
    };
    // A press that fails to pair becomes the new first press: with times 0, 700 and 900 the second
    // is too late, but the third is 200 ms after it and doubles. Times are compared as unsigned
    // 32-bit differences, so 0xFFFFFF00 to 0x10 is 272 ms across the wrap, while 1000 to 999
    // becomes a huge gap and does not pair.
    const Case cases[] = {
        {"quick pair", {{1, 10, 10, 1000, false}, {1, 10, 10, 1100, true}}},
        {"at 500 ms", {{1, 10, 10, 1000, false}, {1, 10, 10, 1500, true}}},
        {"at 501 ms", {{1, 10, 10, 1000, false}, {1, 10, 10, 1501, false}}},
        {"2 px off", {{1, 10, 10, 1000, false}, {1, 12, 8, 1100, true}}},
        {"3 px off in x", {{1, 10, 10, 1000, false}, {1, 13, 10, 1100, false}}},
        {"3 px off in y", {{1, 10, 10, 1000, false}, {1, 10, 7, 1100, false}}},
        {"other button", {{1, 10, 10, 1000, false}, {3, 10, 10, 1100, false}}},
        {"right pair", {{3, 10, 10, 1000, false}, {3, 10, 10, 1100, true}}},
        {"triple", {{1, 5, 5, 0, false}, {1, 5, 5, 100, true}, {1, 5, 5, 200, false}}},
        {"quadruple",
         {{1, 5, 5, 0, false}, {1, 5, 5, 100, true}, {1, 5, 5, 200, false}, {1, 5, 5, 300, true}}},
        {"late press starts over", {{1, 5, 5, 0, false}, {1, 5, 5, 700, false}, {1, 5, 5, 900, true}}},
        {"far press starts over", {{1, 5, 5, 0, false}, {1, 50, 5, 100, false}, {1, 51, 6, 200, true}}},
        {"button change starts over", {{1, 5, 5, 0, false}, {3, 5, 5, 100, false}, {3, 5, 5, 200, true}}},
        {"across the tick wrap", {{1, 5, 5, 0xFFFFFF00u, false}, {1, 5, 5, 0x10, true}}},
        {"clock going back", {{1, 5, 5, 1000, false}, {1, 5, 5, 999, false}}},
    };
    for (const Case& c : cases)
    {
        // A new detector for each row, so the last press of one cannot pair with the first press
        // of the next.
        DoubleClickDetector detector;
        int n = 0;
        for (const Press& p : c.presses)
            EXPECT_EQ(detector.Press(p.button, p.x, p.y, p.time), p.dbl) << c.label << " press " << n++;
    }
}

// Follows the detector's answer through the whole translation: the double-click message replaces
// the button-down message and does not come in addition to it, and the held-button bit is still
// set.
TEST(DoubleClick, ArrivesInPlaceOfThePress)
{
    // The position is fixed, so just the button and the time decide the outcome.
    const auto down = [](int button, uint32_t time)
    { return Mouse(Kind::ButtonDown, 100, 100, button, time); };
    const auto up = [](int button, uint32_t time) { return Mouse(Kind::ButtonUp, 100, 100, button, time); };
    ExpectMessages(Feed({down(1, 0), up(1, 50), down(1, 120)}), {{WM_LBUTTONDBLCLK, MK_LBUTTON}}, "left");
    ExpectMessages(Feed({down(3, 0), up(3, 50), down(3, 120)}), {{WM_RBUTTONDBLCLK, MK_RBUTTON}}, "right");
    ExpectMessages(Feed({down(2, 0), up(2, 50), down(2, 120)}), {{WM_MBUTTONDBLCLK, MK_MBUTTON}}, "middle");
    ExpectMessages(Feed({down(1, 0), up(1, 50), down(1, 120), up(1, 150), down(1, 200)}),
                   {{WM_LBUTTONDOWN, MK_LBUTTON}}, "third press is plain");
    // A press whose release the window never saw still counts.
    ExpectMessages(Feed({down(1, 0), down(1, 120)}), {{WM_LBUTTONDBLCLK, MK_LBUTTON}}, "no release");
}

// Going to UTF-8, a byte the code page leaves undefined becomes the replacement character U+FFFD,
// encoded as EF BF BD. Going the other way, -1 reports that no byte exists; U+0081 gets it as
// well, although its number would fit in a byte.
TEST(Cp1252, ConvertsToUtf8)
{
    EXPECT_EQ(Cp1252ToUtf8("Mopplet Prime 1.0"), "Mopplet Prime 1.0");
    EXPECT_EQ(Cp1252ToUtf8("\xE9\x80\x9F"), "\xC3\xA9\xE2\x82\xAC\xC5\xB8");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");
    EXPECT_EQ(UnicodeToCp1252(0x20AC), 0x80);
    EXPECT_EQ(UnicodeToCp1252(0x0081), -1);
    EXPECT_EQ(UnicodeToCp1252(0x0100), -1);
}

// A data folder's UTF-8 path reads right in the engine's cp1252 boxes; the profile folders the engine names
// in cp1252 inside it too.
TEST(Cp1252, PathsConvertFromUtf8)
{
    struct Case
    {
        const char* what;
        std::string path;
        std::string text;
    };
    // Valid UTF-8 is converted, and bytes that do not form a valid sequence are kept as they are,
    // taken to be cp1252 already. This lets one path mix both encodings: C3 B6 becomes F6, while a
    // lone F6 stays. Characters without a cp1252 byte, control characters and undefined bytes each
    // give one '?', however many bytes they took. An encoded surrogate is not valid UTF-8, so its
    // three bytes stay, whereas typed text drops them. The backslash in one expected string keeps
    // two question marks and a slash from forming a trigraph.
    const Case cases[] = {
        {"ASCII", "/home/ann/.local/share/mopplet-prime", "/home/ann/.local/share/mopplet-prime"},
        {"Latin-1 and the euro", "/home/J\xC3\xB6rg\xE2\x82\xAC/x", "/home/J\xF6rg\x80/x"},
        {"the rest of cp1252's letters", "\xC5\x92\xC5\xA1\xE2\x80\xA6\xE2\x80\x94", "\x8C\x9A\x85\x97"},
        {"characters cp1252 lacks", "/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80/\xC4\x80", "/?\?/?/?"},
        {"a profile folder in cp1252", "/home/J\xC3\xB6rg/Profiles/J\xF6rg\x80",
         "/home/J\xF6rg/Profiles/J\xF6rg\x80"},
        {"a sequence cut short", "/a\xE2\x82", "/a\xE2\x82"},
        {"bytes cp1252 leaves undefined", "/\x81\x8D\x8F\x90\x9D", "/?????"},
        {"control characters", "/a\nb\rc\x7F\xC2\x85", "/a?b?c??"},
        {"an encoded surrogate", "/\xED\xA0\x80", "/\xED\xA0\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathToCp1252(c.path), c.text) << c.what;
}

} // namespace
