// Bytes as a run-length picture inside a saved record: the canvas is never written beyond, and a picture
// that loads saves and loads back to the same pixels.
#include "engine/files/IOBuffer.h"
#include "engine/graphics/ImageCanvas.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A few bytes can describe a picture of millions of pixels; the reader's checks are the same at any
    // size, and the round trip below would spend the time limit on pixel compares.
    if (size >= 8)
    {
        int32_t width, height;
        std::memcpy(&width, data, 4);
        std::memcpy(&height, data + 4, 4);
        if (static_cast<int64_t>(width) * height > (1 << 20))
            return 0;
    }
    IOBuffer buffer;
    buffer.SetData(data, static_cast<int>(size));
    ImageCanvas canvas;
    if (!canvas.LoadRLE(buffer) || canvas.IsEmpty())
        return 0;
    if (!Image::IsAllowedSize(canvas.mWidth, canvas.mHeight))
        std::abort();
    IOBuffer saved;
    canvas.SaveRLE(saved);
    saved.Rewind();
    ImageCanvas again;
    if (!again.LoadRLE(saved) || again.mWidth != canvas.mWidth || again.mHeight != canvas.mHeight)
        std::abort();
    size_t count = static_cast<size_t>(canvas.mWidth) * canvas.mHeight;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t want = (canvas.mPixels[i] >> 24) == 0 ? 0 : canvas.mPixels[i];
        if (again.mPixels[i] != want)
            std::abort();
    }
    return 0;
}
