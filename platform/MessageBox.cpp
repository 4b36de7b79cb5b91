#include "platform/MessageBox.h"

#include "platform/EventTranslate.h"
#include "platform/Files.h"
#include "platform/Spawn.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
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

// The box itself runs in a process of its own: SDL's X11 box forks, and a fork of this busy process
// (GL, audio and loader threads) may hang before the box is drawn; a box in our own process would also keep
// the pump, and with it SIGTERM, waiting. The box process is this executable started again with these
// arguments; it ends with the answer as its exit status.
constexpr const char* kBoxSwitch = "--message-box";
constexpr int kBoxNotShown = 0;
// Longer texts are cut: one argument may hold at most 128 KiB.
constexpr size_t kMaxBoxText = 64 * 1024;
// How often the wait for the answer looks for the session's end.
constexpr useconds_t kBoxPollMicroseconds = 10000;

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

// In the box process: texts are UTF-8 already.
int ShowWithSdl(const char* buttons, const char* icon, const char* caption, const char* text)
{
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
    data.message = text;
    if (askYesNo)
        data.numbuttons = 2, data.buttons = yesNo;
    else
        data.numbuttons = 1, data.buttons = ok;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
    {
        fprintf(stderr, "%s: %s (the box could not be shown: %s)\n", caption, text, SDL_GetError());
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
// the game (no log, no settings). argv: program, switch, parent pid, buttons, icon, caption, text.
__attribute__((constructor(101))) void RunBoxProcessIfAsked(int argc, char** argv, char**)
{
    if (argc != 7 || argv == nullptr || strcmp(argv[1], kBoxSwitch) != 0)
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
    const int answer = ShowWithSdl(argv[3], argv[4], argv[5], argv[6]);
    _exit(answer);
}

// True once the session is asked to end (SIGTERM, SIGINT): SDL turns the signal into its quit event, which
// stays queued for the window layer.
bool TerminationRequested()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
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

BoxAnswer ShowInBoxProcess(const BoxRecord& record)
{
    std::string program = ExecutablePath();
    if (program.empty())
        program = "box";
    std::string boxSwitch = kBoxSwitch;
    std::string parent = std::to_string(getpid());
    std::string buttons = ButtonsName(record.buttons);
    std::string icon = IconName(record.icon);
    std::string caption = Cp1252ToUtf8(record.caption.substr(0, kMaxBoxText));
    std::string text = Cp1252ToUtf8(record.text.substr(0, kMaxBoxText));
    char* argv[] = {program.data(), boxSwitch.data(), parent.data(), buttons.data(),
                    icon.data(),    caption.data(),   text.data(),   nullptr};
    // Its own process group, so that the whole box goes when the game must end.
    pid_t pid = 0;
    const int error = SpawnClean("/proc/self/exe", false, argv, true, &pid);
    if (error != 0)
    {
        fprintf(stderr, "%s: %s (the box could not be shown: %s)\n", caption.c_str(), text.c_str(),
                strerror(error));
        return BoxAnswer::Failed;
    }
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
            return BoxAnswer::Failed;
        }
        usleep(kBoxPollMicroseconds);
    }
    // A box process that ended without an answer of its own (it could not start) loses no text either.
    if (!WIFEXITED(status) ||
        (WEXITSTATUS(status) != kBoxNotShown && AnswerOfStatus(status) == BoxAnswer::Failed))
        fprintf(stderr, "%s: %s (the box ended without an answer)\n", caption.c_str(), text.c_str());
    return AnswerOfStatus(status);
}

// The parent is not passed on: another process cannot take our window as its owner.
BoxAnswer ShowOnMainThread(WindowHandle, BoxRecord record)
{
    record.shownOnMainThread = true;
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
