// Bytes as a PNG file through its decoder.
#include "engine/graphics/PngLoader.h"
#include "tests/fuzz/DecodedImageCheck.h"
#include "tests/fuzz/FuzzInput.h"

int FuzzInput(const uint8_t* data, size_t size)
{
    return CheckDecodedImage(data, size, PngLoader::Decode);
}
