// The window layer: one top-level SDL window, message windows for other threads' work, the thread message
// queue, window timers, registered messages, mouse capture, pointer position and cursors.
//
// Only the main thread (the one that ran static initialisation) calls these, except PostMessage and
// BroadcastMessage, which any thread may call. The pump (PeekMessage) is re-entrant: a handler may run a
// modal loop that pumps again. It also shows message boxes other threads asked for.
#pragma once

#include "platform/EventTranslate.h"
#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat
{

// Starts SDL's video and events (idempotent): the driver SDL_VIDEODRIVER names, or else the first of SDL's
// drivers that shows a real window (never offscreen or dummy unless asked for). False when none starts;
// the reason is in VideoError.
bool InitVideo();
// Destroys every window and SDL cursor, answers waiting message boxes as failed and stops SDL's video.
void ShutdownVideo();
bool IsVideoUp();
const std::string& VideoError();

// A window's procedure. What it returns is SendMessage's and DispatchMessage's result.
using WindowProc = std::function<int32_t(const Message&)>;

struct WindowOptions
{
    std::string caption; // cp1252
    int32_t x = 64;
    int32_t y = 64;
    int32_t width = 256;
    int32_t height = 256;
    bool visible = true;
    bool topmost = false;
    bool borderless = true; // a popup window; the graphics device gives it its final style (until then
                            // no message box is placed over it)
    bool openGL = false;    // the window will carry an OpenGL context
};

// Creates the top-level window (there is one; a second replaces nothing and fails). None on failure.
WindowHandle CreateTopLevelWindow(const WindowOptions& options, WindowProc proc);
// Creates a window without an SDL window: it receives posted messages and timers on the main thread.
WindowHandle CreateMessageWindow(WindowProc proc);
// Sends WM_DESTROY, then forgets the window with its timers, pending paint and queued messages.
void DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
void SetWindowProc(WindowHandle window, WindowProc proc);
// The top-level window, or None.
WindowHandle MainWindow();

void SetWindowCaption(WindowHandle window, const std::string& caption);
std::string WindowCaption(WindowHandle window);
enum class ShowCommand
{
    Hide,
    Show,
    Minimize,
    Restore,
};
void ShowWindow(WindowHandle window, ShowCommand command);
bool IsWindowVisible(WindowHandle window);
bool IsMinimized(WindowHandle window);
// False only for a window on the display that is hidden or minimised (nothing of it can be seen); a
// message window or none counts as seen.
bool CanBeSeen(WindowHandle window);
// Restores a minimised window, raises it and gives it the keyboard focus.
void BringToFront(WindowHandle window);
// Asks for the keyboard focus (the window manager may refuse).
void SetKeyboardFocus(WindowHandle window);
void SetWindowBounds(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
void SetWindowBordered(WindowHandle window, bool bordered);
bool SetWindowFullscreen(WindowHandle window, bool fullscreen);
struct ScreenRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0; // exclusive
    int32_t bottom = 0;
};
// The client area in screen coordinates.
bool GetClientRectOnScreen(WindowHandle window, ScreenRect& rect);
// The frame the window manager puts round the client area (title bar and borders), in pixels.
struct FrameExtents
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};
// Reads the frame of a shown, decorated window, waiting a moment for a window manager that has not yet
// told it. False, with out untouched, where no frame can be read: no window manager, a video driver that
// has none, a borderless, hidden or full-screen window.
bool GetWindowFrameExtents(WindowHandle window, FrameExtents& out);
// What a title bar and the borders above and below the client area take where none can be read.
constexpr int32_t kEstimatedCaptionHeight = 32;
// The SDL_Window* of a top-level window, for the layer's own backends (display, 3D device).
void* NativeWindow(WindowHandle window);

// Appends a message to the queue (any thread). False when the window does not exist.
bool PostMessage(WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);
// Queues WM_QUIT (window None) with the exit code in wParam.
void PostQuitMessage(int32_t code);
// Posts to every top-level window; returns how many received it.
int BroadcastMessage(uint32_t msg, uint32_t wParam, int32_t lParam);
// Calls the window's procedure now (main thread); 0 when the window does not exist.
int32_t SendMessage(WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);
// Takes the next message, reading SDL's events first: posted and input messages in arrival order, then a
// pending paint, then due timers. False when there is none.
bool PeekMessage(Message& out);
// Waits until a message is available or maxMs has passed; true when one is.
bool WaitMessage(uint32_t maxMs);
// Hands a message to its window's procedure (default processing when it has none).
int32_t DispatchMessage(const Message& message);
// What the layer does for a message nobody handled: WM_CLOSE destroys the window, SC_MINIMIZE/SC_RESTORE
// minimise and restore, SC_CLOSE posts WM_CLOSE. Everything else: 0.
int32_t DefaultWindowProc(const Message& message);
// The id of a message name (same name, ignoring case, same id, within this process); 0 when full.
uint32_t RegisterMessage(const std::string& name);

// Marks the window for painting: one WM_PAINT arrives once nothing else is queued.
void InvalidateWindow(WindowHandle window);
// Paints now: sends WM_PAINT synchronously and clears a pending paint.
void PaintNow(WindowHandle window);

// Starts (or restarts) timer id of a window: WM_TIMER with wParam id every intervalMs on the installed
// clock, at most one pending per timer. False when the window does not exist.
bool SetTimer(WindowHandle window, uint32_t id, uint32_t intervalMs);
bool KillTimer(WindowHandle window, uint32_t id);

// Feeds an event through the same translation as SDL's own (scripted input for tests and the scenario
// harness).
void InjectInput(WindowHandle window, const InputEvent& event);

// Mouse capture: while set, pointer moves outside the window reach it and no WM_SETCURSOR precedes moves.
void SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();

struct PointerPosition
{
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t clientX = 0; // relative to the window's client area
    int32_t clientY = 0;
};
// For the top-level window, where its own mouse events last placed the pointer while it is over the window
// or captured; elsewhere, and before its first mouse event, the system's position (on X11 the server's
// answer for the window, frame and all taken into account).
bool GetPointerPosition(WindowHandle window, PointerPosition& out);
// The pointer as the top-level window's mouse events last placed it (moves and presses), in its
// client coordinates. The pump keeps it; any thread may read it (one atomic load), which is how the
// program-drawn cursor follows the mouse between frames. Forgotten when the window goes. When the window is
// shown, moved or resized under the pointer (on X11), the server is asked where the pointer now is, and a
// pointer over the window gets a move there, as on the system the game was made for.
struct TrackedPointer
{
    bool known = false; // an event has placed it since the window was made
    bool gone = false;  // the pointer left the window after that, uncaptured
    int32_t clientX = 0;
    int32_t clientY = 0;
};
TrackedPointer LastPointer();
// The pointer is over the window's client area: the window under it is this one (the mouse focus) and its
// client position lies within 0..width and 0..height. While the pointer is overridden, the overridden
// position decides alone.
bool IsPointerOverWindow(WindowHandle window);
// Test seam: a fixed pointer position in screen coordinates in place of the real one; it also places the
// tracked pointer.
void OverridePointerPosition(bool on, int32_t screenX = 0, int32_t screenY = 0);
// Moves the system pointer to a screen position, and the tracked pointer with it at once (the motion the
// warp causes comes later). While the pointer is overridden the overridden position moves instead and the
// warp is recorded.
void SetPointerPosition(int32_t screenX, int32_t screenY);
struct PointerWarp
{
    int32_t screenX = 0;
    int32_t screenY = 0;
};
// Test seam: the warps recorded while overridden, oldest first; taking them empties the record.
std::vector<PointerWarp> TakePointerWarps();

// Cursors. A handle stands for its picture; the SDL cursor is made when first shown with video up.
enum class CursorHandle : uint32_t
{
    None = 0
};
enum class SystemCursor
{
    Arrow,
    Wait,
    Hand,
    IBeam,
};
// A 32 x 32 monochrome cursor: rows of 4 bytes, most significant bit leftmost. AND 1 / XOR 0 is
// transparent, 0/0 black, 0/1 white, 1/1 the inverted screen.
struct MonoCursorImage
{
    uint8_t andMask[128];
    uint8_t xorMask[128];
    int32_t hotX = 0;
    int32_t hotY = 0;
};
CursorHandle LoadSystemCursor(SystemCursor which);
CursorHandle CreateMonoCursor(const MonoCursorImage& image);
void DestroyCursor(CursorHandle cursor);
void SetCursor(CursorHandle cursor);
CursorHandle CurrentCursor();
// SDL's form of a monochrome cursor: mask = NOT AND, data = NOT (AND XOR XOR).
void MonoCursorToSdl(const MonoCursorImage& image, uint8_t data[128], uint8_t mask[128]);
// The built-in pictures: every pixel transparent (hot spot 16, 16); the grabbing hand seen from the back
// (15, 10); the pointing hand for systems without one (11, 4).
MonoCursorImage InvisibleCursorImage();
MonoCursorImage DragCursorImage();
MonoCursorImage HandCursorImage();

} // namespace plat
