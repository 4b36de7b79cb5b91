#include "engine/graphics/GraphicDevice.h"

#include "engine/graphics/Graphics.h"

GraphicDevice::~GraphicDevice()
{
    Unregister();
}

void GraphicDevice::Register()
{
    if (!Graphics::IsAlive())
        return;
    if (gGraphics.mGraphicDevices.Find(this) < 0)
        gGraphics.mGraphicDevices.Add(this);
    mRegistered = true;
}

void GraphicDevice::Unregister()
{
    // Objects built before the graphics device outlive it at exit: its list is gone by then.
    if (mRegistered && Graphics::IsAlive())
        gGraphics.mGraphicDevices.Remove(this);
    mRegistered = false;
}
