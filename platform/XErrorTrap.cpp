/*
 * Swaps Xlib's process-wide error handler for one that records errors in the innermost living
 * trap. Traps form a stack linked through mOuter, so they must end in the reverse order of their
 * creation. X errors arrive some time after the request that caused them, which is why the trap
 * syncs with the server before it reads its count or gives the old handler back. Only the first
 * error is kept in detail; Reason turns it into text on demand.
 */
#include "platform/XErrorTrap.h"

#include "platform/X11Handles.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstring>
#include <string>

namespace plat
{

namespace
{

XErrorTrap* gInnermost = nullptr;

// Xlib forbids protocol requests inside an error handler, so this only stores the codes; looking
// up their names waits until Reason. Xlib ignores the returned value.
int Record(::Display* display, XErrorEvent* event)
{
    if (gInnermost != nullptr)
        gInnermost->Note(display, event->error_code, event->request_code, event->minor_code);
    return 0;
}

::Display* ConnectionOf(SDL_Window* window)
{
    X11Handles x;
    return X11HandlesOf(window, x) ? static_cast<::Display*>(x.display) : nullptr;
}

// The default text is empty, so a key the database lacks yields an empty string, which RequestName
// takes as its cue to fall back to numbers.
std::string DatabaseText(::Display* display, const std::string& key)
{
    char text[256] = "";
    XGetErrorDatabaseText(display, "XRequest", key.c_str(), "", text, sizeof text);
    return text;
}

// The request as Xlib's own report names it: core requests by number, an extension's by its name and
// minor number.
std::string RequestName(::Display* display, int request, int minor)
{
    // The protocol keeps major opcodes 128 and up for extensions. The server assigns those at run
    // time, so the name has to be found by asking which extension owns the number.
    if (request < 128)
    {
        const std::string name = DatabaseText(display, std::to_string(request));
        return name.empty() ? "request " + std::to_string(request) : name;
    }
    std::string extension;
    int count = 0;
    char** names = XListExtensions(display, &count);
    for (int i = 0; i < count && extension.empty(); ++i)
    {
        int major = 0;
        int firstEvent = 0;
        int firstError = 0;
        if (XQueryExtension(display, names[i], &major, &firstEvent, &firstError) && major == request)
            extension = names[i];
    }
    if (names != nullptr)
        XFreeExtensionList(names);
    const std::string numbers = std::to_string(request) + "." + std::to_string(minor);
    if (extension.empty())
        return "request " + numbers;
    const std::string name = DatabaseText(display, extension + "." + std::to_string(minor));
    return (name.empty() ? "request" : name) + " (" + extension + " " + numbers + ")";
}

} // namespace

XErrorTrap::XErrorTrap()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        Install();
}

XErrorTrap::XErrorTrap(SDL_Window* window) : XErrorTrap(static_cast<void*>(ConnectionOf(window))) {}

XErrorTrap::XErrorTrap(void* display) : mDisplay(display)
{
    if (display == nullptr)
        return;
    // Errors of earlier requests must arrive while the previous handler is still in place; after
    // Install they would count as this trap's.
    Sync();
    Install();
}

XErrorTrap::~XErrorTrap()
{
    if (!mActive)
        return;
    // Waits while this trap is still innermost, so late errors land here and not in the restored
    // handler.
    Sync();
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(mPrevious));
    gInnermost = mOuter;
}

void XErrorTrap::Install()
{
    mActive = true;
    mOuter = gInnermost;
    gInnermost = this;
    // Kept as a plain function pointer because the header names no X type; the destructor casts it
    // back before use.
    mPrevious = reinterpret_cast<void (*)()>(XSetErrorHandler(&Record));
}

void XErrorTrap::Watch(SDL_Window* window)
{
    if (mActive && mDisplay == nullptr)
        mDisplay = ConnectionOf(window);
}

void XErrorTrap::Sync()
{
    // Without a named connection, the one an error came on is waited on for the rest.
    void* display = mDisplay != nullptr ? mDisplay : mFirstDisplay;
    // False leaves the events already queued for SDL to read. With no connection known at all,
    // nothing is waited for.
    if (display != nullptr)
        XSync(static_cast<::Display*>(display), False);
}

bool XErrorTrap::Failed()
{
    Sync();
    return mErrors > 0;
}

std::string XErrorTrap::Reason()
{
    if (!Failed())
        return std::string();
    auto* display = static_cast<::Display*>(mFirstDisplay);
    char text[256] = "";
    XGetErrorText(display, mFirstCode, text, sizeof text);
    std::string reason = RequestName(display, mFirstRequest, mFirstMinor) + ": " + text;
    // Three errors read as the first one's text followed by "(and 2 more X errors)".
    if (mErrors > 1)
        reason += " (and " + std::to_string(mErrors - 1) + " more X errors)";
    return reason;
}

void XErrorTrap::Note(void* display, int code, int request, int minor)
{
    // The count rises for each error, but only the one that finds it at zero goes on to store its
    // details.
    if (mErrors++ > 0)
        return;
    mFirstDisplay = display;
    mFirstCode = code;
    mFirstRequest = request;
    mFirstMinor = minor;
}

} // namespace plat
