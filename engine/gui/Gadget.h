// The engine's on-screen interactive element: screens, dialogs, buttons, edit boxes, the board.
//
// Gadgets form a tree: top-level gadgets sit in the application's gadget manager, children in their
// parent's own child manager. A mouse event reaches the topmost gadget under the mouse, which passes it
// on to its topmost child under the point; only the gadget where the routing ends gets the handler call.
// Subclasses override the handlers (ButtonDown, DragMove, KeyChar ...) and HitTest; the routing
// operations (Handle..., Tick, Render) are the event flow itself and are not meant to be replaced.
//
// Positions handed to routing operations and handlers are relative to the receiving gadget's top-left
// corner. Buttons: left -1, right 1, middle 0.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "platform/Window.h"

#include <cstdint>

class GadgetManager;
class Image;
class Sprite;

// Presses routed into gadgets and not yet released; a modal run ends a pending press first.
extern int32_t gGadgetPresses;

class Gadget : public Object
{
public:
    enum HitShape : int32_t
    {
        kHitRect = 0,
        kHitCircle = 1,
        kHitImageAlpha = 2,
        kHitSpriteAlpha = 3,
    };

    Gadget();
    ~Gadget() override;

    // Called by the manager instead of Update: the children move before their parent.
    void Tick();
    // Called by the manager with the drawing offset already at the gadget's origin.
    void Render();
    virtual void DrawOverlay() {}

    void HandleMouseMove(int x, int y);
    void HandleMouseDown(int x, int y, int button);
    void HandleMouseDoubleClick(int x, int y, int button);
    // Only the capture gadget receives these two, from the application.
    void HandleMouseUp(int x, int y, int button);
    void HandleMouseDrag(int x, int y);
    void HandleMouseEnter(int x, int y);
    // Runs even when disabled, so a gadget never keeps a stale hover. The position is not used.
    void HandleMouseLeave(int x = 0, int y = 0);
    void SetExclusiveDrag() { mExclusiveDrag = true; }

    virtual void MouseMove(int x, int y);
    virtual void ButtonDown(int x, int y, int button);
    virtual void ButtonDoubleClick(int x, int y, int button);
    virtual void ButtonUp(int x, int y, int button);
    virtual void DragEnd(int x, int y);
    virtual void DragStart(int x, int y);
    virtual void DragMove(int x, int y);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}

    // Keys go only to the focus gadget, never on to children.
    void HandleKeyDown(int key);
    void HandleKeyUp(int key);
    void HandleKeyChar(int ch);
    void TakeKeyboardFocus();
    void DropKeyboardFocus();
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void KeyChar(int ch);

    // (x, y) in the parent's coordinates.
    virtual bool HitTest(int x, int y);
    // How a used gadget tells its owner: owner->SendNotify(this). Silent while notifications are muted.
    void SendNotify(Object* sender);

    void SetRect(int x, int y, int w, int h);
    void SetFullScreen();
    void SetImageHitMask(int x, int y, Image* image);
    void SetSpriteHitMask(int x, int y, Sprite* sprite);
    void AddChild(Gadget* child);
    void RemoveChild(Gadget* child);
    Point GetScreenPosition() const;

    void BeginClip();
    // r in this gadget's coordinates, cut to what this gadget shows of it.
    Rect ClipChildRect(const Rect& r) const;
    void EndClip();

    void UseHandCursor();
    void UseTextCursor();
    void UseArrowCursor();
    void UseDragCursor();

    // Runs main-loop passes until EndModal, the gadget's kill or the application's quit; returns the
    // modal result. The gadget must already be in a manager; the others go on updating and drawing.
    int DoModal();
    void EndModal(int result);
    // A modal run that ends right after the pass that drew the gadget.
    int RunUntilDrawn();

    // True while a modal run of this gadget, or its own tick, is still on the stack: its manager then
    // keeps it (killed) until that returns, so nobody returns into a deleted gadget.
    bool IsRunning() const { return mRunDepth > 0; }

    bool mClip = true;
    bool mMouseOver = false;
    bool mDragging = false;
    int32_t mDragThreshold = 2;
    Point mPressPoint;
    bool mExclusiveDrag = false;
    bool mNoHitTest = false;
    plat::CursorHandle mCursor = plat::CursorHandle::None;
    Gadget* mParent = nullptr;
    GadgetManager* mChildren = nullptr;
    int32_t mHitShape = kHitRect;
    Image* mHitImage = nullptr;
    Sprite* mHitSprite = nullptr;
    float mHitAlpha = 0.25f;
    float mHitRadius = 0.0f;
    bool mDisabled = false;
    bool mInModal = false;
    int32_t mModalResult = 0;
    bool mEndModalOnDraw = false;
    bool mHidden = false;
    Rect mRect;

private:
    friend class GadgetManager;
    int32_t mRunDepth = 0;
    // The manager that lists this gadget, told when the gadget is deleted.
    GadgetManager* mHolder = nullptr;
};
