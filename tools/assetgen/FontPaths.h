// The Debian font files the tool renders from.
#pragma once

namespace assetgen
{
inline constexpr const char* kRoundedFontPath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
inline constexpr const char* kScriptFontPath = "/usr/share/fonts/opentype/lobster/lobster.otf";
} // namespace assetgen
