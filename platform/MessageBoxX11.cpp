#include "platform/MessageBoxX11.h"

// Ours before the X headers: their None and Status macros would clash with the names in these.
#include "platform/EventTranslate.h"
#include "platform/MessageBox.h"
#include "platform/X11Handles.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace plat
{

uint64_t X11WindowOf(void* sdlWindow)
{
    X11Handles x;
    return X11HandlesOf(static_cast<SDL_Window*>(sdlWindow), x) ? static_cast<uint64_t>(x.window) : 0;
}

namespace
{

// The nearest ASCII of the characters the box's texts hold beyond ASCII, all of them cp1252's (the engine's
// texts): U+00A0 to U+00FF, then the rest. Constants only: the box runs before any static object is built.
constexpr const char* kLatin1Ascii[96] = {
    " ", "!",  "c", "GBP", "?", "JPY", "|",  "?", "\"", "(C)", "a", "<<", "-",   "-",   "(R)", "-",
    "o", "+-", "2", "3",   "'", "u",   "?",  ".", ",",  "1",   "o", ">>", "1/4", "1/2", "3/4", "?",
    "A", "A",  "A", "A",   "A", "A",   "AE", "C", "E",  "E",   "E", "E",  "I",   "I",   "I",   "I",
    "D", "N",  "O", "O",   "O", "O",   "O",  "x", "O",  "U",   "U", "U",  "U",   "Y",   "TH",  "ss",
    "a", "a",  "a", "a",   "a", "a",   "ae", "c", "e",  "e",   "e", "e",  "i",   "i",   "i",   "i",
    "d", "n",  "o", "o",   "o", "o",   "o",  "/", "o",  "u",   "u", "u",  "u",   "y",   "th",  "y",
};

struct Nearest
{
    uint32_t codePoint;
    const char* ascii;
};
constexpr Nearest kCp1252Ascii[] = {
    {0x20AC, "EUR"}, {0x201A, ","}, {0x0192, "f"}, {0x201E, "\""}, {0x2026, "..."}, {0x2020, "+"},
    {0x2021, "+"},   {0x02C6, "^"}, {0x2030, "%"}, {0x0160, "S"},  {0x2039, "<"},   {0x0152, "OE"},
    {0x017D, "Z"},   {0x2018, "'"}, {0x2019, "'"}, {0x201C, "\""}, {0x201D, "\""},  {0x2022, "*"},
    {0x2013, "-"},   {0x2014, "-"}, {0x02DC, "~"}, {0x2122, "TM"}, {0x0161, "s"},   {0x203A, ">"},
    {0x0153, "oe"},  {0x017E, "z"}, {0x0178, "Y"},
};

} // namespace

std::string DrawableBoxText(const std::string& utf8, BoxRepertoire repertoire)
{
    if (repertoire == BoxRepertoire::Unicode)
        return utf8;
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size())
    {
        const size_t start = i;
        uint32_t cp = 0;
        if (!DecodeUtf8(utf8, i, cp))
        {
            out += '?';
            continue;
        }
        if (cp < 0x80 || (repertoire == BoxRepertoire::Latin1 && cp >= 0xA0 && cp <= 0xFF))
        {
            out.append(utf8, start, i - start);
            continue;
        }
        const char* ascii = "?";
        if (cp >= 0xA0 && cp <= 0xFF)
            ascii = kLatin1Ascii[cp - 0xA0];
        for (const Nearest& n : kCp1252Ascii)
            if (n.codePoint == cp)
                ascii = n.ascii;
        out += ascii;
    }
    return out;
}

namespace
{

// Pixels.
constexpr int kMargin = 20;              // round the text
constexpr int kPreferredTextWidth = 520; // a line reads best below this
constexpr int kScreenMargin = 32;        // kept free round the box on the screen
constexpr int kMinBoxWidth = 240;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonPadding = 16; // beside a button's label
constexpr int kButtonGap = 10;
constexpr int kBandPadding = 12; // round the buttons in their band

constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kBand = 0xF0F0F0;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kFace = 0xE1E1E1;
constexpr uint32_t kEdge = 0xADADAD;
constexpr uint32_t kHotFace = 0xE5F1FB;
constexpr uint32_t kDownFace = 0xCCE4F7;
constexpr uint32_t kFocusEdge = 0x0078D7;

// Plain values only: this runs before the program's static objects are built.
int gXErrors = 0;

int CountXError(Display*, XErrorEvent*)
{
    ++gXErrors;
    return 0;
}

// The display went away under the box: no answer, which the game reads as a box that was not shown.
int EndOnLostDisplay(Display*)
{
    _exit(0);
}

struct Button
{
    const char* label;
    int answer;
    int x, y, width, height;
};

struct Box
{
    Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    ::Window window = 0;
    Pixmap back = 0;
    GC gc = nullptr;
    XFontSet font = nullptr;
    BoxRepertoire repertoire = BoxRepertoire::Ascii;
    int ascent = 0;
    int lineHeight = 0;
    std::vector<std::string> lines;
    int width = 0;
    int height = 0;
    int bandTop = 0;
    std::vector<Button> buttons;
    int escapeAnswer = 0;
    int focused = 0;  // the button the keyboard answers with
    int hot = -1;     // the button under the pointer
    int pressed = -1; // the button the left button went down on
    Atom deleteWindow = 0;
    struct
    {
        unsigned long paper, band, ink, face, edge, hotFace, downFace, focusEdge;
    } colours{};

    unsigned long Allocate(uint32_t rgb) const
    {
        XColor colour{};
        colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
        colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
        colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display, DefaultColormap(display, screen), &colour) == 0)
            return rgb == kInk || rgb == kFocusEdge ? BlackPixel(display, screen)
                                                    : WhitePixel(display, screen);
        return colour.pixel;
    }
    int Measure(const std::string& text) const
    {
        return Xutf8TextEscapement(font, text.data(), static_cast<int>(text.size()));
    }
    int ButtonAt(int x, int y) const
    {
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const Button& b = buttons[i];
            if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// What a font set draws right. The locale sends each character to the first of its character sets that
// holds it, whether or not a font was found for that set, and a set without one draws the character's
// code there in another font: junk ("!D" for an ellipsis, its JIS X 0208 code in a Latin font). So with a
// set missing, only what lies in a set found for certain is drawn as it is: ASCII, and Latin-1, which every
// UTF-8 locale sends to ISO 8859-1 first. A locale that is not UTF-8 encodes ASCII alone for certain.
BoxRepertoire RepertoireOf(XFontSet set, int missingCount)
{
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || strcmp(codeset, "UTF-8") != 0)
        return BoxRepertoire::Ascii;
    if (missingCount == 0)
        return BoxRepertoire::Unicode;
    XFontStruct** fonts = nullptr;
    char** names = nullptr;
    const int count = XFontsOfFontSet(set, &fonts, &names);
    static const char kLatin1[] = "-iso8859-1";
    const size_t suffix = sizeof kLatin1 - 1;
    for (int i = 0; i < count; ++i)
    {
        const size_t length = names[i] != nullptr ? strlen(names[i]) : 0;
        if (length >= suffix && strcasecmp(names[i] + length - suffix, kLatin1) == 0)
            return BoxRepertoire::Latin1;
    }
    return BoxRepertoire::Ascii;
}

XFontSet LoadFont(Display* display, BoxRepertoire& repertoire)
{
    // A proportional face at 12 points where the server has one, for every character set the locale
    // needs; the server's own fixed font at the least.
    static const char* const kFonts[] = {
        "-*-helvetica-medium-r-normal--*-120-*-*-p-*-*-*,-*-*-medium-r-normal--*-120-*-*-p-*-*-*,"
        "-*-*-medium-r-normal--*-120-*-*-*-*-*-*,-misc-fixed-medium-r-*--*-*-*-*-*-*-*-*",
        "fixed",
    };
    for (const char* name : kFonts)
    {
        char** missing = nullptr;
        int count = 0;
        char* drawnForMissing = nullptr;
        XFontSet set = XCreateFontSet(display, name, &missing, &count, &drawnForMissing);
        if (missing != nullptr)
            XFreeStringList(missing);
        if (set != nullptr)
        {
            repertoire = RepertoireOf(set, count);
            return set;
        }
    }
    return nullptr;
}

// Cuts the last line so that it ends in an ellipsis within the width; ASCII, which every font draws.
void EndWithEllipsis(const Box& box, std::string& line, int maxWidth)
{
    static const char kEllipsis[] = "...";
    while (!line.empty() && box.Measure(line + kEllipsis) > maxWidth)
    {
        line.pop_back();
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
            line.pop_back();
    }
    line += kEllipsis;
}

void Layout(Box& box, const X11Box& spec)
{
    const int screenWidth = DisplayWidth(box.display, box.screen);
    const int screenHeight = DisplayHeight(box.display, box.screen);
    const int maxText =
        std::max(120, std::min(kPreferredTextWidth, screenWidth - 2 * kScreenMargin - 2 * kMargin));
    box.lines = WrapBoxText(DrawableBoxText(spec.text, box.repertoire), maxText,
                            [&box](const std::string& s) { return box.Measure(s); });
    if (box.lines.empty())
        box.lines.emplace_back();

    const int buttonHeight = box.lineHeight + 10;
    const int band = buttonHeight + 2 * kBandPadding;
    // A text taller than the screen shows what fits; the buttons always show.
    const int roomForLines = (screenHeight - 2 * kScreenMargin - band - 2 * kMargin) / box.lineHeight;
    const size_t maxLines = static_cast<size_t>(std::max(1, roomForLines));
    if (box.lines.size() > maxLines)
    {
        box.lines.resize(maxLines);
        EndWithEllipsis(box, box.lines.back(), maxText);
    }
    int textWidth = 0;
    for (const std::string& line : box.lines)
        textWidth = std::max(textWidth, box.Measure(line));

    if (spec.yesNo)
    {
        box.buttons = {{"Yes", static_cast<int>(BoxAnswer::Yes), 0, 0, 0, 0},
                       {"No", static_cast<int>(BoxAnswer::No), 0, 0, 0, 0}};
        box.escapeAnswer = static_cast<int>(BoxAnswer::No);
    }
    else
    {
        box.buttons = {{"OK", static_cast<int>(BoxAnswer::Ok), 0, 0, 0, 0}};
        box.escapeAnswer = static_cast<int>(BoxAnswer::Ok);
    }
    int buttonsWidth = 0;
    for (Button& b : box.buttons)
    {
        b.width = std::max(kButtonMinWidth, box.Measure(b.label) + 2 * kButtonPadding);
        b.height = buttonHeight;
        buttonsWidth += b.width + (buttonsWidth > 0 ? kButtonGap : 0);
    }
    box.width = std::max({textWidth + 2 * kMargin, buttonsWidth + 2 * kBandPadding, kMinBoxWidth});
    box.height = 2 * kMargin + static_cast<int>(box.lines.size()) * box.lineHeight + band;
    box.bandTop = box.height - band;
    // Right-aligned in the band, as on the system the game was made for.
    int x = box.width - kBandPadding - buttonsWidth;
    for (Button& b : box.buttons)
    {
        b.x = x;
        b.y = box.bandTop + kBandPadding;
        x += b.width + kButtonGap;
    }
}

// Over the middle of the owner, a little above its centre; the screen's middle without one, and where the
// box would not lie wholly on the screen over the owner (never pushed against the screen's edge).
void Place(const Box& box, uint64_t owner, int& x, int& y)
{
    const int screenWidth = DisplayWidth(box.display, box.screen);
    const int screenHeight = DisplayHeight(box.display, box.screen);
    int areaX = 0;
    int areaY = 0;
    int areaWidth = screenWidth;
    int areaHeight = screenHeight;
    if (owner != 0)
    {
        XWindowAttributes attributes;
        ::Window child = 0;
        int ownerX = 0;
        int ownerY = 0;
        const int errors = gXErrors;
        if (XGetWindowAttributes(box.display, static_cast<::Window>(owner), &attributes) != 0 &&
            XTranslateCoordinates(box.display, static_cast<::Window>(owner), box.root, 0, 0, &ownerX, &ownerY,
                                  &child) != 0 &&
            gXErrors == errors)
        {
            areaX = ownerX;
            areaY = ownerY;
            areaWidth = attributes.width;
            areaHeight = attributes.height;
        }
    }
    x = areaX + (areaWidth - box.width) / 2;
    y = areaY + (areaHeight - box.height) / 3;
    if (x < 0 || y < 0 || x + box.width > screenWidth || y + box.height > screenHeight)
    {
        x = (screenWidth - box.width) / 2;
        y = (screenHeight - box.height) / 3;
    }
    // A box larger than the screen shows its top left.
    x = std::clamp(x, 0, std::max(0, screenWidth - box.width));
    y = std::clamp(y, 0, std::max(0, screenHeight - box.height));
}

void SetAtoms(Box& box, const char* property, const std::vector<const char*>& names)
{
    std::vector<Atom> atoms;
    for (const char* name : names)
        atoms.push_back(XInternAtom(box.display, name, False));
    XChangeProperty(box.display, box.window, XInternAtom(box.display, property, False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

bool OwnerExists(Display* display, uint64_t owner)
{
    if (owner == 0)
        return false;
    XWindowAttributes attributes;
    const int errors = gXErrors;
    const bool found = XGetWindowAttributes(display, static_cast<::Window>(owner), &attributes) != 0;
    XSync(display, False);
    return found && gXErrors == errors;
}

void CreateWindow(Box& box, const X11Box& spec)
{
    Display* display = box.display;
    const bool owned = OwnerExists(display, spec.owner);
    int x = 0;
    int y = 0;
    Place(box, owned && spec.overOwner ? spec.owner : 0, x, y);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = box.colours.band;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | StructureNotifyMask |
                            FocusChangeMask;
    box.window = XCreateWindow(display, box.root, x, y, static_cast<unsigned>(box.width),
                               static_cast<unsigned>(box.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &attributes);

    XSizeHints* size = XAllocSizeHints();
    XWMHints* hints = XAllocWMHints();
    XClassHint* names = XAllocClassHint();
    char className[] = "MoppletPrime";
    char resourceName[] = "mopplet-prime-box";
    if (size != nullptr)
    {
        size->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->width = size->min_width = size->max_width = box.width;
        size->height = size->min_height = size->max_height = box.height;
    }
    if (hints != nullptr)
    {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
    }
    if (names != nullptr)
    {
        names->res_name = resourceName;
        names->res_class = className;
    }
    Xutf8SetWMProperties(display, box.window, spec.caption, spec.caption, nullptr, 0, size, hints, names);
    XFree(size);
    XFree(hints);
    XFree(names);
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec.caption),
                    static_cast<int>(strlen(spec.caption)));
    SetAtoms(box, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    // A title and a close box, as a box has; nothing to minimise or maximise. The Motif hints: functions
    // move and close, decorations border, title and menu.
    const long motif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, box.window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    if (owned)
    {
        // The window manager keeps a transient above the window it belongs to, and a modal one takes the
        // input the window would get.
        XSetTransientForHint(display, box.window, static_cast<::Window>(spec.owner));
        SetAtoms(box, "_NET_WM_STATE", {"_NET_WM_STATE_MODAL"});
    }
    const long pid = getpid();
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    box.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, box.window, &box.deleteWindow, 1);

    box.back = XCreatePixmap(display, box.window, static_cast<unsigned>(box.width),
                             static_cast<unsigned>(box.height),
                             static_cast<unsigned>(DefaultDepth(display, box.screen)));
    box.gc = XCreateGC(display, box.window, 0, nullptr);
    XMapRaised(display, box.window);
}

void Frame(const Box& box, int x, int y, int width, int height, unsigned long pixel, int thickness)
{
    XSetForeground(box.display, box.gc, pixel);
    for (int i = 0; i < thickness; ++i)
        XDrawRectangle(box.display, box.back, box.gc, x + i, y + i, static_cast<unsigned>(width - 1 - 2 * i),
                       static_cast<unsigned>(height - 1 - 2 * i));
}

void Draw(const Box& box)
{
    Display* display = box.display;
    XSetForeground(display, box.gc, box.colours.paper);
    XFillRectangle(display, box.back, box.gc, 0, 0, static_cast<unsigned>(box.width),
                   static_cast<unsigned>(box.bandTop));
    XSetForeground(display, box.gc, box.colours.band);
    XFillRectangle(display, box.back, box.gc, 0, box.bandTop, static_cast<unsigned>(box.width),
                   static_cast<unsigned>(box.height - box.bandTop));
    XSetForeground(display, box.gc, box.colours.ink);
    for (size_t i = 0; i < box.lines.size(); ++i)
    {
        const std::string& line = box.lines[i];
        Xutf8DrawString(display, box.back, box.font, box.gc, kMargin,
                        kMargin + box.ascent + static_cast<int>(i) * box.lineHeight, line.data(),
                        static_cast<int>(line.size()));
    }
    for (size_t i = 0; i < box.buttons.size(); ++i)
    {
        const Button& b = box.buttons[i];
        const int index = static_cast<int>(i);
        const bool down = box.pressed == index && box.hot == index;
        XSetForeground(display, box.gc,
                       down ? box.colours.downFace
                            : (box.hot == index ? box.colours.hotFace : box.colours.face));
        XFillRectangle(display, box.back, box.gc, b.x, b.y, static_cast<unsigned>(b.width),
                       static_cast<unsigned>(b.height));
        if (box.focused == index)
            Frame(box, b.x, b.y, b.width, b.height, box.colours.focusEdge, 2);
        else
            Frame(box, b.x, b.y, b.width, b.height,
                  box.hot == index ? box.colours.focusEdge : box.colours.edge, 1);
        const std::string label = b.label;
        XSetForeground(display, box.gc, box.colours.ink);
        Xutf8DrawString(display, box.back, box.font, box.gc, b.x + (b.width - box.Measure(label)) / 2,
                        b.y + (b.height - box.lineHeight) / 2 + box.ascent, label.data(),
                        static_cast<int>(label.size()));
    }
    XCopyArea(display, box.back, box.window, box.gc, 0, 0, static_cast<unsigned>(box.width),
              static_cast<unsigned>(box.height), 0, 0);
    XFlush(display);
}

// Until a button, a key or the window manager's close answers.
int Run(Box& box)
{
    Display* display = box.display;
    const int count = static_cast<int>(box.buttons.size());
    // A key answers when it is released after being pressed in the box: a key already held when the box
    // came up (the one that brought it) does not.
    KeySym pressedKey = NoSymbol;
    for (;;)
    {
        XEvent e;
        XNextEvent(display, &e);
        if (e.xany.window != box.window)
            continue;
        bool draw = false;
        switch (e.type)
        {
        case Expose:
            draw = e.xexpose.count == 0;
            break;
        case MapNotify:
            // Without a window manager nobody else gives the box the keyboard.
            XSetInputFocus(display, box.window, RevertToParent, CurrentTime);
            break;
        case FocusOut:
            draw = box.pressed >= 0;
            box.pressed = -1;
            break;
        case MotionNotify:
        {
            const int hot = box.ButtonAt(e.xmotion.x, e.xmotion.y);
            draw = hot != box.hot;
            box.hot = hot;
            break;
        }
        case LeaveNotify:
            draw = box.hot >= 0;
            box.hot = -1;
            break;
        case ButtonPress:
            if (e.xbutton.button == Button1)
            {
                box.pressed = box.ButtonAt(e.xbutton.x, e.xbutton.y);
                box.hot = box.pressed;
                draw = true;
            }
            break;
        case ButtonRelease:
            if (e.xbutton.button == Button1)
            {
                if (box.pressed >= 0 && box.ButtonAt(e.xbutton.x, e.xbutton.y) == box.pressed)
                    return box.buttons[static_cast<size_t>(box.pressed)].answer;
                box.pressed = -1;
                draw = true;
            }
            break;
        case KeyPress:
        {
            const KeySym key = XLookupKeysym(&e.xkey, 0);
            pressedKey = key;
            const bool back =
                key == XK_ISO_Left_Tab || key == XK_Left || (key == XK_Tab && (e.xkey.state & ShiftMask));
            if (back || key == XK_Tab || key == XK_Right)
            {
                box.focused = (box.focused + (back ? count - 1 : 1)) % count;
                draw = true;
            }
            break;
        }
        case KeyRelease:
        {
            const KeySym key = XLookupKeysym(&e.xkey, 0);
            if (key != pressedKey)
                break;
            pressedKey = NoSymbol;
            if (key == XK_Return || key == XK_KP_Enter || key == XK_space)
                return box.buttons[static_cast<size_t>(box.focused)].answer;
            if (key == XK_Escape)
                return box.escapeAnswer;
            if (count == 2 && (key == XK_y || key == XK_n))
                return static_cast<int>(key == XK_y ? BoxAnswer::Yes : BoxAnswer::No);
            break;
        }
        case ClientMessage:
            if (e.xclient.format == 32 && static_cast<Atom>(e.xclient.data.l[0]) == box.deleteWindow)
                return box.escapeAnswer;
            break;
        default:
            break;
        }
        if (draw)
            Draw(box);
    }
}

} // namespace

int ShowX11Box(const X11Box& spec)
{
    // The box process is ours alone: the locale decides which characters the font set draws.
    if (setlocale(LC_ALL, "") == nullptr || !XSupportsLocale())
        setlocale(LC_ALL, "C");
    Box box;
    box.display = XOpenDisplay(nullptr);
    if (box.display == nullptr)
        return kX11BoxUnavailable;
    XSetErrorHandler(CountXError);
    XSetIOErrorHandler(EndOnLostDisplay);
    box.screen = DefaultScreen(box.display);
    box.root = RootWindow(box.display, box.screen);
    box.font = LoadFont(box.display, box.repertoire);
    if (box.font == nullptr)
    {
        XCloseDisplay(box.display);
        return kX11BoxUnavailable;
    }
    const XFontSetExtents* extents = XExtentsOfFontSet(box.font);
    box.ascent = -extents->max_logical_extent.y;
    box.lineHeight = std::max(1, static_cast<int>(extents->max_logical_extent.height));
    box.colours = {box.Allocate(kPaper),    box.Allocate(kBand),     box.Allocate(kInk),
                   box.Allocate(kFace),     box.Allocate(kEdge),     box.Allocate(kHotFace),
                   box.Allocate(kDownFace), box.Allocate(kFocusEdge)};
    Layout(box, spec);
    CreateWindow(box, spec);
    const int answer = Run(box);
    XFreeGC(box.display, box.gc);
    XFreePixmap(box.display, box.back);
    XDestroyWindow(box.display, box.window);
    XFreeFontSet(box.display, box.font);
    XCloseDisplay(box.display);
    return answer;
}

} // namespace plat
