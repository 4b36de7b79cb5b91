/*
 * Carries one web request through a chain of window messages. Get builds the request text, opens a
 * message window and starts the host lookup; the lookup's message leads to connecting and sending,
 * and a timer then collects the reply in pieces. Success, failure and time-out all release the
 * request's resources through Cancel before Finish reports the outcome, so a handler may call Get
 * again from StatusChanged. The network layer is shared by all clients and counted in gInstances.
 */
#include "engine/net/WebClient.h"

#include "engine/files/Registry.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <cstring>
#include <string>

namespace
{

int gInstances = 0;
bool gNetUp = false;

constexpr int kMaxHostLength = 9999;
constexpr size_t kReceiveChunk = 65536;
constexpr uint32_t kFirstReceiveMs = 1;
constexpr uint32_t kReceiveRetryMs = 250;

} // namespace

WebClient::WebClient() : mText(""), mRequest(""), mUserAgent("Quillfernware")
{
    if (gInstances == 0)
        gNetUp = plat::NetStartup();
    ++gInstances;
}

WebClient::~WebClient()
{
    Cancel();
    // The count drops even when startup failed, so the next first client tries again.
    if (--gInstances == 0 && gNetUp)
    {
        plat::NetCleanup();
        gNetUp = false;
    }
}

void WebClient::SetUserAgent(String agent)
{
    mUserAgent = agent;
}

void WebClient::Get(String address, int timeoutMs, int replyLimit)
{
    Cancel();
    // An https address does not contain this text and is refused here.
    const int scheme = address.Find("http://");
    if (scheme < 0)
    {
        Finish(kError, "Invalid URL (no http://)");
        return;
    }
    String rest = address.Mid(scheme + 7, address.Length() - scheme - 7);
    int hostLength = rest.FindChar('/');
    if (hostLength < 0)
        hostLength = rest.Length();
    if (hostLength > kMaxHostLength)
        hostLength = kMaxHostLength;
    const std::string host(rest.c_str(), static_cast<size_t>(hostLength));

    mRequest = BuildRequest(address, mUserAgent);
    mTimeOutMs = timeoutMs > 0 ? static_cast<uint32_t>(timeoutMs) : 0;
    // With a limit of 0 ReceiveReply reads nothing and reports kDone with an empty text.
    mReplyLimit = replyLimit > 0 ? replyLimit : 0;
    mStartTicks = plat::GetTickCount();
    mStatus = kBusy;
    mText = "";
    const plat::WindowHandle window =
        plat::CreateMessageWindow([this](const plat::Message& message) { return HandleMessage(message); });
    if (window != plat::WindowHandle::None)
        plat::SetWindowCaption(window, "WebWindow");
    mWindow = window;
    StatusChanged();
    // The handler may have cancelled this request or started another.
    if (mWindow != window || mStatus != kBusy)
        return;
    if (window == plat::WindowHandle::None)
    {
        Fail("Could not create WebClient window");
        return;
    }
    if (gNetUp)
        mLookup = plat::StartHostLookup(host, window, kLookupMessage);
    // Cancel left mLookup at None, so this also catches a network that never started.
    if (mLookup == plat::LookupHandle::None)
    {
        Fail("Could start WSAAsyncGetHostByName()");
        return;
    }
    // Guards the stages that wait for messages; connecting and sending are bounded by MsLeft
    // instead.
    plat::SetTimer(window, kTimeOutTimer, mTimeOutMs);
}

void WebClient::Cancel()
{
    if (mLookup != plat::LookupHandle::None)
        plat::CancelLookup(mLookup);
    mLookup = plat::LookupHandle::None;
    if (mSocket != plat::Socket::Invalid)
        plat::CloseSocket(mSocket);
    mSocket = plat::Socket::Invalid;
    const plat::WindowHandle window = mWindow;
    // Cleared before the window is destroyed, so a call back into Cancel would not destroy it
    // twice.
    mWindow = plat::WindowHandle::None;
    if (window != plat::WindowHandle::None)
        plat::DestroyWindow(window);
    mReply.clear();
    mReply.shrink_to_fit();
    mReceived = 0;
}

String WebClient::BuildRequest(const String& address, const String& userAgent)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string request = "GET ";
    const int length = address.Length();
    request.reserve(static_cast<size_t>(length) + 64);
    for (int i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(address.CharAt(i));
        // A blank becomes %20 and byte 0xE9 becomes %E9; an existing '%' passes unchanged, so
        // escaped addresses are not escaped twice.
        if (c <= 0x20 || c >= 0x7F)
        {
            request.push_back('%');
            request.push_back(kHex[c >> 4]);
            request.push_back(kHex[c & 15]);
        }
        else
        {
            request.push_back(static_cast<char>(c));
        }
    }
    // Under HTTP/1.0 the server closes the connection after its answer, which ReceiveReply takes
    // as the end of the reply.
    request += " HTTP/1.0\r\nUser-Agent:";
    request += userAgent.c_str();
    request += "\r\n\r\n";
    String result;
    result.AssignN(request.c_str(), static_cast<int>(request.size()));
    return result;
}

String WebClient::ReplyText(const char* data, size_t size)
{
    String text;
    const size_t length = data ? strnlen(data, size) : 0;
    text.AssignN(data ? data : "", static_cast<int>(length));
    return text;
}

String WebClient::ServiceAddress(const char* key)
{
    Registry settings;
    settings.mReadOnly = true;
    settings.Load(kSettingsFile);
    return settings.GetString(key);
}

int32_t WebClient::HandleMessage(const plat::Message& message)
{
    if (message.msg == kLookupMessage)
    {
        LookupFinished(message.wParam, message.lParam);
        return 0;
    }
    if (message.msg == plat::WM_TIMER && message.wParam == kTimeOutTimer)
    {
        // Cancel comes first: after Finish it could end a request the handler has just started.
        Cancel();
        Finish(kTimeOut, "Time-out");
        return 0;
    }
    if (message.msg == plat::WM_TIMER && message.wParam == kReceiveTimer)
    {
        ReceiveReply();
        return 0;
    }
    return plat::DefaultWindowProc(message);
}

void WebClient::LookupFinished(uint32_t handle, int32_t result)
{
    // A message from a lookup cancelled earlier could still arrive; its handle does not match the
    // current one.
    if (mLookup == plat::LookupHandle::None || handle != static_cast<uint32_t>(mLookup))
        return;
    const plat::LookupHandle lookup = mLookup;
    // From here Cancel no longer knows the lookup, so the failure branch has to cancel it through
    // the local copy.
    mLookup = plat::LookupHandle::None;
    if (result != plat::kLookupOk || !plat::TakeLookupResult(lookup, mAddress))
    {
        plat::CancelLookup(lookup);
        Fail("Host was not found");
        return;
    }
    mSocket = plat::OpenTcpSocket();
    if (mSocket == plat::Socket::Invalid || !plat::Connect(mSocket, mAddress, plat::WebPort(), MsLeft()))
    {
        Fail("Could not connect to server");
        return;
    }
    // The whole request or nothing: a server handed half a request line would answer nonsense.
    if (!plat::SendAll(mSocket, mRequest.c_str(), static_cast<size_t>(mRequest.Length()), MsLeft()))
    {
        Fail("Could not send URL request");
        return;
    }
    mReply.clear();
    mReceived = 0;
    plat::SetTimer(mWindow, kReceiveTimer, kFirstReceiveMs);
}

void WebClient::ReceiveReply()
{
    const size_t limit = static_cast<size_t>(mReplyLimit);
    // Bounded: every pass either takes at least one byte towards the limit or leaves the loop.
    for (;;)
    {
        // A reply cut off at the limit also counts as done.
        if (mReceived >= limit)
            break;
        // With a limit of 65535 and 65000 bytes received, 535 remain to be asked for.
        const size_t room = limit - mReceived < kReceiveChunk ? limit - mReceived : kReceiveChunk;
        mReply.resize(mReceived + room);
        const int n = plat::Receive(mSocket, mReply.data() + mReceived, room);
        if (n > 0)
        {
            mReceived += static_cast<size_t>(n);
            mReply.resize(mReceived);
            continue;
        }
        mReply.resize(mReceived);
        if (n == 0)
            break; // the server closed: the reply is whole
        if (n == plat::kReceiveWouldBlock)
        {
            // The bytes so far stay in mReply and the next timer message resumes behind them.
            plat::SetTimer(mWindow, kReceiveTimer, kReceiveRetryMs);
            return;
        }
        Fail("Could not receive server response");
        return;
    }
    // Copied out before Cancel empties mReply.
    String text = ReplyText(mReply.data(), mReceived);
    Cancel();
    Finish(kDone, text);
}

void WebClient::Fail(const char* message)
{
    Cancel();
    Finish(kError, message);
}

void WebClient::Finish(int status, String text)
{
    mStatus = status;
    mText = text;
    // Must stay last: the handler may start a new request that replaces mStatus and mText.
    StatusChanged();
}

uint32_t WebClient::MsLeft() const
{
    const uint32_t spent = plat::TicksSince(mStartTicks, plat::GetTickCount());
    // The subtraction is unsigned, so an overrun must give 0: 1200 of 5000 ms spent leaves 3800,
    // while 5200 would wrap round.
    return spent >= mTimeOutMs ? 0 : mTimeOutMs - spent;
}
