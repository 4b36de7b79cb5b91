/*
 * Renders the game's sound effects from arithmetic alone and writes them as WAV or Ogg files.
 * Recipes maps a sound's name to a length and a function that adds tones, FM notes, filtered noise
 * and voices into a mono float Track. Render looks a recipe up, runs it, makes sure it has some
 * room echo, brings it to its family's loudness and returns 16-bit samples, interleaved when
 * stereo. WriteAll goes through the list that BuildList derives from the same recipes, so a new
 * recipe becomes a new output file without being registered anywhere else. The generators add to
 * what is already in the Track, while Room rewrites it as a whole and so comes last in a recipe.
 */
#include "tools/assetgen/SoundSynth.h"

#include "tools/assetgen/AudioLevels.h"
#include "tools/assetgen/OggEncoder.h"
#include "tools/assetgen/Rng.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>

namespace assetgen
{

namespace
{
constexpr double kTau = 6.28318530717958647692;
// Pi, for the filter's tangent and for arcs that rise and fall once over a note.
constexpr double kHalfTurn = kTau / 2;
// Samples per second for the whole synthesiser. Render refuses any other rate, because recipe
// times turn into sample counts through this constant.
constexpr int kRate = 44100;

// A mono float track that recipes add into.
class Track
{
public:
    // The extra sample makes up for truncation and keeps the track from being empty even at zero
    // seconds.
    explicit Track(double seconds) : mS(static_cast<size_t>(seconds * kRate) + 1, 0.0f) {}
    std::vector<float> mS;
    // Set by Room and read by Render, which adds a default echo only when the recipe has not added
    // its own.
    bool mRoomed = false;
    // Negative times clamp to the first sample. The result may lie past the end of the track, so
    // the generators check it against the size before they write.
    size_t Index(double t) const { return static_cast<size_t>(std::max(0.0, t) * kRate); }
    double Length() const { return mS.size() / double(kRate); }
};

// Linear attack and release multiplied together, and zero outside 0..dur. With dur 0.1 and release
// 0.02, the value at t = 0.09 is (0.1 - 0.09) / 0.02 = 0.5. A zero attack or release means an
// abrupt edge, and the test for it also avoids dividing by zero.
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
    // Phase is summed sample by sample, in cycles, rather than computed as f * t. With a gliding
    // frequency f * t would give the wrong pitch, since the whole past would be rescaled at each
    // step.
    double phase = 0;
    const size_t i0 = tr.Index(start), n = static_cast<size_t>(dur * kRate);
    // A note that runs past the end of the track is cut there, without its release.
    for (size_t i = 0; i < n && i0 + i < tr.mS.size(); ++i)
    {
        const double t = i / double(kRate), u = t / dur;
        // Equal times cover equal musical intervals: a glide from 500 to 2000 passes 1000 at the
        // halfway point. Both frequencies must be above zero, because of the division and the
        // power.
        double f = f0 * std::pow(f1 / f0, u);
        // Vibrato is a fraction of the pitch, so 0.02 means 2 percent up and down, 6.5 times a
        // second.
        f *= 1 + vibrato * std::sin(kTau * 6.5 * t);
        phase += f / kRate;
        const double p = phase - std::floor(phase);
        double v;
        // The sine and the soft square start at zero, but the triangle starts at its peak (p = 0
        // gives 4 * 0.5 - 1 = 1) and relies on the attack to hide that step.
        if (shape == 0)
            v = std::sin(kTau * p);
        else if (shape == 1)
            v = 4 * std::fabs(p - 0.5) - 1;
        else
            v = std::tanh(3 * std::sin(kTau * p)) * 0.8;
        // The release is 20 ms, or 30 percent of a note too short for that: a 0.03 s click gets 9
        // ms. It ends the note at zero even when the decay below has not got there.
        double e = Env(t, dur, attack, std::min(0.02, dur * 0.3));
        // decay is a time constant: the level is down to about 37 percent after that many seconds.
        // Zero switches it off and leaves a level note.
        if (decay > 0)
            e *= std::exp(-t / decay);
        tr.mS[i0 + i] += static_cast<float>(amp * e * v);
    }
}

// Two-operator FM: a carrier at f (gliding to f1) whose modulator runs at ratio x f; the
// modulation index falls from i0 to i1 over the note, so the attack is bright and the tail pure.
void Fm(Track& tr, double start, double dur, double f0, double f1, double ratio, double i0, double i1,
        double amp, double attack = 0.002, double decay = 0.0)
{
    // Carrier and modulator phases, in cycles. Each is summed on its own so that both stay
    // continuous through a glide.
    double pc = 0, pm = 0;
    const size_t s0 = tr.Index(start), n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && s0 + i < tr.mS.size(); ++i)
    {
        const double t = i / double(kRate), u = t / dur;
        const double f = f0 * std::pow(f1 / f0, u);
        pc += f / kRate;
        // The modulator follows the carrier's glide, so the ratio, and with it the character of
        // the timbre, holds while the pitch moves.
        pm += f * ratio / kRate;
        const double index = i0 + (i1 - i0) * u;
        // The index is the peak phase swing in radians. At zero the inner sine drops out and a
        // plain sine remains.
        const double v = std::sin(kTau * pc + index * std::sin(kTau * pm));
        double e = Env(t, dur, attack, std::min(0.02, dur * 0.3));
        if (decay > 0)
            e *= std::exp(-t / decay);
        tr.mS[s0 + i] += static_cast<float>(amp * e * v);
    }
}

// A state-variable filter (trapezoidal form), stable at every cutoff below half the rate.
struct Svf
{
    // ic1 and ic2 are the filter's memory; the rest are coefficients from Set. Call Set before the
    // first Run, since a filter with a1 to a3 at zero does not respond to its input. Each sound
    // stream needs an Svf of its own.
    double ic1 = 0, ic2 = 0, g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    // Retunes the filter without touching its memory, so the cutoff can move in the middle of a
    // sound without a jump.
    void Set(double cutoff, double q)
    {
        // The tangent corrects the frequency warping of the digital form. It grows without limit
        // at half the sample rate, so the cutoff is held to 0.45 of the rate, or 19845 Hz.
        g = std::tan(kHalfTurn * std::min(cutoff, kRate * 0.45) / kRate);
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // mode 0 low pass, 1 band pass, 2 high pass
    double Run(double x, int mode)
    {
        // Solves both integrators for this sample at once: v1 is the band-pass value and v2 the
        // low-pass one.
        const double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        // The trapezoidal update of the memory: the new state mirrors the old one around the value
        // just computed.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        // Multiplying the band output by k keeps its gain at the centre frequency at 1 for
        // whatever q is chosen. The high pass is what remains of the input after the other two are
        // taken out.
        return mode == 0 ? v2 : (mode == 1 ? v1 * k : x - k * v1 - v2);
    }
};

// Filtered noise: cutoff glides from c0 to c1 through a resonant filter; mode as Svf::Run.
void Noise(Track& tr, Rng& rng, double start, double dur, double amp, double c0, double c1, double attack,
           double decay, int mode = 0, double q = 0.8)
{
    Svf f;
    const size_t i0 = tr.Index(start), n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && i0 + i < tr.mS.size(); ++i)
    {
        const double t = i / double(kRate), u = t / dur;
        // Retuning costs a tangent and a power, so it happens once in 16 samples. Sample 0 is
        // included, which sets the filter up before its first Run.
        if (i % 16 == 0)
            f.Set(c0 * std::pow(c1 / c0, u), q);
        // Each written sample takes a draw from the recipe's generator. Changing the length or
        // order of one noise layer therefore changes the random values that later layers and Range
        // calls receive.
        const double v = f.Run(rng.Unit() * 2 - 1, mode);
        double e = Env(t, dur, attack, std::min(0.03, dur * 0.3));
        if (decay > 0)
            e *= std::exp(-t / decay);
        tr.mS[i0 + i] += static_cast<float>(amp * e * v);
    }
}

// A bell or chime: FM partials at inharmonic ratios, each with its own decay.
void Bell(Track& tr, double start, double f, double amp, double decay)
{
    // Five time constants leave under 1 percent of the level. The cap at the end of the track lets
    // the release finish inside it: Zen asks for 0.8 * 5 = 4 s, but its track holds about 2.15 s,
    // so the bell is shaped to that. The start must lie before the track's end.
    const double len = std::min(decay * 5, tr.Length() - start);
    // The higher a partial, the quieter it is and the sooner it dies (decay, then 0.45 and 0.2 of
    // it), so the strike is bright and the ring settles on f.
    Fm(tr, start, len, f, f, 3.5, 2.2, 0.2, amp * 0.8, 0.001, decay);
    Fm(tr, start, len, f * 2.76, f * 2.76, 1.41, 1.0, 0.0, amp * 0.25, 0.001, decay * 0.45);
    Tone(tr, start, len, f * 5.4, f * 5.4, amp * 0.08, 0, 0.001, decay * 0.2);
}

// A short metallic clank: an FM strike at a clashing ratio over a bright noise transient.
void Clank(Track& tr, Rng& rng, double start, double f, double amp, double decay)
{
    // Both strikes sink slightly in pitch as they ring. Unlike Bell, the length is not capped
    // here; Fm just stops at the end of the track.
    Fm(tr, start, decay * 5, f, f * 0.98, 1.414, 6, 0.5, amp * 0.6, 0.0005, decay);
    Fm(tr, start, decay * 4, f * 2.31, f * 2.3, 1.73, 3, 0, amp * 0.3, 0.0005, decay * 0.6);
    // A high-passed burst with a 6 ms decay, over before the ring is: it supplies the contact, the
    // FM supplies the metal.
    Noise(tr, rng, start, 0.03, amp * 0.9, 9000, 3000, 0.0003, 0.006, 2, 0.7);
}

// A little creature voice: a buzzy source through two moving formants, with a breath of noise.
void Voice(Track& tr, double start, double dur, double p0, double p1, double vowel0, double vowel1,
           double amp, double wobble = 0.0)
{
    Svf f1, f2, breathFilter;
    // The breath has its own generator, made from a fixed string, so adding or moving a voice does
    // not shift the draws of the recipe's noise layers.
    Rng breath("voice breath");
    breathFilter.Set(3000, 0.7);
    double phase = 0;
    const size_t i0 = tr.Index(start), n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && i0 + i < tr.mS.size(); ++i)
    {
        const double t = i / double(kRate), u = t / dur;
        // Pitch arcs through the syllable; wobble adds a warble.
        const double pitch = (p0 + (p1 - p0) * u) * (1 + 0.06 * std::sin(kHalfTurn * u)) *
                             (1 + wobble * std::sin(kTau * 9 * t));
        // The pitch moves in a straight line from p0 to p1, not exponentially as in Tone, with the
        // arc lifting it by 6 percent at the middle.
        phase += pitch / kRate;
        const double p = phase - std::floor(phase);
        // A pulse that is high for 30 percent of the cycle. The low level of -0.43 balances it
        // (0.3 * 1.0 - 0.7 * 0.43 is about 0), so there is almost no constant offset; the sine
        // strengthens the fundamental.
        const double src = (p < 0.3 ? 1.0 : -0.43) + 0.3 * std::sin(kTau * p);
        const double v = vowel0 + (vowel1 - vowel0) * u; // 0 "oo" .. 1 "ee"
        if (i % 32 == 0)
        {
            // The first formant is highest in the middle of the vowel range: 350 Hz at v = 0, 850
            // at 0.5 and 450 at 1.
            f1.Set(350 + 450 * (1 - std::fabs(v - 0.5) * 2) + 100 * v, 5);
            // The second formant rises steadily, from 900 Hz at v = 0 to 2600 at v = 1. The
            // distance between the two is what makes the ear hear a change of vowel.
            f2.Set(900 + 1700 * v, 7);
        }
        const double air = breathFilter.Run(breath.Unit() * 2 - 1, 1) * 0.08;
        const double y = f1.Run(src, 1) * 0.5 + f2.Run(src, 1) * 0.35 + air;
        // The envelope is fixed at 15 ms in and 40 ms out and covers the breath too. There is no
        // decay, so a syllable holds its level until the release.
        tr.mS[i0 + i] += static_cast<float>(amp * Env(t, dur, 0.015, 0.04) * y * 1.5);
    }
}

// A short room: four combs and two all-passes (Schroeder), mixed in. A looping sound takes the
// tail of its own second pass, so the echo wraps over the loop point without a seam.
void Room(Track& tr, double mix, double size, bool loop = false)
{
    // Tells Render that this track has its echo, so that it does not add a second one.
    tr.mRoomed = true;
    // The echo is computed from a copy because the track is overwritten along the way, and a
    // loop's second pass has to read the untouched sound again.
    const std::vector<float> dry = tr.mS;
    const size_t n = dry.size();
    // Delay lengths in samples, about 32 to 37 ms for the combs before scaling. They differ so
    // that the echoes do not fall together and ring at one pitch.
    static const int kComb[4] = {1557, 1617, 1491, 1422}, kAll[2] = {225, 556};
    std::vector<std::vector<float>> combs;
    // Size scales the combs only: at size 0.2 the first is 1557 * 0.8, cut to 1245 samples. The
    // all-passes keep their length in rooms of all sizes.
    for (int c : kComb)
        combs.emplace_back(static_cast<size_t>(c * (0.6 + size)), 0.0f);
    std::vector<std::vector<float>> alls;
    for (int a : kAll)
        alls.emplace_back(static_cast<size_t>(a), 0.0f);
    std::vector<size_t> ci(4, 0), ai(2, 0);
    std::vector<float> damp(4, 0.0f);
    // The share of an echo that goes round again. It has to stay below 1 or the echo would grow
    // instead of dying, so size must stay under 1.2; size 0.6 gives 0.85.
    const float feedback = static_cast<float>(0.7 + 0.25 * size);
    for (int pass = 0; pass < (loop ? 2 : 1); ++pass)
        for (size_t i = 0; i < n; ++i)
        {
            // A quarter of the input goes to each comb because the outputs of the four are added
            // up.
            const float x = dry[i] * 0.25f;
            float sum = 0;
            for (int c = 0; c < 4; ++c)
            {
                float& slot = combs[static_cast<size_t>(c)][ci[static_cast<size_t>(c)]];
                // A one-pole low pass inside the feedback, so high frequencies fade faster than
                // low ones with each trip, as they do in a real room.
                damp[static_cast<size_t>(c)] = slot * 0.6f + damp[static_cast<size_t>(c)] * 0.4f;
                // The old value must be taken before the slot is overwritten: it is the sample
                // written one full buffer length ago.
                const float out = slot;
                slot = x + damp[static_cast<size_t>(c)] * feedback;
                ci[static_cast<size_t>(c)] =
                    (ci[static_cast<size_t>(c)] + 1) % combs[static_cast<size_t>(c)].size();
                sum += out;
            }
            for (int a = 0; a < 2; ++a)
            {
                float& slot = alls[static_cast<size_t>(a)][ai[static_cast<size_t>(a)]];
                // An all-pass step: it spreads the echoes in time without favouring any frequency.
                // The stored value uses the output just computed, so these two lines cannot change
                // places.
                const float out = slot - 0.5f * sum;
                slot = sum + 0.5f * out;
                ai[static_cast<size_t>(a)] =
                    (ai[static_cast<size_t>(a)] + 1) % alls[static_cast<size_t>(a)].size();
                sum = out;
            }
            // In a loop the first pass only fills the delay lines and writes nothing; the second
            // then starts with the echo of the sound's own end. A one-shot writes on its single
            // pass.
            if (pass == (loop ? 1 : 0))
                tr.mS[i] = dry[i] + static_cast<float>(mix) * sum;
        }
}

using Recipe = std::function<void(Track&, Rng&)>;

// A bubble pop: a sine whose pitch jumps up as the skin breaks, a wet click and a small body.
void PopAt(Track& t, Rng& r, double at, double pitch, double amp)
{
    // At pitch 520 this rises from 364 to 1248 Hz within 70 ms, with most of the level gone after
    // the first 25.
    Tone(t, at, 0.07, pitch * 0.7, pitch * 2.4, amp, 0, 0.001, 0.025);
    Fm(t, at, 0.05, pitch * 1.5, pitch * 0.9, 2, 1.5, 0, amp * 0.35, 0.0005, 0.015);
    Noise(t, r, at, 0.02, amp * 0.6, 5000, 1800, 0.0003, 0.005, 1, 1.5);
    // The body enters 4 ms late and below the main tone, so it is heard as weight behind the pop
    // and does not blur the attack.
    Tone(t, at + 0.004, 0.1, pitch * 0.45, pitch * 0.35, amp * 0.3, 0, 0.002, 0.03);
}

// A Voice with its vowel fixed at the bright end and no wobble, so callers choose just time, pitch
// and level.
void Squeak(Track& t, double at, double dur, double p0, double p1, double amp)
{
    Voice(t, at, dur, p0, p1, 0.9, 0.6, amp);
}

// A brassy note for fanfares: FM at ratio 1 with the index swelling in and settling.
void Brass(Track& t, double at, double dur, double f, double amp)
{
    // The swell comes from the 30 ms attack, while the index falls from 3.2 to 1.4. The decay is
    // longer than the note, so about 43 percent of the level is still there when the release
    // begins to bite.
    Fm(t, at, dur, f, f, 1.0, 3.2, 1.4, amp, 0.03, dur * 1.2);
    // A second, softer voice 0.4 percent sharp. At 523 Hz the two beat about twice a second, which
    // sounds like more than one player.
    Fm(t, at, dur, f * 1.004, f * 1.004, 1.0, 2.0, 0.8, amp * 0.5, 0.04, dur * 1.2);
}

// Builds the table of sounds: name to length in seconds and recipe. Names keep their mixed case
// and backslashes, and Render matches them exactly. The length is what the recipe may fill; Render
// adds extra time for the echo.
std::map<std::string, std::pair<double, Recipe>> Recipes()
{
    std::map<std::string, std::pair<double, Recipe>> m;
    // Adding a name a second time replaces the earlier recipe without notice.
    auto add = [&](const std::string& name, double seconds, Recipe r) { m[name] = {seconds, std::move(r)}; };
    const double popPitch[5] = {520, 600, 690, 790, 900};
    const char* const popNames[5] = {"Sounds\\Pop", "Sounds\\Pop2", "Sounds\\Pop3", "Sounds\\Pop4",
                                     "Sounds\\Pop5"};
    for (int i = 0; i < 5; ++i)
    {
        // Captured by value below, because the recipes are stored and run after this function and
        // its arrays are gone.
        const double p = popPitch[i];
        add(popNames[i], 0.3,
            [p](Track& t, Rng& r)
            {
                PopAt(t, r, 0, p, 0.8);
                Room(t, 0.25, 0.15);
            });
    }
    // Dragging a line: a soft furry swish, band-passed noise sweeping up and back, with rustles.
    add("Sounds\\Shuffle", 0.55,
        [](Track& t, Rng& r)
        {
            // The slow attack with no decay makes the noise swell, instead of striking as the
            // clicks and pops do.
            Noise(t, r, 0, 0.42, 0.9, 700, 2600, 0.12, 0, 1, 1.4);
            Noise(t, r, 0.05, 0.35, 0.4, 3000, 1200, 0.08, 0.2, 1, 2.5);
            for (int i = 0; i < 5; ++i)
                Noise(t, r, 0.04 + i * 0.075, 0.05, 0.25, 6000, 4000, 0.005, 0.015, 2, 0.9);
            Room(t, 0.25, 0.2);
        });
    add("Sounds\\Lockit", 0.5,
        [](Track& t, Rng& r)
        {
            // A padlock snapping shut: the shackle's click, then the body's ring.
            Noise(t, r, 0, 0.012, 0.9, 8000, 4000, 0.0002, 0.003, 2, 1.2);
            // Starts 30 ms after the click so that the ear separates the two events.
            Clank(t, r, 0.03, 1180, 0.45, 0.05);
            Tone(t, 0.03, 0.08, 260, 180, 0.35, 2, 0.002, 0.03);
            Room(t, 0.3, 0.25);
        });
    add("Sounds\\BigPop", 0.55,
        [](Track& t, Rng& r)
        {
            PopAt(t, r, 0, 380, 0.8);
            // A fall from 500 to 110 Hz runs against the rising pop and gives it size.
            Tone(t, 0, 0.25, 500, 110, 0.5, 0, 0.001, 0.08);
            Noise(t, r, 0, 0.18, 0.5, 5000, 500, 0.001, 0.05, 0, 1.2);
            Room(t, 0.3, 0.3);
        });
    add("Sounds\\BigBang", 1.2,
        [](Track& t, Rng& r)
        {
            // The pitch drops from 130 to 38 Hz, while the noise below closes from 4000 to 150 Hz,
            // so the blast darkens as it fades.
            Tone(t, 0, 0.6, 130, 38, 0.9, 0, 0.002, 0.2);
            Fm(t, 0, 0.4, 90, 40, 1.41, 4, 0, 0.4, 0.001, 0.1);
            Noise(t, r, 0, 0.9, 0.8, 4000, 150, 0.002, 0.2, 0, 0.9);
            Room(t, 0.4, 0.6);
        });
    add("Sounds\\MoppletBump", 0.3,
        [](Track& t, Rng& r)
        {
            // Fur landing on fur: a soft low thump with a muffled rustle.
            Tone(t, 0, 0.12, 200, 90, 0.8, 0, 0.002, 0.04);
            Noise(t, r, 0, 0.06, 0.4, 900, 300, 0.002, 0.02, 0, 0.7);
            Room(t, 0.15, 0.1);
        });
    add("sounds\\SwitchClick", 0.08,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.02, 0.7, 7000, 3000, 0.0005, 0.004, 2);
            Tone(t, 0.0, 0.03, 1800, 1500, 0.3, 0, 0.001, 0.008);
        });
    add("sounds\\scramble", 0.8,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.7, 0.5, 400, 5000, 0.2, 0);
            // Eight pops, 80 ms apart, climbing from 500 to 920 Hz under the rising noise. No Room
            // call here, so Render supplies the default one.
            for (int i = 0; i < 8; ++i)
                PopAt(t, r, 0.05 + i * 0.08, 500 + 60 * i, 0.35);
        });
    add("sounds\\lockclank", 0.6,
        [](Track& t, Rng& r)
        {
            // A heavy lock dropping onto a piece: low thud under an iron clank.
            Tone(t, 0, 0.15, 140, 70, 0.6, 0, 0.001, 0.05);
            Clank(t, r, 0, 760, 0.5, 0.08);
            Clank(t, r, 0.05, 1010, 0.25, 0.05);
            Room(t, 0.35, 0.35);
        });
    add("sounds\\gameover", 2.0,
        [](Track& t, Rng& r)
        {
            // A sad brass fall of four notes, the last one sagging, over a soft drum.
            const double notes[4] = {523, 466, 415, 349};
            // The last note starts at 1.05 s and lasts 0.9, which ends it just inside the 2 s
            // length.
            for (int i = 0; i < 4; ++i)
                Brass(t, i * 0.35, i == 3 ? 0.9 : 0.3, notes[i], 0.3);
            // Brass holds its pitch, so the sag comes from this layer: an octave below the last
            // note, sliding from 174.5 to 165 Hz.
            Fm(t, 1.05, 0.9, 349 * 0.5, 330 * 0.5, 1.0, 2.0, 0.5, 0.25, 0.03, 0.5);
            for (int i = 0; i < 4; ++i)
                Tone(t, i * 0.35, 0.2, 100, 80, 0.3, 0, 0.002, 0.08);
            Noise(t, r, 1.05, 0.6, 0.1, 6000, 3000, 0.01, 0.3, 2, 0.7);
        });
    add("sounds\\gameover2", 1.6,
        [](Track& t, Rng&)
        {
            Voice(t, 0, 0.5, 420, 300, 0.3, 0.1, 0.5);
            Voice(t, 0.55, 0.9, 330, 200, 0.2, 0.0, 0.5, 0.02);
        });
    add("sounds\\gameselect", 0.5,
        [](Track& t, Rng&)
        {
            Fm(t, 0, 0.1, 660, 660, 1.0, 2, 0.3, 0.4, 0.003, 0.08);
            // One and a half times the first pitch, a fifth higher, starting before the first note
            // has quite ended.
            Fm(t, 0.08, 0.25, 990, 990, 1.0, 2, 0.3, 0.4, 0.003, 0.1);
            Room(t, 0.25, 0.2);
        });
    add("sounds\\hilite", 0.18,
        [](Track& t, Rng&)
        {
            Fm(t, 0, 0.09, 1300, 1600, 2.0, 1.2, 0.1, 0.35, 0.002, 0.035);
            Room(t, 0.15, 0.05);
        });
    add("sounds\\hilitelow", 0.18,
        [](Track& t, Rng&)
        {
            // The same gesture as hilite at a lower pitch, so the two are heard as a pair; change
            // their shapes together.
            Fm(t, 0, 0.09, 760, 900, 2.0, 1.2, 0.1, 0.35, 0.002, 0.035);
            Room(t, 0.15, 0.05);
        });
    add("sounds\\click", 0.1,
        [](Track& t, Rng& r)
        {
            Noise(t, r, 0, 0.012, 0.8, 6000, 3000, 0.0003, 0.003, 1, 1.5);
            Fm(t, 0, 0.04, 1100, 700, 1.5, 2, 0, 0.35, 0.0005, 0.01);
            Room(t, 0.1, 0.05);
        });
    add("Sounds\\Transition", 1.0,
        [](Track& t, Rng& r)
        {
            // A sparkle, then the whoosh of the stars sweeping across the screen.
            Bell(t, 0, 2093, 0.25, 0.12);
            Bell(t, 0.05, 2637, 0.18, 0.12);
            Noise(t, r, 0, 0.9, 0.7, 400, 5000, 0.2, 0, 1, 1.2);
            // Two octaves upward with a slow attack and no decay, so it swells together with the
            // noise.
            Fm(t, 0.05, 0.75, 300, 1200, 1.0, 1.5, 0.2, 0.2, 0.15, 0);
            Room(t, 0.3, 0.4);
        });
    // Loops: two chirps whose envelope is zero at both ends; the room wraps over the loop point.
    add("Sounds\\eyechirp", 0.5,
        [](Track& t, Rng&)
        {
            // The chirps start at 0.02 and 0.27 s, half of the 0.5 s period apart, so they stay
            // evenly spaced as the loop repeats. The last layer ends at 0.41 s, which leaves the
            // dry sound silent at the loop point.
            Fm(t, 0.02, 0.12, 2200, 3300, 2.0, 1.5, 0.3, 0.35, 0.005, 0.05);
            Voice(t, 0.02, 0.16, 1500, 2100, 1.0, 0.8, 0.3);
            Fm(t, 0.27, 0.1, 2500, 3600, 2.0, 1.5, 0.3, 0.3, 0.005, 0.04);
            Voice(t, 0.27, 0.14, 1700, 2300, 1.0, 0.8, 0.25);
            // The loop flag has to agree with the name test in Render, which keeps the length
            // exact and leaves the ends unfaded for this sound.
            Room(t, 0.2, 0.1, true);
        });
    add("sounds\\bottled", 0.5,
        [](Track& t, Rng&)
        {
            for (int i = 0; i < 3; ++i)
                Tone(t, i * 0.08, 0.12, 300 + 150 * i, 800 + 200 * i, 0.4, 0, 0.005, 0.05);
        });
    add("sounds\\ting", 0.9,
        [](Track& t, Rng&)
        {
            Bell(t, 0, 1760, 0.5, 0.18);
            // 4 ms later and about a fifth higher: too close to be heard as a second strike, so it
            // colours the first.
            Bell(t, 0.004, 2637, 0.15, 0.1);
            Room(t, 0.3, 0.3);
        });
    add("sounds\\eyesescape", 0.6,
        [](Track& t, Rng&)
        {
            Voice(t, 0, 0.25, 900, 1600, 0.3, 1.0, 0.45);
            Tone(t, 0.2, 0.35, 800, 2400, 0.25, 0, 0.01, 0.12);
        });
    add("sounds\\plugbottle", 0.4,
        [](Track& t, Rng& r)
        {
            // A cork pushed home: a squeak of cork on glass, then the hollow bottle's knock.
            Fm(t, 0, 0.06, 900, 1400, 3.0, 2.5, 0.5, 0.3, 0.003, 0.03);
            Tone(t, 0.05, 0.12, 420, 380, 0.6, 0, 0.001, 0.04);
            Noise(t, r, 0.05, 0.05, 0.5, 1500, 700, 0.001, 0.015, 1, 3);
        });
    add("sounds\\levelup", 1.3,
        [](Track& t, Rng&)
        {
            // A rising major chord. The fifth bell starts at 0.44 s in a track of about 1.45 s, so
            // Bell shortens it from 1.25 s to about 1.01.
            const double notes[5] = {523, 659, 784, 1047, 1319};
            for (int i = 0; i < 5; ++i)
                Bell(t, i * 0.11, notes[i], 0.3, 0.25);
        });
    add("sounds\\NoMoreMoves", 1.2,
        [](Track& t, Rng&)
        {
            // "Uh-oh": two falling reedy notes with a wobble on the second.
            Fm(t, 0, 0.35, 330, 310, 2.0, 2.5, 1.0, 0.35, 0.01, 0.3);
            Fm(t, 0.35, 0.7, 294, 220, 2.0, 2.5, 0.6, 0.35, 0.01, 0.4);
            Voice(t, 0.35, 0.6, 300, 220, 0.3, 0.1, 0.15, 0.03);
        });
    add("sounds\\shakebottle", 0.6,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 8; ++i)
                Noise(t, r, i * 0.07, 0.06, 0.45, 5000, 2500, 0.003, 0.02, 2);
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
            // Six squeaks, each 80 Hz above the one before and starting 150 ms after it, so they
            // overlap the swell of noise but not each other.
            for (int i = 0; i < 6; ++i)
                Squeak(t, 0.1 + i * 0.15, 0.12, 900 + 80 * i, 1300 + 80 * i, 0.3);
        });
    add("sounds\\badmove", 0.45,
        [](Track& t, Rng& r)
        {
            // A rubbery "uh-uh": two low buzzy FM honks through a closing filter.
            Fm(t, 0, 0.14, 190, 175, 1.0, 4, 1.5, 0.4, 0.005, 0.1);
            Fm(t, 0.17, 0.17, 165, 150, 1.0, 4, 1.5, 0.4, 0.005, 0.1);
            Noise(t, r, 0, 0.32, 0.08, 400, 300, 0.01, 0.1, 1, 4);
        });
    add("sounds\\ready", 0.7,
        [](Track& t, Rng&)
        {
            Brass(t, 0, 0.3, 587, 0.35);
            Bell(t, 0, 1175, 0.12, 0.2);
        });
    add("sounds\\go", 0.9,
        [](Track& t, Rng& r)
        {
            // The start: a bright brass fifth with a cymbal splash.
            Brass(t, 0, 0.55, 880, 0.3);
            Brass(t, 0, 0.55, 1319, 0.22);
            Noise(t, r, 0, 0.5, 0.25, 9000, 5000, 0.002, 0.15, 2, 0.7);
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
                // The latest start is 0.8 s and the longest squeak 0.15 s, so even the last one
                // fits in the 1 s length.
                Squeak(t, at, len, p0, p1, 0.22);
            }
        });
    add("sounds\\SpeedWarning", 0.7,
        [](Track& t, Rng&)
        {
            // An urgent two-tone alarm, three times.
            for (int i = 0; i < 3; ++i)
            {
                // Each round is 0.07 s high and 0.08 s low in a period of 0.18 s; the 30 ms of
                // silence left over separates the three alarms.
                Fm(t, i * 0.18, 0.07, 1400, 1400, 2.0, 1.8, 1.0, 0.3, 0.002, 0.05);
                Fm(t, i * 0.18 + 0.07, 0.08, 1050, 1050, 2.0, 1.8, 1.0, 0.3, 0.002, 0.05);
            }
        });
    add("sounds\\BreakLock", 0.8,
        [](Track& t, Rng& r)
        {
            // The lock bursts: a crack, shards ringing off in a spread of pitches.
            Noise(t, r, 0, 0.25, 0.8, 9000, 1200, 0.0005, 0.06, 1, 0.9);
            Tone(t, 0, 0.12, 200, 60, 0.5, 0, 0.001, 0.04);
            for (int i = 0; i < 5; ++i)
            {
                const double at = 0.02 + i * 0.035, f = r.Range(1400, 2600);
                // Each shard gets its own pitch, but the starts are a steady 35 ms apart,
                // beginning just after the crack.
                Clank(t, r, at, f, 0.2, 0.04);
            }
            Room(t, 0.35, 0.3);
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
    // Bubbles: a sine whose pitch rises as the bubble shrinks, with a wet blip of FM on top.
    add("sounds\\bubble1", 0.35,
        [](Track& t, Rng&)
        {
            // bubble2 repeats this shape higher and a little shorter, so alternating them sounds
            // like bubbles of different sizes.
            Tone(t, 0, 0.12, 400, 1400, 0.6, 0, 0.003, 0.04);
            Fm(t, 0.01, 0.05, 900, 1800, 1.5, 2, 0, 0.2, 0.002, 0.02);
        });
    add("sounds\\bubble2", 0.35,
        [](Track& t, Rng&)
        {
            Tone(t, 0, 0.1, 550, 1800, 0.6, 0, 0.003, 0.035);
            Fm(t, 0.01, 0.05, 1200, 2400, 1.5, 2, 0, 0.2, 0.002, 0.02);
        });
    // Start and end pitch in Hz for each of the six shrieks; the output names count from 1.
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
            Noise(t, r, 0, 0.4, 0.5, 8000, 2000, 0.002, 0.1, 2);
            Tone(t, 0, 0.3, 2000, 3000, 0.15, 0, 0.002, 0.1);
        });
    add("sounds\\cascadepop", 0.3,
        [](Track& t, Rng& r)
        {
            PopAt(t, r, 0, 700, 0.55);
            PopAt(t, r, 0.06, 880, 0.45);
        });
    add("sounds\\gettrophy", 2.2,
        [](Track& t, Rng& r)
        {
            // The trophy fanfare: brass pickups into a held major chord, a timpani roll and a cymbal.
            const double pick[3] = {392, 523, 659};
            // The pickups end at 0.35 s, just ahead of the chord, drum and cymbal, which land
            // together at 0.38. Moving that moment means changing it in each of those lines.
            for (int i = 0; i < 3; ++i)
                Brass(t, i * 0.12, 0.11, pick[i], 0.3);
            const double chord[4] = {523, 659, 784, 1047};
            for (double f : chord)
                Brass(t, 0.38, 1.2, f, 0.18);
            // Eight drum strokes 45 ms apart, growing from 0.22 to 0.43 in level; the last starts
            // at 0.315 s and leads into the big stroke at 0.38.
            for (int i = 0; i < 8; ++i)
                Tone(t, i * 0.045, 0.12, 110, 95, 0.22 + 0.03 * i, 0, 0.002, 0.06);
            Tone(t, 0.38, 0.5, 98, 90, 0.5, 0, 0.002, 0.2);
            Noise(t, r, 0.38, 1.4, 0.35, 9000, 6000, 0.002, 0.4, 2, 0.7);
            // The exponent is i / 6 of an octave, a whole tone per step: from 1568 Hz up to about
            // 2794 for the sixth bell.
            for (int i = 0; i < 6; ++i)
                Bell(t, 0.45 + i * 0.1, 1568 * std::pow(2.0, i / 12.0 * 2), 0.08, 0.2);
            Room(t, 0.3, 0.5);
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
            // The pop comes at 0.4 s, exactly where the rising voice ends.
            PopAt(t, r, 0.4, 700, 0.45);
        });
    add("Sounds\\Zen", 2.0,
        [](Track& t, Rng&)
        {
            Bell(t, 0, 392, 0.35, 0.8);
            Bell(t, 0.02, 587, 0.2, 0.7);
        });
    add("sounds\\speaks\\pokemopplet", 0.45,
        [](Track& t, Rng& r)
        {
            // "Eep!": a startled squeak over a soft fur thump.
            Voice(t, 0, 0.2, 760, 1200, 0.9, 0.5, 0.55);
            Tone(t, 0, 0.06, 180, 110, 0.3, 0, 0.002, 0.02);
            Noise(t, r, 0, 0.04, 0.2, 1200, 500, 0.002, 0.01, 0, 0.7);
        });
    add("sounds\\speaks\\cough", 0.7,
        [](Track& t, Rng& r)
        {
            // Two little coughs: a burst of throat noise through an "uh" formant and a glottal knock.
            for (int i = 0; i < 2; ++i)
            {
                const double at = i * 0.24;
                Noise(t, r, at, 0.13, 0.8, 900, 500, 0.003, 0.04, 1, 3);
                Noise(t, r, at, 0.1, 0.3, 2500, 1500, 0.003, 0.03, 1, 4);
                // The second cough starts 30 Hz lower than the first, so the pair does not sound
                // like a plain repeat.
                Voice(t, at, 0.09, 320 - 30 * i, 240, 0.3, 0.2, 0.3);
                Tone(t, at, 0.03, 180, 120, 0.4, 0, 0.001, 0.01);
            }
            Room(t, 0.2, 0.15);
        });
    add("sounds\\speaks\\oggleoggle", 0.9,
        [](Track& t, Rng&)
        {
            // Even syllables go from a bright vowel to a dark one and odd syllables go back, while
            // the starting pitch alternates between 600 and 660 Hz.
            for (int i = 0; i < 4; ++i)
                Voice(t, i * 0.2, 0.17, 600 + 60 * (i % 2), 700, i % 2 ? 0.1 : 0.9, i % 2 ? 0.9 : 0.1, 0.45,
                      0.05);
        });
    add("sounds\\speaks\\smallsneeze", 0.6,
        [](Track& t, Rng& r)
        {
            // "a-tchoo" in miniature: a rising intake, then a bright spray of noise.
            Voice(t, 0, 0.16, 700, 1050, 0.8, 1.0, 0.35);
            // A slow attack and no decay make the intake grow until it stops at 0.16 s. The 30 ms
            // gap before the spray is the held breath.
            Noise(t, r, 0, 0.16, 0.12, 2000, 3500, 0.1, 0, 1, 2);
            Noise(t, r, 0.19, 0.2, 0.7, 7000, 2500, 0.002, 0.05, 1, 0.9);
            Voice(t, 0.19, 0.1, 1100, 800, 0.2, 0.1, 0.25);
            Room(t, 0.2, 0.15);
        });
    add("sounds\\speaks\\hugesneeze", 1.3,
        [](Track& t, Rng& r)
        {
            // "ah... ah... AH-CHOO!": two swelling intakes, then a blast with a low thump.
            Voice(t, 0, 0.25, 480, 680, 0.6, 0.9, 0.3);
            Noise(t, r, 0, 0.25, 0.1, 1500, 3000, 0.15, 0, 1, 2);
            Voice(t, 0.3, 0.3, 560, 880, 0.7, 1.0, 0.35);
            Noise(t, r, 0.3, 0.3, 0.12, 1800, 3500, 0.2, 0, 1, 2);
            // Noise, thump and voice share the start at 0.64 s, 40 ms after the second intake
            // ends, so they fuse into one blast.
            Noise(t, r, 0.64, 0.45, 1.0, 8000, 1200, 0.002, 0.12, 1, 0.7);
            Tone(t, 0.64, 0.2, 150, 60, 0.6, 0, 0.002, 0.06);
            Voice(t, 0.64, 0.16, 900, 600, 0.1, 0.0, 0.3);
            Room(t, 0.3, 0.3);
        });
    add("sounds\\bonuslife", 1.1,
        [](Track& t, Rng&)
        {
            const double notes[4] = {784, 1047, 1319, 1568};
            for (int i = 0; i < 4; ++i)
            {
                Brass(t, i * 0.09, 0.25, notes[i], 0.22);
                Bell(t, i * 0.09, notes[i] * 2, 0.08, 0.12);
            }
        });
    add("sounds\\bonusting", 0.8,
        [](Track& t, Rng&)
        {
            Bell(t, 0, 2093, 0.4, 0.14);
            Bell(t, 0.06, 3136, 0.2, 0.1);
        });
    add("sounds\\gotrainbow", 1.2,
        [](Track& t, Rng&)
        {
            // Eight equal steps across one and a half octaves, from 523 to about 1479 Hz. They are
            // even divisions, not notes of a scale.
            for (int i = 0; i < 8; ++i)
                Bell(t, i * 0.06, 523 * std::pow(2.0, i / 7.0 * 1.5), 0.22, 0.25);
        });
    // A wobble of 0.12 swings the pitch by 12 percent nine times a second, far more than the other
    // voices use.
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
            Noise(t, r, 0, 0.05, 0.3, 6000, 3000, 0.001, 0.02, 2);
        });
    add("sounds\\boilmopplets", 1.2,
        [](Track& t, Rng& r)
        {
            for (int i = 0; i < 14; ++i)
            {
                // Latest start 1.05 s plus 0.08 s of tone stays inside the 1.2 s length.
                const double at = r.Range(0, 1.05), f0 = r.Range(250, 450), f1 = r.Range(900, 1500);
                Tone(t, at, 0.08, f0, f1, 0.35, 0, 0.003, 0.03);
            }
        });
    add("sounds\\highscore", 1.8,
        [](Track& t, Rng& r)
        {
            // A little brass cheer with chimes and a closing splash.
            const double notes[6] = {659, 784, 1047, 784, 1047, 1319};
            for (int i = 0; i < 6; ++i)
            {
                Brass(t, i * 0.13, i == 5 ? 0.6 : 0.25, notes[i], 0.25);
                Bell(t, i * 0.13, notes[i] * 2, 0.06, 0.15);
            }
            // 0.65 s is 5 * 0.13, the start of the long last note; it has to follow if the note
            // spacing changes.
            Noise(t, r, 0.65, 0.8, 0.2, 9000, 5000, 0.002, 0.3, 2, 0.7);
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
            // Mirrors trophyenlarge: the sweeps run the other way, and a quick attack with decay
            // replaces the slow swell.
            Noise(t, r, 0, 0.6, 0.45, 4000, 300, 0.05, 0.3);
            Tone(t, 0, 0.6, 1200, 400, 0.15, 0, 0.05, 0.3);
        });
    return m;
}

std::string Lower(std::string s)
{
    // The cast matters: tolower is undefined for negative values, which a plain char can hold.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Derives each sound's file format and channel count from its name. The recipes are built here
// only for their names and are not run.
std::vector<SoundEntry> BuildList()
{
    // Voices the game plays now and then, and the bonus sounds, are Ogg; the rest WAV.
    std::vector<SoundEntry> out;
    // The map yields names in byte order, capitals first, so "Sounds\\" entries come before
    // "sounds\\" ones.
    for (const auto& [name, recipe] : Recipes())
    {
        SoundEntry e;
        e.mName = name;
        const std::string low = Lower(name);
        // The backslash is part of the test: "Sounds\\Bonus\\GotJewel" becomes Ogg, but
        // "sounds\\bonusting" stays WAV. Files under speaks are Ogg except the popshrieks.
        e.mOgg = (low.find("speaks\\") != std::string::npos && low.find("popshriek") == std::string::npos) ||
                 low.find("bonus\\") != std::string::npos;
        // Compared in lower case, so entries here must be written that way or they will not match.
        e.mStereo = low == "sounds\\transition" || low == "sounds\\gettrophy" || low == "sounds\\zen";
        out.push_back(e);
    }
    return out;
}
} // namespace

// The list is built on the first call and kept, so the returned reference stays valid for later
// callers.
const std::vector<SoundEntry>& SoundSynth::Sounds()
{
    static const std::vector<SoundEntry> gList = BuildList();
    return gList;
}

// Returns the finished samples, left before right for each frame when stereo. An unknown name or a
// rate other than kRate gives an empty result, not an error.
std::vector<int16_t> SoundSynth::Render(const std::string& name, bool stereo, int rate)
{
    static const auto gRecipes = Recipes();
    // The lookup is case-sensitive: "sounds\\pop" is not found, because the recipe is filed as
    // "Sounds\\Pop".
    const auto it = gRecipes.find(name);
    if (it == gRecipes.end() || rate != kRate)
        return {};
    const std::string low = Lower(name);
    const bool loop = low == "sounds\\eyechirp";
    // Room for the echo's tail, except on a loop, whose length is its period.
    Track track(it->second.first + (loop ? 0.0 : 0.15));
    // Each sound has a generator made from its own name, so adding or editing one recipe does not
    // disturb the random values of another.
    Rng rng(name);
    it->second.second(track, rng);
    if (!track.mRoomed)
        Room(track, 0.2, 0.2, loop);
    // Level every sound of a family to one loudness, then keep the peaks under the ceiling with a
    // soft knee; a few rounds settle the gain the knee takes away.
    const double target = std::pow(10.0, FamilyLoudness(FamilyOf(name)) / 20);
    // Decibels to linear amplitude: -20 dB gives 0.1 and 0 dB gives 1.
    const double ceiling = std::pow(10.0, kPeakCeilingDb / 20);
    std::vector<float> shaped = track.mS;
    double gain = 1;
    // Each round shapes the original track again with the new gain, so the limiter is not applied
    // on top of itself. Loudness is measured after limiting, since that is what will be heard.
    for (int round = 0; round < 6; ++round)
    {
        for (size_t i = 0; i < shaped.size(); ++i)
            shaped[i] = static_cast<float>(SoftLimit(track.mS[i] * gain, ceiling));
        const double level = WindowLoudness(shaped, kRate);
        // Silence has no loudness to scale, and dividing by it would make the gain meaningless.
        if (level <= 0)
            break;
        // One round raises the gain by at most 8 times. At level 0.01 and target 0.2 the ratio is
        // 20, so the first round gives 8 and later ones make up the rest.
        gain *= std::min(8.0, target / level);
    }
    // The loop ends by changing the gain, so this last pass is needed to apply the value it
    // settled on.
    for (size_t i = 0; i < shaped.size(); ++i)
        shaped[i] = static_cast<float>(SoftLimit(track.mS[i] * gain, ceiling));
    // Fade the ends of one-shots by a few milliseconds so nothing clicks.
    const size_t fade = loop ? 0 : std::min<size_t>(shaped.size(), kRate / 200);
    std::vector<int16_t> out;
    out.reserve(shaped.size() * (stereo ? 2 : 1));
    // 490 samples, about 11 ms: short enough to be heard as width and not as a separate echo.
    const size_t lag = kRate / 90;
    for (size_t i = 0; i < shaped.size(); ++i)
    {
        float v = shaped[i];
        // Over the last 220 samples the factor falls from 219/220 to exactly 0. The comparison
        // adds to i instead of subtracting from the size, which is unsigned. A loop has fade 0 and
        // skips this.
        if (fade && i + fade >= shaped.size())
            v *= float(shaped.size() - 1 - i) / float(fade);
        // The first 32 samples, under 1 ms, rise from zero. A loop is left out because its start
        // must join its own end.
        if (!loop && i < 32)
            v *= float(i) / 32.0f;
        // Clamping comes before the conversion, so a value beyond full scale flattens and does not
        // wrap round to the opposite sign.
        out.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
        if (stereo)
        {
            // A gentle echo on the right side gives width without changing the level.
            float r = i >= lag ? 0.8f * v + 0.2f * shaped[i - lag] : v;
            if (fade && i + fade >= shaped.size())
                r *= float(shaped.size() - 1 - i) / float(fade);
            out.push_back(static_cast<int16_t>(std::lround(std::clamp(r, -1.0f, 1.0f) * 32767.0f)));
        }
    }
    return out;
}

// Writes a plain 44-byte PCM header followed by the samples. The samples must already be
// interleaved for the given channel count; nothing is rearranged here.
std::vector<unsigned char> SoundSynth::EncodeWav(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<unsigned char> out;
    // Bytes are pushed lowest first by hand, as WAV requires, so the output does not depend on the
    // machine's byte order.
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
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and
    // 8 for the data chunk's header, plus the samples.
    u32(36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // Format 1 is uncompressed PCM.
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: 44100 * 2 channels * 2 bytes = 176400 for a stereo sound.
    u32(static_cast<uint32_t>(rate * channels * 2));
    // Bytes per frame, meaning one sample for each channel.
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return out;
}

// Hands the samples to the encoder through a callback that it asks for blocks of frames, so no
// second full-length float copy is made here.
std::vector<unsigned char> SoundSynth::EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate)
{
    const size_t stride = static_cast<size_t>(channels);
    // A frame is one sample per channel; an incomplete frame at the end would be dropped. channels
    // must be at least 1.
    const long frames = static_cast<long>(samples.size() / stride);
    return OggEncoder::Encode(
        channels, rate, 0.4f, 0x4D4F5050, frames,
        [&](float** planes, long from, long count)
        {
            // Splits the interleaved samples into one plane per channel: for stereo, the right
            // side of frame 10 is sample 10 * 2 + 1 = 21. Dividing by 32768 maps the 16-bit range
            // to -1 up to just under 1.
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    planes[c][i] =
                        samples[static_cast<size_t>(from + i) * stride + static_cast<size_t>(c)] / 32768.0f;
        });
}

// Renders and writes the sounds one after another. A failed write does not stop the run; the tree
// remembers it, and the result is false at the end.
bool SoundSynth::WriteAll(OutputTree& tree)
{
    for (const SoundEntry& e : Sounds())
    {
        // The same flag decides the channel count and how Render interleaves, so the header and
        // the data agree.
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
