// Readable names of the display, 3D-device and sound result codes, for log lines and error boxes.
#pragma once

#include "engine/base/String.h"

#include <cstdint>

// The constant's name, or "0x%.8x" of the code when it has none.
String ErrorNameText(int32_t code);
// The name, or null for a code outside the table.
const char* KnownErrorName(int32_t code);
int KnownErrorNameCount();
