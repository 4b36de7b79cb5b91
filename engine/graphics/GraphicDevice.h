// Base of every object that owns device resources. Registered objects are told to release them at
// shut-down and to rebuild them after the device was lost, in the order they registered.
#pragma once

class GraphicDevice
{
public:
    GraphicDevice() = default;
    virtual ~GraphicDevice();
    GraphicDevice(const GraphicDevice&) = delete;
    GraphicDevice& operator=(const GraphicDevice&) = delete;

    virtual void ReleaseMe() {}
    virtual void RecoverMe() {}

    // Joins the graphics device's list once; a second call changes nothing.
    void Register();
    // Leaves the list (the destructor does this too).
    void Unregister();

    bool mRegistered = false;
};
