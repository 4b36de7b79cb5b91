// The picture kinds of the decoder tests: each makes a small file and knows the pixels it must load to.
#pragma once

#include "images/PictureFiles.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace pictures
{

constexpr int kWidth = 9;
constexpr int kHeight = 7;

struct Kind
{
    const char* name;
    const char* extension;
    // Largest difference allowed per channel (lossy formats).
    int tolerance;
};

const std::vector<Kind>& AllKinds();
// For test names and messages.
void PrintTo(const Kind& kind, std::ostream* out);
// The file of that kind, kWidth x kHeight.
Bytes MakeFile(const std::string& kind);
// What each pixel must load as.
uint32_t Expected(const std::string& kind, int x, int y);
// An "_alpha" companion in the same format, and the alpha it gives pixel (x, y).
Bytes MakeCompanion(const std::string& kind);
int CompanionAlpha(const std::string& kind, int x, int y);

} // namespace pictures
