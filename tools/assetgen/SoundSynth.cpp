#include "tools/assetgen/SoundSynth.h"

#include "tools/assetgen/Rng.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vorbis/vorbisenc.h>

namespace assetgen
{

namespace
{
constexpr double kTau = 6.28318530717958647692;
constexpr double kHalfTurn = kTau / 2;
constexpr int kRate = 22050;

// A mono float track that recipes add into.
class Track
{
public:
    explicit Track(double seconds) : mS(static_cast<size_t>(seconds * kRate) + 1, 0.0f) {}
    std::vector<float> mS;
    size_t Index(double t) const { return static_cast<size_t>(std::max(0.0, t) * kRate); }
    double Length() const { return mS.size() / double(kRate); }
};

double Env(double t, double dur, double attack, double release)
{
    if (t < 0 || t > dur)
        return 0;
    const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    const double r = release > 0 ? std::min(1.0, (dur - t) / release) : 1.0;
    return a * r;
}

// Tone gliding exponentially from f0 to f1; shape 0 sine, 1 triangle, 2 soft square.
void Tone(Track& tr, double start, double dur, double f0, double f1, double amp, int shape = 0,
          double attack = 0.005, double decay = 0.0, double vibrato = 0.0)
{
    double phase = 0;
    const size_t i0 = tr.Index(start), n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && i0 + i < tr.mS.size(); ++i)
    {
        const double t = i / double(kRate), u = t / dur;
        double f = f0 * std::pow(f1 / f0, u);
        f *= 1 + vibrato * std::sin(kTau * 6.5 * t);
        phase += f / kRate;
        const double p = phase - std::floor(phase);
        double v;
        if (shape == 0)
            v = std::sin(kTau * p);
        else if (shape == 1)
            v = 4 * std::fabs(p - 0.5) - 1;
        else
            v = std::tanh(3 * std::sin(kTau * p)) * 0.8;
        double e = Env(t, dur, attack, std::min(0.02, dur * 0.3));
        if (decay > 0)
            e *= std::exp(-t / decay);
        tr.mS[i0 + i] += static_cast<float>(amp * e * v);
    }
}

// Filtered noise: cutoff glides from c0 to c1 (one-pole low pass), optional high pass.
void Noise(Track& tr, Rng& rng, double start, double dur, double amp, double c0, double c1, double attack,
           double decay, bool highpass = false)
{
    double lp = 0, prev = 0;
    const size_t i0 = tr.Index(start), n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && i0 + i < tr.mS.size(); ++i)
    {
        const double t = i / double(kRate), u = t / dur;
        const double cut = c0 * std::pow(c1 / c0, u);
        const double k = 1 - std::exp(-kTau * cut / kRate);
        const double x = rng.Unit() * 2 - 1;
        lp += k * (x - lp);
        double v = lp;
        if (highpass)
        {
            v = lp - prev;
            prev = lp;
            v *= 4;
        }
        double e = Env(t, dur, attack, std::min(0.03, dur * 0.3));
        if (decay > 0)
            e *= std::exp(-t / decay);
        tr.mS[i0 + i] += static_cast<float>(amp * e * v);
    }
}

// A bell: inharmonic partials with their own decays.
void Bell(Track& tr, double start, double f, double amp, double decay)
{
    const double ratios[5] = {1.0, 2.0, 2.76, 4.07, 5.4};
    const double amps[5] = {1.0, 0.5, 0.35, 0.2, 0.1};
    for (int k = 0; k < 5; ++k)
        Tone(tr, start, std::min(decay * 4, tr.Length() - start), f * ratios[k], f * ratios[k], amp * amps[k],
             0, 0.002, decay / (1 + k * 0.6));
}

// A little creature voice: a buzzy source through two moving formants.
void Voice(Track& tr, double start, double dur, double p0, double p1, double vowel0, double vowel1,
           double amp, double wobble = 0.0)
{
    struct Biquad
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        void BandPass(double f, double q)
        {
            const double w = kTau * f / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
            b0 = alpha / a0;
            b1 = 0;
            b2 = -alpha / a0;
            a1 = -2 * std::cos(w) / a0;
            a2 = (1 - alpha) / a0;
        }
        double Run(double x)
        {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    } f1, f2;
    double phase = 0;
    const size_t i0 = tr.Index(start), n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && i0 + i < tr.mS.size(); ++i)
    {
        const double t = i / double(kRate), u = t / dur;
        // Pitch arcs through the syllable; wobble adds a warble.
        const double pitch = (p0 + (p1 - p0) * u) * (1 + 0.06 * std::sin(kHalfTurn * u)) *
                             (1 + wobble * std::sin(kTau * 9 * t));
        phase += pitch / kRate;
        const double p = phase - std::floor(phase);
        const double src = (p < 0.3 ? 1.0 : -0.43) + 0.3 * std::sin(kTau * p);
        const double v = vowel0 + (vowel1 - vowel0) * u; // 0 "oo" .. 1 "ee"
        if (i % 32 == 0)
        {
            f1.BandPass(350 + 450 * (1 - std::fabs(v - 0.5) * 2) + 100 * v, 5);
            f2.BandPass(900 + 1700 * v, 7);
        }
        const double y = f1.Run(src) * 1.0 + f2.Run(src) * 0.7;
        tr.mS[i0 + i] += static_cast<float>(amp * Env(t, dur, 0.015, 0.04) * y * 3.0);
    }
}

using Recipe = std::function<void(Track&, Rng&)>;

void PopAt(Track& t, Rng& r, double at, double pitch, double amp)
{
    Tone(t, at, 0.09, pitch * 2.2, pitch * 0.6, amp, 0, 0.001, 0.03);
    Noise(t, r, at, 0.02, amp * 0.5, 4000, 1500, 0.0005, 0.006);
}

void Squeak(Track& t, double at, double dur, double p0, double p1, double amp)
{
    Voice(t, at, dur, p0, p1, 0.9, 0.6, amp);
}

std::map<std::string, std::pair<double, Recipe>> Recipes()
{
    std::map<std::string, std::pair<double, Recipe>> m;
    auto add = [&](const std::string& name, double seconds, Recipe r) { m[name] = {seconds, std::move(r)}; };
    const double popPitch[5] = {520, 600, 690, 790, 900};
    const char* const popNames[5] = {"Sounds\\Pop", "Sounds\\Pop2", "Sounds\\Pop3", "Sounds\\Pop4",
                                     "Sounds\\Pop5"};
    for (int i = 0; i < 5; ++i)
    {
        const double p = popPitch[i];
        add(popNames[i], 0.16, [p](Track& t, Rng& r) { PopAt(t, r, 0, p, 0.8); });
    }
    add("Sounds\\Shuffle", 0.5,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 6; ++i)
                Noise(t, r, i * 0.07, 0.08, 0.5, 3000, 1200, 0.01, 0.03, true);
        });
    add("Sounds\\Lockit", 0.35,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.03, 0.6, 6000, 2000, 0.001, 0.01, true);
            Bell(t, 0.0, 1250, 0.35, 0.06);
            Tone(t, 0.05, 0.1, 300, 200, 0.3, 2, 0.002, 0.04);
        });
    add("Sounds\\BigPop", 0.4,
        [](Track& t, Rng& r)
        {
            Tone(t, 0, 0.25, 700, 120, 0.8, 0, 0.001, 0.08);
            Noise(t, r, 0, 0.15, 0.6, 5000, 500, 0.001, 0.04);
        });
    add("Sounds\\BigBang", 0.9,
        [](Track& t, Rng& r)
        {
            Tone(t, 0, 0.6, 140, 40, 0.9, 0, 0.002, 0.2);
            Noise(t, r, 0, 0.8, 0.7, 3000, 200, 0.002, 0.18);
        });
    add("Sounds\\MoppletBump", 0.2,
        [](Track& t, Rng& r)
        {
            Tone(t, 0, 0.12, 220, 110, 0.8, 0, 0.002, 0.04);
            Noise(t, r, 0, 0.05, 0.3, 1200, 400, 0.001, 0.015);
        });
    add("sounds\\SwitchClick", 0.08,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.02, 0.7, 7000, 3000, 0.0005, 0.004, true);
            Tone(t, 0.0, 0.03, 1800, 1500, 0.3, 0, 0.001, 0.008);
        });
    add("sounds\\scramble", 0.8,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.7, 0.5, 400, 5000, 0.2, 0, false);
            for (int i = 0; i < 8; ++i)
                PopAt(t, r, 0.05 + i * 0.08, 500 + 60 * i, 0.35);
        });
    add("sounds\\lockclank", 0.45,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.04, 0.7, 8000, 3000, 0.0005, 0.01, true);
            Bell(t, 0, 820, 0.4, 0.09);
            Bell(t, 0.0, 1370, 0.25, 0.05);
        });
    add("sounds\\gameover", 1.8,
        [](Track& t, Rng&)
        {
            const double notes[4] = {523, 466, 415, 349};
            for (int i = 0; i < 4; ++i)
                Tone(t, i * 0.35, i == 3 ? 0.9 : 0.33, notes[i], notes[i] * (i == 3 ? 0.97 : 1), 0.45, 1,
                     0.01, 0.4, i == 3 ? 0.01 : 0);
        });
    add("sounds\\gameover2", 1.6,
        [](Track& t, Rng&)
        {
            Voice(t, 0, 0.5, 420, 300, 0.3, 0.1, 0.5);
            Voice(t, 0.55, 0.9, 330, 200, 0.2, 0.0, 0.5, 0.02);
        });
    add("sounds\\gameselect", 0.35,
        [](Track& t, Rng&)
        {
            Tone(t, 0, 0.1, 660, 660, 0.4, 1, 0.003, 0.08);
            Tone(t, 0.08, 0.22, 990, 990, 0.4, 1, 0.003, 0.1);
        });
    add("sounds\\hilite", 0.12, [](Track& t, Rng&) { Tone(t, 0, 0.1, 1200, 1500, 0.35, 0, 0.002, 0.04); });
    add("sounds\\hilitelow", 0.12, [](Track& t, Rng&) { Tone(t, 0, 0.1, 700, 850, 0.35, 0, 0.002, 0.04); });
    add("sounds\\click", 0.07,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.015, 0.6, 6000, 2500, 0.0005, 0.004, true);
            Tone(t, 0, 0.03, 1000, 700, 0.4, 0, 0.001, 0.01);
        });
    add("Sounds\\Transition", 0.9,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.85, 0.6, 300, 6000, 0.35, 0.0);
            Tone(t, 0.1, 0.7, 300, 1200, 0.2, 0, 0.2, 0);
        });
    // Loops: two chirps whose envelope is zero at both ends, so the loop point is silent.
    add("Sounds\\eyechirp", 0.5,
        [](Track& t, Rng&)
        {
            Voice(t, 0.02, 0.18, 1500, 2100, 1.0, 0.8, 0.35);
            Voice(t, 0.27, 0.16, 1700, 2300, 1.0, 0.8, 0.3);
        });
    add("sounds\\bottled", 0.5,
        [](Track& t, Rng&)
        {
            for (int i = 0; i < 3; ++i)
                Tone(t, i * 0.08, 0.12, 300 + 150 * i, 800 + 200 * i, 0.4, 0, 0.005, 0.05);
        });
    add("sounds\\ting", 0.6, [](Track& t, Rng&) { Bell(t, 0, 1760, 0.5, 0.15); });
    add("sounds\\eyesescape", 0.6,
        [](Track& t, Rng&)
        {
            Voice(t, 0, 0.25, 900, 1600, 0.3, 1.0, 0.45);
            Tone(t, 0.2, 0.35, 800, 2400, 0.25, 0, 0.01, 0.12);
        });
    add("sounds\\plugbottle", 0.3,
        [](Track& t, Rng& r)
        {
            Tone(t, 0, 0.1, 500, 900, 0.6, 0, 0.002, 0.03);
            Noise(t, r, 0, 0.05, 0.4, 3000, 800, 0.001, 0.01);
        });
    add("sounds\\levelup", 1.3,
        [](Track& t, Rng&)
        {
            const double notes[5] = {523, 659, 784, 1047, 1319};
            for (int i = 0; i < 5; ++i)
                Bell(t, i * 0.11, notes[i], 0.3, 0.25);
        });
    add("sounds\\NoMoreMoves", 1.1,
        [](Track& t, Rng&)
        {
            Tone(t, 0, 0.35, 330, 310, 0.45, 2, 0.01, 0.3);
            Tone(t, 0.35, 0.7, 294, 220, 0.45, 2, 0.01, 0.4, 0.015);
        });
    add("sounds\\shakebottle", 0.6,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 8; ++i)
                Noise(t, r, i * 0.07, 0.06, 0.45, 5000, 2500, 0.003, 0.02, true);
        });
    add("sounds\\leveluppop", 0.3,
        [](Track& t, Rng& r)
        {
            PopAt(t, r, 0, 800, 0.6);
            Bell(t, 0.02, 2093, 0.2, 0.06);
        });
    add("sounds\\releasemopplets", 1.2,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 1.1, 0.4, 500, 3000, 0.3, 0.5);
            for (int i = 0; i < 6; ++i)
                Squeak(t, 0.1 + i * 0.15, 0.12, 900 + 80 * i, 1300 + 80 * i, 0.3);
        });
    add("sounds\\badmove", 0.35,
        [](Track& t, Rng&)
        {
            Tone(t, 0, 0.14, 180, 170, 0.45, 2, 0.005, 0.1);
            Tone(t, 0.16, 0.16, 160, 150, 0.45, 2, 0.005, 0.1);
        });
    add("sounds\\ready", 0.5, [](Track& t, Rng&) { Tone(t, 0, 0.35, 587, 587, 0.45, 1, 0.01, 0.3); });
    add("sounds\\go", 0.7,
        [](Track& t, Rng&)
        {
            Tone(t, 0, 0.55, 1175, 1175, 0.45, 1, 0.005, 0.35);
            Tone(t, 0, 0.55, 880, 880, 0.25, 1, 0.005, 0.35);
        });
    add("sounds\\MultiPop", 0.7,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 7; ++i)
                PopAt(t, r, i * 0.07, 500 + 70 * i, 0.5);
        });
    add("sounds\\manymopplets", 1.0,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 9; ++i)
            {
                // Draws in statements of their own: argument order is up to the compiler.
                const double at = r.Range(0, 0.8), len = r.Range(0.08, 0.15), p0 = r.Range(700, 1200),
                             p1 = r.Range(900, 1600);
                Squeak(t, at, len, p0, p1, 0.22);
            }
        });
    add("sounds\\SpeedWarning", 0.6,
        [](Track& t, Rng&)
        {
            for (int i = 0; i < 3; ++i)
                Tone(t, i * 0.18, 0.12, 1400, 1400, 0.35, 2, 0.003, 0.08);
        });
    add("sounds\\BreakLock", 0.6,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.3, 0.7, 9000, 1500, 0.001, 0.08, true);
            Bell(t, 0, 990, 0.3, 0.08);
            Bell(t, 0.05, 1480, 0.25, 0.07);
        });
    add("sounds\\BigScore", 1.0,
        [](Track& t, Rng&)
        {
            const double notes[4] = {784, 988, 1175, 1568};
            for (int i = 0; i < 4; ++i)
                Bell(t, i * 0.07, notes[i], 0.3, 0.3);
        });
    add("sounds\\Moppled", 0.5, [](Track& t, Rng&) { Voice(t, 0, 0.4, 700, 1100, 0.2, 1.0, 0.5, 0.03); });
    add("sounds\\MoppledDoom", 1.0, [](Track& t, Rng&) { Voice(t, 0, 0.9, 400, 180, 0.5, 0.0, 0.55, 0.04); });
    add("sounds\\SelectPuzzle", 0.6,
        [](Track& t, Rng&)
        {
            Bell(t, 0, 1047, 0.35, 0.15);
            Bell(t, 0.09, 1568, 0.3, 0.2);
        });
    add("sounds\\bubble1", 0.25, [](Track& t, Rng&) { Tone(t, 0, 0.12, 400, 1400, 0.6, 0, 0.003, 0.04); });
    add("sounds\\bubble2", 0.25, [](Track& t, Rng&) { Tone(t, 0, 0.1, 550, 1800, 0.6, 0, 0.003, 0.035); });
    const double shriek[6][2] = {{1000, 1600}, {1200, 1800}, {900, 1500},
                                 {1300, 2000}, {1100, 1900}, {950, 1700}};
    for (int i = 0; i < 6; ++i)
    {
        const double a = shriek[i][0], b = shriek[i][1];
        add("sounds\\speaks\\popshriek" + std::to_string(i + 1), 0.3,
            [a, b](Track& t, Rng&) { Voice(t, 0, 0.22, a, b, 0.6, 1.0, 0.55, 0.02); });
    }
    add("sounds\\speaks\\poke_boredom", 0.9,
        [](Track& t, Rng&)
        {
            Voice(t, 0, 0.3, 500, 430, 0.2, 0.4, 0.5);
            Voice(t, 0.35, 0.45, 460, 360, 0.4, 0.1, 0.5);
        });
    add("sounds\\speaks\\handsoff", 0.8,
        [](Track& t, Rng&)
        {
            Voice(t, 0, 0.2, 800, 950, 0.9, 0.7, 0.5);
            Voice(t, 0.25, 0.35, 950, 700, 0.3, 0.9, 0.5, 0.03);
        });
    add("Sounds\\flash", 0.5,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.4, 0.5, 8000, 2000, 0.002, 0.1, true);
            Tone(t, 0, 0.3, 2000, 3000, 0.15, 0, 0.002, 0.1);
        });
    add("sounds\\cascadepop", 0.3,
        [](Track& t, Rng& r)
        {
            PopAt(t, r, 0, 700, 0.55);
            PopAt(t, r, 0.06, 880, 0.45);
        });
    add("sounds\\gettrophy", 1.6,
        [](Track& t, Rng&)
        {
            const double notes[6] = {523, 659, 784, 659, 784, 1047};
            for (int i = 0; i < 6; ++i)
                Bell(t, i * 0.12, notes[i], 0.3, 0.3);
        });
    add("sounds\\trophyjoy", 1.0,
        [](Track& t, Rng&)
        {
            for (int i = 0; i < 4; ++i)
                Voice(t, i * 0.2, 0.17, 900 + 100 * i, 1300 + 100 * i, 0.8, 1.0, 0.4);
        });
    add("sounds\\eyebonus", 0.5,
        [](Track& t, Rng&)
        {
            Tone(t, 0, 0.2, 900, 1800, 0.35, 0, 0.003, 0.1);
            Bell(t, 0.1, 2637, 0.2, 0.12);
        });
    add("Sounds\\popeyes", 0.3,
        [](Track& t, Rng& r)
        {
            PopAt(t, r, 0, 950, 0.5);
            Tone(t, 0.03, 0.15, 1200, 2200, 0.25, 0, 0.003, 0.05);
        });
    add("Sounds\\squeezeout", 0.6,
        [](Track& t, Rng& r)
        {
            Voice(t, 0, 0.4, 300, 900, 0.0, 1.0, 0.4, 0.04);
            PopAt(t, r, 0.4, 700, 0.45);
        });
    add("Sounds\\Zen", 2.0,
        [](Track& t, Rng&)
        {
            Bell(t, 0, 392, 0.35, 0.8);
            Bell(t, 0.02, 587, 0.2, 0.7);
        });
    add("sounds\\speaks\\pokemopplet", 0.35,
        [](Track& t, Rng&) { Voice(t, 0, 0.22, 700, 1100, 0.9, 0.5, 0.55); });
    add("sounds\\speaks\\cough", 0.6,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 2; ++i)
            {
                Noise(t, r, i * 0.22, 0.14, 0.6, 1800, 700, 0.005, 0.05);
                Voice(t, i * 0.22, 0.1, 300, 250, 0.3, 0.2, 0.3);
            }
        });
    add("sounds\\speaks\\oggleoggle", 0.9,
        [](Track& t, Rng&)
        {
            for (int i = 0; i < 4; ++i)
                Voice(t, i * 0.2, 0.17, 600 + 60 * (i % 2), 700, i % 2 ? 0.1 : 0.9, i % 2 ? 0.9 : 0.1, 0.45,
                      0.05);
        });
    add("sounds\\speaks\\smallsneeze", 0.5,
        [](Track& t, Rng& r)
        {
            Voice(t, 0, 0.18, 700, 1000, 0.8, 1.0, 0.3);
            Noise(t, r, 0.2, 0.16, 0.6, 6000, 2000, 0.003, 0.05, true);
        });
    add("sounds\\speaks\\hugesneeze", 1.1,
        [](Track& t, Rng& r)
        {
            Voice(t, 0, 0.25, 500, 700, 0.6, 0.9, 0.3);
            Voice(t, 0.28, 0.3, 600, 900, 0.7, 1.0, 0.35);
            Noise(t, r, 0.62, 0.4, 0.75, 7000, 1200, 0.002, 0.12);
        });
    add("sounds\\bonuslife", 0.9,
        [](Track& t, Rng&)
        {
            const double notes[4] = {784, 1047, 1319, 1568};
            for (int i = 0; i < 4; ++i)
                Tone(t, i * 0.09, 0.3, notes[i], notes[i], 0.3, 1, 0.003, 0.15);
        });
    add("sounds\\bonusting", 0.5, [](Track& t, Rng&) { Bell(t, 0, 2093, 0.4, 0.12); });
    add("sounds\\gotrainbow", 1.2,
        [](Track& t, Rng&)
        {
            for (int i = 0; i < 8; ++i)
                Bell(t, i * 0.06, 523 * std::pow(2.0, i / 7.0 * 1.5), 0.22, 0.25);
        });
    add("sounds\\speaks\\dizzy", 1.0,
        [](Track& t, Rng&) { Voice(t, 0, 0.9, 900, 500, 0.5, 0.5, 0.5, 0.12); });
    add("sounds\\speaks\\hurk", 0.45,
        [](Track& t, Rng& r)
        {
            Voice(t, 0, 0.25, 350, 250, 0.2, 0.0, 0.55);
            Noise(t, r, 0.0, 0.2, 0.25, 1200, 500, 0.005, 0.06);
        });
    add("sounds\\speaks\\sweetrelief", 1.1,
        [](Track& t, Rng& r)
        {
            Voice(t, 0, 0.3, 700, 900, 0.6, 0.9, 0.4);
            Noise(t, r, 0.3, 0.7, 0.3, 2500, 600, 0.1, 0.3);
            Voice(t, 0.35, 0.6, 600, 420, 0.5, 0.2, 0.3);
        });
    add("Sounds\\Bonus\\GotJewel", 0.8,
        [](Track& t, Rng&)
        {
            Bell(t, 0, 1568, 0.3, 0.2);
            Bell(t, 0.07, 2093, 0.3, 0.25);
            Bell(t, 0.14, 2637, 0.25, 0.3);
        });
    add("Sounds\\Bonus\\JewelLand", 0.4,
        [](Track& t, Rng& r)
        {
            Bell(t, 0, 1319, 0.3, 0.08);
            Noise(t, r, 0, 0.05, 0.3, 6000, 3000, 0.001, 0.02, true);
        });
    add("sounds\\boilmopplets", 1.2,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 14; ++i)
            {
                const double at = r.Range(0, 1.05), f0 = r.Range(250, 450), f1 = r.Range(900, 1500);
                Tone(t, at, 0.08, f0, f1, 0.35, 0, 0.003, 0.03);
            }
        });
    add("sounds\\highscore", 1.5,
        [](Track& t, Rng&)
        {
            const double notes[6] = {659, 784, 1047, 784, 1047, 1319};
            for (int i = 0; i < 6; ++i)
                Tone(t, i * 0.13, 0.4, notes[i], notes[i], 0.3, 1, 0.004, 0.25);
        });
    add("sounds\\trophyenlarge", 0.7,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.6, 0.45, 300, 4000, 0.3, 0);
            Tone(t, 0, 0.6, 400, 1200, 0.15, 0, 0.2, 0);
        });
    add("sounds\\trophyshrink", 0.7,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.6, 0.45, 4000, 300, 0.05, 0.3);
            Tone(t, 0, 0.6, 1200, 400, 0.15, 0, 0.05, 0.3);
        });
    return m;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<SoundEntry> BuildList()
{
    // Voices the game plays now and then, and the bonus sounds, are Ogg; the rest WAV.
    std::vector<SoundEntry> out;
    for (const auto& [name, recipe] : Recipes())
    {
        SoundEntry e;
        e.mName = name;
        const std::string low = Lower(name);
        e.mOgg = (low.find("speaks\\") != std::string::npos && low.find("popshriek") == std::string::npos) ||
                 low.find("bonus\\") != std::string::npos;
        e.mStereo = low == "sounds\\transition" || low == "sounds\\gettrophy" || low == "sounds\\zen";
        out.push_back(e);
    }
    return out;
}
} // namespace

const std::vector<SoundEntry>& SoundSynth::Sounds()
{
    static const std::vector<SoundEntry> gList = BuildList();
    return gList;
}

std::vector<int16_t> SoundSynth::Render(const std::string& name, bool stereo, int rate)
{
    static const auto gRecipes = Recipes();
    const auto it = gRecipes.find(name);
    if (it == gRecipes.end() || rate != kRate)
        return {};
    Track track(it->second.first);
    Rng rng(name);
    it->second.second(track, rng);
    // Normalise below full scale and fade the last few milliseconds, so nothing clips or clicks.
    // Level by loudness as well as peak, so long tones do not drown short clanks; the interface's
    // hover and click sounds sit a little lower still.
    float peak = 0;
    double energy = 0;
    for (float s : track.mS)
    {
        peak = std::max(peak, std::fabs(s));
        energy += double(s) * s;
    }
    const double rms = std::sqrt(energy / std::max<size_t>(1, track.mS.size()));
    const std::string low = Lower(name);
    const bool quiet = low.find("hilite") != std::string::npos || low.find("click") != std::string::npos;
    const double loudness = quiet ? 0.11 : 0.17;
    const float gain =
        peak > 0 ? static_cast<float>(std::min(0.85 / peak, loudness / std::max(rms, 1e-9))) : 0.0f;
    const size_t fade = std::min<size_t>(track.mS.size(), kRate / 200);
    std::vector<int16_t> out;
    out.reserve(track.mS.size() * (stereo ? 2 : 1));
    for (size_t i = 0; i < track.mS.size(); ++i)
    {
        float v = track.mS[i] * gain;
        if (i + fade >= track.mS.size())
            v *= float(track.mS.size() - 1 - i) / float(fade);
        if (i < 16)
            v *= float(i) / 16.0f;
        const int16_t s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        out.push_back(s);
        if (stereo)
        {
            // A gentle echo on the right side gives width without changing the level.
            const size_t lag = kRate / 90;
            const float r = i >= lag ? 0.8f * v + 0.2f * track.mS[i - lag] * gain : v;
            out.push_back(static_cast<int16_t>(std::lround(std::clamp(r, -1.0f, 1.0f) * 32767.0f)));
        }
    }
    return out;
}

std::vector<unsigned char> SoundSynth::EncodeWav(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<unsigned char> out;
    auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint32_t v)
    {
        out.push_back(static_cast<unsigned char>(v & 0xFF));
        out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return out;
}

std::vector<unsigned char> SoundSynth::EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0)
    {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // One logical stream with a fixed serial number keeps the bytes the same on every run.
    ogg_stream_init(&os, 0x4D4F5050);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    auto page = [&](const ogg_page& p)
    {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0)
        page(og);
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos)
    {
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0)
            vorbis_analysis_wrote(&vd, 0);
        else
        {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] /
                                32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op))
            {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0)
                {
                    page(og);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
        if (chunk == 0 && !eos)
        {
            while (ogg_stream_flush(&os, &og) != 0)
                page(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

bool SoundSynth::WriteAll(OutputTree& tree)
{
    for (const SoundEntry& e : Sounds())
    {
        const int channels = e.mStereo ? 2 : 1;
        const std::vector<int16_t> pcm = Render(e.mName, e.mStereo, kRate);
        if (e.mOgg)
            tree.Write(e.mName, ".ogg", EncodeOgg(pcm, channels, kRate));
        else
            tree.Write(e.mName, ".wav", EncodeWav(pcm, channels, kRate));
    }
    return !tree.Failed();
}

} // namespace assetgen
