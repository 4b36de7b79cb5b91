// The system's version text and the product version of a module, for the crash report and the hardware
// tester.
#pragma once

#include "engine/base/String.h"

class VersionInfo
{
public:
    constexpr VersionInfo() = default;

    // "Linux <release> <version>".
    String GetWindowsVersion() const;
    // "(not found)" for a module that does not exist.
    String GetProductVersion(const String& module) const;
};

extern VersionInfo gVersionInfo;
