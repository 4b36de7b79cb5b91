// The program's icon "MAINICON": a picture at each size the desktop asks for, shipped in the program
// folder as "Icons\MAINICON16.png" and so on, and given to the game's window and the crash report window.
#pragma once

#include "platform/Messages.h"

class MainIcon
{
public:
    static constexpr int kSizes[4] = {16, 32, 48, 64};

    // Reads the pictures and gives the window those that read whole at their size. A missing or damaged
    // picture, or one of another size, is left out and named in one log line; with none read the window
    // keeps the desktop's icon. True when the window took an icon.
    static bool Apply(plat::WindowHandle window);
};
