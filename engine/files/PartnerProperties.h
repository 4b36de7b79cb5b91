// A distributor may ship "properties\partner.xml" to change a few start-up defaults without touching the
// program: whether the display starts windowed, whether update checks are allowed, and the window title.
//
//   <Properties>
//     <Entry id="DefaultWindowed">yes</Entry>
//     <Entry id="DontUpdate">true</Entry>
//     <Entry id="Title">Some Title</Entry>
//   </Properties>
//
// Top-level elements other than "Properties" and inner elements whose first attribute is not id are
// ignored; names and ids are compared without regard to case. Entries apply in file order, so a later one
// wins. A missing file changes nothing. A file that is there but cannot be read whole (unreadable, empty,
// cut short, an element without its closing tag) applies none of its entries: the defaults the program
// ships with stand instead, so a damaged file never turns update checks on.
#pragma once

#include "engine/base/String.h"

// What the entries change; the application and the graphics device implement it.
class PartnerTarget
{
public:
    virtual ~PartnerTarget() = default;
    // "DefaultWindowed": the default display mode is 800 x 600, 16 bits, full screen exactly when false.
    virtual void SetDefaultWindowed(bool windowed) = 0;
    // "DontUpdate": update checks are allowed exactly when its value is false.
    virtual void SetUpdateChecksAllowed(bool allowed) = 0;
    // "Title": the window title.
    virtual void SetTitle(const String& title) = 0;
    // A damaged file: what the shipped file says (update checks off among them).
    virtual void UseShippedDefaults() = 0;
};

class PartnerProperties
{
public:
    // Reads the file and applies each entry to target; keeps nothing afterwards.
    explicit PartnerProperties(PartnerTarget& target);
    virtual ~PartnerProperties() = default;

    static constexpr const char* kFileName = "properties\\partner.xml";
};
