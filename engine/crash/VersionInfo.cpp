#include "engine/crash/VersionInfo.h"

#include "platform/System.h"

String VersionInfo::GetWindowsVersion() const
{
    return String(plat::OsVersionText().c_str());
}

String VersionInfo::GetProductVersion(const String& module) const
{
    return String(plat::ProductVersion(module.c_str()).c_str());
}
