#include "engine/Object.h"

#include "engine/App.h"
#include "engine/DebugLog.h"

Object::Object()
{
    if (gApp == nullptr)
    {
        // A programming error (an object built before the application), reported rather than crashed on.
        gDebugLog.Log("Object built with no application object; it gets id -1");
        mID = -1;
        return;
    }
    mID = gApp->mNextObjectID++;
}

Object::~Object() = default;

void Object::Notify(Object*) {}

void Object::Resume()
{
    if (mPauseCount > 0)
        mPauseCount--;
}
