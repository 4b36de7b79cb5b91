// An owning collection of objects: updates, draws, notifies, finds and kills them, and deletes the
// killed ones at its next update.
//
// The manager's own destructor frees only its list; whoever owns a manager calls DeleteAll first when
// the objects must go. Every loop walks the list on a cursor of its own, so the calls it makes may add,
// remove or kill objects of the same manager.
#pragma once

#include "engine/base/List.h"

class Object;

class ObjectManager
{
public:
    ObjectManager() = default;
    virtual ~ObjectManager();
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    virtual void DeleteAll();
    // Updates every live object that is not paused, and deletes each one found killed.
    virtual void UpdateAll();
    // Paused objects are drawn; killed ones are not.
    virtual void DrawAll();
    virtual void Broadcast(Object* sender);
    // A second add of the same object is ignored.
    virtual void Add(Object* object);
    virtual void KillById(int id);
    // The object is not deleted; it is its caller's again.
    virtual void Remove(Object* object);

    // These see killed objects too, until they are deleted.
    Object* FindByTag(int tag);
    Object* FindById(int id);
    int CountByTag(int tag);

    int Count() const { return mList.mCount; }
    bool Holds(const Object* object) const { return mList.Find(object) >= 0; }

    List mList;
};
