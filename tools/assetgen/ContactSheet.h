// One review picture: every picture of the manifest with its name, and the pieces assembled in
// every tint the board uses.
#pragma once

#include "tools/assetgen/Picture.h"

#include <string>
#include <utility>
#include <vector>

namespace assetgen
{

class ContactSheet
{
public:
    // pictures: name and rendered picture, in manifest order.
    static Picture Build(const std::vector<std::pair<std::string, Picture>>& pictures);
};

} // namespace assetgen
