// Asks the update service whether a newer version exists and where its download page is. The request
// starts at construction; the owner polls mBusy, mUpdateAvailable and GetURL. Any failure, an error
// status among them, reads as "no update". The service's address is the setting "App::UpdateServer" in
// "Profiles\CONFIG.CFG"; without one the check ends at once.
#pragma once

#include "engine/base/String.h"
#include "engine/net/WebClient.h"

#include <string>

class UpdateCheck : public WebClient
{
public:
    // Checks for the running application's name and version.
    UpdateCheck();
    UpdateCheck(const String& name, const String& version);
    ~UpdateCheck() override;

    void StatusChanged() override;
    void ParseReply();
    String GetURL() const { return mDownloadPage; }

    // Reads a raw reply (the status line, header lines, the line holding a lone CR, then the body). A
    // reply whose status is not 2xx, or that has no body, changes nothing (the first with a log line). A
    // first body line "0" sets updateAvailable; the second line becomes the page, kept only when it can be
    // opened as an http or https address with a host and lies on the host of server, the address the
    // reply came from; a page refused leaves a log line.
    static void ReadReply(const String& reply, const String& server, bool& updateAvailable,
                          String& downloadPage);
    // The status code of the reply's status line ("HTTP/1.0 404 Not Found" gives 404); 0 when the reply
    // does not begin with one.
    static int StatusOf(const std::string& reply);
    // The host of an "http://" or "https://" address, in lower case: what follows the scheme up to a
    // ':', '/', '?', '#' or the end. Empty when the address has neither scheme.
    static std::string HostOf(const std::string& address);

    bool mBusy = true;
    bool mUpdateAvailable = false;
    String mDownloadPage;

private:
    void Start(const String& name, const String& version);

    // The service's address the request went to.
    String mServer;
};
