// A small four-channel tracker module built in memory: one looping square-wave sample and one pattern per
// order, each pattern holding one note and jumping back to its own order after eight rows at speed 1, so
// every order is a short looping song. Order n plays its note an octave per step higher than order 0.
// With speedOnFirst only order 0 sets speed 1; the others then run at whatever speed is in force.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test
{

inline std::vector<uint8_t> MakeModule(int orders, bool speedOnFirst = false)
{
    std::vector<uint8_t> m(20, 0);
    const char title[] = "test";
    for (int i = 0; i < 4; ++i)
        m[i] = static_cast<uint8_t>(title[i]);
    const int sampleBytes = 64;
    for (int s = 0; s < 31; ++s)
    {
        std::vector<uint8_t> header(30, 0);
        if (s == 0)
        {
            header[22] = 0;
            header[23] = sampleBytes / 2; // length in words
            header[25] = 64;              // volume
            header[26] = 0;
            header[27] = 0; // loop start
            header[28] = 0;
            header[29] = sampleBytes / 2; // loop length
        }
        else
            header[29] = 1;
        m.insert(m.end(), header.begin(), header.end());
    }
    m.push_back(static_cast<uint8_t>(orders));
    m.push_back(127);
    for (int i = 0; i < 128; ++i)
        m.push_back(static_cast<uint8_t>(i < orders ? i : 0));
    for (char c : std::string("M.K."))
        m.push_back(static_cast<uint8_t>(c));
    for (int p = 0; p < orders; ++p)
    {
        std::vector<uint8_t> pattern(64 * 4 * 4, 0);
        int period = 428 >> p;
        uint8_t* cell = &pattern[0];
        cell[0] = static_cast<uint8_t>((period >> 8) & 0x0F);
        cell[1] = static_cast<uint8_t>(period & 0xFF);
        bool setsSpeed = !speedOnFirst || p == 0;
        cell[2] = setsSpeed ? 0x10 | 0x0F : 0x10; // sample 1, set speed
        cell[3] = setsSpeed ? 1 : 0;
        uint8_t* jump = &pattern[(7 * 4 + 1) * 4];
        jump[2] = 0x0B; // position jump to this order
        jump[3] = static_cast<uint8_t>(p);
        m.insert(m.end(), pattern.begin(), pattern.end());
    }
    for (int i = 0; i < sampleBytes; ++i)
        m.push_back(static_cast<uint8_t>(i < sampleBytes / 2 ? 100 : static_cast<uint8_t>(-100)));
    return m;
}

// A small XM module: one pattern of one row on two channels, one instrument with one sample of 64 bytes.
inline std::vector<uint8_t> MakeXmModule()
{
    std::vector<uint8_t> m;
    auto text = [&m](const std::string& t, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            m.push_back(static_cast<uint8_t>(i < t.size() ? t[i] : 0));
    };
    auto u16 = [&m](uint32_t v)
    {
        m.push_back(static_cast<uint8_t>(v));
        m.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&u16](uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    text("Extended Module: ", 17);
    text("test", 20);
    m.push_back(0x1A);
    text("tests", 20);
    u16(0x0104);
    u32(276); // header size, counted from here
    u16(1);   // song length
    u16(0);   // restart
    u16(2);   // channels
    u16(1);   // patterns
    u16(1);   // instruments
    u16(1);   // linear frequencies
    u16(6);   // tempo
    u16(125); // bpm
    text("", 256);
    u32(9); // pattern header
    m.push_back(0);
    u16(1); // rows
    u16(4); // packed bytes
    m.insert(m.end(), {0x83, 49, 1, 0x80});
    const size_t instrument = m.size();
    u32(263);
    text("tone", 22);
    m.push_back(0);
    u16(1);  // samples
    u32(40); // sample header size
    m.resize(instrument + 263, 0);
    u32(64); // sample length
    u32(0);
    u32(0);
    m.push_back(64); // volume
    m.push_back(0);
    m.push_back(0); // 8-bit, no loop
    m.push_back(128);
    m.push_back(0);
    m.push_back(0);
    text("tone", 22);
    for (int i = 0; i < 64; ++i)
        m.push_back(static_cast<uint8_t>(i < 32 ? 40 : (i == 32 ? 0xB0 : 0)));
    return m;
}

// Sign changes of the left channel: twice the pitch times the length, roughly.
inline int CountCrossings(const std::vector<int16_t>& stereo)
{
    int count = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i] >= 0) != (stereo[i - 2] >= 0))
            ++count;
    return count;
}

inline int Peak(const std::vector<int16_t>& stereo)
{
    int peak = 0;
    for (int16_t s : stereo)
        peak = std::max(peak, s < 0 ? -static_cast<int>(s) : static_cast<int>(s));
    return peak;
}

} // namespace audio_test
