// Turning SDL's events into window messages. The window layer copies each SDL event into an InputEvent
// (a plain copy of the fields used) and hands it to TranslateEvent, which decides everything else; being
// pure, it is tested without a display.
#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

// Modifier bits of an InputEvent (taken from the event itself, so AltGr is told from the left Alt).
constexpr uint16_t kModShift = 0x01;
constexpr uint16_t kModCtrl = 0x02;
constexpr uint16_t kModLeftAlt = 0x04;
constexpr uint16_t kModRightAlt = 0x08; // AltGr on most layouts

struct InputEvent
{
    enum class Kind
    {
        None,
        FocusGained,
        FocusLost,
        Exposed,
        Close,
        Terminate, // SIGTERM / SIGINT: the session ends
        Maximized,
        Minimized,
        Restored,
        KeyDown,
        KeyUp,
        Text,
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        MouseLeave, // the pointer left the window (no capture held it): no message
    };
    Kind kind = Kind::None;
    uint32_t time = 0; // event time in milliseconds (wraps)
    // Keys: the SDL key code (SDL_Keycode), whether this is a key repeat.
    int32_t key = 0;
    bool repeat = false;
    uint16_t mod = 0;
    // Mouse: client coordinates; button 1 left, 2 middle, 3 right (SDL's numbering); wheel notches.
    int32_t x = 0;
    int32_t y = 0;
    int button = 0;
    int32_t wheel = 0;
    // Text: UTF-8.
    std::string text;
};

// What the caller knows of the window at the time of the event.
struct TranslateContext
{
    WindowHandle window = WindowHandle::None;
    int32_t width = 0; // client size
    int32_t height = 0;
    bool captured = false; // the mouse is captured
};

// Windows' double-click rule: the same button pressed again within 500 ms and 2 pixels of the previous
// press is a double click; the press after a double click is a plain press again.
class DoubleClickDetector
{
public:
    static constexpr uint32_t kTimeMs = 500;
    static constexpr int32_t kDistance = 2;

    // Registers a press; true when it is a double click.
    bool Press(int button, int32_t x, int32_t y, uint32_t time);
    // Forgets the previous press (the next one is plain).
    void Reset() { mArmed = false; }

private:
    bool mArmed = false;
    int mButton = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    uint32_t mTime = 0;
};

// State carried from one event to the next.
struct TranslateState
{
    DoubleClickDetector clicks;
    bool textMuted = false; // the last key press carried the left Alt: no character messages
    bool minimized = false;
    bool focused = false;
    uint32_t buttons = 0; // MK_ flags of the buttons held
};

// What the layer must do itself besides delivering the messages.
struct TranslateActions
{
    bool restoreWindow = false; // a maximise is undone before the maximise command arrives
};

// Appends the messages for one event to out, in delivery order.
TranslateActions TranslateEvent(const InputEvent& event, const TranslateContext& context,
                                TranslateState& state, std::vector<Message>& out);

// The virtual-key code of an SDL key code; 0 when the key has none.
uint32_t VirtualKeyOf(int32_t sdlKey);
// Decodes the UTF-8 sequence at text[i] (i < text.size()) into cp and moves i past it; false for a malformed,
// overlong or surrogate one, and i then moves past its first byte only, so decoding resynchronises.
bool DecodeUtf8(const std::string& text, size_t& i, uint32_t& cp);
// The cp1252 byte of a Unicode code point; -1 when cp1252 has none (controls included).
int UnicodeToCp1252(uint32_t codePoint);
// Text in cp1252 (the engine's strings) as UTF-8 (SDL's); bytes cp1252 leaves undefined become U+FFFD.
std::string Cp1252ToUtf8(const std::string& text);
// A path of the file system as cp1252 text, for a box or any other text of the engine's that names it:
// its UTF-8 (the data folder's, from the environment) decoded, a character cp1252 lacks given as "?". A
// byte that is no part of a UTF-8 sequence is the cp1252 the engine names its own files in (a profile's
// folder) and stays as it is. Control characters, and bytes cp1252 leaves undefined, become "?" too.
std::string PathToCp1252(const std::string& path);

} // namespace plat
