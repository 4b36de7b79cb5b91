// Bytes as a server's reply: the text the web client keeps of it and the update check's reading of that
// text must stay in bounds, an answer is taken only from a reply of a 2xx status, and a page that is kept
// must be one the opener accepts, on the update server's host.
#include "engine/net/UpdateCheck.h"
#include "engine/net/WebClient.h"
#include "platform/Shell.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > 65535)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const String text = WebClient::ReplyText(bytes, size);
    const size_t kept = static_cast<size_t>(text.Length());
    if (kept > size || (kept > 0 && memchr(bytes, 0, kept)) || (kept < size && bytes[kept] != 0))
        std::abort();

    bool update = false;
    String page("");
    const String server("http://updates.example.com");
    UpdateCheck::ReadReply(text, server, update, page);
    const int status = UpdateCheck::StatusOf(kept > 0 ? std::string(text.c_str(), kept) : std::string());
    if ((update || page.Length() > 0) && (status < 200 || status > 299))
        std::abort();
    if (page.Length() > 0 &&
        (!plat::IsOpenableUrl(page.c_str()) || UpdateCheck::HostOf(page.c_str()) != "updates.example.com"))
        std::abort();

    // The same bytes as an address: the request line must stay one line of printable text.
    const String request = WebClient::BuildRequest(text, "agent");
    const char* line = request.c_str();
    const char* end = strstr(line, "\r\n");
    if (!end)
        std::abort();
    for (const char* p = line; p < end; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) >= 0x7F)
            std::abort();
    return 0;
}
