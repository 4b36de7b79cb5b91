// X errors held back from Xlib's default handler, which ends the process on any error (SDL's own handler
// hands every error on to it). While a trap lives, the errors that arrive are recorded instead; it waits
// for the server's answers before it restores the handler that was there, so every request made while it
// lived is judged under it. For the layer's own X requests and for those SDL and the GL driver make for
// us. Main thread only; traps nest, and an error belongs to the innermost one.
//
// The header names no X type, so that code beside SDL and OpenGL can use it.
#pragma once

#include <string>

struct SDL_Window;

namespace plat
{

class XErrorTrap
{
public:
    // For requests SDL is about to make while it drives X11 (on any other driver the trap does nothing);
    // the connection to wait on is named by Watch once a window exists.
    XErrorTrap();
    // For requests on the connection of an SDL window on X11; does nothing for a window elsewhere.
    explicit XErrorTrap(SDL_Window* window);
    // For requests on a connection of the layer's own (an Xlib Display*). What the server still owed
    // for earlier requests is waited for first and stays out of the trap.
    explicit XErrorTrap(void* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Recording: SDL drives X11 or the connection was given.
    bool Active() const { return mActive; }
    // Names the window's connection as the one to wait on, when none is named yet.
    void Watch(SDL_Window* window);
    // Waits for the answers to every request made so far; true when any of them was an error.
    bool Failed();
    // The first error, as "X_GLXCreateContext (GLX 150.3): BadValue (integer parameter out of range for
    // operation)"; "" when there was none.
    std::string Reason();

    // The recording handler's entry.
    void Note(void* display, int code, int request, int minor);

private:
    void Install();
    void Sync();

    bool mActive = false;
    void* mDisplay = nullptr;
    XErrorTrap* mOuter = nullptr;
    void (*mPrevious)() = nullptr;
    int mErrors = 0;
    void* mFirstDisplay = nullptr;
    int mFirstCode = 0;
    int mFirstRequest = 0;
    int mFirstMinor = 0;
};

} // namespace plat
