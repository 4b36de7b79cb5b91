// Mouse routing into the gadgets, the press count and the mouse capture, the cursors.
#include "engine/App.h"

#include "engine/DebugLog.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/Gadget.h"
#include "platform/Shell.h"

#include <string>

namespace
{

// Window pixels to logical screen coordinates, through the part of the window the picture is shown in.
Point Logical(int x, int y)
{
    return gGraphics.WindowToLogical(x, y);
}

// The cast drops the fraction toward zero: 12.9 becomes 12 and -0.5 becomes 0, so a point a
// fraction outside an edge counts as on it.
int Whole(float v)
{
    return static_cast<int>(v);
}

} // namespace

void App::MouseMove(int x, int y)
{
    mMouse = Logical(x, y);
    Gadget* hover = mGadgets.UpdateHover(mMouse.x, mMouse.y);
    if (hover == nullptr)
    {
        SetCursor(mArrowCursor);
        return;
    }
    if (hover->mKilled)
        return;
    hover->HandleMouseMove(Whole(mMouse.x - hover->mRect.x), Whole(mMouse.y - hover->mRect.y));
    // Tested after the handler, so the arrow replaces a cursor the handler may have set.
    if (hover->mDisabled)
        SetCursor(mArrowCursor);
}

// A drag goes to the gadget holding the capture wherever the pointer is, so the local coordinates
// can be negative or exceed its size.
void App::MouseDrag(int x, int y)
{
    if (mCaptureGadget == nullptr || mCaptureGadget->mKilled)
        return;
    mMouse = Logical(x, y);
    const Point origin = mCaptureGadget->GetScreenPosition();
    mCaptureGadget->HandleMouseDrag(Whole(mMouse.x - origin.x), Whole(mMouse.y - origin.y));
    // The capture is read again because the handler may have ended it, for instance through
    // ReleaseMouse.
    if (mCaptureGadget != nullptr && mCaptureGadget->mExclusiveDrag)
        return;
    // Other gadgets keep their hover feedback during an ordinary drag.
    Gadget* hover = mGadgets.UpdateHover(mMouse.x, mMouse.y);
    if (hover != nullptr)
        hover->HandleMouseMove(Whole(mMouse.x - hover->mRect.x), Whole(mMouse.y - hover->mRect.y));
}

void App::MouseDown(int x, int y, int button)
{
    // Counts presses of whatever button; the window keeps the mouse until MouseUp has brought the
    // count back to zero.
    ++mButtonsDown;
    plat::SetCapture(mWindow);
    mMouse = Logical(x, y);
    Gadget* target = mGadgets.GadgetAt(Whole(mMouse.x), Whole(mMouse.y));
    if (target != nullptr && !target->mKilled)
        target->HandleMouseDown(Whole(mMouse.x - target->mRect.x), Whole(mMouse.y - target->mRect.y), button);
}

void App::MouseDoubleClick(int x, int y, int button)
{
    ++mButtonsDown;
    plat::SetCapture(mWindow);
    mMouse = Logical(x, y);
    Gadget* target = mGadgets.GadgetAt(Whole(mMouse.x), Whole(mMouse.y));
    if (target != nullptr && !target->mKilled)
        target->HandleMouseDoubleClick(Whole(mMouse.x - target->mRect.x), Whole(mMouse.y - target->mRect.y),
                                       button);
}

void App::MouseUp(int x, int y, int button)
{
    --mButtonsDown;
    if (mButtonsDown < 0)
    {
        // A release nobody pressed only resets the count and the capture.
        mButtonsDown = 0;
        plat::ReleaseCapture();
        return;
    }
    if (mButtonsDown == 0)
        plat::ReleaseCapture();
    if (mCaptureGadget != nullptr && button == kButtonLeft)
    {
        Gadget* gadget = mCaptureGadget;
        // Cleared before the handler runs, so the handler finds no capture left and one it sets
        // itself survives.
        mCaptureGadget = nullptr;
        mMouse = Logical(x, y);
        if (!gadget->mKilled)
        {
            const Point origin = gadget->GetScreenPosition();
            gadget->HandleMouseUp(Whole(mMouse.x - origin.x), Whole(mMouse.y - origin.y), kButtonLeft);
        }
    }
}

// Ends a press without a real release: the captured gadget gets its left-button release at
// kMouseAway with mMuteNotifications set, and the lines after it force the idle state. With two
// buttons held MouseUp only lowers the count to 1, so count and capture must still be cleared
// here.
void App::ReleaseMouse()
{
    mMuteNotifications = true;
    MouseUp(kMouseAway, kMouseAway, kButtonLeft);
    mMuteNotifications = false;
    mCaptureGadget = nullptr;
    mButtonsDown = 0;
    plat::ReleaseCapture();
}

bool App::OpenURL(const String& url)
{
    // The press and the hover end before the address is opened. With no button counted as down,
    // MouseUp takes the count to -1, resets it and returns early.
    MouseUp(kMouseAway, kMouseAway, kButtonLeft);
    MouseMove(kMouseAway, kMouseAway);
    std::string why;
    if (!plat::OpenURL(url.c_str(), &why))
    {
        gDebugLog.Log("Could not open %s: %s", url.c_str(), why.c_str());
        return false;
    }
    return true;
}

void App::SetCursor(plat::CursorHandle cursor)
{
    mCursor = cursor;
    if (cursor == plat::CursorHandle::None)
        return;
    // A cursor's place here is the number Graphics gets, arrow 0 to drag 4, so the order must
    // match what Graphics draws; a handle not listed leaves the drawn cursor unchanged.
    const plat::CursorHandle drawable[] = {mArrowCursor, mWaitCursor, mHandCursor, mTextCursor, mDragCursor};
    for (int i = 0; i < 5; ++i)
    {
        if (drawable[i] == cursor)
        {
            gGraphics.SetCursor(i);
            return;
        }
    }
}

void App::UpdateCursor()
{
    plat::PointerPosition pointer;
    bool inside = false;
    if (plat::GetPointerPosition(mWindow, pointer))
    {
        // Inside the picture (the whole client area, unless full screen shows it scaled with bars beside
        // it, where a drawn cursor could not show); the corner points count as inside.
        const Point p = gGraphics.WindowToDisplay(pointer.clientX, pointer.clientY);
        inside = !(p.x < 0.0f || p.y < 0.0f || p.x > static_cast<float>(gGraphics.mWidth) ||
                   p.y > static_cast<float>(gGraphics.mHeight));
    }
    if (gGraphics.mUseCustomCursors && inside)
    {
        plat::SetCursor(mInvisibleCursor);
        gGraphics.SetCursorSuppressed(false);
    }
    else
    {
        gGraphics.SetCursorSuppressed(true);
        plat::SetCursor(mCursor);
    }
}

void App::CreateCursors()
{
    mInvisibleCursor = plat::CreateMonoCursor(plat::InvisibleCursorImage());
    mDragCursor = plat::CreateMonoCursor(plat::DragCursorImage());
    // A hand cursor already set is kept; the two above are made anew on each call.
    if (mHandCursor == plat::CursorHandle::None)
        mHandCursor = plat::CreateMonoCursor(plat::HandCursorImage());
}
