/*
 * Turns one input event at a time into the window messages a Windows program expects, and converts
 * text between UTF-8 and cp1252. TranslateEvent switches on the event kind and appends to the
 * caller's list; keys and text go through helpers of their own. What one event must tell a later
 * one (held buttons, focus, minimised, muted text, last click) lives in the caller's
 * TranslateState, so events have to come in the order they happened and with the same state. The
 * text functions share one UTF-8 decoder and one table for bytes 0x80 to 0x9F.
 */
#include "platform/EventTranslate.h"

#include <SDL2/SDL_keycode.h>

#include <cstdlib>

namespace plat
{
namespace
{

// cp1252 bytes 0x80..0x9F; 0 marks the five it leaves undefined.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

struct KeyPair
{
    int32_t sdl;
    uint32_t vk;
};

// Searched by VirtualKeyOf for keys outside its ranges. Several SDL keys may share one code: both
// Shift keys give VK_SHIFT, and keypad Enter gives VK_RETURN. Keypad 0 is listed because SDL
// numbers it after keypad 9, not before keypad 1.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_QUOTE, VK_OEM_7},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_LESS, VK_OEM_102},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_HOME, VK_HOME},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_END, VK_END},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_UP, VK_UP},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
};

// buttons already holds MK_ flags, so only the modifiers are added: the left button with Shift
// gives MK_LBUTTON | MK_SHIFT. Alt is ignored.
uint32_t MouseKeyState(uint32_t buttons, uint16_t mod)
{
    uint32_t state = buttons;
    if (mod & kModShift)
        state |= MK_SHIFT;
    if (mod & kModCtrl)
        state |= MK_CONTROL;
    return state;
}

// Uses the button numbers of ButtonMessages. Other numbers give 0, which changes nothing when
// or-ed into the held buttons.
uint32_t ButtonFlag(int button)
{
    switch (button)
    {
    case 1:
        return MK_LBUTTON;
    case 2:
        return MK_MBUTTON;
    case 3:
        return MK_RBUTTON;
    default:
        return 0;
    }
}

// Down, up and double-click ids of a button (SDL numbering); false for buttons we do not report.
bool ButtonMessages(int button, uint32_t& down, uint32_t& up, uint32_t& dbl)
{
    switch (button)
    {
    case 1:
        down = WM_LBUTTONDOWN, up = WM_LBUTTONUP, dbl = WM_LBUTTONDBLCLK;
        return true;
    case 2:
        down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, dbl = WM_MBUTTONDBLCLK;
        return true;
    case 3:
        down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, dbl = WM_RBUTTONDBLCLK;
        return true;
    default:
        return false;
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Returns false for a malformed sequence (i then
// moves past the bad byte only, so decoding resynchronises).
bool NextCodePoint(const std::string& text, size_t& i, uint32_t& cp)
{
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b = byte(i);
    // extra counts the continuation bytes; min is the smallest code point that needs that many.
    size_t extra;
    uint32_t min;
    if (b < 0x80)
    {
        cp = b, ++i;
        return true;
    }
    if ((b & 0xE0) == 0xC0)
        extra = 1, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
        extra = 2, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
        extra = 3, cp = b & 0x07, min = 0x10000;
    else
    {
        ++i;
        return false;
    }
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text is refused before anything beyond it is read.
    if (i + extra >= text.size())
    {
        ++i;
        return false;
    }
    for (size_t k = 1; k <= extra; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
        {
            ++i;
            return false;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, grows to 0x82 and ends as
        // 0x20AC, the euro sign.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    // The bytes fit the pattern, but the value may still be refused: C0 80 gives 0, below the
    // minimum of 0x80.
    return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

void Push(std::vector<Message>& out, WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam)
{
    out.push_back(Message{window, msg, wParam, lParam});
}

// Gives one key message and, for Backspace, Enter and Tab going down, a WM_CHAR right after it.
// Other characters come from Text events, which obey the mute set here.
void TranslateKey(const InputEvent& event, const TranslateContext& context, TranslateState& state,
                  std::vector<Message>& out)
{
    const bool down = event.kind == InputEvent::Kind::KeyDown;
    // Set before the key is looked up, so a press without a virtual key still renews it. A release
    // leaves it alone, and only the left Alt counts, so characters typed with AltGr get through.
    if (down)
        state.textMuted = (event.mod & kModLeftAlt) != 0;
    const uint32_t vk = VirtualKeyOf(event.key);
    if (vk == 0)
        return;
    const bool alt = (event.mod & (kModLeftAlt | kModRightAlt)) != 0;
    // VK_MENU is tested by itself because the release of Alt may no longer carry the Alt modifier.
    const bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    // Repeat count 1; bit 29 Alt held; bit 30 key was down before; bit 31 key going up.
    uint32_t bits = 1;
    if (alt)
        bits |= 1u << 29;
    if (!down || event.repeat)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    // A first press with Alt gives 0x20000001, a release without Alt 0xC0000001. The scan code
    // bits stay 0.
    const int32_t lParam = static_cast<int32_t>(bits);
    uint32_t msg;
    if (down)
        msg = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        msg = sys ? WM_SYSKEYUP : WM_KEYUP;
    Push(out, context.window, msg, vk, lParam);
    // These keys give no text input but do give characters.
    if (down && !state.textMuted && (vk == VK_BACK || vk == VK_RETURN || vk == VK_TAB))
    {
        const uint32_t ch = vk == VK_BACK ? 8u : (vk == VK_RETURN ? 13u : 9u);
        Push(out, context.window, WM_CHAR, ch, lParam);
    }
}

void TranslateText(const InputEvent& event, const TranslateContext& context, const TranslateState& state,
                   std::vector<Message>& out)
{
    if (state.textMuted)
        return;
    size_t i = 0;
    // Each pass moves i forward, also for a malformed sequence, so the loop ends. Characters
    // cp1252 lacks are dropped without a substitute.
    while (i < event.text.size())
    {
        uint32_t cp = 0;
        if (!NextCodePoint(event.text, i, cp))
            continue;
        const int byte = UnicodeToCp1252(cp);
        if (byte >= 0)
            Push(out, context.window, WM_CHAR, static_cast<uint32_t>(byte), 1);
    }
}

} // namespace

// A press that is too late, too far away or of another button becomes the new reference, while a
// double click clears it: three quick clicks report plain, double, plain.
bool DoubleClickDetector::Press(int button, int32_t x, int32_t y, uint32_t time)
{
    // The unsigned difference holds across the wrap of the clock: a press at 100 after one at
    // 0xFFFFFF9C counts as 200 ms. Distance is taken on each axis alone, and both limits are
    // inclusive.
    const bool dbl = mArmed && button == mButton && time - mTime <= kTimeMs &&
                     std::abs(x - mX) <= kDistance && std::abs(y - mY) <= kDistance;
    if (dbl)
    {
        mArmed = false;
        return true;
    }
    mArmed = true;
    mButton = button;
    mX = x;
    mY = y;
    mTime = time;
    return false;
}

// The ranges come first because their codes run in step on both sides; the table takes the rest.
// For a result of 0 TranslateKey sends no message.
uint32_t VirtualKeyOf(int32_t sdlKey)
{
    // SDL's letter codes are lower case ASCII, the virtual keys upper case: SDLK_c gives 'A' + 2,
    // which is 'C'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<uint32_t>('A' + (sdlKey - SDLK_a));
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return static_cast<uint32_t>(sdlKey);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(sdlKey - SDLK_F1);
    // SDL's F13 does not follow its F12, while the virtual keys run on, so this block starts at
    // VK_F1 + 12.
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F24)
        return VK_F1 + 12 + static_cast<uint32_t>(sdlKey - SDLK_F13);
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(sdlKey - SDLK_KP_1);
    for (const KeyPair& pair : kKeys)
        if (pair.sdl == sdlKey)
            return pair.vk;
    return 0;
}

int UnicodeToCp1252(uint32_t codePoint)
{
    if (codePoint < 0x20 || codePoint == 0x7F)
        return -1;
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    // The position in the table gives the byte: U+2019 stands at index 18 and becomes 0x92. Code
    // points 0x80 to 0x9F are controls, match no entry and end as -1.
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] != 0 && kCp1252High[k] == codePoint)
            return 0x80 + k;
    return -1;
}

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        const uint8_t b = static_cast<uint8_t>(c);
        uint32_t cp = b;
        if (b >= 0x80 && b < 0xA0)
            cp = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
        // cp is at most 0xFFFD, so three bytes are enough. Byte 0xE9 becomes C3 A9, and 0x80
        // becomes U+20AC, written E2 82 AC.
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool DecodeUtf8(const std::string& text, size_t& i, uint32_t& cp)
{
    const size_t start = i;
    if (NextCodePoint(text, i, cp))
        return true;
    // NextCodePoint may already be past all bytes of an overlong or surrogate sequence when it
    // refuses it, so i is set back to one byte after the start. PathToCp1252 needs this to handle
    // refused bytes one by one.
    i = start + 1;
    return false;
}

std::string PathToCp1252(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    while (i < path.size())
    {
        const size_t start = i;
        uint32_t cp = 0;
        if (!DecodeUtf8(path, i, cp))
        {
            // The byte is turned into its code point so that the lookup below gives the same byte
            // back: a lone 0x92 becomes U+2019 and then 0x92 again.
            const uint8_t b = static_cast<uint8_t>(path[start]);
            cp = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
            if (cp == 0)
                cp = 0xFFFD;
        }
        const int byte = UnicodeToCp1252(cp);
        out += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return out;
}

TranslateActions TranslateEvent(const InputEvent& event, const TranslateContext& context,
                                TranslateState& state, std::vector<Message>& out)
{
    using Kind = InputEvent::Kind;
    TranslateActions actions;
    const WindowHandle w = context.window;
    // The high word of WM_ACTIVATE's wParam tells that the window is minimised.
    const uint32_t minimizedWord = state.minimized ? 1u << 16 : 0u;
    switch (event.kind)
    {
    case Kind::None:
    case Kind::MouseLeave:
        break;
    case Kind::FocusGained:
        state.focused = true;
        // Gaining the focus activates the application before the window; losing it goes in the
        // opposite order.
        Push(out, w, WM_ACTIVATEAPP, 1, 0);
        Push(out, w, WM_ACTIVATE, WA_ACTIVE | minimizedWord, 0);
        break;
    case Kind::FocusLost:
        state.focused = false;
        Push(out, w, WM_ACTIVATE, WA_INACTIVE | minimizedWord, 0);
        Push(out, w, WM_ACTIVATEAPP, 0, 0);
        break;
    case Kind::Exposed:
        Push(out, w, WM_PAINT, 0, 0);
        break;
    case Kind::Close:
        Push(out, w, WM_CLOSE, 0, 0);
        break;
    case Kind::Terminate:
        Push(out, w, WM_ENDSESSION, 1, 0);
        break;
    case Kind::Maximized:
    case Kind::Restored:
        // The focus may come before the window is back; an activation while minimised counts as
        // inactive, so activate again once it is restored.
        if (state.minimized && state.focused)
            Push(out, w, WM_ACTIVATE, WA_ACTIVE, 0);
        state.minimized = false;
        if (event.kind == Kind::Maximized)
        {
            actions.restoreWindow = true;
            Push(out, w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        break;
    case Kind::Minimized:
        // No message goes out. The flag marks later activations and makes the next restore
        // activate the window again if it has the focus.
        state.minimized = true;
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        TranslateKey(event, context, state, out);
        break;
    case Kind::Text:
        TranslateText(event, context, state, out);
        break;
    case Kind::MouseMove:
    {
        const bool inside =
            event.x >= 0 && event.y >= 0 && event.x < context.width && event.y < context.height;
        // The cursor message goes ahead of the move, and only over the client area without
        // capture. With a width of 640, x 639 is the last one inside.
        if (inside && !context.captured)
            Push(out, w, WM_SETCURSOR, static_cast<uint32_t>(w),
                 static_cast<int32_t>(HTCLIENT | (WM_MOUSEMOVE << 16)));
        Push(out, w, WM_MOUSEMOVE, MouseKeyState(state.buttons, event.mod), PackPoint(event.x, event.y));
        break;
    }
    case Kind::ButtonDown:
    case Kind::ButtonUp:
    {
        uint32_t down, up, dbl;
        // An unknown button leaves here, before the held buttons or the click detector are
        // touched.
        if (!ButtonMessages(event.button, down, up, dbl))
            break;
        uint32_t msg;
        if (event.kind == Kind::ButtonDown)
        {
            // The flag changes before the message is built, so a press includes its own button and
            // a release does not.
            state.buttons |= ButtonFlag(event.button);
            msg = state.clicks.Press(event.button, event.x, event.y, event.time) ? dbl : down;
        }
        else
        {
            state.buttons &= ~ButtonFlag(event.button);
            msg = up;
        }
        Push(out, w, msg, MouseKeyState(state.buttons, event.mod), PackPoint(event.x, event.y));
        break;
    }
    case Kind::Wheel:
    {
        const int32_t delta = event.wheel * WHEEL_DELTA;
        // The high word holds a signed 16-bit amount, so a larger one would wrap and could reverse
        // the direction. With a WHEEL_DELTA of 120, one notch back is -120, stored as 0xFF88.
        const int32_t clamped = delta < -32768 ? -32768 : (delta > 32767 ? 32767 : delta);
        const uint32_t hi = static_cast<uint16_t>(clamped);
        Push(out, w, WM_MOUSEWHEEL, (hi << 16) | MouseKeyState(state.buttons, event.mod),
             PackPoint(event.x, event.y));
        break;
    }
    }
    return actions;
}

} // namespace plat
