// The engine's random numbers: an additive lagged-Fibonacci generator over 55 words of 30 bits.
// Seeded generators replay stored puzzles, so the recurrence, the seeding and the number of draws each
// call consumes must never change.
#pragma once

class Random
{
public:
    // Seeded from the millisecond tick count, so each run differs.
    Random();
    explicit Random(int seed) { Seed(seed); }
    Random(const Random&) = default;
    Random& operator=(const Random&) = default;
    virtual ~Random();

    void Seed(int seed);
    // One raw draw, 0..16777215.
    int Next();
    // 0..|n| - 1, negated half of the time with randomSign (the sign is drawn even for a 0 result).
    // Get(0) draws nothing; Get(1) gives 0 and still draws once.
    int Get(int n, bool randomSign = false);
    // 0.0..1.0 inclusive in steps of 0.00001.
    float GetFloat(bool randomSign = false);

    static constexpr int kWords = 55;

private:
    int mJ = 0;  // the word the next draw writes
    int mK = 31; // the second word it reads, 31 ahead of mJ
    int mState[kWords] = {};
};

extern Random gRandom;
