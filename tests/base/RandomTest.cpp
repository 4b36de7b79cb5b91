/*
 * Pins the generator's exact output, so that a seed keeps giving the same sequence. Raw draws are
 * compared with a separate implementation of the recurrence; the higher-level calls are then
 * compared with a twin Random that has the same seed and takes raw draws through Next. Both
 * generators must consume the same number of draws per step, or every later comparison in the loop
 * is out of step.
 */
#include "engine/base/Random.h"

#include "platform/System.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace
{

// The raw draws of a seed from the recurrence x[n] = (x[n - 55] + x[n - 24]) mod 2^30, written apart
// from the generator's ring of words.
std::vector<uint32_t> ReferenceDraws(int seed, int count)
{
    std::vector<uint64_t> x(55);
    // Only the low 30 bits of the seed count: -1 becomes 0x3FFFFFFF, and 0x40000000 starts the
    // same sequence as 0.
    x[0] = static_cast<uint32_t>(seed) & 0x3FFFFFFFu;
    x[1] = 1;
    // The other start values follow the Fibonacci rule from the seed and 1, reduced to 30 bits.
    for (int i = 2; i < 55; i++)
        x[i] = (x[i - 2] + x[i - 1]) % (1u << 30);
    std::vector<uint32_t> draws;
    for (int n = 55; n < 55 + count; n++)
    {
        x.push_back((x[n - 55] + x[n - 24]) % (1u << 30));
        // Dropping the low 6 of 30 bits leaves draws of 24 bits, from 0 to 0xFFFFFF.
        draws.push_back(static_cast<uint32_t>(x[n] >> 6));
    }
    return draws;
}

TEST(Random, FirstDrawAfterSeedZero)
{
    Random r(0);
    // word[31] is the Fibonacci number 1346269 and word[0] is 0.
    EXPECT_EQ(r.Next(), 1346269 >> 6);
    EXPECT_EQ(1346269 >> 6, 21035);
}

TEST(Random, MatchesTheRecurrence)
{
    // The seeds include negative and extreme ones to exercise the masking, and 2000 draws go round
    // a state of 55 words many times.
    for (int seed : {0, 1, 12345, -1, INT_MIN, INT_MAX, 0x40000000})
    {
        std::vector<uint32_t> expected = ReferenceDraws(seed, 2000);
        Random r(seed);
        for (size_t i = 0; i < expected.size(); i++)
            ASSERT_EQ(static_cast<uint32_t>(r.Next()), expected[i]) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, SeedRestartsAndDefaultSeedIsTheTickCount)
{
    Random r(99);
    int first = r.Next();
    r.Next();
    r.Seed(99);
    EXPECT_EQ(r.Next(), first);

    plat::ManualClock clock(424242);
    plat::SetClock(&clock);
    Random fromTicks;
    // The fake clock is a local object, so it is taken out as soon as the default constructor has
    // read it, before it can go out of scope.
    plat::SetClock(nullptr);
    Random seeded(424242);
    for (int i = 0; i < 60; i++)
        ASSERT_EQ(fromTicks.Next(), seeded.Next());
}

// A range is the raw draw masked to the smallest power of two >= |n| (at least 2), folded modulo |n|.
TEST(Random, RangeRule)
{
    struct Case
    {
        int n;
        uint32_t mask;
    };
    // For 5 the next power is 8 and the mask 7, so a raw value ending in 6 folds to 6 % 5 = 1.
    // Folding makes low results likelier than high ones. For 1 << 30 the mask is wider than a raw
    // draw, so results stay below 1 << 24.
    const Case cases[] = {{1, 1},
                          {2, 1},
                          {3, 3},
                          {5, 7},
                          {-5, 7},
                          {7, 7},
                          {8, 7},
                          {100, 127},
                          {360, 511},
                          {100001, 131071},
                          {1 << 24, 0xFFFFFF},
                          {1 << 30, 0x3FFFFFFF},
                          {INT_MIN, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        Random r(2024);
        Random twin(2024);
        // Negating INT_MIN as an int would overflow; subtracting in unsigned arithmetic gives 2^31
        // as intended.
        uint32_t size = c.n < 0 ? 0u - static_cast<uint32_t>(c.n) : static_cast<uint32_t>(c.n);
        for (int i = 0; i < 300; i++)
        {
            int v = r.Get(c.n);
            uint32_t raw = static_cast<uint32_t>(twin.Next());
            ASSERT_EQ(static_cast<uint32_t>(v), (raw & c.mask) % size) << "n " << c.n;
        }
    }
}

TEST(Random, RangeBounds)
{
    Random r(7);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 2000; i++)
    {
        int a = r.Get(-5);
        ASSERT_GE(a, 0);
        ASSERT_LE(a, 4);
        // The sign flag mirrors the range around 0, and the bound itself is still excluded: 5
        // gives -4 to 4.
        int b = r.Get(5, true);
        ASSERT_GE(b, -4);
        ASSERT_LE(b, 4);
        negative |= b < 0;
        positive |= b > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

// How many raw draws each call consumes, seen by the next raw draw.
TEST(Random, DrawCounts)
{
    struct Case
    {
        const char* call;
        int draws;
        bool givesZero;
        int (*run)(Random&);
    };
    // A range of 0 returns without drawing, but a range of 1 uses up a draw even though the result
    // can only be 0. Asking for a sign costs a second draw. Changing any of these counts would
    // shift everything drawn afterwards.
    const Case cases[] = {
        {"Get(0)", 0, true, [](Random& r) { return r.Get(0); }},
        {"Get(0, true)", 0, true, [](Random& r) { return r.Get(0, true); }},
        {"Get(1)", 1, true, [](Random& r) { return r.Get(1); }},
        {"Get(1, true)", 2, true, [](Random& r) { return r.Get(1, true); }},
        {"Get(-1)", 1, true, [](Random& r) { return r.Get(-1); }},
        {"Get(10, true)", 2, false, [](Random& r) { return r.Get(10, true); }},
        {"GetFloat()", 1, false, [](Random& r) { return static_cast<int>(r.GetFloat()); }},
        {"GetFloat(true)", 2, false, [](Random& r) { return static_cast<int>(r.GetFloat(true)); }},
    };
    for (const Case& c : cases)
    {
        Random r(31337);
        Random twin(31337);
        int result = c.run(r);
        if (c.givesZero)
        {
            EXPECT_EQ(result, 0) << c.call;
        }
        // Once the twin has skipped the expected number of draws, the next raw values agree only
        // if r consumed as many.
        for (int i = 0; i < c.draws; i++)
            twin.Next();
        EXPECT_EQ(r.Next(), twin.Next()) << c.call;
    }
}

// The sign is negative when the second draw, taken as Get(2), is 1 - also for a 0 result.
TEST(Random, SignDraw)
{
    Random r(555);
    Random twin(555);
    for (int i = 0; i < 500; i++)
    {
        // Cycles through 1 to 4, the sizes for which the mask is 1, 1, 3 and 3.
        int n = 1 + i % 4;
        int v = r.Get(n, true);
        uint32_t size = static_cast<uint32_t>(n);
        uint32_t mask = n <= 2 ? 1u : 3u;
        int magnitude = static_cast<int>((static_cast<uint32_t>(twin.Next()) & mask) % size);
        bool negate = (twin.Next() & 1) == 1;
        ASSERT_EQ(v, negate ? -magnitude : magnitude);
    }
}

TEST(Random, FloatSteps)
{
    Random r(8);
    Random twin(8);
    for (int i = 0; i < 500; i++)
    {
        float f = r.GetFloat(true);
        // There are 100001 steps, from 0 to 100000, so both 0 and 1 can come up. The mask 131071
        // is one less than 2^17, the next power of two.
        int step = static_cast<int>((static_cast<uint32_t>(twin.Next()) & 131071u) % 100001u);
        // The comparison below is exact, so this has to multiply by the same factor; dividing by
        // 100000 could round differently.
        float expected = static_cast<float>(step) * 0.00001f;
        if ((twin.Next() & 1) != 0)
            expected = -expected;
        ASSERT_EQ(f, expected);
    }
}

TEST(Random, FloatReachesBothEnds)
{
    Random r(3);
    bool zero = false;
    bool one = false;
    // Step 100000 comes from just one of the 131072 masked values, so about 30 hits are expected
    // in 4 million tries. The seed is fixed, so the outcome does not vary between runs.
    for (int i = 0; i < 4000000 && !(zero && one); i++)
    {
        float f = r.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        zero |= f == 0.0f;
        one |= f == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(Random, SameSeedSameMixedSequence)
{
    Random a(1001);
    Random b(1001);
    for (int i = 0; i < 300; i++)
    {
        // The range runs from -150 through 0 to 149, mixing calls that take no, one or two draws.
        ASSERT_EQ(a.Get(i - 150, i % 3 == 0), b.Get(i - 150, i % 3 == 0));
        ASSERT_EQ(a.GetFloat(i % 2 == 0), b.GetFloat(i % 2 == 0));
    }
}

} // namespace
