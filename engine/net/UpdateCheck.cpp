#include "engine/net/UpdateCheck.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "platform/Shell.h"

#include <string>
#include <strings.h>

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

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The page as a log line may show it: printable ASCII only, and not too long to read.
std::string Printable(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size() && i < 200; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (text.size() > 200)
        out += "...";
    return out;
}

// The reply's first line, for a log line.
std::string FirstLine(const std::string& text)
{
    size_t pos = 0;
    std::string line;
    NextLine(text, pos, line);
    DropCarriageReturn(line);
    return line;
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
    mServer = server;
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
    ReadReply(mText, mServer, mUpdateAvailable, mDownloadPage);
}

std::string UpdateCheck::HostOf(const std::string& address)
{
    size_t start;
    if (StartsWithNoCase(address, "http://"))
        start = 7;
    else if (StartsWithNoCase(address, "https://"))
        start = 8;
    else
        return std::string();
    std::string host;
    for (size_t i = start; i < address.size(); ++i)
    {
        const char c = address[i];
        if (c == ':' || c == '/' || c == '?' || c == '#')
            break;
        host += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return host;
}

int UpdateCheck::StatusOf(const std::string& reply)
{
    if (reply.compare(0, 5, "HTTP/") != 0)
        return 0;
    size_t pos = 5;
    while (pos < reply.size() && reply[pos] != ' ' && reply[pos] != '\r' && reply[pos] != '\n')
        ++pos;
    if (pos == 5 || pos >= reply.size() || reply[pos] != ' ')
        return 0;
    while (pos < reply.size() && reply[pos] == ' ')
        ++pos;
    int code = 0;
    for (int i = 0; i < 3; ++i, ++pos)
    {
        if (pos >= reply.size() || reply[pos] < '0' || reply[pos] > '9')
            return 0;
        code = code * 10 + (reply[pos] - '0');
    }
    if (pos < reply.size() && reply[pos] != ' ' && reply[pos] != '\r' && reply[pos] != '\n')
        return 0;
    return code;
}

void UpdateCheck::ReadReply(const String& reply, const String& server, bool& updateAvailable,
                            String& downloadPage)
{
    const std::string text(reply.c_str(), static_cast<size_t>(reply.Length()));
    // An error page (a 404 whose body happens to read "0") is not the service's answer.
    const int status = StatusOf(text);
    if (status < 200 || status > 299)
    {
        gDebugLog.Log("UpdateCheck: the reply's status is not a success (\"%s\"): no update",
                      Printable(FirstLine(text)).c_str());
        return;
    }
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
    // The page is offered to the player as a link, and the reply came over plain HTTP, which anyone on the
    // way can change, an https address in it as easily as any other: a page is kept only when the opener
    // accepts it and it lies on the update server's own host.
    std::string why;
    if (!page.empty() && plat::IsOpenableUrl(page, &why))
    {
        const std::string serverHost = HostOf(server.c_str() != nullptr ? server.c_str() : "");
        if (serverHost.empty() || HostOf(page) != serverHost)
            why = "not on the update server's host";
    }
    if (!page.empty() && !why.empty())
    {
        gDebugLog.Log("UpdateCheck: the download page \"%s\" is refused (%s)", Printable(page).c_str(),
                      why.c_str());
        page.clear();
    }
    downloadPage.AssignN(page.c_str(), static_cast<int>(page.size()));
}
