// Message boxes and the beep.
//
// A box asked for on another thread is shown by the main thread's pump (PeekMessage) while the asker
// waits for the answer. The box is shown by a process of its own (this executable started again), which
// ends when this one does, however it ends. It belongs to a window of ours (the one asked for, else the
// game's window): on X11 it is that window's transient, so the window manager keeps it in front of the
// window and gives it the input; its text is wrapped to fit the screen. It lies over the window, or in the
// screen's middle while the window is not yet the game's or where over it the box would leave the screen.
// While it is up the owner shows its last picture again when uncovered, and SIGTERM still ends the
// session: the box goes and the session's end is queued for the pump. Once the session is to end, no box is
// shown at all (see NoteTermination). The seam replaces the box: it records what was asked and gives the
// answer set.
#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace plat
{

enum class BoxButtons
{
    Ok,
    YesNo,
};
enum class BoxIcon
{
    None,
    Information,
    Warning,
    Error,
};
// The values are Win32's IDOK, IDYES and IDNO; 0 is a box that could not be shown.
enum class BoxAnswer : int32_t
{
    Failed = 0,
    Ok = 1,
    Yes = 6,
    No = 7,
};

// Shows a box and waits for the answer. Text and caption are cp1252. A box that cannot be shown (no
// display) answers Failed; its text goes to standard error so it is not lost. A box taken down by the
// session's end answers Failed too.
BoxAnswer ShowMessageBox(WindowHandle parent, const std::string& text, const std::string& caption,
                         BoxButtons buttons, BoxIcon icon = BoxIcon::None);
// Shows the boxes other threads are waiting for (main thread; the pump calls it).
void ServePendingMessageBoxes();
// Answers every waiting box Failed and makes later boxes from other threads fail at once (the pump has
// stopped). The window layer calls it when the video shuts down; Resume undoes it when the video starts
// again, and a new session begins (boxes are shown again after a termination).
void StopServingMessageBoxes();
void ResumeServingMessageBoxes();

// The session is to end: SIGTERM or SIGINT came (the window layer notes it as it reads the signal's event),
// or the program takes the window's close or the session's end as its end. Nobody may be there to answer
// a box any more, and a box up would hold the shutdown: from now on a box is not shown, its caption and
// text go to the note sink and standard error as one line, and it answers at once as the safe choice would
// (Ok; No for Yes/No). A box up when the signal comes is taken down and noted the same way.
void NoteTermination();
bool TerminationNoted();
// Tests that play a session's end without ending the video.
void ForgetTerminationForTests();
// Where the lines for boxes not shown go besides standard error (the session log): one line, UTF-8, any
// thread, never while the layer holds a lock; none while null. Returns the sink before.
using BoxNoteSink = void (*)(const char* line);
BoxNoteSink SetBoxNoteSink(BoxNoteSink sink);

// Shows the owner window's last picture again without drawing anew (main thread). While a box is up
// nothing else paints; this is called when the owner is uncovered. One handler; null removes it.
void SetBoxRepaintHandler(std::function<void()> handler);

// The width in pixels a run of UTF-8 text takes.
using BoxTextMeasure = std::function<int32_t(const std::string& utf8)>;
// The lines a box shows for a UTF-8 text, none wider than maxWidth: the text's own line breaks ("\n",
// "\r\n") stay, and a longer line breaks at its last space that fits, or inside a word only where the word
// alone is wider (never inside a character). The spaces a line breaks at are dropped; trailing empty lines
// too.
std::vector<std::string> WrapBoxText(const std::string& utf8, int32_t maxWidth,
                                     const BoxTextMeasure& measure);

struct BoxRecord
{
    std::string text;
    std::string caption;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    bool shownOnMainThread = false;
    // The window the box belongs to: the one asked for when it is shown, else the game's window (None
    // when neither is).
    WindowHandle owner = WindowHandle::None;
    // The box lies over its owner; false for none, and for the bare window a start shows before the game
    // window is up: the box is then centred on the screen.
    bool overOwner = false;
};

// While one exists, boxes are recorded and answered instead of shown; recorders nest, the newest answers.
class MessageBoxRecorder
{
public:
    explicit MessageBoxRecorder(BoxAnswer answer = BoxAnswer::Ok);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void SetAnswer(BoxAnswer answer);
    std::vector<BoxRecord> Records() const;

    // Called by the layer on the main thread.
    BoxAnswer Answer(const BoxRecord& record);

private:
    mutable std::mutex mMutex;
    BoxAnswer mAnswer;
    std::vector<BoxRecord> mRecords;
    MessageBoxRecorder* mPrevious;
};

// While one exists, boxes are shown even where a recorder was set up (a test that watches a real box).
class ShownMessageBoxes
{
public:
    ShownMessageBoxes();
    ~ShownMessageBoxes();
    ShownMessageBoxes(const ShownMessageBoxes&) = delete;
    ShownMessageBoxes& operator=(const ShownMessageBoxes&) = delete;

private:
    MessageBoxRecorder* mPrevious;
};

// The system beep. SDL has none: it is counted, and a handler (the sound layer's tone) may be installed.
void Beep();
uint32_t BeepCount();
using BeepHandler = void (*)();
BeepHandler SetBeepHandler(BeepHandler handler);

} // namespace plat
