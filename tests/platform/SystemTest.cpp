/*
 * Checks that tick counts and sleeps go through one replaceable clock, that tick arithmetic
 * survives 32-bit wrapping, and that calendar time is plausible. The installed clock is shared by
 * all callers. A test that swaps it must therefore restore the system clock before its own manual
 * clock leaves scope.
 */
#include "platform/System.h"

#include <chrono>
#include <gtest/gtest.h>

namespace
{

// Puts a manual clock in place for one test and restores the system clock afterwards.
struct ClockGuard
{
    explicit ClockGuard(plat::Clock* clock) { plat::SetClock(clock); }
    ~ClockGuard() { plat::SetClock(nullptr); }
};

TEST(PlatformClock, DrivesTicksAndSleep)
{
    plat::ManualClock clock(1000);
    // Declared after the clock so that it is destroyed first, and no pointer to a dead clock stays
    // installed.
    ClockGuard guard(&clock);
    EXPECT_EQ(plat::GetTickCount(), 1000u);
    plat::Sleep(250);
    EXPECT_EQ(plat::GetTickCount(), 1250u);
    clock.Advance(50);
    plat::Sleep(10);
    EXPECT_EQ(plat::GetTickCount(), 1310u);
    // Only sleeps count, 250 + 10; the 50 from Advance moves the ticks alone.
    EXPECT_EQ(clock.SleptTotal(), 260u);
    clock.Set(7);
    EXPECT_EQ(plat::GetTickCount(), 7u);
}

TEST(PlatformClock, WrapsAtTheTopOfTheRange)
{
    plat::ManualClock clock(0xFFFFFF00u);
    clock.Advance(0x200);
    EXPECT_EQ(clock.Ticks(), 0x100u);
    // Adding 2^32 - 1 modulo 2^32 steps back by one, from 0x100 to 0xFF.
    clock.Sleep(0xFFFFFFFFu);
    EXPECT_EQ(clock.Ticks(), 0xFFu);
}

TEST(PlatformClock, ElapsedTimeHoldsAcrossTheWrap)
{
    struct Case
    {
        uint32_t start, now, elapsed;
    };
    const Case cases[] = {
        {100, 350, 250}, {0xFFFFFFF0u, 0x10u, 0x20u}, {0xFFFFFFFFu, 0, 1},
        {5, 5, 0},       {1, 0, 0xFFFFFFFFu}, // a start just after now reads as almost a full cycle, never
                                              // negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::TicksSince(c.start, c.now), c.elapsed) << c.start << " -> " << c.now;
}

TEST(PlatformClock, SystemClockIsBackAfterReset)
{
    plat::ManualClock clock(42);
    plat::SetClock(&clock);
    plat::SetClock(nullptr);
    uint32_t before = plat::GetTickCount();
    plat::Sleep(5);
    // A lower bound only, since a real sleep may overrun.
    EXPECT_GE(plat::TicksSince(before, plat::GetTickCount()), 5u);
    EXPECT_EQ(clock.SleptTotal(), 0u);
}

TEST(PlatformLocalTime, FieldsAreInRangeAndSecondsMatchTheWallClock)
{
    plat::LocalTime t = plat::GetLocalTime();
    EXPECT_GE(t.hour, 0);
    EXPECT_LE(t.hour, 23);
    EXPECT_GE(t.minute, 0);
    EXPECT_LE(t.minute, 59);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.year, 2000);

    int64_t wall =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The two clocks are read at different moments, so a few seconds' difference is allowed.
    EXPECT_NEAR(static_cast<double>(plat::SecondsSince1970()), static_cast<double>(wall), 5.0);
}

} // namespace
