// Opening a web address in the user's browser.
#pragma once

#include <string>

namespace plat
{

// True when the address may be opened: "http://" or "https://" (any case) followed by a host of letters,
// digits, '-' and '.', an optional ":port" (1..65535), then nothing or a path, query or fragment of
// printable ASCII without spaces. No user part ("user@host"): what is shown as the host must be the host.
// On false, why holds the reason.
bool IsOpenableUrl(const std::string& url, std::string* why = nullptr);
// Starts the opener ("xdg-open") with the address as its only argument, through an argument vector,
// never a shell, without waiting; the child is reaped later. True when it started. A refused address or
// a failed start returns false with the reason in why.
bool OpenURL(const std::string& url, std::string* why = nullptr);
// Collects children that have ended (the pump calls it); returns how many are still running.
int ReapChildren();
// Test seam: the program started in place of "xdg-open" (looked up in PATH when it has no '/').
void SetUrlOpener(const std::string& program);

} // namespace plat
