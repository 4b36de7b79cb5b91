// System services: time, sleeping, local time. The clock is injectable so tests control time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace plat
{

// Source of the millisecond tick count and of sleeping. The real clock is the monotonic system clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual uint32_t Ticks() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// A clock that only moves when told to; Sleep advances it by the time asked for. Safe to read from any
// thread while the test moves it.
class ManualClock : public Clock
{
public:
    explicit ManualClock(uint32_t start = 0) : mNow(start) {}
    uint32_t Ticks() override;
    // Advances the clock by ms (wrapping) and adds ms to the sleep total; returns at once.
    void Sleep(uint32_t ms) override;
    // Moves the clock forward by ms, wrapping at 2^32.
    void Advance(uint32_t ms);
    // Sets the tick count.
    void Set(uint32_t now);
    // Sum of every Sleep asked for since construction.
    uint32_t SleptTotal() const;

private:
    std::atomic<uint32_t> mNow;
    std::atomic<uint32_t> mSlept{0};
};

// Milliseconds since an arbitrary start (the installed clock's); wraps at 2^32.
uint32_t GetTickCount();
// Sleeps for ms milliseconds on the installed clock.
void Sleep(uint32_t ms);
// Installs a clock (null restores the system clock). The caller keeps ownership; any thread may call.
void SetClock(Clock* clock);
// Milliseconds from start to now on a wrapping tick count (right across the wrap).
inline uint32_t TicksSince(uint32_t start, uint32_t now)
{
    return now - start;
}

struct LocalTime
{
    int hour;   // 0..23
    int minute; // 0..59
    int day;    // 1..31
    int month;  // 1..12
    int year;   // four digits
};

// The wall-clock time in the local time zone.
LocalTime GetLocalTime();
// Seconds since 1970-01-01 UTC.
int64_t SecondsSince1970();

// The running process's id.
uint32_t ProcessId();

// "Linux <release> <version>" of the running kernel.
std::string OsVersionText();
// The product version of a module by its name. "ddraw.dll" stands for the display driver and answers
// the noted driver-version text ("(not found)" before a display has noted one); other names give
// "(not found)".
std::string ProductVersion(const std::string& module);
// The display layer notes its driver's version text when it opens a device (at most 255 bytes kept).
void NoteDriverVersion(const std::string& text);
// The noted text, "" when none; readable from a signal handler (a fixed buffer).
const char* NotedDriverVersion();

} // namespace plat
