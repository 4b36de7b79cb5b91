// System services: time, sleeping, local time. The clock is injectable so tests control time.
#pragma once

#include <cstdint>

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

// A clock that only moves when told to; Sleep advances it by the time asked for.
class ManualClock : public Clock
{
public:
    explicit ManualClock(uint32_t start = 0) : mNow(start) {}
    uint32_t Ticks() override;
    void Sleep(uint32_t ms) override;
    void Advance(uint32_t ms);
    void Set(uint32_t now);
    uint32_t SleptTotal() const;

private:
    uint32_t mNow;
    uint32_t mSlept = 0;
};

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t GetTickCount();
void Sleep(uint32_t ms);
// Installs a clock (null restores the system clock). The caller keeps ownership.
void SetClock(Clock* clock);

struct LocalTime
{
    int hour;   // 0..23
    int minute; // 0..59
    int day;    // 1..31
    int month;  // 1..12
    int year;   // four digits
};

LocalTime GetLocalTime();
// Seconds since 1970-01-01 UTC.
int64_t SecondsSince1970();

} // namespace plat
