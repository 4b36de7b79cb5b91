/*
 * Tick counts and sleeps go through one atomic clock pointer, which SetClock swaps, so a manual
 * clock can replace the monotonic one for every caller of the free functions. The pointer owns
 * nothing: an installed clock must outlive its use. Calendar time and SecondsSince1970 read the
 * system's wall clock directly and ignore the installed clock. Process, kernel and driver-version
 * queries follow, the last backed by a fixed static buffer.
 */
#include "platform/System.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace plat
{
namespace
{

class SystemClock : public Clock
{
public:
    uint32_t Ticks() override
    {
        timespec ts{};
        // Monotonic time does not jump when the wall clock is set. For example, 5 s and 250000000
        // ns give 5250 ticks.
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Truncation to 32 bits is the wrap callers expect.
        return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                     static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
    }

    void Sleep(uint32_t ms) override
    {
        // nanosleep rejects a nanosecond part of 1000000000 or more, hence the split: 2500 ms
        // becomes 2 s and 500000000 ns.
        timespec left{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
        // A signal cuts nanosleep short; carry on with what remains.
        while (nanosleep(&left, &left) != 0 && errno == EINTR)
        {
        }
    }
};

SystemClock gSystemClock;
std::atomic<Clock*> gClock{&gSystemClock};

} // namespace

uint32_t ManualClock::Ticks()
{
    return mNow.load();
}

void ManualClock::Sleep(uint32_t ms)
{
    // Two separate atomic steps: another thread can see the new time before the new sleep total.
    mNow.fetch_add(ms);
    mSlept.fetch_add(ms);
}

void ManualClock::Advance(uint32_t ms)
{
    mNow.fetch_add(ms);
}

void ManualClock::Set(uint32_t now)
{
    mNow.store(now);
}

uint32_t ManualClock::SleptTotal() const
{
    return mSlept.load();
}

uint32_t GetTickCount()
{
    return gClock.load()->Ticks();
}

void Sleep(uint32_t ms)
{
    gClock.load()->Sleep(ms);
}

void SetClock(Clock* clock)
{
    gClock.store(clock ? clock : &gSystemClock);
}

LocalTime GetLocalTime()
{
    time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    // tm counts months from 0 and years from 1900, so 0 and 124 become 1 and 2024.
    return LocalTime{parts.tm_hour, parts.tm_min, parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900};
}

int64_t SecondsSince1970()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

} // namespace plat

#include <cctype>
#include <sys/utsname.h>
#include <unistd.h>

namespace plat
{
namespace
{

// Written on the main thread when a display opens; the fault handler copies it as plain bytes.
char gDriverVersion[256] = {};

bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
    {
        // tolower is undefined for negative char values, hence the casts.
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both must end together: "ddraw" against "ddraw.dll" stops at index 5 and fails.
    return i == a.size() && b[i] == '\0';
}

} // namespace

std::string OsVersionText()
{
    struct utsname name;
    if (uname(&name) != 0)
        return "Linux";
    return std::string("Linux ") + name.release + " " + name.version;
}

uint32_t ProcessId()
{
    return static_cast<uint32_t>(getpid());
}

std::string ProductVersion(const std::string& module)
{
    if (!EqualNoCase(module, "ddraw.dll"))
        return "(not found)";
    if (gDriverVersion[0] == 0)
        return "(not found)";
    return gDriverVersion;
}

void NoteDriverVersion(const std::string& text)
{
    const size_t n = std::min(text.size(), sizeof gDriverVersion - 1);
    // Cleared first, so a reader never sees a mix of two texts ending without a NUL.
    std::memset(gDriverVersion, 0, sizeof gDriverVersion);
    std::memcpy(gDriverVersion, text.data(), n);
}

const char* NotedDriverVersion()
{
    return gDriverVersion;
}

} // namespace plat
