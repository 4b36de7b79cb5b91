/*
 * Shows the player at most one message box per run when data cannot be kept. Report and
 * ReportUnreadable differ only in wording and go through Tell, which drops names outside the
 * player's data, gives way to the refused-folder message and otherwise builds the text from the
 * folder, the name and the system's reason. Both kinds of box share mTold, so whichever comes
 * first silences the other until Reset.
 */
#include "engine/files/WriteFailureNotice.h"

#include "engine/DebugLog.h"
#include "engine/base/String.h"
#include "platform/EventTranslate.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <string>

bool WriteFailureNotice::IsPlayerData(const char* name)
{
    if (name == nullptr)
        return false;
    const char* part = "profiles";
    const char* p = name;
    // A name shorter than the word fails at its own NUL, which equals no letter, so nothing past
    // its end is read.
    for (; *part != 0; ++part, ++p)
    {
        const char c = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (c != *part)
            return false;
    }
    // The folder name must be whole: Profiles\CONFIG.CFG passes, while Profiles2\CONFIG.CFG and a
    // bare Profiles do not.
    return *p == '\\' || *p == '/';
}

void WriteFailureNotice::Report(const char* name, int error)
{
    Tell("The game could not write to its data folder", name, error,
         "The progress of this run will not be kept.");
}

void WriteFailureNotice::ReportUnreadable(const char* name, int error)
{
    Tell("The game could not read a file in its data folder", name, error,
         "The file is left as it is, and the progress of this run will not be kept.");
}

void WriteFailureNotice::ReportRefusedFolder()
{
    uint32_t owner = 0;
    const std::string folder = plat::RefusedDataFolder(&owner);
    // The folder is tested first because exchange sets the flag: a call with nothing to tell must
    // not use up the run's box. Reading and setting in one step lets only one of several threads
    // go on.
    if (folder.empty() || mTold.exchange(true))
        return;
    gDebugLog.Log(
        "The player is told: the data folder %s is not used, it belongs to another user (user id %u)",
        folder.c_str(), owner);
    const String text =
        FormatString("The game does not use its data folder\r\n%s\r\n(it belongs to another user, "
                     "user id %u).\r\nThe progress of this run will not be kept.",
                     plat::PathToCp1252(folder).c_str(), owner);
    plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), kCaption, plat::BoxButtons::Ok);
}

void WriteFailureNotice::Tell(const char* opening, const char* name, int error, const char* closing)
{
    if (!IsPlayerData(name))
        return;
    // Every write fails while the folder is passed over; the reason is the folder's, not the write's.
    if (!plat::RefusedDataFolder().empty())
    {
        ReportRefusedFolder();
        return;
    }
    if (mTold.exchange(true))
        return;
    const std::string reason = plat::ErrorText(error);
    gDebugLog.Log("The player is told: %s (%s: %s)", opening, name, reason.c_str());
    // The folder's path is UTF-8; the box reads cp1252.
    std::string folder = plat::PathToCp1252(plat::DataFolder());
    if (folder.empty())
        folder = "(there is none: neither XDG_DATA_HOME nor HOME names one)";
    // The folder on a line of its own (the box wraps what is longer than it).
    const String text =
        FormatString("%s\r\n%s\r\n(%s: %s).\r\n%s", opening, folder.c_str(), name, reason.c_str(), closing);
    plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), kCaption, plat::BoxButtons::Ok);
}
