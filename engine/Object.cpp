#include "engine/Object.h"

#include "engine/App.h"

Object::Object()
{
    mID = gApp->mNextObjectID++;
}

Object::~Object() = default;

void Object::Notify(Object*) {}

void Object::Resume()
{
    if (mPauseCount > 0)
        mPauseCount--;
}
