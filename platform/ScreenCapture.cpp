/*
 * Asks an X server about its windows, pointer and pixels, and sends it small requests such as
 * move, raise or close. The functions that take a server name open a connection of their own, set
 * an error trap on it, do their work and close it again on return. Capturing one of our own
 * windows goes through SDL's connection instead. Both captures meet in GrabDrawable, which reads
 * an XImage and has ConvertImage turn it into XRGB through one Channel per colour mask.
 */
#include "platform/ScreenCapture.h"

#include "platform/MessageBoxX11.h"
#include "platform/Window.h"
#include "platform/X11Handles.h"
#include "platform/XErrorTrap.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstring>
#include <utility>

namespace plat
{

namespace
{

// One channel of a true-colour pixel widened or narrowed to 8 bits.
struct Channel
{
    // Takes the shift and width from the mask: 0xF800 gives shift 11 and 5 bits. An empty mask
    // gets shift 0, since counting its trailing zeros would give 64.
    explicit Channel(unsigned long mask)
    {
        const uint64_t m = mask & 0xFFFFFFFFu;
        mShift = m == 0 ? 0 : std::countr_zero(m);
        mBits = std::popcount(m);
        mMask = static_cast<uint32_t>(m);
    }
    // True when the set bits are one unbroken run: 0xF800 >> 11 is 31, and 31 + 1 equals 1 << 5.
    // The sum is done in 64 bits so that a full 32-bit mask does not wrap to 0.
    bool Contiguous() const { return mBits > 0 && ((uint64_t{mMask} >> mShift) + 1 == uint64_t{1} << mBits); }
    // Needs a mask that passed Contiguous: with mBits 0 the loop below would not end.
    uint32_t Get(uint32_t pixel) const
    {
        const uint32_t v = (pixel & mMask) >> mShift;
        if (mBits >= 8)
            return v >> (mBits - 8);
        // Narrow channels repeat their top bits, so full intensity stays 255.
        uint32_t wide = 0;
        // Copies of the value are appended until at least 8 bits are filled. For 5 bits that takes
        // two rounds: 31 becomes 1023, 10 bits in total, and dropping the lowest 2 leaves 255; 16
        // becomes 528 and then 132.
        for (int filled = 0; filled < 8; filled += mBits)
            wide = (wide << mBits) | v;
        const int total = ((8 + mBits - 1) / mBits) * mBits;
        return (wide >> (total - 8)) & 0xFFu;
    }
    uint32_t mMask = 0;
    int mShift = 0;
    int mBits = 0;
};

// Turns an image of the expected size into packed XRGB rows. The checks come before out is
// resized, so a refused image leaves it as it was.
bool ConvertImage(XImage& image, int32_t width, int32_t height, std::vector<uint32_t>& out)
{
    if (image.width != width || image.height != height || image.data == nullptr)
        return false;
    const Channel red(image.red_mask);
    const Channel green(image.green_mask);
    const Channel blue(image.blue_mask);
    if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous())
        return false;
    // Pixels can be copied straight from memory only when they are 32 bits wide and in this
    // machine's byte order. Other layouts go through XGetPixel, which is slower but handles depth
    // and byte order itself.
    const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
                        std::endian::native == std::endian::little &&
                        image.bytes_per_line >= static_cast<int64_t>(width) * 4;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
    {
        uint32_t* row = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        // Rows in the image may be padded, so the step is bytes_per_line; rows in out are packed.
        const char* from = image.data + static_cast<size_t>(y) * static_cast<size_t>(image.bytes_per_line);
        for (int32_t x = 0; x < width; ++x)
        {
            uint32_t p = 0;
            if (direct)
                std::memcpy(&p, from + static_cast<size_t>(x) * 4, 4);
            else
                p = static_cast<uint32_t>(XGetPixel(&image, x, y));
            row[x] = (red.Get(p) << 16) | (green.Get(p) << 8) | blue.Get(p);
        }
    }
    return true;
}

// A connection of our own to another server, closed with the object.
class Connection
{
public:
    // XOpenDisplay gives null when the server cannot be reached, so callers test Get() before use.
    explicit Connection(const std::string& name) : mDisplay(XOpenDisplay(name.c_str())) {}
    ~Connection()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    // A copy would close the same display twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* Get() const { return mDisplay; }

private:
    Display* mDisplay;
};

// Tries the UTF-8 _NET_WM_NAME first and falls back to the older WM_NAME; a property that is
// missing, empty or of another type moves on to the next.
std::string TitleOf(Display* display, ::Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    for (const auto& [property, type] :
         {std::pair{netName, utf8}, std::pair{Atom{XA_WM_NAME}, Atom{XA_STRING}}})
    {
        Atom got = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so at most 4096 bytes of a title are read.
        const int status = XGetWindowProperty(display, window, property, 0, 1024, False, type, &got, &format,
                                              &count, &after, &data);
        std::string title;
        if (status == Success && data != nullptr && format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        // Xlib may hand back memory even when the value is empty or of the wrong type, so it is
        // freed apart from the test above.
        if (data != nullptr)
            XFree(data);
        if (!title.empty())
            return title;
    }
    return std::string();
}

} // namespace

std::vector<ShownWindow> ListShownWindows(const std::string& name)
{
    std::vector<ShownWindow> out;
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return out;
    // Windows may go while they are read; their errors are noted, not fatal.
    XErrorTrap trap(display);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists children in stacking order from the bottom, which gives the result its
    // order.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return out;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // The window went away after the list was made; the others are still reported.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0)
            continue;
        ShownWindow window;
        window.id = children[i];
        window.title = TitleOf(display, children[i]);
        // Relative to the parent, which is the root here, so these are screen positions.
        window.x = attributes.x;
        window.y = attributes.y;
        window.width = attributes.width;
        window.height = attributes.height;
        window.viewable = attributes.map_state == IsViewable;
        ::Window owner = 0;
        if (XGetTransientForHint(display, children[i], &owner) != 0)
            window.transientFor = owner;
        out.push_back(std::move(window));
    }
    if (children != nullptr)
        XFree(children);
    return out;
}

// True means that the server took the message, not that the program has closed its window.
bool AskShownWindowToClose(const std::string& name, uint64_t id)
{
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return false;
    XErrorTrap trap(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<::Window>(id);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the server read the data as longs, the l array filled below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. The request
    // is only queued, so a missing window shows up later as an X error; the trap is asked for the
    // result.
    XSendEvent(display, static_cast<::Window>(id), False, NoEventMask, &event);
    return !trap.Failed();
}

bool RaiseShownWindow(const std::string& name, uint64_t id)
{
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return false;
    XErrorTrap trap(display);
    XRaiseWindow(display, static_cast<::Window>(id));
    return !trap.Failed();
}

bool ShownClientArea(const std::string& name, uint64_t id, ShownWindow& out)
{
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return false;
    // Declared after the connection, so it is destroyed first, while the display is still open.
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    // Translating the window's own corner to the root gives the screen position even when the
    // window sits inside a frame, where attributes.x and y would count from that frame.
    if (XGetWindowAttributes(display, static_cast<::Window>(id), &attributes) == 0 ||
        XTranslateCoordinates(display, static_cast<::Window>(id), DefaultRootWindow(display), 0, 0, &x, &y,
                              &child) == 0 ||
        trap.Failed())
        return false;
    // Reached only when both reads worked, so out is untouched on failure up to here.
    out.id = id;
    out.title = TitleOf(display, static_cast<::Window>(id));
    out.x = x;
    out.y = y;
    out.width = attributes.width;
    out.height = attributes.height;
    out.viewable = attributes.map_state == IsViewable;
    ::Window owner = 0;
    out.transientFor = XGetTransientForHint(display, static_cast<::Window>(id), &owner) != 0 ? owner : 0;
    return true;
}

bool ShownPointer(const std::string& name, uint64_t id, int32_t& screenX, int32_t& screenY, int32_t& x,
                  int32_t& y)
{
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return false;
    XErrorTrap trap(display);
    // The query must run first: the trap can only tell of errors from requests already made.
    return QueryPointerOn(display, static_cast<::Window>(id), screenX, screenY, x, y) && !trap.Failed();
}

bool MoveShownPointer(const std::string& name, int32_t x, int32_t y)
{
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return false;
    XErrorTrap trap(display);
    // No source window makes the move unconditional, and the root as destination makes x and y
    // screen positions.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    return !trap.Failed();
}

bool MoveShownWindow(const std::string& name, uint64_t id, int32_t x, int32_t y)
{
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return false;
    XErrorTrap trap(display);
    XMoveWindow(display, static_cast<::Window>(id), x, y);
    return !trap.Failed();
}

uint64_t X11WindowId(WindowHandle window)
{
    return X11WindowOf(NativeWindow(window));
}

namespace
{
// The whole of a window's picture; out is untouched on failure. A window (not the root) must be shown.
bool GrabDrawable(Display* display, ::Window drawable, bool mustBeViewable, std::vector<uint32_t>& out,
                  int32_t& width, int32_t& height)
{
    // The trap's first round trip also waits until every picture sent so far has reached the server.
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, drawable, &attributes) == 0 || trap.Failed())
        return false;
    if (mustBeViewable &&
        (attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0))
        return false;
    // The server refuses this read for a window that reaches off the screen; that error lands in
    // the trap.
    XImage* image = XGetImage(display, drawable, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr || trap.Failed())
    {
        // An image can exist although the trap noted an error, and it must still be freed.
        if (image != nullptr)
            XDestroyImage(image);
        return false;
    }
    // Converted into a vector of its own and moved out only at the end, which keeps the promise
    // that out is untouched on failure.
    std::vector<uint32_t> pixels;
    const bool converted = ConvertImage(*image, attributes.width, attributes.height, pixels);
    XDestroyImage(image);
    if (!converted)
        return false;
    out = std::move(pixels);
    width = attributes.width;
    height = attributes.height;
    return true;
}
} // namespace

bool CaptureScreenPixels(const std::string& name, std::vector<uint32_t>& out, int32_t& width, int32_t& height)
{
    Connection connection(name);
    Display* display = connection.Get();
    if (display == nullptr)
        return false;
    return GrabDrawable(display, DefaultRootWindow(display), false, out, width, height);
}

bool CaptureWindowPixels(WindowHandle window, std::vector<uint32_t>& out, int32_t& width, int32_t& height)
{
    X11Handles x;
    // Fails when SDL does not run on X11. The display belongs to SDL, so it is not closed here.
    if (!X11HandlesOf(static_cast<SDL_Window*>(NativeWindow(window)), x))
        return false;
    return GrabDrawable(static_cast<Display*>(x.display), x.window, true, out, width, height);
}

} // namespace plat
