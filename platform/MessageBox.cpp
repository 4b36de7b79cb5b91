#include "platform/MessageBox.h"

#include "platform/EventTranslate.h"
#include "platform/Files.h"
#include "platform/MessageBoxX11.h"
#include "platform/Spawn.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat
{
namespace
{

struct Request
{
    BoxRecord record;
    WindowHandle parent = WindowHandle::None;
    BoxAnswer answer = BoxAnswer::Failed;
    bool done = false;
};

std::mutex gBoxMutex;
std::condition_variable gBoxDone;
std::deque<Request*> gPending;
bool gStopped = true; // until the video (and with it the pump) starts
std::atomic<MessageBoxRecorder*> gRecorder{nullptr};
std::atomic<uint32_t> gBeeps{0};
std::atomic<BeepHandler> gBeepHandler{nullptr};
std::atomic<bool> gTerminating{false};
std::atomic<BoxNoteSink> gBoxNoteSink{nullptr};

// The box itself runs in a process of its own: a fork of this busy process (GL, audio and loader threads)
// may hang before the box is drawn, and a box in our own process would also keep the pump, and with it
// SIGTERM, waiting. The box process is this executable started again with these arguments; it ends with
// the answer as its exit status. On X11 it draws the box itself; elsewhere SDL's box shows it.
constexpr const char* kBoxSwitch = "--message-box";
constexpr int kBoxNotShown = 0;
// Longer texts are cut: one argument may hold at most 128 KiB.
constexpr size_t kMaxBoxText = 64 * 1024;
// How often the wait for the answer looks for the session's end and for the owner being uncovered.
constexpr useconds_t kBoxPollMicroseconds = 10000;
// SDL's box does not wrap: its lines are broken here at this many characters.
constexpr int32_t kSdlBoxColumns = 72;

std::mutex gRepaintMutex;
std::function<void()> gRepaint;

const char* ButtonsName(BoxButtons buttons)
{
    return buttons == BoxButtons::YesNo ? "yesno" : "ok";
}

const char* IconName(BoxIcon icon)
{
    switch (icon)
    {
    case BoxIcon::Error:
        return "error";
    case BoxIcon::Warning:
        return "warning";
    case BoxIcon::Information:
        return "information";
    default:
        return "none";
    }
}

int32_t CountCharacters(const std::string& utf8)
{
    int32_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// In the box process: texts are UTF-8 already.
int ShowWithSdl(const char* buttons, const char* icon, const char* caption, const char* unwrapped)
{
    const std::vector<std::string> lines = WrapBoxText(unwrapped, kSdlBoxColumns, CountCharacters);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         static_cast<int>(BoxAnswer::Ok), "OK"},
    };
    SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::Yes), "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::No), "No"},
    };
    const bool askYesNo = strcmp(buttons, "yesno") == 0;
    SDL_MessageBoxData data{};
    if (strcmp(icon, "error") == 0)
        data.flags = SDL_MESSAGEBOX_ERROR;
    else if (strcmp(icon, "warning") == 0)
        data.flags = SDL_MESSAGEBOX_WARNING;
    else
        data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = caption;
    data.message = text.c_str();
    if (askYesNo)
        data.numbuttons = 2, data.buttons = yesNo;
    else
        data.numbuttons = 1, data.buttons = ok;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
    {
        fprintf(stderr, "%s: %s (the box could not be shown: %s)\n", caption, unwrapped, SDL_GetError());
        return kBoxNotShown;
    }
    // Closing the box without a button answers as Escape would.
    if (pressed < 0)
        return static_cast<int>(askYesNo ? BoxAnswer::No : BoxAnswer::Ok);
    return pressed;
}

// The box process and whatever SDL starts for it share one process group; ending the group ends the box.
void EndBoxGroup(int)
{
    kill(0, SIGKILL);
}

// Runs before any of this program's own static objects are built, so the box process touches nothing of
// the game (no log, no settings). argv: program, switch, parent pid, owner (an X window id, 0 for none),
// placement ("owner" over it, "screen" in the screen's middle), buttons, icon, caption, text.
__attribute__((constructor(101))) void RunBoxProcessIfAsked(int argc, char** argv, char**)
{
    if (argc != 9 || argv == nullptr || strcmp(argv[1], kBoxSwitch) != 0)
        return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = EndBoxGroup;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    // The box goes when the game goes, however it ends; a game gone already is caught by the check.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (std::to_string(getppid()) != argv[2])
        _exit(kBoxNotShown);
    X11Box box;
    box.owner = strtoull(argv[3], nullptr, 10);
    box.overOwner = strcmp(argv[4], "owner") == 0;
    box.yesNo = strcmp(argv[5], "yesno") == 0;
    box.caption = argv[7];
    box.text = argv[8];
    int answer = ShowX11Box(box);
    if (answer == kX11BoxUnavailable)
        answer = ShowWithSdl(argv[5], argv[6], argv[7], argv[8]);
    _exit(answer);
}

// True once the session is asked to end (SIGTERM, SIGINT): SDL turns the signal into its quit event, which
// stays queued for the window layer. Main thread.
bool TerminationRequested()
{
    if (gTerminating.load())
        return true;
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT) != SDL_TRUE)
        return false;
    NoteTermination();
    return true;
}

// What a box would have said, on one line: its own line breaks are only its layout.
void NoteUnshownBox(const BoxRecord& record, const char* why)
{
    std::string line = std::string(why) + ": " + Cp1252ToUtf8(record.caption) + ": ";
    const std::string text = Cp1252ToUtf8(record.text);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    fprintf(stderr, "%s\n", line.c_str());
    if (const BoxNoteSink sink = gBoxNoteSink.load())
        sink(line.c_str());
}

constexpr const char* kNotShown = "The game is ending: a box is not shown";
constexpr const char* kTakenDown = "The game is ending: a box is taken down";

// A box asked for once the session is to end answers as the safe choice would.
BoxAnswer SafeAnswer(BoxButtons buttons)
{
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

BoxAnswer AnswerOfStatus(int status)
{
    if (!WIFEXITED(status))
        return BoxAnswer::Failed;
    switch (WEXITSTATUS(status))
    {
    case static_cast<int>(BoxAnswer::Ok):
        return BoxAnswer::Ok;
    case static_cast<int>(BoxAnswer::Yes):
        return BoxAnswer::Yes;
    case static_cast<int>(BoxAnswer::No):
        return BoxAnswer::No;
    default:
        return BoxAnswer::Failed;
    }
}

// While a box is up the pump does not run: what uncovers its owner is noted as SDL reads it (the event
// stays queued for the pump) and the owner's last picture is shown again.
struct ExposeWatch
{
    uint32_t window = 0;
    std::atomic<bool> exposed{false};
};

int NoteExpose(void* data, SDL_Event* event)
{
    ExposeWatch* watch = static_cast<ExposeWatch*>(data);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED &&
        event->window.windowID == watch->window)
        watch->exposed = true;
    return 0;
}

void RepaintOwner()
{
    std::function<void()> repaint;
    {
        std::lock_guard<std::mutex> lock(gRepaintMutex);
        repaint = gRepaint;
    }
    if (repaint)
        repaint();
}

// The box keeps the mouse while it is up: a capture of ours would hold the pointer away from it (SDL's
// own boxes let go of it too), and what was clicked or typed on the owner meanwhile is dropped, as for a
// window a box disables. Over the owner the pointer is the system's arrow, the one a window that is not
// active shows, and the owner shows its picture without a cursor the program drew into it.
class OwnerHeld
{
public:
    explicit OwnerHeld(SDL_Window* owner) : mOwner(owner)
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return;
        if (owner != nullptr && (SDL_GetWindowFlags(owner) & SDL_WINDOW_MOUSE_CAPTURE) != 0)
            SDL_CaptureMouse(SDL_FALSE);
        mCursor = SDL_GetCursor();
        SDL_SetCursor(SDL_GetDefaultCursor());
        mWatch.window = owner != nullptr ? SDL_GetWindowID(owner) : 0;
        SDL_AddEventWatch(NoteExpose, &mWatch);
        mWatching = true;
        if (owner != nullptr)
            RepaintOwner();
    }
    ~OwnerHeld()
    {
        if (!mWatching)
            return;
        SDL_DelEventWatch(NoteExpose, &mWatch);
        SDL_PumpEvents();
        // Releases stay, so that nothing held before the box is left held.
        for (const uint32_t type : {SDL_KEYDOWN, SDL_TEXTINPUT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL})
            SDL_FlushEvent(type);
        if (mCursor != nullptr)
            SDL_SetCursor(mCursor);
        if (GetCapture() != WindowHandle::None)
            SDL_CaptureMouse(SDL_TRUE);
    }
    OwnerHeld(const OwnerHeld&) = delete;
    OwnerHeld& operator=(const OwnerHeld&) = delete;

    // After SDL has read the display's events.
    void RepaintIfUncovered()
    {
        if (mOwner != nullptr && mWatch.exposed.exchange(false))
            RepaintOwner();
    }

private:
    SDL_Window* mOwner;
    SDL_Cursor* mCursor = nullptr;
    ExposeWatch mWatch;
    bool mWatching = false;
};

BoxAnswer ShowInBoxProcess(const BoxRecord& record)
{
    std::string program = ExecutablePath();
    if (program.empty())
        program = "box";
    SDL_Window* ownerWindow = static_cast<SDL_Window*>(NativeWindow(record.owner));
    std::string boxSwitch = kBoxSwitch;
    std::string parent = std::to_string(getpid());
    std::string owner = std::to_string(X11WindowOf(ownerWindow));
    std::string placement = record.overOwner ? "owner" : "screen";
    std::string buttons = ButtonsName(record.buttons);
    std::string icon = IconName(record.icon);
    std::string caption = Cp1252ToUtf8(record.caption.substr(0, kMaxBoxText));
    std::string text = Cp1252ToUtf8(record.text.substr(0, kMaxBoxText));
    char* argv[] = {program.data(), boxSwitch.data(), parent.data(),  owner.data(), placement.data(),
                    buttons.data(), icon.data(),      caption.data(), text.data(),  nullptr};
    // Its own process group, so that the whole box goes when the game must end.
    pid_t pid = 0;
    const int error = SpawnClean("/proc/self/exe", false, argv, true, &pid);
    if (error != 0)
    {
        fprintf(stderr, "%s: %s (the box could not be shown: %s)\n", caption.c_str(), text.c_str(),
                strerror(error));
        return BoxAnswer::Failed;
    }
    OwnerHeld held(ownerWindow);
    int status = 0;
    for (;;)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return BoxAnswer::Failed;
        if (TerminationRequested())
        {
            // The game ends as at any other time; the box does not stay behind.
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            NoteUnshownBox(record, kTakenDown);
            return BoxAnswer::Failed;
        }
        held.RepaintIfUncovered();
        usleep(kBoxPollMicroseconds);
    }
    // A box process that ended without an answer of its own (it could not start) loses no text either.
    if (!WIFEXITED(status) ||
        (WEXITSTATUS(status) != kBoxNotShown && AnswerOfStatus(status) == BoxAnswer::Failed))
        fprintf(stderr, "%s: %s (the box ended without an answer)\n", caption.c_str(), text.c_str());
    return AnswerOfStatus(status);
}

// The window asked for when it can be seen, else the game's window: a box belongs to a window in sight (a
// hidden or minimised owner would take the box out of sight with it).
WindowHandle BoxOwner(WindowHandle asked)
{
    for (const WindowHandle window : {asked, MainWindow()})
        if (window != WindowHandle::None && NativeWindow(window) != nullptr && CanBeSeen(window))
            return window;
    return WindowHandle::None;
}

// The graphics device gives the window its style (a frame, or full screen) once it shows the game; before
// that a start shows it as a bare square (the hardware test draws in it), no window to centre a box on.
bool ShowsTheGame(WindowHandle window)
{
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    if (sdl == nullptr)
        return false;
    const uint32_t flags = SDL_GetWindowFlags(sdl);
    return (flags & SDL_WINDOW_FULLSCREEN) != 0 || (flags & SDL_WINDOW_BORDERLESS) == 0;
}

BoxAnswer ShowOnMainThread(WindowHandle parent, BoxRecord record)
{
    if (TerminationRequested())
    {
        NoteUnshownBox(record, kNotShown);
        return SafeAnswer(record.buttons);
    }
    record.shownOnMainThread = true;
    record.owner = BoxOwner(parent);
    record.overOwner = ShowsTheGame(record.owner);
    if (MessageBoxRecorder* recorder = gRecorder.load())
        return recorder->Answer(record);
    return ShowInBoxProcess(record);
}

} // namespace

BoxAnswer ShowMessageBox(WindowHandle parent, const std::string& text, const std::string& caption,
                         BoxButtons buttons, BoxIcon icon)
{
    BoxRecord record;
    record.text = text;
    record.caption = caption;
    record.buttons = buttons;
    record.icon = icon;
    if (IsMainThread())
        return ShowOnMainThread(parent, record);
    if (gTerminating.load())
    {
        NoteUnshownBox(record, kNotShown);
        return SafeAnswer(buttons);
    }
    Request request;
    request.record = record;
    request.parent = parent;
    std::unique_lock<std::mutex> lock(gBoxMutex);
    if (gStopped)
    {
        fprintf(stderr, "%s: %s (no message pump to show it)\n", caption.c_str(), text.c_str());
        return BoxAnswer::Failed;
    }
    gPending.push_back(&request);
    gBoxDone.wait(lock, [&] { return request.done; });
    return request.answer;
}

void ServePendingMessageBoxes()
{
    if (!IsMainThread())
        return;
    for (;;)
    {
        Request* request;
        {
            std::lock_guard<std::mutex> lock(gBoxMutex);
            if (gPending.empty())
                return;
            request = gPending.front();
            gPending.pop_front();
        }
        const BoxAnswer answer = ShowOnMainThread(request->parent, request->record);
        {
            std::lock_guard<std::mutex> lock(gBoxMutex);
            request->answer = answer;
            request->done = true;
        }
        gBoxDone.notify_all();
    }
}

void StopServingMessageBoxes()
{
    {
        std::lock_guard<std::mutex> lock(gBoxMutex);
        gStopped = true;
        for (Request* request : gPending)
        {
            request->answer = BoxAnswer::Failed;
            request->done = true;
        }
        gPending.clear();
    }
    gBoxDone.notify_all();
}

void ResumeServingMessageBoxes()
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    gStopped = false;
    gTerminating = false;
}

void NoteTermination()
{
    gTerminating = true;
}

bool TerminationNoted()
{
    return gTerminating.load();
}

void ForgetTerminationForTests()
{
    gTerminating = false;
}

BoxNoteSink SetBoxNoteSink(BoxNoteSink sink)
{
    return gBoxNoteSink.exchange(sink);
}

void SetBoxRepaintHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(gRepaintMutex);
    gRepaint = std::move(handler);
}

namespace
{

bool StartsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// The end of the longest run of whole characters from `from` (at least one) that fits.
size_t FitCharacters(const std::string& line, size_t from, size_t to, int32_t maxWidth,
                     const BoxTextMeasure& measure)
{
    std::vector<size_t> ends;
    for (size_t i = from + 1; i <= to; ++i)
        if (i == to || StartsCharacter(line[i]))
            ends.push_back(i);
    // Each character is at least a pixel wide.
    if (ends.size() > static_cast<size_t>(maxWidth))
        ends.resize(static_cast<size_t>(maxWidth));
    size_t low = 0; // ends[low] is taken even when it does not fit
    size_t high = ends.size();
    while (high - low > 1)
    {
        const size_t middle = (low + high) / 2;
        if (measure(line.substr(from, ends[middle] - from)) <= maxWidth)
            low = middle;
        else
            high = middle;
    }
    return ends[low];
}

void WrapLine(const std::string& line, int32_t maxWidth, const BoxTextMeasure& measure,
              std::vector<std::string>& out)
{
    size_t pos = 0;
    const size_t size = line.size();
    if (size == 0)
        out.emplace_back();
    while (pos < size)
    {
        // Each character is at least a pixel wide: a longer rest does not fit.
        if (size - pos <= static_cast<size_t>(maxWidth) * 4 && measure(line.substr(pos)) <= maxWidth)
        {
            out.push_back(line.substr(pos));
            return;
        }
        // The last space before which the line fits.
        size_t cut = std::string::npos;
        for (size_t space = line.find(' ', pos + 1); space != std::string::npos;
             space = line.find(' ', space + 1))
        {
            if (line[space - 1] == ' ')
                continue;
            if (space - pos > static_cast<size_t>(maxWidth) * 4 ||
                measure(line.substr(pos, space - pos)) > maxWidth)
                break;
            cut = space;
        }
        if (cut != std::string::npos)
        {
            out.push_back(line.substr(pos, cut - pos));
            pos = cut;
        }
        else
        {
            // A word wider than the box alone: broken where it reaches the edge (spaces before it, which
            // only a line's start keeps, go with it).
            const size_t wordStart = line.find_first_not_of(' ', pos);
            if (wordStart == std::string::npos)
                return;
            size_t wordEnd = line.find(' ', wordStart);
            if (wordEnd == std::string::npos)
                wordEnd = size;
            const size_t end = FitCharacters(line, pos, wordEnd, maxWidth, measure);
            out.push_back(line.substr(pos, end - pos));
            pos = end;
        }
        while (pos < size && line[pos] == ' ')
            ++pos;
    }
}

} // namespace

std::vector<std::string> WrapBoxText(const std::string& utf8, int32_t maxWidth, const BoxTextMeasure& measure)
{
    std::vector<std::string> lines;
    maxWidth = std::max<int32_t>(maxWidth, 1);
    size_t start = 0;
    for (;;)
    {
        const size_t end = utf8.find('\n', start);
        std::string line = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::replace(line.begin(), line.end(), '\t', ' ');
        WrapLine(line, maxWidth, measure, lines);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

MessageBoxRecorder::MessageBoxRecorder(BoxAnswer answer)
    : mAnswer(answer), mPrevious(gRecorder.exchange(this))
{
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBoxRecorder* self = this;
    gRecorder.compare_exchange_strong(self, mPrevious);
}

ShownMessageBoxes::ShownMessageBoxes() : mPrevious(gRecorder.exchange(nullptr)) {}

ShownMessageBoxes::~ShownMessageBoxes()
{
    MessageBoxRecorder* none = nullptr;
    gRecorder.compare_exchange_strong(none, mPrevious);
}

void MessageBoxRecorder::SetAnswer(BoxAnswer answer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswer = answer;
}

std::vector<BoxRecord> MessageBoxRecorder::Records() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecords;
}

BoxAnswer MessageBoxRecorder::Answer(const BoxRecord& record)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.push_back(record);
    return mAnswer;
}

void Beep()
{
    gBeeps.fetch_add(1);
    if (BeepHandler handler = gBeepHandler.load())
        handler();
}

uint32_t BeepCount()
{
    return gBeeps.load();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    return gBeepHandler.exchange(handler);
}

} // namespace plat
