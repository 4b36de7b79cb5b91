// The card table read by the graphics device: any bytes apply or are ignored, never crash.
#include "engine/graphics/Graphics.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>

int FuzzInput(const uint8_t* data, size_t size)
{
    static Graphics* device = []
    {
        Graphics* g = new Graphics();
        g->mCardName = "Test Card";
        return g;
    }();
    device->ApplyDevicesXml(data, size);
    return 0;
}
