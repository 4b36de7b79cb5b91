/*
 * Draws pseudo-random integers and fractions from a ring of 55 words of 30 bits. Seed fills the
 * ring, Next adds two of its words and stores the sum for later draws, and Get and GetFloat shape
 * raw draws into ranges.
 */
#include "engine/base/Random.h"

#include "platform/System.h"

#include <cstdint>

namespace
{
constexpr uint32_t kMask = 0x3FFFFFFF;
}

Random::Random()
{
    Seed(static_cast<int>(plat::GetTickCount()));
}

Random::~Random() = default;

void Random::Seed(int seed)
{
    mState[0] = static_cast<int>(static_cast<uint32_t>(seed) & kMask);
    mState[1] = 1;
    for (int i = 2; i < kWords; i++)
        mState[i] = static_cast<int>((static_cast<uint32_t>(mState[i - 2]) + mState[i - 1]) & kMask);
    mJ = 0;
    mK = 31;
}

int Random::Next()
{
    uint32_t v = (static_cast<uint32_t>(mState[mK]) + static_cast<uint32_t>(mState[mJ])) & kMask;
    mState[mJ] = static_cast<int>(v);
    if (++mJ == kWords)
        mJ = 0;
    if (++mK == kWords)
        mK = 0;
    return static_cast<int>(v >> 6);
}

int Random::Get(int n, bool randomSign)
{
    if (n == 0)
        return 0;
    // Unsigned, so that the magnitude of INT_MIN and the doubling stay defined.
    uint32_t size = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    // Rounds size up to a power of two for masking: size 5 gives b = 8, and the masked values 5, 6
    // and 7 fold to 0, 1 and 2.
    uint32_t b = 2;
    while (b < size && b < 0x80000000u)
        b *= 2;
    int r = static_cast<int>((static_cast<uint32_t>(Next()) & (b - 1)) % size);
    if (randomSign && Get(2) == 1)
        r = -r;
    return r;
}

float Random::GetFloat(bool randomSign)
{
    float f = static_cast<float>(Get(100001)) * 0.00001f;
    if (randomSign && Get(2) != 0)
        f = -f;
    return f;
}
