// Sockets: an asynchronous host lookup answered by a message posted to a message window, TCP connect
// bounded by the caller's time-out, non-blocking send and receive. IPv4 only. Every socket is
// close-on-exec and no send raises SIGPIPE.
#pragma once

#include "platform/Messages.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat
{

// Nothing to start on POSIX; kept so callers pair their use of the network like any other service.
bool NetStartup();
void NetCleanup();

struct Ipv4Address
{
    uint8_t octets[4] = {0, 0, 0, 0}; // in network order: 127, 0, 0, 1
};

// A pending lookup. 0 is none.
enum class LookupHandle : uint32_t
{
    None = 0
};

// The lookup's answer, in the posted message's lParam.
constexpr int32_t kLookupOk = 0;
constexpr int32_t kLookupNotFound = 1;

// True when name may be handed to the resolver: 1..253 letters, digits, '-', '_' and '.'. Anything else
// (a ":port" suffix, blanks, a path) cannot name a host, so it fails without asking the network.
bool IsValidHostName(const std::string& name);

// Looks name up on a thread of its own. When done, posts msg to window with wParam the handle and lParam
// kLookupOk or kLookupNotFound; the result is then taken with TakeLookupResult. Nothing is posted when
// the lookup was cancelled or the window is gone. None when no thread could be started.
LookupHandle StartHostLookup(const std::string& name, WindowHandle window, uint32_t msg);
// The first IPv4 address of a finished lookup; the lookup is forgotten. False when it found none, is
// unknown or not finished.
bool TakeLookupResult(LookupHandle handle, Ipv4Address& out);
// Forgets the lookup: its answer is dropped, and no message is posted when it finishes later.
void CancelLookup(LookupHandle handle);

// A TCP socket. -1 is none.
enum class Socket : int
{
    Invalid = -1
};

// A non-blocking TCP socket, or Invalid.
Socket OpenTcpSocket();
// Connects to address:port, waiting at most timeoutMs. False on refusal, any error or the time running
// out. The socket stays non-blocking.
bool Connect(Socket socket, const Ipv4Address& address, uint16_t port, uint32_t timeoutMs);
// Sends all size bytes, waiting for room at most timeoutMs in total. False when any byte is left unsent.
bool SendAll(Socket socket, const void* data, size_t size, uint32_t timeoutMs);

constexpr int kReceiveWouldBlock = -1;
constexpr int kReceiveFailed = -2;
// One non-blocking receive of at most size bytes: the count (0 when the peer closed), kReceiveWouldBlock
// when nothing is there yet, kReceiveFailed on an error.
int Receive(Socket socket, void* data, size_t size);
void CloseSocket(Socket socket);

// The port web requests connect to: 80, unless a test has set another (0 restores 80).
uint16_t WebPort();
void SetWebPortForTests(uint16_t port);

} // namespace plat
