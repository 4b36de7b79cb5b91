// One HTTP/1.0 GET at a time without blocking the loop for the answer: the host lookup is answered by a
// message and the reply is collected by window timers, all on a message window of the calling thread,
// which must keep pumping messages for the request to progress. Only connect and send wait, and no
// longer than the request's time-out.
#pragma once

#include "engine/base/String.h"
#include "platform/Messages.h"
#include "platform/Net.h"

#include <cstddef>
#include <vector>

class WebClient
{
public:
    enum Status
    {
        kIdle = 0,
        kDone = 1,
        kBusy = 2,
        kError = 3,
        kTimeOut = 4,
    };

    // The message the finished host lookup arrives as.
    static constexpr uint32_t kLookupMessage = plat::WM_USER + 1000;
    static constexpr uint32_t kTimeOutTimer = 1;
    static constexpr uint32_t kReceiveTimer = 2;
    // What the callers use.
    static constexpr int kDefaultTimeOutMs = 5000;
    static constexpr int kDefaultReplyLimit = 65535;

    WebClient();
    virtual ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    void SetUserAgent(String agent);
    // Starts a request for an "http://" address; a request still running ends silently first. The
    // time-out covers lookup, connection, sending and the whole reply.
    void Get(String address, int timeoutMs, int replyLimit);
    // Ends the current request (lookup, socket, window and its timers); the status stays as it is.
    void Cancel();
    // Called after every change of mStatus, with mStatus and mText already set. A handler may start a
    // new request, but must not destroy the client.
    virtual void StatusChanged() {}

    // The request text of an address: blanks as "%20", and control and non-ASCII bytes escaped too, so
    // the request line stays one line of printable text that decodes to the same bytes.
    static String BuildRequest(const String& address, const String& userAgent);
    // The text a reply's bytes give: everything up to the first zero byte.
    static String ReplyText(const char* data, size_t size);
    // A service address from the settings file "Profiles\CONFIG.CFG" (empty when not set).
    static String ServiceAddress(const char* key);

    int mStatus = kIdle;
    String mText;
    String mRequest;
    String mUserAgent;
    int mReplyLimit = 0;

private:
    int32_t HandleMessage(const plat::Message& message);
    void LookupFinished(uint32_t handle, int32_t result);
    void ReceiveReply();
    void Fail(const char* message);
    void Finish(int status, String text);
    uint32_t MsLeft() const;

    plat::LookupHandle mLookup = plat::LookupHandle::None;
    plat::Socket mSocket = plat::Socket::Invalid;
    plat::Ipv4Address mAddress;
    plat::WindowHandle mWindow = plat::WindowHandle::None;
    std::vector<char> mReply;
    size_t mReceived = 0;
    uint32_t mStartTicks = 0;
    uint32_t mTimeOutMs = 0;
};
