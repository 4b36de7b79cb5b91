// Bytes as a JPEG file through its decoder.
#include "engine/graphics/JpegLoader.h"
#include "tests/fuzz/DecodedImageCheck.h"
#include "tests/fuzz/FuzzInput.h"

int FuzzInput(const uint8_t* data, size_t size)
{
    return CheckDecodedImage(data, size, JpegLoader::Decode);
}
