/*
 * Runs a list of objects through update, draw and broadcast, and deletes those marked killed.
 * Killing only marks an object: it drops out of drawing and notification at once, while its memory
 * lasts until UpdateAll reaches it or DeleteAll empties the list. The lookups by tag or id return
 * the first match.
 */
#include "engine/ObjectManager.h"

#include "engine/Object.h"

static const char kSite[] = "ObjectManager";

ObjectManager::~ObjectManager() = default;

void ObjectManager::DeleteAll()
{
    // Taken out before deletion, so a destructor that touches this manager finds a consistent list.
    while (mList.mCount > 0)
    {
        Object* object = mList.Get<Object>(0);
        mList.RemoveAt(0);
        delete object;
    }
    mList.Clear();
}

void ObjectManager::UpdateAll()
{
    LIST_LOOP(Object, object, mList, kSite, 0)
    {
        if (object->mPauseCount == 0 && !object->mKilled)
            object->Update();
        // Checked after Update, so an object that kills itself there is deleted in the same pass,
        // and a paused one that was killed goes too.
        if (object->mKilled)
        {
            // Every entry goes before the delete, since one left over would dangle.
            while (mList.Find(object) >= 0)
                mList.Remove(object);
            delete object;
        }
    }
}

void ObjectManager::DrawAll()
{
    LIST_LOOP(Object, object, mList, kSite, 1)
    {
        if (!object->mKilled)
            object->Draw();
    }
}

void ObjectManager::Broadcast(Object* sender)
{
    LIST_LOOP(Object, object, mList, kSite, 2)
    {
        if (!object->mKilled)
            object->Notify(sender);
    }
}

void ObjectManager::Add(Object* object)
{
    if (object != nullptr && mList.Find(object) < 0)
        mList.Add(object);
}

void ObjectManager::KillById(int id)
{
    LIST_LOOP(Object, object, mList, kSite, 3)
    {
        if (object->mID == id)
            object->Kill();
    }
}

void ObjectManager::Remove(Object* object)
{
    mList.Remove(object);
}

Object* ObjectManager::FindByTag(int tag)
{
    LIST_LOOP(Object, object, mList, kSite, 4)
    {
        if (object->mTag == tag)
            return object;
    }
    return nullptr;
}

Object* ObjectManager::FindById(int id)
{
    LIST_LOOP(Object, object, mList, kSite, 5)
    {
        if (object->mID == id)
            return object;
    }
    return nullptr;
}

int ObjectManager::CountByTag(int tag)
{
    int count = 0;
    LIST_LOOP(Object, object, mList, kSite, 6)
    {
        if (object->mTag == tag)
            count++;
    }
    return count;
}
