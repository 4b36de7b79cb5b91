#include "platform/Window.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/XErrorTrap.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <strings.h>
#include <vector>

namespace plat
{

// In DisplayConnection.cpp, apart from the X headers' names.
void WatchDisplayConnection();
void PaintWindowBackgroundBlack(SDL_Window* window);
void CoverDisplayWithoutWindowManager(SDL_Window* window);
bool QueryPointerOnX11(SDL_Window* window, int& screenX, int& screenY, int& windowX, int& windowY);
bool HasWindowManagerOnX11(SDL_Window* window);

namespace
{

struct WindowRec
{
    SDL_Window* sdl = nullptr; // null for message windows
    bool topLevel = false;
    bool paintPending = false;
    WindowProc proc;
    std::string caption;
};

struct TimerRec
{
    WindowHandle window;
    uint32_t id;
    uint32_t interval;
    uint32_t last;
};

struct CursorRec
{
    bool system = false;
    SystemCursor which = SystemCursor::Arrow;
    MonoCursorImage image{};
    SDL_Cursor* sdl = nullptr;
};

// gMutex guards what other threads touch through PostMessage: the queue and the window table.
std::mutex gMutex;
std::condition_variable gPosted;
std::deque<Message> gQueue;
std::map<uint32_t, WindowRec> gWindows;
uint32_t gNextWindow = 1;
std::vector<std::string> gRegistered;

// Main thread only.
bool gVideoUp = false;
std::string gVideoError;
std::vector<TimerRec> gTimers;
size_t gNextTimer = 0;
TranslateState gTranslate;
WindowHandle gCapture = WindowHandle::None;
std::map<uint32_t, CursorRec> gCursors;
uint32_t gNextCursor = 1;
CursorHandle gCurrentCursor = CursorHandle::None;
bool gPointerOverride = false;
int32_t gPointerX = 0;
int32_t gPointerY = 0;
std::vector<PointerWarp> gPointerWarps;

// The tracked pointer in one atomic, for the cursor thread: x and y as 16-bit values (client coordinates
// fit, as they do in a message's lParam), then the known and gone bits. Written on the main thread only.
std::atomic<uint64_t> gTracked{0};
constexpr uint64_t kTrackedKnown = uint64_t{1} << 32;
constexpr uint64_t kTrackedGone = uint64_t{1} << 33;
// The window was shown, moved or resized since the tracked pointer was last asked of the window system:
// no motion follows a window that moves under a still pointer, and a motion sent before the move may still
// be on its way, so the pointer is asked again once the events read meanwhile are through.
bool gPointerStale = false;

uint64_t PackTracked(int32_t x, int32_t y)
{
    const auto word = [](int32_t v) { return uint64_t{static_cast<uint16_t>(std::clamp(v, -32768, 32767))}; };
    return word(x) | (word(y) << 16) | kTrackedKnown;
}

SDL_Window* SdlOf(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gWindows.find(static_cast<uint32_t>(window));
    return it == gWindows.end() ? nullptr : it->second.sdl;
}

WindowHandle HandleOfSdl(uint32_t sdlId)
{
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto& [id, rec] : gWindows)
        if (rec.sdl && SDL_GetWindowID(rec.sdl) == sdlId)
            return static_cast<WindowHandle>(id);
    return WindowHandle::None;
}

WindowHandle MainWindowLocked()
{
    for (auto& [id, rec] : gWindows)
        if (rec.topLevel)
            return static_cast<WindowHandle>(id);
    return WindowHandle::None;
}

void Enqueue(const std::vector<Message>& messages)
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (const Message& m : messages)
        {
            // Painting is a state of the window, not a queued message: exposes coalesce into one.
            if (m.msg == WM_PAINT)
            {
                auto it = gWindows.find(static_cast<uint32_t>(m.window));
                if (it != gWindows.end())
                    it->second.paintPending = true;
                continue;
            }
            gQueue.push_back(m);
        }
    }
    gPosted.notify_all();
}

bool IsTopLevel(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gWindows.find(static_cast<uint32_t>(window));
    return it != gWindows.end() && it->second.topLevel;
}

// Moves and presses say where the pointer is; a wheel turn does not move it.
void TrackPointer(WindowHandle window, const InputEvent& event)
{
    using Kind = InputEvent::Kind;
    switch (event.kind)
    {
    case Kind::MouseMove:
    case Kind::ButtonDown:
    case Kind::ButtonUp:
        if (IsTopLevel(window))
            gTracked.store(PackTracked(event.x, event.y));
        break;
    case Kind::MouseLeave:
        if (const uint64_t packed = gTracked.load(); (packed & kTrackedKnown) != 0 && IsTopLevel(window))
            gTracked.store(packed | kTrackedGone);
        break;
    default:
        break;
    }
}

// A screen position the program itself put the pointer at.
void TrackScreenPosition(int32_t screenX, int32_t screenY)
{
    ScreenRect rect;
    if (GetClientRectOnScreen(MainWindow(), rect))
        gTracked.store(PackTracked(screenX - rect.left, screenY - rect.top));
}

void Translate(WindowHandle window, const InputEvent& event)
{
    // Known at once, whoever takes the session's end from the queue, or drops it there.
    if (event.kind == InputEvent::Kind::Terminate)
        NoteTermination();
    TrackPointer(window, event);
    TranslateContext context;
    context.window = window;
    context.captured = gCapture != WindowHandle::None && gCapture == window;
    SDL_Window* sdl = SdlOf(window);
    if (sdl)
        SDL_GetWindowSize(sdl, &context.width, &context.height);
    std::vector<Message> out;
    const TranslateActions actions = TranslateEvent(event, context, gTranslate, out);
    if (actions.restoreWindow && sdl)
        SDL_RestoreWindow(sdl);
    Enqueue(out);
}

uint16_t ModOf(uint16_t sdlMod)
{
    uint16_t mod = 0;
    if (sdlMod & KMOD_SHIFT)
        mod |= kModShift;
    if (sdlMod & KMOD_CTRL)
        mod |= kModCtrl;
    if (sdlMod & KMOD_LALT)
        mod |= kModLeftAlt;
    if (sdlMod & KMOD_RALT)
        mod |= kModRightAlt;
    return mod;
}

// Places the tracked pointer where the window system has it now within the top-level window. Whether it
// is over the window stays the crossing events' to say, except that a pointer outside the client area is
// not over it (unless captured). A window shown, moved or resized under the pointer tells it a move to
// where the pointer now is, as the system the game was made for does: the game's idea of the mouse, and
// the cursor it chooses, are right before the mouse moves.
void RetrackPointer()
{
    gPointerStale = false;
    const WindowHandle main = MainWindow();
    SDL_Window* sdl = SdlOf(main);
    if (sdl == nullptr)
        return;
    if (gPointerOverride)
    {
        TrackScreenPosition(gPointerX, gPointerY);
        return;
    }
    int screenX = 0, screenY = 0, x = 0, y = 0;
    if (!QueryPointerOnX11(sdl, screenX, screenY, x, y))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    const bool inside = x >= 0 && y >= 0 && x < w && y < h;
    const bool captured = gCapture != WindowHandle::None && gCapture == main;
    const TrackedPointer tracked = LastPointer();
    if (tracked.gone || (!inside && !captured))
    {
        gTracked.store(PackTracked(x, y) | kTrackedGone);
        return;
    }
    const uint32_t flags = SDL_GetWindowFlags(sdl);
    const bool seen = (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0;
    // Until the pointer has entered the window it may be over another one in front of it: placed, not told.
    if (!seen || SDL_GetMouseFocus() != sdl)
    {
        gTracked.store(PackTracked(x, y));
        return;
    }
    InputEvent move;
    move.kind = InputEvent::Kind::MouseMove;
    move.time = SDL_GetTicks();
    move.x = x;
    move.y = y;
    move.mod = ModOf(static_cast<uint16_t>(SDL_GetModState()));
    Translate(main, move);
}

// After the layer itself showed, moved or resized the window: asked now, for a frame drawn before the next
// events are read, and again after them.
void RetrackPointerNowAndLater()
{
    RetrackPointer();
    gPointerStale = true;
}

bool MovesTheWindow(uint8_t windowEvent)
{
    switch (windowEvent)
    {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        return true;
    default:
        return false;
    }
}

// Copies an SDL event into an InputEvent and names the window it is for; false for events we ignore.
bool FromSdl(const SDL_Event& e, InputEvent& out, WindowHandle& window)
{
    using Kind = InputEvent::Kind;
    out = InputEvent{};
    out.time = e.common.timestamp;
    uint32_t sdlWindow = 0;
    switch (e.type)
    {
    case SDL_QUIT:
        out.kind = Kind::Terminate;
        break;
    case SDL_WINDOWEVENT:
        sdlWindow = e.window.windowID;
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = Kind::FocusGained;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = Kind::FocusLost;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.kind = Kind::Exposed;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = Kind::Close;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.kind = Kind::Maximized;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.kind = Kind::Minimized;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.kind = Kind::Restored;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            out.kind = Kind::MouseLeave;
            break;
        default:
            return false;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        sdlWindow = e.key.windowID;
        out.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
        out.key = e.key.keysym.sym;
        out.repeat = e.key.repeat != 0;
        out.mod = ModOf(e.key.keysym.mod);
        break;
    case SDL_TEXTINPUT:
        sdlWindow = e.text.windowID;
        out.kind = Kind::Text;
        out.text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
        break;
    case SDL_MOUSEMOTION:
        sdlWindow = e.motion.windowID;
        out.kind = Kind::MouseMove;
        out.x = e.motion.x;
        out.y = e.motion.y;
        out.mod = ModOf(static_cast<uint16_t>(SDL_GetModState()));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        sdlWindow = e.button.windowID;
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::ButtonDown : Kind::ButtonUp;
        out.x = e.button.x;
        out.y = e.button.y;
        out.button = e.button.button;
        out.mod = ModOf(static_cast<uint16_t>(SDL_GetModState()));
        break;
    case SDL_MOUSEWHEEL:
        sdlWindow = e.wheel.windowID;
        out.kind = Kind::Wheel;
        out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        out.x = e.wheel.mouseX;
        out.y = e.wheel.mouseY;
        out.mod = ModOf(static_cast<uint16_t>(SDL_GetModState()));
        break;
    default:
        return false;
    }
    window = sdlWindow ? HandleOfSdl(sdlWindow) : WindowHandle::None;
    if (window == WindowHandle::None)
    {
        std::lock_guard<std::mutex> lock(gMutex);
        window = MainWindowLocked();
    }
    return window != WindowHandle::None;
}

void ReadSdlEvents()
{
    if (!gVideoUp)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        if (e.type == SDL_WINDOWEVENT && MovesTheWindow(e.window.event))
            gPointerStale = true;
        InputEvent event;
        WindowHandle window;
        if (FromSdl(e, event, window))
            Translate(window, event);
    }
    if (gPointerStale)
        RetrackPointer();
}

bool TakePaintOrTimer(Message& out)
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto& [id, rec] : gWindows)
            if (rec.paintPending)
            {
                rec.paintPending = false;
                out = Message{static_cast<WindowHandle>(id), WM_PAINT, 0, 0};
                return true;
            }
    }
    const uint32_t now = GetTickCount();
    for (size_t n = 0; n < gTimers.size(); ++n)
    {
        // Round robin, so a short timer cannot starve the others.
        const size_t k = (gNextTimer + n) % gTimers.size();
        TimerRec& t = gTimers[k];
        if (TicksSince(t.last, now) >= t.interval)
        {
            t.last = now;
            gNextTimer = k + 1;
            out = Message{t.window, WM_TIMER, t.id, 0};
            return true;
        }
    }
    return false;
}

bool HasPaintOrDueTimer()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gQueue.empty())
            return true;
        for (auto& [id, rec] : gWindows)
            if (rec.paintPending)
                return true;
    }
    const uint32_t now = GetTickCount();
    for (const TimerRec& t : gTimers)
        if (TicksSince(t.last, now) >= t.interval)
            return true;
    return false;
}

SDL_Cursor* MakeSdlCursor(CursorRec& rec)
{
    if (rec.sdl || !gVideoUp)
        return rec.sdl;
    if (rec.system)
    {
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (rec.which)
        {
        case SystemCursor::Arrow:
            id = SDL_SYSTEM_CURSOR_ARROW;
            break;
        case SystemCursor::Wait:
            id = SDL_SYSTEM_CURSOR_WAIT;
            break;
        case SystemCursor::Hand:
            id = SDL_SYSTEM_CURSOR_HAND;
            break;
        case SystemCursor::IBeam:
            id = SDL_SYSTEM_CURSOR_IBEAM;
            break;
        }
        rec.sdl = SDL_CreateSystemCursor(id);
    }
    else
    {
        uint8_t data[128];
        uint8_t mask[128];
        MonoCursorToSdl(rec.image, data, mask);
        rec.sdl = SDL_CreateCursor(data, mask, 32, 32, rec.image.hotX, rec.image.hotY);
    }
    return rec.sdl;
}

void FreeSdlCursors()
{
    for (auto& [id, rec] : gCursors)
        if (rec.sdl)
        {
            SDL_FreeCursor(rec.sdl);
            rec.sdl = nullptr;
        }
}

// Builds a cursor image from rows of text: '.' transparent, 'X' black, 'o' white; the rows start at the
// given row and column.
MonoCursorImage ImageFromRows(const char* const* rows, int count, int top, int left, int hotX, int hotY)
{
    MonoCursorImage image;
    memset(image.andMask, 0xFF, sizeof image.andMask);
    memset(image.xorMask, 0x00, sizeof image.xorMask);
    image.hotX = hotX;
    image.hotY = hotY;
    for (int r = 0; r < count; ++r)
    {
        const int y = top + r;
        for (int c = 0; rows[r][c] != 0; ++c)
        {
            const int x = left + c;
            if (x >= 32 || y >= 32 || rows[r][c] == '.')
                continue;
            const int byte = y * 4 + x / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
            image.andMask[byte] = static_cast<uint8_t>(image.andMask[byte] & ~bit);
            if (rows[r][c] == 'o')
                image.xorMask[byte] = static_cast<uint8_t>(image.xorMask[byte] | bit);
        }
    }
    return image;
}

// SDL's drivers that show nothing; without a display SDL would fall back on them and run unseen.
bool IsInvisibleDriver(const char* name)
{
    return strcasecmp(name, "offscreen") == 0 || strcasecmp(name, "dummy") == 0 ||
           strcasecmp(name, "evdev") == 0;
}

// The driver SDL_VIDEODRIVER names, or else the first real one that opens. False with SDL's reasons.
bool StartVideoDriver(std::string& error)
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && asked[0] != '\0')
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        error = SDL_GetError();
        return false;
    }
    // Without WAYLAND_DISPLAY there is no compositor to find, and the Wayland library's probe prints a
    // line of its own when XDG_RUNTIME_DIR is not set either.
    const char* waylandDisplay = getenv("WAYLAND_DISPLAY");
    const bool noWayland = waylandDisplay == nullptr || waylandDisplay[0] == '\0';
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (const char* name = SDL_GetVideoDriver(i);
            name != nullptr && !IsInvisibleDriver(name) && !(noWayland && strcasecmp(name, "wayland") == 0))
            drivers.push_back(name);
    std::string reasons;
    bool started = false;
    for (const std::string& name : drivers)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (started)
            break;
        reasons += (reasons.empty() ? "" : "; ") + std::string(SDL_GetError());
    }
    // The choice is made again at the next start of the video.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started)
        return true;
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || x11[0] == '\0') && (wayland == nullptr || wayland[0] == '\0'))
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else
        error = std::string("no display could be opened (DISPLAY=") + (x11 ? x11 : "") +
                ", WAYLAND_DISPLAY=" + (wayland ? wayland : "") + ")";
    error += " [SDL: " + (reasons.empty() ? std::string("no video driver") : reasons) + "]";
    return false;
}

} // namespace

// In GlDevice3D.cpp.
void ReleaseGlContexts(SDL_Window* window);

bool InitVideo()
{
    if (gVideoUp)
        return true;
    // Closing the window is our WM_CLOSE; only a signal should mean the session ends.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!StartVideoDriver(gVideoError))
        return false;
    gVideoUp = true;
    gVideoError.clear();
    WatchDisplayConnection();
    ResumeServingMessageBoxes();
    return true;
}

void ShutdownVideo()
{
    if (!gVideoUp)
        return;
    StopServingMessageBoxes();
    std::vector<WindowHandle> windows;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto& [id, rec] : gWindows)
            windows.push_back(static_cast<WindowHandle>(id));
    }
    for (WindowHandle w : windows)
        DestroyWindow(w);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gQueue.clear();
    }
    gTimers.clear();
    FreeSdlCursors();
    gTranslate = TranslateState{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gVideoUp = false;
}

bool IsVideoUp()
{
    return gVideoUp;
}

const std::string& VideoError()
{
    return gVideoError;
}

namespace
{

// While SDL makes an OpenGL window on X11 it asks the server for GLX contexts of its own (one to read the
// driver's extensions) without a handler for their errors, and a server that refuses them would end the
// process. A window whose making drew an error is not kept: the caller makes one without OpenGL.
SDL_Window* CreateOpenGlWindow(const std::string& title, const WindowOptions& options, uint32_t flags)
{
    XErrorTrap trap;
    SDL_Window* sdl =
        SDL_CreateWindow(title.c_str(), options.x, options.y, options.width, options.height, flags);
    if (sdl == nullptr)
    {
        gVideoError = SDL_GetError();
        // What SDL asked before it gave up may still draw errors: a window of no consequence names the
        // connection to wait on.
        if (trap.Active())
        {
            SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
            trap.Watch(probe);
            trap.Failed();
            if (probe != nullptr)
                SDL_DestroyWindow(probe);
        }
        return nullptr;
    }
    trap.Watch(sdl);
    if (!trap.Failed())
        return sdl;
    gVideoError = "the X server refused an OpenGL request: " + trap.Reason();
    SDL_DestroyWindow(sdl);
    return nullptr;
}

} // namespace

WindowHandle CreateTopLevelWindow(const WindowOptions& options, WindowProc proc)
{
    if (!gVideoUp || MainWindow() != WindowHandle::None)
        return WindowHandle::None;
    // Shown once its background is black: a window shown at once would show what lies behind it until
    // then, and one that is given up (an OpenGL window the server refuses) should never show.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (options.borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    if (options.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (options.openGL)
        flags |= SDL_WINDOW_OPENGL;
    const std::string title = Cp1252ToUtf8(options.caption);
    SDL_Window* sdl = options.openGL ? CreateOpenGlWindow(title, options, flags)
                                     : SDL_CreateWindow(title.c_str(), options.x, options.y, options.width,
                                                        options.height, flags);
    if (!sdl)
    {
        if (!options.openGL)
            gVideoError = SDL_GetError();
        return WindowHandle::None;
    }
    PaintWindowBackgroundBlack(sdl);
    if (options.visible)
        SDL_ShowWindow(sdl);
    SDL_StartTextInput();
    gTracked.store(0);
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        id = gNextWindow++;
        WindowRec& rec = gWindows[id];
        rec.sdl = sdl;
        rec.topLevel = true;
        rec.proc = std::move(proc);
        rec.caption = options.caption;
    }
    // Before its first event the pointer is where the window system has it over the new window.
    RetrackPointerNowAndLater();
    return static_cast<WindowHandle>(id);
}

WindowHandle CreateMessageWindow(WindowProc proc)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const uint32_t id = gNextWindow++;
    gWindows[id].proc = std::move(proc);
    return static_cast<WindowHandle>(id);
}

void DestroyWindow(WindowHandle window)
{
    if (!IsWindow(window))
        return;
    SendMessage(window, WM_DESTROY, 0, 0);
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gWindows.find(static_cast<uint32_t>(window));
        if (it == gWindows.end())
            return; // the handler destroyed it already
        sdl = it->second.sdl;
        if (it->second.topLevel)
            gTracked.store(0);
        gWindows.erase(it);
        std::erase_if(gQueue, [window](const Message& m) { return m.window == window; });
    }
    std::erase_if(gTimers, [window](const TimerRec& t) { return t.window == window; });
    if (gCapture == window)
        ReleaseCapture();
    if (sdl)
    {
        ReleaseGlContexts(sdl);
        SDL_DestroyWindow(sdl);
    }
}

bool IsWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gWindows.count(static_cast<uint32_t>(window)) != 0;
}

void SetWindowProc(WindowHandle window, WindowProc proc)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gWindows.find(static_cast<uint32_t>(window));
    if (it != gWindows.end())
        it->second.proc = std::move(proc);
}

WindowHandle MainWindow()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return MainWindowLocked();
}

void SetWindowCaption(WindowHandle window, const std::string& caption)
{
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gWindows.find(static_cast<uint32_t>(window));
        if (it == gWindows.end())
            return;
        it->second.caption = caption;
        sdl = it->second.sdl;
    }
    if (sdl)
        SDL_SetWindowTitle(sdl, Cp1252ToUtf8(caption).c_str());
}

std::string WindowCaption(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gWindows.find(static_cast<uint32_t>(window));
    return it == gWindows.end() ? std::string() : it->second.caption;
}

void ShowWindow(WindowHandle window, ShowCommand command)
{
    SDL_Window* sdl = SdlOf(window);
    if (!sdl)
        return;
    switch (command)
    {
    case ShowCommand::Hide:
        SDL_HideWindow(sdl);
        break;
    case ShowCommand::Show:
        SDL_ShowWindow(sdl);
        // A hidden window becomes full screen as it is shown.
        CoverDisplayWithoutWindowManager(sdl);
        break;
    case ShowCommand::Minimize:
        SDL_MinimizeWindow(sdl);
        break;
    case ShowCommand::Restore:
        SDL_RestoreWindow(sdl);
        break;
    }
    RetrackPointerNowAndLater();
}

bool IsWindowVisible(WindowHandle window)
{
    SDL_Window* sdl = SdlOf(window);
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
}

bool IsMinimized(WindowHandle window)
{
    SDL_Window* sdl = SdlOf(window);
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool CanBeSeen(WindowHandle window)
{
    SDL_Window* sdl = SdlOf(window);
    if (!sdl)
        return true;
    const uint32_t flags = SDL_GetWindowFlags(sdl);
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0;
}

void BringToFront(WindowHandle window)
{
    SDL_Window* sdl = SdlOf(window);
    if (!sdl)
        return;
    if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(sdl);
    SDL_ShowWindow(sdl);
    SDL_RaiseWindow(sdl);
}

void SetKeyboardFocus(WindowHandle window)
{
    if (SDL_Window* sdl = SdlOf(window))
        SDL_SetWindowInputFocus(sdl); // unsupported drivers leave the focus where it is
}

void SetWindowBounds(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (SDL_Window* sdl = SdlOf(window))
    {
        // SDL places the client area by the frame round it; a window just given a frame has not heard of it
        // yet, and would have the frame put where the client area belongs.
        FrameExtents frame;
        if (HasWindowManagerOnX11(sdl))
            GetWindowFrameExtents(window, frame);
        SDL_SetWindowSize(sdl, width, height);
        SDL_SetWindowPosition(sdl, x, y);
        RetrackPointerNowAndLater();
    }
}

void SetWindowBordered(WindowHandle window, bool bordered)
{
    if (SDL_Window* sdl = SdlOf(window))
    {
        // A frame put round the client area or taken from it moves the area.
        SDL_SetWindowBordered(sdl, bordered ? SDL_TRUE : SDL_FALSE);
        RetrackPointerNowAndLater();
    }
}

bool SetWindowFullscreen(WindowHandle window, bool fullscreen)
{
    SDL_Window* sdl = SdlOf(window);
    if (!sdl)
        return false;
    // A window the display made full screen keeps its kind: one filling the desktop (the display has no
    // mode of the picture's size) would otherwise be switched to whatever mode is nearest the window.
    if (fullscreen && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0)
        return true;
    if (SDL_SetWindowFullscreen(sdl, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) != 0)
        return false;
    CoverDisplayWithoutWindowManager(sdl);
    RetrackPointerNowAndLater();
    return true;
}

bool GetClientRectOnScreen(WindowHandle window, ScreenRect& rect)
{
    SDL_Window* sdl = SdlOf(window);
    if (!sdl)
        return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    rect = ScreenRect{x, y, x + w, y + h};
    return true;
}

bool GetWindowFrameExtents(WindowHandle window, FrameExtents& out)
{
    SDL_Window* sdl = SdlOf(window);
    if (!sdl)
        return false;
    const uint32_t flags = SDL_GetWindowFlags(sdl);
    if ((flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN)) != 0)
        return false;
    // A window manager publishes the frame shortly after it decorates the window; SDL learns of it while
    // it reads the server's events (which stay queued for the pump).
    constexpr auto kWait = std::chrono::milliseconds(250);
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (;;)
    {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0)
            return false;
        if (top > 0)
        {
            out = FrameExtents{top, left, bottom, right};
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        SDL_Delay(5);
        SDL_PumpEvents();
    }
}

void* NativeWindow(WindowHandle window)
{
    return SdlOf(window);
}

bool PostMessage(WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam)
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (window != WindowHandle::None && gWindows.count(static_cast<uint32_t>(window)) == 0)
            return false;
        gQueue.push_back(Message{window, msg, wParam, lParam});
    }
    gPosted.notify_all();
    return true;
}

void PostQuitMessage(int32_t code)
{
    PostMessage(WindowHandle::None, WM_QUIT, static_cast<uint32_t>(code), 0);
}

int BroadcastMessage(uint32_t msg, uint32_t wParam, int32_t lParam)
{
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto& [id, rec] : gWindows)
            if (rec.topLevel)
            {
                gQueue.push_back(Message{static_cast<WindowHandle>(id), msg, wParam, lParam});
                ++count;
            }
    }
    gPosted.notify_all();
    return count;
}

int32_t SendMessage(WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam)
{
    // Other threads cannot run a window's procedure; their message waits for the pump.
    if (!IsMainThread())
    {
        PostMessage(window, msg, wParam, lParam);
        return 0;
    }
    if (msg == WM_PAINT)
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gWindows.find(static_cast<uint32_t>(window));
        if (it != gWindows.end())
            it->second.paintPending = false;
    }
    return DispatchMessage(Message{window, msg, wParam, lParam});
}

bool PeekMessage(Message& out)
{
    ServePendingMessageBoxes();
    ReapChildren();
    ReadSdlEvents();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gQueue.empty())
        {
            out = gQueue.front();
            gQueue.pop_front();
            return true;
        }
    }
    return TakePaintOrTimer(out);
}

bool WaitMessage(uint32_t maxMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    for (;;)
    {
        ServePendingMessageBoxes();
        ReadSdlEvents();
        if (HasPaintOrDueTimer())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // SDL cannot wake us, so wait in short slices and look at its events between them.
        const auto slice =
            std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(5));
        std::unique_lock<std::mutex> lock(gMutex);
        gPosted.wait_for(lock, slice, [] { return !gQueue.empty(); });
    }
}

int32_t DispatchMessage(const Message& message)
{
    if (message.window == WindowHandle::None)
        return 0;
    WindowProc proc;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gWindows.find(static_cast<uint32_t>(message.window));
        if (it == gWindows.end())
            return 0;
        proc = it->second.proc;
    }
    // The copy keeps the procedure alive even if it destroys its own window.
    return proc ? proc(message) : DefaultWindowProc(message);
}

int32_t DefaultWindowProc(const Message& message)
{
    switch (message.msg)
    {
    case WM_CLOSE:
        DestroyWindow(message.window);
        break;
    case WM_SYSCOMMAND:
        if (message.wParam == SC_MINIMIZE)
            ShowWindow(message.window, ShowCommand::Minimize);
        else if (message.wParam == SC_RESTORE)
            ShowWindow(message.window, ShowCommand::Restore);
        else if (message.wParam == SC_CLOSE)
            PostMessage(message.window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

uint32_t RegisterMessage(const std::string& name)
{
    if (name.empty())
        return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    for (size_t i = 0; i < gRegistered.size(); ++i)
        if (strcasecmp(gRegistered[i].c_str(), name.c_str()) == 0)
            return kFirstRegisteredMessage + static_cast<uint32_t>(i);
    if (gRegistered.size() > 0xFFFF - kFirstRegisteredMessage)
        return 0;
    gRegistered.push_back(name);
    return kFirstRegisteredMessage + static_cast<uint32_t>(gRegistered.size() - 1);
}

void InvalidateWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gWindows.find(static_cast<uint32_t>(window));
    if (it != gWindows.end())
        it->second.paintPending = true;
}

void PaintNow(WindowHandle window)
{
    SendMessage(window, WM_PAINT, 0, 0);
}

bool SetTimer(WindowHandle window, uint32_t id, uint32_t intervalMs)
{
    if (!IsWindow(window))
        return false;
    const uint32_t now = GetTickCount();
    for (TimerRec& t : gTimers)
        if (t.window == window && t.id == id)
        {
            t.interval = intervalMs;
            t.last = now;
            return true;
        }
    gTimers.push_back(TimerRec{window, id, intervalMs, now});
    return true;
}

bool KillTimer(WindowHandle window, uint32_t id)
{
    return std::erase_if(gTimers, [&](const TimerRec& t) { return t.window == window && t.id == id; }) != 0;
}

void InjectInput(WindowHandle window, const InputEvent& event)
{
    if (IsWindow(window))
        Translate(window, event);
}

void SetCapture(WindowHandle window)
{
    gCapture = window;
    if (gVideoUp)
        SDL_CaptureMouse(SDL_TRUE); // unsupported drivers keep our own flag only
}

void ReleaseCapture()
{
    if (gCapture != WindowHandle::None && gVideoUp)
        SDL_CaptureMouse(SDL_FALSE);
    gCapture = WindowHandle::None;
}

WindowHandle GetCapture()
{
    return gCapture;
}

bool GetPointerPosition(WindowHandle window, PointerPosition& out)
{
    ScreenRect rect;
    if (!GetClientRectOnScreen(window, rect))
        return false;
    const TrackedPointer tracked = LastPointer();
    if (gPointerOverride)
    {
        out.screenX = gPointerX;
        out.screenY = gPointerY;
    }
    else if (tracked.known && !tracked.gone && IsTopLevel(window))
    {
        // SDL's global position may lag behind the motion events (on X it can wait for the next button
        // press); the window's own events do not.
        out.screenX = rect.left + tracked.clientX;
        out.screenY = rect.top + tracked.clientY;
    }
    else if (QueryPointerOnX11(SdlOf(window), out.screenX, out.screenY, out.clientX, out.clientY))
        return true;
    else
        SDL_GetGlobalMouseState(&out.screenX, &out.screenY);
    out.clientX = out.screenX - rect.left;
    out.clientY = out.screenY - rect.top;
    return true;
}

bool IsPointerOverWindow(WindowHandle window)
{
    SDL_Window* sdl = SdlOf(window);
    PointerPosition pointer;
    if (sdl == nullptr || !GetPointerPosition(window, pointer))
        return false;
    if (!gPointerOverride && SDL_GetMouseFocus() != sdl)
        return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    return pointer.clientX >= 0 && pointer.clientY >= 0 && pointer.clientX <= w && pointer.clientY <= h;
}

TrackedPointer LastPointer()
{
    const uint64_t packed = gTracked.load();
    TrackedPointer out;
    out.known = (packed & kTrackedKnown) != 0;
    out.gone = (packed & kTrackedGone) != 0;
    out.clientX = static_cast<int16_t>(packed & 0xFFFFu);
    out.clientY = static_cast<int16_t>((packed >> 16) & 0xFFFFu);
    return out;
}

void OverridePointerPosition(bool on, int32_t screenX, int32_t screenY)
{
    gPointerOverride = on;
    gPointerX = screenX;
    gPointerY = screenY;
    if (on)
        TrackScreenPosition(screenX, screenY);
    else
    {
        gPointerWarps.clear();
        gTracked.store(0);
    }
}

void SetPointerPosition(int32_t screenX, int32_t screenY)
{
    if (gPointerOverride)
    {
        gPointerX = screenX;
        gPointerY = screenY;
        gPointerWarps.push_back({screenX, screenY});
        TrackScreenPosition(screenX, screenY);
        return;
    }
    if (gVideoUp)
    {
        SDL_WarpMouseGlobal(screenX, screenY);
        TrackScreenPosition(screenX, screenY);
    }
}

std::vector<PointerWarp> TakePointerWarps()
{
    std::vector<PointerWarp> warps;
    warps.swap(gPointerWarps);
    return warps;
}

CursorHandle LoadSystemCursor(SystemCursor which)
{
    CursorRec rec;
    rec.system = true;
    rec.which = which;
    const uint32_t id = gNextCursor++;
    gCursors[id] = rec;
    return static_cast<CursorHandle>(id);
}

CursorHandle CreateMonoCursor(const MonoCursorImage& image)
{
    CursorRec rec;
    rec.image = image;
    const uint32_t id = gNextCursor++;
    gCursors[id] = rec;
    return static_cast<CursorHandle>(id);
}

void DestroyCursor(CursorHandle cursor)
{
    auto it = gCursors.find(static_cast<uint32_t>(cursor));
    if (it == gCursors.end())
        return;
    if (gCurrentCursor == cursor)
    {
        gCurrentCursor = CursorHandle::None;
        if (gVideoUp)
            SDL_SetCursor(SDL_GetDefaultCursor());
    }
    if (it->second.sdl)
        SDL_FreeCursor(it->second.sdl);
    gCursors.erase(it);
}

void SetCursor(CursorHandle cursor)
{
    auto it = gCursors.find(static_cast<uint32_t>(cursor));
    if (it == gCursors.end())
        return;
    gCurrentCursor = cursor;
    if (SDL_Cursor* sdl = MakeSdlCursor(it->second))
        SDL_SetCursor(sdl);
}

CursorHandle CurrentCursor()
{
    return gCurrentCursor;
}

void MonoCursorToSdl(const MonoCursorImage& image, uint8_t data[128], uint8_t mask[128])
{
    for (int i = 0; i < 128; ++i)
    {
        mask[i] = static_cast<uint8_t>(~image.andMask[i]);
        data[i] = static_cast<uint8_t>(~(image.andMask[i] ^ image.xorMask[i]));
    }
}

MonoCursorImage InvisibleCursorImage()
{
    return ImageFromRows(nullptr, 0, 0, 0, 16, 16);
}

MonoCursorImage DragCursorImage()
{
    // A closed hand seen from the back, knuckles up; rows 4..25, columns 6..23.
    static const char* const kRows[] = {
        "......XX.XX.XX....", //
        ".....XooXooXooXX..", //
        ".....XooXooXooXoX.", //
        "..XX.XooXooXooXoX.", //
        ".XooXXooooooooooX.", //
        "XoooXooooooooooooX", //
        "XooooooooooooooooX", //
        ".XoooooooooooooooX", //
        "..XooooooooooooooX", //
        "..XoooooooooooooX.", //
        "...XooooooooooooX.", //
        "...XoooooooooooX..", //
        "....XooooooooooX..", //
        "....XooooooooooX..", //
        ".....XooooooooX...", //
        ".....XooooooooX...", //
        ".....XooooooooX...", //
        ".....XooooooooX...", //
        ".....XooooooooX...", //
        ".....XooooooooX...", //
        ".....XooooooooX...", //
        ".....XXXXXXXXXX...", //
    };
    return ImageFromRows(kRows, 22, 4, 6, 15, 10);
}

MonoCursorImage HandCursorImage()
{
    // A hand pointing up with the index finger, its tip the hot spot; rows 4..25, columns 6..22.
    static const char* const kRows[] = {
        ".....XX..........", //
        "....XooX.........", //
        "....XooX.........", //
        "....XooX.........", //
        "....XooX.........", //
        "....XooXXX.......", //
        "....XooXooXXX....", //
        "....XooXooXooXX..", //
        ".XX.XooXooXooXoX.", //
        "XooXXooooooooXoX.", //
        "XoooXoooooooooooX", //
        ".XooXoooooooooooX", //
        "..XoXoooooooooooX", //
        "..XooooooooooooX.", //
        "...XoooooooooooX.", //
        "...XoooooooooooX.", //
        "....XoooooooooX..", //
        "....XoooooooooX..", //
        ".....XooooooooX..", //
        ".....XooooooooX..", //
        ".....XooooooooX..", //
        ".....XXXXXXXXXX..", //
    };
    return ImageFromRows(kRows, 22, 4, 6, 11, 4);
}

} // namespace plat
