#include "platform/MessageBox.h"

#include "platform/EventTranslate.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>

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

BoxAnswer ShowWithSdl(WindowHandle parent, const BoxRecord& record)
{
    const std::string text = Cp1252ToUtf8(record.text);
    const std::string caption = Cp1252ToUtf8(record.caption);
    SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         static_cast<int>(BoxAnswer::Ok), "OK"},
    };
    SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::Yes), "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::No), "No"},
    };
    SDL_MessageBoxData data{};
    switch (record.icon)
    {
    case BoxIcon::Error:
        data.flags = SDL_MESSAGEBOX_ERROR;
        break;
    case BoxIcon::Warning:
        data.flags = SDL_MESSAGEBOX_WARNING;
        break;
    default:
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    data.window = static_cast<SDL_Window*>(NativeWindow(parent));
    data.title = caption.c_str();
    data.message = text.c_str();
    if (record.buttons == BoxButtons::YesNo)
        data.numbuttons = 2, data.buttons = yesNo;
    else
        data.numbuttons = 1, data.buttons = ok;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
    {
        fprintf(stderr, "%s: %s (the box could not be shown: %s)\n", caption.c_str(), text.c_str(),
                SDL_GetError());
        return BoxAnswer::Failed;
    }
    // Closing the box without a button answers as Escape would.
    if (pressed < 0)
        return record.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    return static_cast<BoxAnswer>(pressed);
}

BoxAnswer ShowOnMainThread(WindowHandle parent, BoxRecord record)
{
    record.shownOnMainThread = true;
    if (MessageBoxRecorder* recorder = gRecorder.load())
        return recorder->Answer(record);
    return ShowWithSdl(parent, record);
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

MessageBoxRecorder::MessageBoxRecorder(BoxAnswer answer) : mAnswer(answer)
{
    gRecorder.store(this);
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBoxRecorder* self = this;
    gRecorder.compare_exchange_strong(self, nullptr);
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
