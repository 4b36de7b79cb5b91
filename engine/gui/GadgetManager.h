// The object manager that holds gadgets: the application's screens and dialogs, and the children of
// every gadget that has any.
//
// The list's order is the stacking order: the last gadget is drawn last and hit-tested first. A killed
// gadget is discarded (left, disabled, unhovered) and taken out of the list at the next update, kept in
// the graveyard for one more update and then deleted. Gadgets still alive when the manager is destroyed
// are not deleted: children are usually members of their parent.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/List.h"
#include "engine/base/Point.h"

class Gadget;

class GadgetManager : public ObjectManager
{
public:
    GadgetManager() = default;
    ~GadgetManager() override;

    void UpdateAll() override;
    void DrawAll() override;
    // Only gadgets are taken; a held mouse press is released when the new gadget changes what lies
    // under the mouse.
    void Add(Object* object) override;
    void Remove(Object* object) override;
    // Deletes every killed gadget now, without waiting for an update.
    virtual void Purge();
    virtual void Discard(Gadget* gadget);

    // (x, y) in the coordinates of the gadgets held (the owner's for a child manager).
    Gadget* GadgetAt(int x, int y);
    // Sends leave and enter as the gadget under the point changes; returns the new hover gadget.
    Gadget* UpdateHover(float x, float y);
    // Only `gadget` is updated, drawn and hit-tested until SetModal(nullptr); gadgets added meanwhile are
    // dropped (not deleted) when the isolation ends.
    void SetModal(Gadget* gadget);

    // Takes a gadget that is being deleted out of every list and the hover, with no other effect.
    void Forget(Gadget* gadget);

    bool mModal = false;
    List mSaved;
    List mGraveyard;
    Gadget* mHover = nullptr;
    // The gadget whose children these are; null for a top-level manager.
    Gadget* mOwner = nullptr;

private:
    // A gadget this manager lets go of stops pointing back to it.
    void Release(Gadget* gadget);
    // Graveyard gadgets whose run has returned are deleted; the others wait.
    void DeleteGraveyard();
    // The application's mouse position in the coordinates of the gadgets held.
    Point MouseHere() const;
};
