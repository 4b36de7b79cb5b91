// The root of everything the engine updates once per tick and draws once per frame.
//
// An object takes its id from the application's counter, so none may be built before the application
// object exists (no static objects). It ends itself with Kill; its manager then stops updating, drawing
// and notifying it and deletes it.
#pragma once

#include <cstdint>

class Object
{
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual void Update() {}
    virtual void Draw() {}
    // Gadgets learn through this that a child of theirs was used; the sender is the child.
    virtual void Notify(Object* sender);
    virtual void Kill() { mKilled = true; }
    virtual void Pause() { mPauseCount++; }
    virtual void Resume();

    bool IsPaused() const { return mPauseCount > 0; }

    bool mKilled = false;
    int32_t mPauseCount = 0;
    int32_t mID = 0;
    int32_t mTag = 0;
    const char* mTypeName = "null object";
};
