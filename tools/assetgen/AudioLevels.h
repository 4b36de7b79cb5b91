// How loud the generated sounds and songs are made and measured: the families that share one
// loudness, the peak ceiling, and the measures (loudest-window level, peak, loop step, width).
// Header-only, so the asset tests measure the written files with the same yardstick.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen
{

enum class SoundFamily
{
    Interface, // hover and click sounds: a little lower, heard all the time
    Voice,     // the pieces' voices
    Jingle,    // short tunes: level up, trophies, game over
    Effect     // everything that happens on the board
};

// Peaks stay below -1 dBFS with a margin for the Ogg coder's ripple, which adds up to half a dB.
constexpr double kPeakCeilingDb = -2.0;
// Window over which loudness is taken: long enough to hold a pop, short enough for a click.
constexpr double kLoudnessWindowSeconds = 0.1;
// The songs sit this far below the effects' loudness (long-term against loudest window).
constexpr double kMusicBelowEffectsDb = 1.5;

inline std::string LowerName(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline SoundFamily FamilyOf(const std::string& name)
{
    const std::string low = LowerName(name);
    auto is = [&](const char* leaf) { return low == std::string("sounds\\") + leaf; };
    if (is("hilite") || is("hilitelow") || is("click") || is("switchclick") || is("gameselect"))
        return SoundFamily::Interface;
    if (low.find("speaks\\") != std::string::npos || is("moppled") || is("moppleddoom"))
        return SoundFamily::Voice;
    static const char* const kJingles[] = {
        "levelup", "gettrophy",   "highscore", "gameover", "bonuslife",    "gotrainbow",      "bigscore",
        "zen",     "nomoremoves", "ready",     "go",       "selectpuzzle", "bonus\\gotjewel", "trophyjoy"};
    for (const char* j : kJingles)
        if (is(j))
            return SoundFamily::Jingle;
    return SoundFamily::Effect;
}

// Target loudness of a family in dBFS, as measured by WindowLoudnessDb.
inline double FamilyLoudness(SoundFamily f)
{
    switch (f)
    {
    case SoundFamily::Interface:
        return -18.0;
    case SoundFamily::Voice:
    case SoundFamily::Jingle:
        return -15.5;
    case SoundFamily::Effect:
        break;
    }
    return -15.0;
}

// RMS of the loudest window (hop a tenth of it), linear; the whole sound when it is shorter.
inline double WindowLoudness(const std::vector<float>& mono, int rate)
{
    const size_t win = std::max<size_t>(1, static_cast<size_t>(rate * kLoudnessWindowSeconds));
    if (mono.empty())
        return 0;
    if (mono.size() <= win)
    {
        double e = 0;
        for (float s : mono)
            e += double(s) * s;
        return std::sqrt(e / mono.size());
    }
    std::vector<double> prefix(mono.size() + 1, 0.0);
    for (size_t i = 0; i < mono.size(); ++i)
        prefix[i + 1] = prefix[i] + double(mono[i]) * mono[i];
    double best = 0;
    for (size_t at = 0; at + win <= mono.size(); at += std::max<size_t>(1, win / 10))
        best = std::max(best, prefix[at + win] - prefix[at]);
    return std::sqrt(best / win);
}

inline double ToDb(double linear)
{
    return linear > 0 ? 20 * std::log10(linear) : -200.0;
}

inline double WindowLoudnessDb(const std::vector<float>& mono, int rate)
{
    return ToDb(WindowLoudness(mono, rate));
}

// Long-term level of a whole song, in dBFS.
inline double MeanLoudnessDb(const std::vector<float>& mono)
{
    double e = 0;
    for (float s : mono)
        e += double(s) * s;
    return mono.empty() ? -200.0 : ToDb(std::sqrt(e / mono.size()));
}

inline double PeakDb(const std::vector<float>& samples)
{
    float p = 0;
    for (float s : samples)
        p = std::max(p, std::fabs(s));
    return ToDb(p);
}

// Stereo width: side level over mid level in dB (very negative for mono, 0 for unrelated sides).
inline double WidthDb(const std::vector<float>& left, const std::vector<float>& right)
{
    double mid = 0, side = 0;
    for (size_t i = 0; i < std::min(left.size(), right.size()); ++i)
    {
        const double m = (left[i] + right[i]) / 2, s = (left[i] - right[i]) / 2;
        mid += m * m;
        side += s * s;
    }
    return mid > 0 && side > 0 ? 10 * std::log10(side / mid) : -200.0;
}

// A soft knee that leaves quiet samples alone and bends loud ones under the ceiling c.
inline double SoftLimit(double x, double c)
{
    const double knee = 0.6 * c, a = std::fabs(x);
    if (a <= knee)
        return x;
    const double over = (a - knee) / (c - knee);
    return std::copysign(knee + (c - knee) * std::tanh(over), x);
}

} // namespace assetgen
