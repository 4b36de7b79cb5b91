/*
 * Implements the gadget tree's shared behaviour: routing input, hit shapes, clipping, modal runs
 * and unlinking on destruction. A mouse event goes down through each child manager's UpdateHover,
 * with the point shifted to the child's origin at every level, until no child lies under it; that
 * gadget's handler then runs. A left press there makes the gadget gApp's capture gadget, which
 * HandleMouseDrag requires. Focus and capture are plain pointers held by gApp, so the destructor
 * has to clear them.
 */
#include "engine/gui/Gadget.h"

#include "engine/App.h"
#include "engine/base/Math.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/GadgetManager.h"

#include <cmath>

int32_t gGadgetPresses = 0;

Gadget::Gadget()
{
    if (gApp != nullptr)
        mCursor = gApp->mArrowCursor;
}

Gadget::~Gadget()
{
    if (gApp != nullptr)
        DropKeyboardFocus();

    // mChildren is cleared before the delete, so a child destroyed by its manager's purge does not
    // reach that dying manager through mParent.
    GadgetManager* children = mChildren;
    mChildren = nullptr;
    delete children;

    if (gApp != nullptr)
    {
        // The application would otherwise send the next drag or release to a deleted gadget.
        if (gApp->mCaptureGadget == this)
            gApp->mCaptureGadget = nullptr;
        gApp->mGadgets.Forget(this);
    }
    // A child that is a member of its parent dies before the parent's child manager does; it must not
    // stay listed there, nor in any other manager that holds it.
    if (mParent != nullptr && mParent->mChildren != nullptr)
        mParent->mChildren->Forget(this);
    if (mHolder != nullptr)
        mHolder->Forget(this);
}

void Gadget::Tick()
{
    if (mChildren != nullptr)
        mChildren->UpdateAll();
    Update();
}

void Gadget::Render()
{
    if (!mHidden)
    {
        gGraphics.ResetColor();
        Draw();
        if (mChildren != nullptr)
            mChildren->DrawAll();
        DrawOverlay();
    }
    // Stands outside the hidden test, so RunUntilDrawn also ends for a hidden gadget.
    if (mEndModalOnDraw)
        EndModal(0);
}

bool Gadget::HitTest(int x, int y)
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    // The rectangle bounds every shape and leaves out its right and bottom edges: with x 10 and w
    // 20, points 10 to 29 hit and 30 does not. A circle larger than the rectangle is cut by it,
    // and a gadget of zero size is never hit.
    if (!(fx >= mRect.x && fy >= mRect.y && fx < mRect.x + mRect.w && fy < mRect.y + mRect.h))
        return false;
    switch (mHitShape)
    {
    case kHitCircle:
    {
        float dx = fx - (mRect.x + mRect.w * 0.5f);
        float dy = fy - (mRect.y + mRect.h * 0.5f);
        return std::sqrt(dx * dx + dy * dy) <= mHitRadius;
    }
    case kHitImageAlpha:
    {
        // Without its picture a shaped gadget has no shape to hit.
        if (mHitImage == nullptr)
            return false;
        uint32_t pixel = mHitImage->GetPixel(x - WholeNumber(mRect.x), y - WholeNumber(mRect.y));
        // Alpha is the top byte of the pixel. At the default threshold of 0.25, an alpha of 64
        // hits (0.251) and 63 does not (0.247).
        return static_cast<float>(pixel >> 24) / 255.0f > mHitAlpha;
    }
    case kHitSpriteAlpha:
    {
        if (mHitSprite == nullptr)
            return false;
        return mHitSprite->GetAlphaAt(fx - mRect.x, fy - mRect.y) > mHitAlpha;
    }
    default:
        return true;
    }
}

void Gadget::HandleMouseMove(int x, int y)
{
    if (mDisabled)
        return;
    if (mChildren != nullptr)
    {
        // mMouseOver means the mouse is over this gadget itself and not over a child. The parent's
        // leave is sent before UpdateHover sends the child its enter.
        if (mChildren->GadgetAt(x, y) != nullptr && mMouseOver)
        {
            mMouseOver = false;
            MouseLeave();
        }
        Gadget* hover = mChildren->UpdateHover(static_cast<float>(x), static_cast<float>(y));
        if (hover != nullptr)
        {
            // Example: the point (50, 40) reaches a child at (30, 10) as (20, 30).
            hover->HandleMouseMove(x - WholeNumber(hover->mRect.x), y - WholeNumber(hover->mRect.y));
            return;
        }
        if (!mMouseOver)
        {
            mMouseOver = true;
            MouseEnter();
        }
    }
    gApp->SetCursor(mCursor);
    MouseMove(x, y);
}

void Gadget::HandleMouseEnter(int x, int y)
{
    if (mDisabled)
        return;
    // When a child lies under the point, UpdateHover gives the enter to the child, and this gadget
    // does not count as hovered.
    if (mChildren != nullptr &&
        mChildren->UpdateHover(static_cast<float>(x), static_cast<float>(y)) != nullptr)
        return;
    mMouseOver = true;
    MouseEnter();
}

void Gadget::HandleMouseLeave(int, int)
{
    // Moving the hover away makes the hovered child get its own leave, which passes on down the
    // tree in the same way.
    if (mChildren != nullptr)
        mChildren->UpdateHover(static_cast<float>(kMouseAway), static_cast<float>(kMouseAway));
    if (mMouseOver)
    {
        mMouseOver = false;
        MouseLeave();
    }
}

void Gadget::HandleMouseDown(int x, int y, int button)
{
    if (mDisabled || (button == kButtonLeft && mDragging))
        return;
    gGadgetPresses++;
    if (mChildren != nullptr)
    {
        Gadget* hover = mChildren->UpdateHover(static_cast<float>(x), static_cast<float>(y));
        if (hover != nullptr)
        {
            hover->HandleMouseDown(x - WholeNumber(hover->mRect.x), y - WholeNumber(hover->mRect.y), button);
            return;
        }
    }
    // Only the gadget where the routing ends captures, and an existing capture is kept. The press
    // point is in this gadget's coordinates, as are the points that HandleMouseDrag compares with
    // it.
    if (button == kButtonLeft && gApp->mCaptureGadget == nullptr)
    {
        gApp->mCaptureGadget = this;
        mDragging = false;
        mPressPoint = Point(static_cast<float>(x), static_cast<float>(y));
    }
    ButtonDown(x, y, button);
}

void Gadget::HandleMouseDoubleClick(int x, int y, int button)
{
    if (mDisabled)
        return;
    if (mChildren != nullptr)
    {
        Gadget* hover = mChildren->UpdateHover(static_cast<float>(x), static_cast<float>(y));
        if (hover != nullptr)
        {
            hover->HandleMouseDoubleClick(x - WholeNumber(hover->mRect.x), y - WholeNumber(hover->mRect.y),
                                          button);
            return;
        }
    }
    // A double click captures like a press, so a drag can follow it.
    if (button == kButtonLeft && gApp->mCaptureGadget == nullptr)
    {
        gApp->mCaptureGadget = this;
        mDragging = false;
        mPressPoint = Point(static_cast<float>(x), static_cast<float>(y));
    }
    ButtonDoubleClick(x, y, button);
}

void Gadget::HandleMouseDrag(int x, int y)
{
    if (mDisabled || gApp->mCaptureGadget != this)
        return;
    Point delta(static_cast<float>(x) - mPressPoint.x, static_cast<float>(y) - mPressPoint.y);
    float distance = delta.Length();
    // With the default threshold of 2, a move of (2, 0) is not yet a drag, while (2, 1), about
    // 2.24 long, is. Once begun, the drag goes on even if the mouse returns to the press point.
    if (distance <= static_cast<float>(mDragThreshold) && !mDragging)
        return;
    // DragStart runs while mDragging is still false, and the same call goes on to the first
    // DragMove.
    if (!mDragging)
        DragStart(x, y);
    mDragging = true;
    gApp->SetCursor(mCursor);
    DragMove(x, y);
}

// There is no mDisabled test: a gadget disabled while pressed still gets its DragEnd and ButtonUp,
// in that order.
void Gadget::HandleMouseUp(int x, int y, int button)
{
    if (mDragging)
    {
        mDragging = false;
        DragEnd(x, y);
    }
    // DoModal sets the count to zero, so a release can arrive with nothing left to subtract.
    if (gGadgetPresses > 0)
        gGadgetPresses--;
    ButtonUp(x, y, button);
}

void Gadget::MouseMove(int, int) {}
void Gadget::ButtonDown(int, int, int) {}
void Gadget::ButtonDoubleClick(int, int, int) {}
void Gadget::ButtonUp(int, int, int) {}
void Gadget::DragEnd(int, int) {}
void Gadget::DragStart(int, int) {}
void Gadget::DragMove(int, int) {}
void Gadget::KeyDown(int) {}
void Gadget::KeyUp(int) {}
void Gadget::KeyChar(int) {}

void Gadget::HandleKeyDown(int key)
{
    if (!mDisabled)
        KeyDown(key);
}

void Gadget::HandleKeyUp(int key)
{
    if (!mDisabled)
        KeyUp(key);
}

void Gadget::HandleKeyChar(int ch)
{
    if (!mDisabled)
        KeyChar(ch);
}

void Gadget::TakeKeyboardFocus()
{
    // A disabled gadget leaves the focus with its present holder.
    if (!mDisabled)
        gApp->mKeyboardFocus = this;
}

void Gadget::DropKeyboardFocus()
{
    if (gApp != nullptr && gApp->mKeyboardFocus == this)
        gApp->mKeyboardFocus = nullptr;
}

void Gadget::SendNotify(Object* sender)
{
    if (gApp == nullptr || gApp->mMuteNotifications)
        return;
    Notify(sender);
}

void Gadget::SetRect(int x, int y, int w, int h)
{
    mRect.Set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    // Every new rectangle resets the shape, so the mask setters below call SetRect first and set
    // their shape afterwards.
    mHitShape = kHitRect;
}

void Gadget::SetFullScreen()
{
    SetRect(0, 0, gGraphics.mLogicalWidth, gGraphics.mLogicalHeight);
}

void Gadget::SetImageHitMask(int x, int y, Image* image)
{
    int w = 0;
    int h = 0;
    // A missing or empty image gives a zero size, so the gadget cannot be hit. The image is not
    // owned: it must outlive its use here.
    if (image != nullptr && image->mPixels != nullptr)
    {
        w = image->mWidth;
        h = image->mHeight;
    }
    SetRect(x, y, w, h);
    mHitShape = kHitImageAlpha;
    mHitImage = image;
}

void Gadget::SetSpriteHitMask(int x, int y, Sprite* sprite)
{
    int w = 0;
    int h = 0;
    if (sprite != nullptr)
    {
        w = sprite->mWidth;
        h = sprite->mHeight;
    }
    SetRect(x, y, w, h);
    mHitShape = kHitSpriteAlpha;
    mHitSprite = sprite;
}

void Gadget::AddChild(Gadget* child)
{
    if (child == nullptr || child == this)
        return;
    // The child manager is made on first need. Its mOwner lets it convert the mouse position to
    // this gadget's coordinates and clear mParent when it goes.
    if (mChildren == nullptr)
    {
        mChildren = new GadgetManager();
        mChildren->mOwner = this;
    }
    mChildren->Add(child);
    child->mParent = this;
}

// Only unlinks the child; deleting it remains the caller's task.
void Gadget::RemoveChild(Gadget* child)
{
    if (child == nullptr)
        return;
    if (mChildren != nullptr)
        mChildren->Remove(child);
    if (child->mParent == this)
        child->mParent = nullptr;
}

Point Gadget::GetScreenPosition() const
{
    Point position(mRect.x, mRect.y);
    for (const Gadget* g = mParent; g != nullptr; g = g->mParent)
    {
        position.x += g->mRect.x;
        position.y += g->mRect.y;
    }
    return position;
}

void Gadget::BeginClip()
{
    // In the parent's coordinates, so it must be set before the drawing offset moves to this
    // gadget. An unclipped gadget gets a very large rectangle, which a clipping parent still cuts.
    Rect clip = mClip ? mRect : Rect(-10000.0f, -10000.0f, 20000.0f, 20000.0f);
    if (mParent != nullptr && mParent->mClip)
        clip = mParent->ClipChildRect(clip);
    gGraphics.SetClipRect(clip);
}

Rect Gadget::ClipChildRect(const Rect& r) const
{
    // Moves r into the parent's coordinates, cuts it there and moves it back. For a gadget at
    // (100, 50) of 200 by 100, r (150, 80, 100, 40) becomes (250, 130, 100, 40), is cut to 50 by
    // 20 and returns as (150, 80, 50, 20).
    Rect clip(r.x + mRect.x, r.y + mRect.y, r.w, r.h);
    clip.Clip(mRect);
    clip.x -= mRect.x;
    clip.y -= mRect.y;
    return clip;
}

void Gadget::EndClip()
{
    gGraphics.ResetClipRect();
}

void Gadget::UseHandCursor()
{
    mCursor = gApp->mHandCursor;
}

void Gadget::UseTextCursor()
{
    mCursor = gApp->mTextCursor;
}

void Gadget::UseArrowCursor()
{
    mCursor = gApp->mArrowCursor;
}

void Gadget::UseDragCursor()
{
    mCursor = gApp->mDragCursor;
}

int Gadget::DoModal()
{
    // Counts as running until the return, so a manager that finds the gadget killed meanwhile
    // keeps it in memory for the loop test below.
    mRunDepth++;
    if (gGadgetPresses != 0)
        gApp->MouseUp(kMouseAway, kMouseAway, kButtonLeft);
    gGadgetPresses = 0;
    gApp->ReleaseMouse();
    mInModal = true;
    while (!mKilled && !gApp->mQuit)
    {
        gApp->RunFrame();
        if (!mInModal)
            break;
    }
    mInModal = false;
    mRunDepth--;
    // Not reset at the start: a run ended by a kill or by quitting returns the value of the last
    // EndModal, or 0 if there was none.
    return mModalResult;
}

void Gadget::EndModal(int result)
{
    // Only sets a flag: DoModal returns once the current RunFrame is over.
    mInModal = false;
    mModalResult = result;
}

int Gadget::RunUntilDrawn()
{
    mEndModalOnDraw = true;
    int result = DoModal();
    mEndModalOnDraw = false;
    return result;
}
