// The icon the desktop shows for a top-level window, in its title bar, task bar and window switcher: one
// face at several sizes, of which the desktop takes the one that fits.
#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <vector>

namespace plat
{

struct IconPicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, straight alpha, rows top first, width x height of them
};

struct IconSize
{
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const IconSize&) const = default;
};

// The largest side an icon picture may have.
constexpr int32_t kMaxIconSide = 256;

// Gives the window these pictures as its icon (main thread). SDL takes the largest on every video driver;
// on X11 the window's _NET_WM_ICON then lists them all. False, with nothing changed, for a window without
// an SDL window, for no pictures, or when a picture is empty, larger than kMaxIconSide or holds another
// number of pixels than its size says.
bool SetWindowIcon(WindowHandle window, const std::vector<IconPicture>& pictures);
// The sizes SetWindowIcon last gave the window, in the order given; empty when it gave none.
std::vector<IconSize> WindowIconSizes(WindowHandle window);
// The sizes the X server holds in the window's _NET_WM_ICON, in their order there; empty on any other video
// driver, for a window without one, or when the property cannot be read.
std::vector<IconSize> ShownWindowIconSizes(WindowHandle window);

} // namespace plat
