// Bytes as the reporting server's reply to a crash report, as the web client keeps it: the window reads it
// as sent, to be sent again, or unanswered, and only a RESULT it holds can say sent or again.
#include "engine/crash/CrashReporter.h"
#include "engine/net/WebClient.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > 65535)
        return 0;
    const String reply = WebClient::ReplyText(reinterpret_cast<const char*>(data), size);
    // The reader drops control bytes and those from 0x80 up from what it reads.
    std::string text;
    for (int i = 0; i < reply.Length(); ++i)
    {
        const auto c = static_cast<unsigned char>(reply.c_str()[i]);
        if (c >= 0x20 && c < 0x80)
            text += static_cast<char>(c);
    }
    using Answer = CrashReporter::ServerAnswer;
    const Answer again = CrashReporter::ReadServerReply(reply, true);
    const Answer last = CrashReporter::ReadServerReply(reply, false);
    // With no retry left a "retry" is no answer, and only it changes.
    if (last == Answer::Retry)
        std::abort();
    if (again != Answer::Retry && last != again)
        std::abort();
    const bool result = text.find("RESULT") != std::string::npos;
    if (again == Answer::Sent && (!result || text.find("OK") == std::string::npos))
        std::abort();
    if (again == Answer::Retry && (!result || text.find("retry") == std::string::npos))
        std::abort();
    return 0;
}
