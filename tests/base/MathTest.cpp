/*
 * Checks the helpers of the shared gMath object against tables of expected values: rounding to
 * powers of two, distances, ellipse overlap and turning an angle into a direction. The last test
 * reseeds the shared gRandom and replays the same draws on a private twin, so it pins the order in
 * which random numbers are consumed as well as the vector built from them.
 */
#include "engine/base/Math.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>

namespace
{

TEST(Math, PiIsTheEnginesValue)
{
    // Comparing bits instead of values makes a change in the last bit fail; the float nearest to
    // pi is 0x40490FDB, one step higher.
    EXPECT_EQ(std::bit_cast<uint32_t>(gMath.pi), 0x40490FDAu);
    EXPECT_EQ(std::bit_cast<uint32_t>(Math().pi), 0x40490FDAu);
}

TEST(Math, PowersOfTwo)
{
    struct Case
    {
        int n, next;
        bool isPower;
    };
    // Values below 1 round up to 1. INT_MAX gives 1 << 30, the largest power an int can hold, so
    // there the result is smaller than the input.
    const Case cases[] = {
        {INT_MIN, 1, false},
        {-4, 1, false},
        {0, 1, false},
        {1, 1, true},
        {2, 2, true},
        {5, 8, false},
        {64, 64, true},
        {65, 128, false},
        {96, 128, false},
        {1 << 30, 1 << 30, true},
        {INT_MAX, 1 << 30, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(gMath.NextPowerOfTwo(c.n), c.next) << c.n;
        EXPECT_EQ(gMath.IsPowerOfTwo(c.n), c.isPower) << c.n;
    }
}

TEST(Math, Distance)
{
    EXPECT_EQ(gMath.Distance(1, 2, 4, 6), 5.0f);
    EXPECT_EQ(gMath.Distance(4, 6, 1, 2), 5.0f);
    EXPECT_EQ(gMath.Distance(3, 3, 3, 3), 0.0f);
}

TEST(Math, EllipsesOverlap)
{
    struct Case
    {
        Point c1, r1, c2, r2;
        bool overlap;
    };
    // Offsets are measured against the summed radii: 13 / 20 = 0.65 on both axes gives 0.845,
    // below 1, so those two overlap. Exactly 1 is touching and does not count.
    const Case cases[] = {
        {{0, 0}, {10, 5}, {25, 0}, {10, 5}, false}, // apart along x
        {{0, 0}, {10, 5}, {19, 0}, {10, 5}, true},     {{0, 0}, {10, 5}, {20, 0}, {10, 5}, false}, // touching
        {{0, 0}, {10, 5}, {0, 9}, {10, 5}, true},      {{0, 0}, {10, 5}, {0, 11}, {10, 5}, false},
        {{0, 0}, {10, 10}, {15, 15}, {10, 10}, false}, // 0.75^2 * 2 > 1
        {{0, 0}, {10, 10}, {13, 13}, {10, 10}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gMath.EllipsesOverlap(c.c1, c.r1, c.c2, c.r2), c.overlap) << c.c2.x << "," << c.c2.y;
}

TEST(Math, AngleToVector)
{
    struct Case
    {
        float degrees, x, y;
    };
    // Zero degrees points up, towards negative y, and angles grow clockwise on screen.
    for (const Case& c :
         {Case{0, 0, -1}, Case{90, 1, 0}, Case{180, 0, 1}, Case{270, -1, 0}, Case{-90, -1, 0}})
    {
        Point v = gMath.AngleToVector(c.degrees);
        EXPECT_NEAR(v.x, c.x, 1e-6) << c.degrees;
        EXPECT_NEAR(v.y, c.y, 1e-6) << c.degrees;
    }
}

TEST(Math, RandomVectorDrawsAngleThenLength)
{
    gRandom.Seed(4711);
    Random twin(4711);
    for (int i = 0; i < 100; i++)
    {
        Point v = gMath.RandomVector(30.0f);
        // The angle is a whole degree from 0 to 359 and must be drawn before the length.
        int degrees = twin.Get(360);
        float length = twin.GetFloat() * 30.0f;
        Point direction = gMath.AngleToVector(static_cast<float>(degrees));
        ASSERT_EQ(v, Point(direction.x * length, direction.y * length));
        ASSERT_LE(v.Length(), 30.001f);
    }
}

} // namespace
