// The window, its procedure and the input queue: activation, painting, closing, the single-instance
// notify, the full-screen keys; key and mouse messages wait in the queue for the next update.
#include "engine/App.h"

#include "engine/DebugLog.h"
#include "engine/audio/Audio.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MainIcon.h"
#include "engine/gui/Gadget.h"
#include "platform/MessageBox.h"

namespace
{

// Key of the list cursor that ProcessInputQueue asks for, so nested drains share it.
static const char kSite[] = "AppInput";

} // namespace

// Replaces a window that already exists. When both attempts at creation fail, mWindow stays None
// and the caller gets no result, so it must test the handle itself.
void App::CreateAppWindow()
{
    if (plat::IsWindow(mWindow))
        plat::DestroyWindow(mWindow);
    mWindow = plat::WindowHandle::None;

    String caption;
    caption.Format("%s %s", mTitle.c_str(), mVersion.c_str());
    plat::WindowOptions options;
    options.caption = caption.c_str();
    options.width = 256;
    options.height = 256;
    options.borderless = true;
    // In full screen the window starts hidden and topmost at (1, 1); otherwise it shows at once at
    // (64, 64).
    if (gGraphics.mFullscreen)
    {
        options.x = 1;
        options.y = 1;
        options.topmost = true;
        options.visible = false;
    }
    else
    {
        options.x = 64;
        options.y = 64;
        options.visible = true;
    }
    // The 3D device draws through OpenGL; without it the window still shows safe-mode pictures.
    options.openGL = true;
    // The callback holds a bare this, so the window must not outlive the App; the destructor
    // destroys it.
    mWindow = plat::CreateTopLevelWindow(options, [this](const plat::Message& m) { return WindowProc(m); });
    if (mWindow == plat::WindowHandle::None)
    {
        // Logged before the second attempt, so the text belongs to the OpenGL failure.
        gDebugLog.Log("Could not create an OpenGL window: %s", plat::VideoError().c_str());
        options.openGL = false;
        mWindow =
            plat::CreateTopLevelWindow(options, [this](const plat::Message& m) { return WindowProc(m); });
    }
    if (mWindow == plat::WindowHandle::None)
    {
        gDebugLog.Log("Could not create the window: %s", plat::VideoError().c_str());
        return;
    }
    MainIcon::Apply(mWindow);

    plat::Message message;
    // Handles what creating the window has queued before Init goes on. Quit is tested after a
    // message is taken, so the one in hand is dropped with it.
    while (plat::PeekMessage(message))
    {
        if (mQuit)
            break;
        plat::DispatchMessage(message);
    }
}

// Acts at once on messages about the window itself and queues keys and mouse for
// ProcessInputQueue, which Update calls. A case that breaks still reaches DefaultWindowProc; one
// that returns keeps the message from it.
int32_t App::WindowProc(const plat::Message& m)
{
    using namespace plat;
    // A derived class that returns true skips all handling below, but not the default procedure.
    if (FilterMessage(m.window, m.msg, m.wParam, m.lParam))
        return DefaultWindowProc(m);
    // The number is 0 until Init registers the message; without that test a message numbered 0
    // would count as a notify.
    if (mNotifyMessage != 0 && m.msg == mNotifyMessage)
    {
        // Another start of the program: show ourselves instead.
        BringToFront(mWindow);
        return DefaultWindowProc(m);
    }

    switch (m.msg)
    {
    case WM_ACTIVATE:
        // Ignored until graphics are ready, so activation during creation changes nothing here.
        if (gGraphics.IsReady() && !mQuit)
        {
            if (m.window == mWindow)
                SetActive(m.wParam == WA_ACTIVE || m.wParam == WA_CLICKACTIVE);
            else
                SetActive(false);
        }
        break;
    case WM_ACTIVATEAPP:
        if (!mQuit)
        {
            if (m.window == mWindow)
            {
                SetActive(m.wParam != 0);
                if (m.wParam != 0)
                    SetKeyboardFocus(mWindow);
            }
            else
            {
                SetActive(false);
            }
        }
        break;
    case WM_PAINT:
        gGraphics.ShowAgain();
        // Draws right now instead of at the next pass, and presents while the lock is still held.
        if (gGraphics.IsReady() && !gGraphics.IsDrawingBlocked() && !mQuit)
            DrawFrame(true);
        break;
    case WM_CLOSE:
    case WM_ENDSESSION:
        // Either ends the game: what its shutdown would ask in a box is noted instead, so nothing holds it.
        plat::NoteTermination();
        Shutdown();
        break;
    case WM_SETCURSOR:
        if (mActive)
            UpdateCursor();
        else
            plat::SetCursor(mArrowCursor);
        // Returning 1 reports the cursor as set, so default handling does not put its own in
        // place.
        return 1;
    case WM_NCLBUTTONDBLCLK:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // Unlike mouse messages, keys are queued whether or not the window is active.
        QueueMessage(m.window, m.msg, m.wParam, m.lParam);
        break;
    case WM_SYSKEYDOWN:
        if (m.wParam == VK_MENU)
            return 0;
        // Alt+Enter. The flag stays set until a WM_SYSKEYUP, so the repeats of a held key do not
        // switch back and forth.
        if (m.wParam == VK_RETURN && !mTogglingFullscreen && mLoaded)
        {
            gGraphics.SetFullscreen(!gGraphics.mFullscreen);
            mTogglingFullscreen = true;
        }
        break;
    case WM_SYSKEYUP:
        mTogglingFullscreen = false;
        break;
    case WM_SYSCOMMAND:
        // Maximising switches full screen instead. No key release follows here, so the flag is
        // cleared right after the call.
        if (m.wParam == SC_MAXIMIZE)
        {
            if (mLoaded && !mTogglingFullscreen)
            {
                mTogglingFullscreen = true;
                gGraphics.SetFullscreen(!gGraphics.mFullscreen);
                mTogglingFullscreen = false;
            }
            else
            {
                Beep();
            }
            return 0;
        }
        if (m.wParam == SC_MONITORPOWER)
        {
            ShowWindow(mWindow, ShowCommand::Minimize);
            // With this set, RunFrame stops drawing an inactive window even outside full screen.
            gGraphics.mDisplayLost = true;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A click on the inactive window only activates it.
        if (mActive)
            QueueMessage(m.window, m.msg, m.wParam, m.lParam);
        else
            SetActive(true);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        if (mActive)
        {
            // No set-cursor message arrives during a capture.
            if (GetCapture() != WindowHandle::None)
                UpdateCursor();
            QueueMessage(m.window, m.msg, m.wParam, m.lParam);
        }
        break;
    default:
        break;
    }
    return DefaultWindowProc(m);
}

bool App::FilterMessage(plat::WindowHandle, uint32_t, uint32_t, int32_t)
{
    return false;
}

void App::SetActive(bool active)
{
    // Time spent suspended must not be owed as updates: at a rate of 100, 5000 ms away would make
    // 500 due at once.
    if (active && !mActive)
        ResetTimer();
    if (active != mActive)
    {
        if (!active)
        {
            // The real button release may come while inactive, when WindowProc does not queue it,
            // so hover and a left press are ended here.
            MouseMove(kMouseAway, kMouseAway);
            MouseUp(kMouseAway, kMouseAway, kButtonLeft);
        }
        gAudio.Activate(active);
        gGraphics.SetActive(active);
        mActive = active;
    }
    // The last picture is drawn again; nothing else draws while inactive in full screen.
    if (!mActive && plat::IsWindow(mWindow))
        plat::PaintNow(mWindow);
}

// The queue owns the new record until ProcessInputQueue deletes it, or the destructor does for
// what is left.
void App::QueueMessage(plat::WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam)
{
    if (mQuit)
        return;
    Lock(true);
    mInputQueue.Add(new plat::Message{window, msg, wParam, lParam});
    Lock(false);
}

void App::ProcessInputQueue()
{
    if (mQuit)
        return;
    // One cursor for every drain, so a nested drain (a modal run started by a click) empties the queue
    // and the outer one then finds it empty.
    ListCursor* cursor = mInputQueue.GetCursor(kSite, 0);
    for (plat::Message* record = mInputQueue.First<plat::Message>(cursor); record != nullptr;
         record = mInputQueue.Next<plat::Message>(cursor))
    {
        // Unlinked before it is handled: if record A's handler starts a nested drain, that drain
        // takes B and C but cannot meet A again or delete it. After a quit, HandleMessage returns
        // at once and the remaining records are just deleted.
        mInputQueue.Remove(record);
        HandleMessage(record->window, record->msg, record->wParam, record->lParam);
        delete record;
    }
}

void App::HandleMessage(plat::WindowHandle, uint32_t msg, uint32_t wParam, int32_t lParam)
{
    using namespace plat;
    if (mQuit)
        return;
    // Handling can nest, so the outer message's number is put back at the end.
    const uint32_t outer = mCurrentMessage;
    mCurrentMessage = msg;
    const int x = PointX(lParam);
    const int y = PointY(lParam);
    switch (msg)
    {
    case WM_KEYDOWN:
        KeyDown(static_cast<int>(wParam));
        break;
    case WM_KEYUP:
        KeyUp(static_cast<int>(wParam));
        break;
    case WM_CHAR:
        KeyChar(static_cast<int>(wParam));
        break;
    case WM_MOUSEMOVE:
        // A move is a drag only while a gadget holds the capture and a button is down.
        if (mCaptureGadget != nullptr && mButtonsDown != 0)
            MouseDrag(x, y);
        else
            MouseMove(x, y);
        break;
    case WM_LBUTTONDOWN:
        MouseDown(x, y, kButtonLeft);
        break;
    case WM_RBUTTONDOWN:
        MouseDown(x, y, kButtonRight);
        break;
    case WM_MBUTTONDOWN:
        MouseDown(x, y, kButtonMiddle);
        break;
    case WM_LBUTTONUP:
        MouseUp(x, y, kButtonLeft);
        break;
    case WM_RBUTTONUP:
        MouseUp(x, y, kButtonRight);
        break;
    case WM_MBUTTONUP:
        MouseUp(x, y, kButtonMiddle);
        break;
    case WM_LBUTTONDBLCLK:
        MouseDoubleClick(x, y, kButtonLeft);
        break;
    case WM_RBUTTONDBLCLK:
        MouseDoubleClick(x, y, kButtonRight);
        break;
    case WM_MBUTTONDBLCLK:
        MouseDoubleClick(x, y, kButtonMiddle);
        break;
    default:
        break;
    }
    mCurrentMessage = outer;
}

void App::KeyDown(int key)
{
    // The focus may still point to a gadget marked killed; its keys are dropped.
    if (mKeyboardFocus != nullptr && !mKeyboardFocus->mKilled)
        mKeyboardFocus->HandleKeyDown(key);
}

void App::KeyUp(int key)
{
    if (mKeyboardFocus != nullptr && !mKeyboardFocus->mKilled)
        mKeyboardFocus->HandleKeyUp(key);
}

void App::KeyChar(int ch)
{
    // Receives the character from WM_CHAR, not a key code; one key press can cause both KeyDown
    // and this call.
    if (mKeyboardFocus != nullptr && !mKeyboardFocus->mKilled)
        mKeyboardFocus->HandleKeyChar(ch);
}
