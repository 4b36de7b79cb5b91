#include "engine/net/UpdateCheck.h"

#include "engine/App.h"
#include "platform/Shell.h"

#include <string>

namespace
{

// The text up to the next line feed (or the end), advancing pos past it; false when nothing is left.
bool NextLine(const std::string& text, size_t& pos, std::string& line)
{
    if (pos >= text.size())
        return false;
    const size_t end = text.find('\n', pos);
    if (end == std::string::npos)
    {
        line = text.substr(pos);
        pos = text.size();
    }
    else
    {
        line = text.substr(pos, end - pos);
        pos = end + 1;
    }
    return true;
}

void DropCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

} // namespace

UpdateCheck::UpdateCheck() : mDownloadPage("")
{
    Start(gApp ? gApp->mName : String(""), gApp ? gApp->mVersion : String(""));
}

UpdateCheck::UpdateCheck(const String& name, const String& version) : mDownloadPage("")
{
    Start(name, version);
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::Start(const String& name, const String& version)
{
    mBusy = true;
    mUpdateAvailable = false;
    const String server = ServiceAddress("App::UpdateServer");
    if (server.Length() == 0)
    {
        mStatus = kError;
        mText = "No update server";
        StatusChanged();
        return;
    }
    String address = server;
    String query;
    query.Format("/win32updatecheck2.php?prod=%s&ver=%s", name.c_str(), version.c_str());
    address += query;
    Get(address, kDefaultTimeOutMs, kDefaultReplyLimit);
}

void UpdateCheck::StatusChanged()
{
    switch (mStatus)
    {
    case kDone:
        ParseReply();
        mBusy = false;
        break;
    case kBusy:
        mBusy = true;
        break;
    case kError:
    case kTimeOut:
        mBusy = false;
        mUpdateAvailable = false;
        break;
    default:
        break;
    }
}

void UpdateCheck::ParseReply()
{
    ReadReply(mText, mUpdateAvailable, mDownloadPage);
}

void UpdateCheck::ReadReply(const String& reply, bool& updateAvailable, String& downloadPage)
{
    const std::string text(reply.c_str(), static_cast<size_t>(reply.Length()));
    size_t pos = 0;
    std::string line;
    bool body = false;
    while (NextLine(text, pos, line))
        if (line == "\r")
        {
            body = true;
            break;
        }
    if (!body)
        return;
    if (NextLine(text, pos, line))
    {
        DropCarriageReturn(line);
        if (line == "0")
            updateAvailable = true;
    }
    std::string page;
    if (NextLine(text, pos, page))
        DropCarriageReturn(page);
    // The page is offered to the player as a link: only what the opener would accept is kept.
    if (!plat::IsOpenableUrl(page))
        page.clear();
    downloadPage.AssignN(page.c_str(), static_cast<int>(page.size()));
}
