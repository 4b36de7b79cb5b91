/*
 * Keeps a list of gadgets in drawing order, the last one on top, and ticks, draws and hit-tests
 * them. Killed gadgets leave the list during UpdateAll and wait in mGraveyard until a later pass
 * finds them no longer running; only then are they deleted. While one gadget is isolated by
 * SetModal, mList holds it and later additions, and mSaved holds the full list. A gadget's
 * destructor calls Forget, so these lists can change during any delete.
 */
#include "engine/gui/GadgetManager.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/base/Math.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/Gadget.h"

static const char kSite[] = "GadgetManager";

GadgetManager::~GadgetManager()
{
    // Also ends an isolation, so the saved gadgets are back in mList for the loop below.
    Purge();
    // The gadgets left belong to others and may outlive this manager: they must not point back to it
    // (nor to its owner, which is going too).
    for (List* list : {&mList, &mGraveyard})
    {
        for (int i = 0; i < list->mCount; i++)
            Release(list->Get<Gadget>(i));
    }
}

void GadgetManager::Release(Gadget* gadget)
{
    // The gadget may since have joined another manager or parent; only links that lead here are
    // cut.
    if (gadget->mHolder == this)
        gadget->mHolder = nullptr;
    if (mOwner != nullptr && gadget->mParent == mOwner)
        gadget->mParent = nullptr;
}

void GadgetManager::DeleteGraveyard()
{
    for (int i = 0; i < mGraveyard.mCount;)
    {
        Gadget* gadget = mGraveyard.Get<Gadget>(i);
        if (gadget->IsRunning())
        {
            i++;
            continue;
        }
        // Taken out before the delete, because the destructor calls Forget, which searches this
        // same list. The next entry moves into slot i, so i stays.
        mGraveyard.RemoveAt(i);
        delete gadget;
    }
}

void GadgetManager::UpdateAll()
{
    DeleteGraveyard();
    LIST_LOOP(Gadget, gadget, mList, kSite, 0)
    {
        if (gadget->mPauseCount == 0 && !gadget->mKilled)
        {
            // A modal run inside the tick starts nested passes, which may bury this gadget; the
            // raised depth keeps them from deleting it before Tick returns.
            gadget->mRunDepth++;
            gadget->Tick();
            gadget->mRunDepth--;
        }
        // Tested after the tick and outside the pause test, so a gadget that kills itself is
        // buried in this pass, and a paused one is too.
        if (gadget->mKilled)
        {
            Discard(gadget);
            while (mList.Find(gadget) >= 0)
                mList.Remove(gadget);
            mSaved.Remove(gadget);
            // A nested pass (a modal run inside the tick) may have buried it already.
            if (mGraveyard.Find(gadget) < 0)
                mGraveyard.Add(gadget);
        }
    }
}

void GadgetManager::DrawAll()
{
    LIST_LOOP(Gadget, gadget, mList, kSite, 1)
    {
        if (gadget->mKilled)
            continue;
        gadget->BeginClip();
        // Saved and put back so that each gadget starts from the same origin, whatever Render does
        // to the offset.
        float offsetX = gGraphics.mOffsetX;
        float offsetY = gGraphics.mOffsetY;
        gGraphics.Translate(gadget->mRect.x, gadget->mRect.y);
        gGraphics.PushColor();
        gadget->Render();
        gGraphics.PopColor();
        gGraphics.mOffsetX = offsetX;
        gGraphics.mOffsetY = offsetY;
        if (gadget->mClip)
            gadget->EndClip();
    }
}

void GadgetManager::Add(Object* object)
{
    Gadget* gadget = dynamic_cast<Gadget*>(object);
    if (gadget == nullptr)
    {
        if (object != nullptr)
            gDebugLog.Log("GadgetManager: refused %s, which is not a gadget", object->mTypeName);
        return;
    }
    if (mList.Find(gadget) >= 0)
        return;
    mList.Add(gadget);
    gadget->mHolder = this;
    // If the new gadget changes what lies under the mouse while a button is held, the press is
    // ended.
    if (gApp != nullptr && gApp->IsMouseDown())
    {
        Point mouse = MouseHere();
        if (GadgetAt(WholeNumber(mouse.x), WholeNumber(mouse.y)) != mHover)
            gApp->ReleaseMouse();
    }
}

void GadgetManager::Remove(Object* object)
{
    if (object == nullptr)
        return;
    mList.Remove(object);
    // Out for good: it must not come back when an isolation ends.
    mSaved.Remove(object);
    Gadget* gadget = dynamic_cast<Gadget*>(object);
    // A buried gadget keeps its holder, so that its destructor can still take it out of the
    // graveyard.
    if (gadget != nullptr && gadget->mHolder == this && mGraveyard.Find(gadget) < 0)
        gadget->mHolder = nullptr;
    if (gApp != nullptr && gApp->IsMouseDown() && object == mHover)
        gApp->ReleaseMouse();
}

void GadgetManager::Purge()
{
    // Restores the full list first, so killed gadgets set aside by an isolation are found as well.
    SetModal(nullptr);
    for (int i = 0; i < mList.mCount;)
    {
        Gadget* gadget = mList.Get<Gadget>(i);
        if (!gadget->mKilled)
        {
            i++;
            continue;
        }
        mList.RemoveAt(i);
        if (gadget->IsRunning())
        {
            if (mGraveyard.Find(gadget) < 0)
                mGraveyard.Add(gadget);
        }
        else
        {
            delete gadget;
        }
    }
    DeleteGraveyard();
}

void GadgetManager::Discard(Gadget* gadget)
{
    // The leave comes first and clears mMouseOver, so the second leave from UpdateHover below does
    // not call MouseLeave again. The children are then disabled in the same way, all the way down.
    gadget->HandleMouseLeave();
    gadget->mDisabled = true;
    if (gadget == mHover)
        UpdateHover(-1000.0f, -1000.0f);
    if (gadget->mChildren != nullptr)
    {
        GadgetManager* children = gadget->mChildren;
        LIST_LOOP(Gadget, child, children->mList, kSite, 2)
        {
            children->Discard(child);
        }
    }
}

Gadget* GadgetManager::GadgetAt(int x, int y)
{
    // Searched backwards, since the last drawn is on top. A disabled gadget is still returned and
    // so keeps the mouse from those beneath it.
    for (int i = mList.mCount - 1; i >= 0; i--)
    {
        Gadget* gadget = mList.Get<Gadget>(i);
        if (!gadget->mKilled && !gadget->mNoHitTest && gadget->HitTest(x, y))
            return gadget;
    }
    return nullptr;
}

Gadget* GadgetManager::UpdateHover(float x, float y)
{
    int ix = WholeNumber(x);
    int iy = WholeNumber(y);
    Gadget* old = mHover;
    Gadget* now = GadgetAt(ix, iy);
    mHover = now;
    if (old != now)
    {
        if (old != nullptr)
            old->HandleMouseLeave();
        if (now != nullptr)
            now->HandleMouseEnter(ix - WholeNumber(now->mRect.x), iy - WholeNumber(now->mRect.y));
    }
    // Read again instead of returning now: a handler may have deleted that gadget, and Forget then
    // cleared mHover.
    return mHover;
}

void GadgetManager::SetModal(Gadget* gadget)
{
    // An earlier isolation is undone first, so isolations do not nest. With A, B, C listed,
    // SetModal(B) and then SetModal(C) leaves C in mList and all three in mSaved;
    // SetModal(nullptr) brings back A, B, C.
    if (mModal)
    {
        // Gadgets added during the isolation are dropped.
        for (int i = 0; i < mList.mCount; i++)
        {
            Gadget* added = mList.Get<Gadget>(i);
            if (mSaved.Find(added) < 0 && added->mHolder == this)
                added->mHolder = nullptr;
        }
        mList.Clear();
        mList.AddAll(mSaved);
        mSaved.Clear();
    }
    if (gadget != nullptr && mList.Find(gadget) >= 0)
    {
        mModal = true;
        mSaved.Clear();
        mSaved.AddAll(mList);
        mList.Clear();
        mList.Add(gadget);
    }
    else
    {
        mModal = false;
    }
}

// Called from the gadget's destructor, so it only compares the pointer and does not look into the
// gadget.
void GadgetManager::Forget(Gadget* gadget)
{
    while (mList.Find(gadget) >= 0)
        mList.Remove(gadget);
    mSaved.Remove(gadget);
    mGraveyard.Remove(gadget);
    if (mHover == gadget)
        mHover = nullptr;
}

Point GadgetManager::MouseHere() const
{
    Point mouse = gApp->mMouse;
    // Without an owner the application's coordinates are used as they are. With an owner at (100,
    // 50) on screen, a mouse at (300, 200) becomes (200, 150).
    if (mOwner != nullptr)
    {
        Point origin = mOwner->GetScreenPosition();
        mouse.x -= origin.x;
        mouse.y -= origin.y;
    }
    return mouse;
}
