// Asks the update service whether a newer version exists and where its download page is. The request
// starts at construction; the owner polls mBusy, mUpdateAvailable and GetURL. Any failure reads as "no
// update". The service's address is the setting "App::UpdateServer" in "Profiles\CONFIG.CFG"; without
// one the check ends at once.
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

    // Reads a raw reply (header lines, the line holding a lone CR, then the body). Without a body nothing
    // changes. A first body line "0" sets updateAvailable; the second line becomes the page, kept only
    // when it can be opened as an http or https address with a host and is either https or on the host
    // of server, the address the reply came from; a page refused leaves a log line.
    static void ReadReply(const String& reply, const String& server, bool& updateAvailable,
                          String& downloadPage);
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
