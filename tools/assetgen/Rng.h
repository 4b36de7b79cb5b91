// A small deterministic generator: every asset seeds its own stream from its name, so one asset's
// drawing never shifts another's and the output is the same on every run.
#pragma once

#include <cstdint>
#include <string_view>

namespace assetgen
{

class Rng
{
public:
    explicit Rng(std::string_view seedName)
    {
        uint64_t h = 1469598103934665603ull;
        for (char c : seedName)
        {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        mState = h ? h : 0x9E3779B97F4A7C15ull;
    }

    uint32_t Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 7;
        mState ^= mState << 17;
        return static_cast<uint32_t>(mState >> 16);
    }
    // 0 .. n-1
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // 0.0 .. 1.0
    double Unit() { return (Next() & 0xFFFFFF) / double(0xFFFFFF); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t mState;
};

} // namespace assetgen
