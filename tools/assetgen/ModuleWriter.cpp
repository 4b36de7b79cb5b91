/*
 * Composes the songs in kSongs from chord tables, style rules and name-seeded random streams, and
 * packs them with synthesised instruments into one XM module held in memory. Build asks
 * MakePattern for each song's patterns and appends them to one shared order list, then writes
 * header, patterns and instruments in the sequence the format demands. Patterns are grids of cells
 * already holding XM values, so WritePattern only has to pack them. Songs stay apart because the
 * first row of each sets its own tempo and volume, and its last row jumps back to its own first
 * order. Build reports those first orders to the caller.
 */
#include "tools/assetgen/ModuleWriter.h"

#include "tools/assetgen/Rng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace assetgen
{

namespace
{
constexpr double kTau = 6.28318530717958647692;
constexpr int kRows = 64;
constexpr int kChannels = 8;
// Sample rate at which a sample plays for note C-4 with relative note +12.
constexpr double kBaseRate = 16726.0;
// MakeInstrument builds its waves on this length, so C-4 sounds at 16726 / 64, about 261 Hz, which
// is middle C.
constexpr int kPeriod = 64; // one cycle of a looped wave at C-4
// XM's key-off value, one above the highest playable note, 96.
constexpr int kNoteOff = 97;
constexpr double kMinimumSongSeconds = 62.0;

// Column numbers within a pattern row. A tracker channel sounds one note at a time and a cell
// carries one effect, which is why chords and song-wide effects are spread over several columns.
// The number of entries must equal kChannels.
enum Channel
{
    kLead,
    kCounter,
    kBass,
    kPad,
    kDrums,
    kHats,
    kControlA,
    kControlB
};

// Numbering starts at 1 because 0 in a cell means no instrument. The values also index kNames and
// kPanning in WriteInstrument and set the order in which Build writes the instruments, so a new
// entry has to be added in all of these places and kInstrumentCount moved to the new last one.
enum Instrument
{
    kSquareLead = 1,
    kBell,
    kBassWave,
    kPadWave,
    kKick,
    kSnare,
    kHat,
    kMarimba,
    kInstrumentCount = kMarimba
};

// One XM pattern cell. Zero means the field is absent, and volume holds the raw volume-column
// byte, where 0x10 to 0x50 stand for levels 0 to 64.
struct Cell
{
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
    bool Empty() const { return !note && !instrument && !volume && !effect && !param; }
};

struct Pattern
{
    std::array<std::array<Cell, kChannels>, kRows> rows{};
};

// The recipe for one song. Chord degrees count from 0, so 0 is the tonic and 4 the dominant. Only
// the first phrases * 4 entries of chords are read: a song with two phrases uses eight and the
// rest is padding.
struct Song
{
    const char* name;
    // globalVolume evens out the songs' long-term loudness (their styles play fuller or sparser);
    // root: XM note of the key's tonic around octave 4.
    int bpm, speed, globalVolume, root;
    bool minor;
    int phrases;                // patterns of chords the song cycles through
    std::array<int, 16> chords; // scale degree per bar, four bars a phrase
    int style;                  // 0 gentle, 1 bouncy, 2 driving, 3 ambient, 4 fanfare
};

const Song kSongs[] = {
    {"Loading Theme", 100, 6, 63, 49, false, 4, {0, 4, 5, 3, 0, 4, 3, 4, 0, 4, 5, 3, 1, 4, 0, 0}, 0},
    {"Main Menu Theme", 118, 6, 53, 54, false, 4, {0, 5, 3, 4, 0, 5, 1, 4, 3, 4, 0, 5, 3, 4, 0, 0}, 1},
    {"Classic Theme", 124, 6, 52, 56, false, 4, {0, 3, 4, 0, 5, 3, 1, 4, 0, 3, 4, 5, 3, 1, 4, 0}, 1},
    {"Speed Theme", 150, 6, 53, 58, true, 4, {0, 5, 2, 6, 0, 5, 6, 4, 0, 5, 2, 6, 3, 4, 0, 0}, 2},
    {"Zen Theme", 80, 6, 58, 51, false, 4, {0, 3, 0, 4, 5, 3, 0, 4, 0, 3, 5, 4, 3, 4, 0, 0}, 3},
    {"Rarudu Theme", 105, 6, 63, 53, true, 4, {0, 3, 6, 2, 0, 3, 4, 4, 5, 3, 6, 2, 0, 4, 0, 0}, 0},
    {"Game Over Theme", 90, 6, 57, 49, true, 2, {0, 5, 3, 4, 0, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
    {"High Score Theme", 130, 6, 45, 51, false, 4, {0, 4, 5, 3, 0, 4, 3, 4, 0, 3, 4, 5, 3, 4, 0, 0}, 4},
    {"Trophy Room", 96, 6, 58, 59, false, 4, {0, 5, 1, 4, 0, 5, 3, 4, 3, 4, 0, 5, 1, 4, 0, 0}, 3},
    {"Mopplet Dance", 128, 6, 52, 49, false, 4, {0, 0, 3, 4, 0, 0, 5, 4, 3, 3, 0, 5, 3, 4, 0, 0}, 2},
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Turns a scale degree, which may be negative, into an XM note. The octave is rounded down rather
// than towards zero, so that d stays within 0..6: degree -1 gives octave -1 and d 6, the seventh
// just below the tonic, and degree -7 gives octave -1 and d 0.
int ScaleNote(const Song& s, int degree)
{
    const int* scale = s.minor ? kMinor : kMajor;
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int d = degree - octave * 7;
    return s.root + octave * 12 + scale[d];
}

// Every song plays at least a minute before it loops, in whole pairs of phrases.
int PatternCount(const Song& s)
{
    // A row lasts speed ticks of 2.5 / bpm seconds. At speed 6 and 100 bpm a pattern takes 9.6 s,
    // so 62 s needs 7 patterns, rounded up to 8 to keep the A and B patterns paired.
    const double secondsPerPattern = kRows * s.speed * 2.5 / s.bpm;
    const int n = static_cast<int>(std::ceil(kMinimumSongSeconds / secondsPerPattern));
    return n + n % 2;
}

// Writes a note while leaving the cell's effect alone, so notes and effects can share a cell. Rows
// outside the pattern are ignored. A negative volume leaves the volume column as it was, and a
// note-off carries no instrument.
void Put(Pattern& p, int row, int channel, int note, int instrument, int volume = -1)
{
    if (row < 0 || row >= kRows)
        return;
    Cell& c = p.rows[static_cast<size_t>(row)][static_cast<size_t>(channel)];
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(note == kNoteOff ? 0 : instrument);
    if (volume >= 0)
        c.volume = static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
}

// Sets only the effect half of a cell, keeping a note already there. Unlike Put it does not check
// the row, so callers must pass 0..kRows - 1.
void Effect(Pattern& p, int row, int channel, int effect, int param)
{
    Cell& c = p.rows[static_cast<size_t>(row)][static_cast<size_t>(channel)];
    c.effect = static_cast<uint8_t>(effect);
    c.param = static_cast<uint8_t>(param);
}

// A melody for one pattern (four bars), built from chord tones on strong beats and scale steps
// between; phrase shapes come from the song's own stream.
void WriteMelody(Pattern& p, const Song& s, int patternIndex, Rng& rng, int instrument, int channel,
                 int octave)
{
    // Each rhythm lists the rows within a 16-row bar where a note starts; -1 ends the list.
    static const std::array<std::array<int, 8>, 6> kRhythms = {{{0, 4, 8, 12, -1, -1, -1, -1},
                                                                {0, 6, 8, 12, 14, -1, -1, -1},
                                                                {0, 2, 4, 8, 10, 12, -1, -1},
                                                                {0, 3, 6, 8, 12, -1, -1, -1},
                                                                {0, 8, 10, 12, -1, -1, -1, -1},
                                                                {0, 2, 4, 6, 8, 10, 12, 14}}};
    int degree = 7 * octave + 4;
    for (int bar = 0; bar < 4; ++bar)
    {
        // The chord table is indexed by the pattern's place in the cycle, so it starts over after
        // s.phrases patterns.
        const int chord = s.chords[static_cast<size_t>((patternIndex % s.phrases) * 4 + bar)];
        const auto& rhythm = kRhythms[static_cast<size_t>(
            s.style == 3 ? rng.Below(2) * 4 : (s.style == 2 ? 2 + rng.Below(4) : rng.Below(5)))];
        int last = -1;
        for (int k = 0; k < 8 && rhythm[static_cast<size_t>(k)] >= 0; ++k)
        {
            const int row = bar * 16 + rhythm[static_cast<size_t>(k)];
            // Rows 0 and 8 of the bar are strong: they are pulled to a chord tone and played
            // louder, while the other hits move one scale step up or down.
            const bool strong = rhythm[static_cast<size_t>(k)] % 8 == 0;
            if (strong)
            {
                // Nearest chord tone to where the line is.
                int best = degree, bestDist = 99;
                for (int t = 0; t < 3; ++t)
                    for (int o = -1; o <= 1; ++o)
                    {
                        // Root, third and fifth (t) are tried in three octaves (o). Only a
                        // strictly smaller distance wins, so ties go to the candidate tried first:
                        // from degree 4 over chord 3, degrees 3 and 5 are both one step away and 3
                        // is taken.
                        const int cand = chord + 2 * t + 7 * (octave + o);
                        if (std::abs(cand - degree) < bestDist)
                        {
                            bestDist = std::abs(cand - degree);
                            best = cand;
                        }
                    }
                degree = best;
            }
            else
                degree += rng.Below(2) ? 1 : -1;
            // Keeps the wandering line within ten scale degrees of its register, for example 7..16
            // when octave is 1. The degree carries over from bar to bar, so without this it could
            // drift out of range.
            degree = std::clamp(degree, 7 * octave, 7 * octave + 9);
            if (bar == 3 && k > 0 && rhythm[static_cast<size_t>(k + 1 < 8 ? k + 1 : k)] < 0)
                degree = chord + 7 * octave; // phrase ends on the chord's root
            Put(p, row, channel, ScaleNote(s, degree), instrument, strong ? 52 : 42);
            last = row;
        }
        // Releases the bar's last note three rows after it starts, if that still falls inside the
        // bar: a last hit at row 12 is released at 15, one at row 14 rings on. The ambient style
        // leaves its notes ringing.
        if (s.style != 3 && last >= 0 && last + 3 < (bar + 1) * 16)
            Put(p, last + 3, channel, kNoteOff, 0);
    }
}

// Fills one pattern in layers: melody, second voice, then pad, bass and drums bar by bar. Volumes
// are scaled once all notes are in place, and effects go in last, beside the notes. firstOrder is
// the song's position in the module's order list and matters only when last is set.
Pattern MakePattern(const Song& s, int songIndex, int patternIndex, bool last, int firstOrder)
{
    Pattern p;
    // A and B phrases: even patterns share their melody, so the tune is recognisable; every second
    // pass through the chords answers with a melody of its own an octave higher.
    const bool answer = (patternIndex / s.phrases) % 2 == 1;
    // The seed leaves out the pattern number, so patterns 0 and 2 start from the same seed while
    // WriteMelody fits the line to their different chords. With four phrases, patterns 4 to 7 are
    // answers and get the extra mark in their seed.
    Rng melodyRng(std::string(s.name) + (patternIndex % 2 == 0 ? "A" : "B") + (answer ? "'" : ""));
    Rng rng(std::string(s.name) + "#" + std::to_string(patternIndex));
    const int leadInstrument = s.style == 3 || s.style == 0 ? kBell : (s.style == 4 ? kSquareLead : kMarimba);
    WriteMelody(p, s, patternIndex, melodyRng, leadInstrument, kLead, answer && s.style != 2 ? 1 : 0);
    if (s.style == 1 || s.style == 4 || s.style == 2)
    {
        Rng counterRng(std::string(s.name) + "counter" + std::to_string(patternIndex));
        WriteMelody(p, s, patternIndex, counterRng, s.style == 4 ? kBell : kSquareLead, kCounter, -1);
        // Puts the second voice behind the lead. The subtraction works on the raw column byte:
        // level 42 is stored as 58 and becomes 44, which is level 28. Cells without a volume, such
        // as note-offs, are skipped because 0 - 14 would wrap round.
        for (auto& row : p.rows)
            if (row[kCounter].volume)
                row[kCounter].volume = static_cast<uint8_t>(row[kCounter].volume - 14);
    }
    for (int bar = 0; bar < 4; ++bar)
    {
        const int chord = s.chords[static_cast<size_t>((patternIndex % s.phrases) * 4 + bar)];
        const int b = bar * 16;
        // Pad: the chord's three notes, held for the bar.
        const int padRoot = chord + (s.style == 3 ? 7 : 0) - 7, padVolume = s.style == 3 ? 40 : 30;
        Put(p, b, kPad, ScaleNote(s, padRoot), kPadWave, padVolume);
        // The third and the fifth ride on the two control channels beside their tempo and jump effects.
        Put(p, b, kControlA, ScaleNote(s, padRoot + 2), kPadWave, padVolume - 6);
        Put(p, b, kControlB, ScaleNote(s, padRoot + 4), kPadWave, padVolume - 6);
        // These two styles get no second melody above, so the counter channel is free. Over the
        // chord root the eight notes run 0, 2, 4, 0, 9, 11, 7, 9 in scale degrees, the second half
        // an octave up.
        if (s.style == 0 || s.style == 3)
        {
            // Arpeggio on the counter channel for the gentle songs.
            for (int k = 0; k < 8; ++k)
                Put(p, b + 2 * k, kCounter, ScaleNote(s, chord + 2 * (k % 3) + (k >= 4 ? 7 : 0)), kMarimba,
                    s.style == 3 ? 22 : 28);
        }
        // Bass on the beats, root and fifth.
        const int bassRoot = ScaleNote(s, chord) - 24;
        if (s.style == 3)
            Put(p, b, kBass, bassRoot, kBassWave, 44);
        else
            for (int beat = 0; beat < 4; ++beat)
            {
                // The third beat takes the fifth, always seven semitones above the root whatever
                // the scale: a root of 25 gives 32.
                const int note = beat == 2 ? bassRoot + 7 : bassRoot;
                Put(p, b + beat * 4, kBass, note, kBassWave, 50);
                if (s.style == 2)
                    Put(p, b + beat * 4 + 2, kBass, bassRoot + 12, kBassWave, 34);
            }
        // Drums: the ambient songs only breathe, a soft kick on the bar and a brush of hat between.
        if (s.style == 3)
        {
            Put(p, b, kDrums, 49, kKick, 20);
            Put(p, b + 8, kDrums, 49, kSnare, 8);
            for (int step = 4; step < 16; step += 8)
                Put(p, b + step, kHats, 49, kHat, 8);
        }
        else
            for (int step = 0; step < 16; step += 2)
            {
                // Kick falls on steps 0 and 8, snare on 4 and 12. The driving style may add a kick
                // on the steps between, drawn from the pattern's own stream so that the drums can
                // vary where the melody repeats.
                const int row = b + step;
                if (step % 8 == 0)
                    Put(p, row, kDrums, 49, kKick, 60);
                else if (step % 8 == 4)
                    Put(p, row, kDrums, 49, kSnare, s.style == 0 ? 30 : 48);
                else if (s.style == 2 && rng.Below(3) == 0)
                    Put(p, row, kDrums, 49, kKick, 40);
                // The gentle style keeps only the off-beat hats, at steps 2, 6, 10 and 14.
                if (s.style != 0 || step % 4 == 2)
                    Put(p, row, kHats, 49, kHat, step % 4 == 0 ? 30 : 22);
            }
    }
    // A snare fill closes every second phrase, so the ear hears where the tune turns.
    if (s.style != 3 && patternIndex % 2 == 1)
        for (int k = 0; k < 4; ++k)
            Put(p, 60 + k, kDrums, 49, kSnare, 30 + 8 * k);
    // The ambient songs, with only a breath of drums, lean on their tune and pad, played fuller.
    const double boost = s.style == 3 ? 1.8 : 1.35;
    // Scales just the cells that hold a set-volume value; empty ones stay 0. A pad at 30 becomes
    // 41, while an ambient pad at 40 would reach 72 and is capped at 64.
    for (auto& row : p.rows)
        for (Cell& c : row)
            if (c.volume >= 0x10 && c.volume <= 0x50)
                c.volume = static_cast<uint8_t>(
                    0x10 + std::min(64, static_cast<int>(std::lround((c.volume - 0x10) * boost))));
    if (patternIndex == 0)
    {
        // Every song sets its own speed, tempo and global volume on its first row.
        Effect(p, 0, kHats, 0x10, s.globalVolume);
        // XM uses effect 0x0F for both settings and tells them apart by size: below 0x20 is ticks
        // per row, from 0x20 up is the tempo in bpm. Speeds must therefore stay under 32 and
        // tempos within 32..255.
        Effect(p, 0, kControlA, 0x0F, s.speed);
        Effect(p, 0, kControlB, 0x0F, s.bpm);
    }
    // Effect 0x0B jumps to an order position once this row has played, so the song loops instead
    // of running into the next one. The target has to fit the one-byte parameter. Landing on the
    // first row also sets tempo and volume again.
    if (last)
        Effect(p, kRows - 1, kControlB, 0x0B, firstOrder);
    (void)songIndex;
    return p;
}

// XM stores numbers with the low byte first; bits above the lowest 16 are dropped.
void Put16(std::vector<unsigned char>& out, int v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
// Writes a fixed-width field: short text is padded with zeros, longer text is cut off without a
// terminator.
void PutText(std::vector<unsigned char>& out, const std::string& s, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
}

// Appends one pattern in XM's packed form. The cells are packed into a buffer first because the
// header in front of them states their size.
void WritePattern(std::vector<unsigned char>& out, const Pattern& p)
{
    std::vector<unsigned char> data;
    for (const auto& row : p.rows)
        for (const Cell& c : row)
        {
            // A full cell goes out as five plain bytes. A reader can tell it from a packed one
            // because notes stay below 0x80, while a flag byte has its top bit set.
            if (c.note && c.instrument && c.volume && c.effect && c.param)
            {
                data.insert(data.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
                continue;
            }
            // Each low bit announces one of the fields that follow, in cell order; an empty cell
            // is the single byte 0x80. Zero fields are left out and read back as 0, so a jump to
            // order 0 is stored as effect 0x0B with no parameter.
            uint8_t flags = 0x80;
            flags |= c.note ? 1 : 0;
            flags |= c.instrument ? 2 : 0;
            flags |= c.volume ? 4 : 0;
            flags |= c.effect ? 8 : 0;
            flags |= c.param ? 16 : 0;
            data.push_back(flags);
            for (uint8_t v : {c.note, c.instrument, c.volume, c.effect, c.param})
                if (v)
                    data.push_back(v);
        }
    // Header length, counting these four bytes, the packing type, the row count and the data size.
    Put32(out, 9);
    out.push_back(0);
    Put16(out, kRows);
    Put16(out, static_cast<int>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// A synthesised sample with its playback settings. loopStart counts samples, not bytes, and a loop
// runs from there to the end of pcm. The envelope may hold at most 12 points, the room XM gives
// it; left empty, it is switched off.
struct SampleData
{
    std::vector<int16_t> pcm;
    bool loop = false;
    size_t loopStart = 0;
    int volume = 64;
    std::vector<std::pair<int, int>> envelope; // (tick, level 0..64), sustain at the last point
    int fadeout = 0;
};

// Synthesises one instrument as 16-bit mono, then normalises it. Sustained sounds are short loops
// shaped by an envelope; struck sounds carry their own decay in the samples and need neither loop
// nor envelope.
SampleData MakeInstrument(int which)
{
    SampleData s;
    Rng rng("instrument" + std::to_string(which));
    auto wave = [](double phase, int kind)
    {
        const double p = phase - std::floor(phase);
        switch (kind)
        {
        case 0: // soft square
            return std::tanh(4 * std::sin(kTau * p)) * 0.7 + 0.15 * std::sin(3 * kTau * p);
        case 1: // bass: triangle with a little body
            return (4 * std::fabs(p - 0.5) - 1) * 0.8 + 0.3 * std::sin(kTau * p);
        default:
            return std::sin(kTau * p);
        }
    };
    const double f = kBaseRate / kPeriod;
    switch (which)
    {
    case kSquareLead:
    case kBassWave:
        // Four whole cycles, so the end of the loop meets its start without a click.
        for (int i = 0; i < kPeriod * 4; ++i)
            s.pcm.push_back(
                static_cast<int16_t>(wave(i / double(kPeriod), which == kSquareLead ? 0 : 1) * 20000));
        s.loop = true;
        s.envelope = which == kSquareLead ? std::vector<std::pair<int, int>>{{0, 0}, {2, 64}, {12, 44}}
                                          : std::vector<std::pair<int, int>>{{0, 0}, {1, 64}, {20, 40}};
        s.fadeout = 1200;
        break;
    case kPadWave:
    {
        // Two detuned voices that both fit the loop a whole number of times: a soft chorus.
        const int loopLen = kPeriod * 32;
        for (int i = 0; i < loopLen; ++i)
        {
            const double t = i / double(loopLen);
            double v = 0;
            // Five harmonics of two voices, one making 32 cycles per loop and the other 33. Whole
            // counts bring both back to their starting phase at the seam.
            for (int h = 1; h <= 5; ++h)
                v += (std::sin(kTau * 32 * h * t) + std::sin(kTau * 33 * h * t)) / (h * 1.6);
            s.pcm.push_back(static_cast<int16_t>(v * 5200));
        }
        s.loop = true;
        s.envelope = {{0, 0}, {24, 60}, {48, 52}};
        s.fadeout = 400;
        break;
    }
    case kBell:
    case kMarimba:
    {
        const int n = static_cast<int>(kBaseRate * (which == kBell ? 1.6 : 0.5));
        const double ratios[4] = {1, which == kBell ? 2.76 : 4.0, which == kBell ? 5.4 : 10.0, 2.0};
        // Strengths of the four partials. For the bell they sum to 1.85, and 1.85 * 17000 = 31450
        // still fits 16 bits. Higher partials die away faster through the (1 + k) factor in the
        // decay.
        const double amps[4] = {1, 0.4, 0.15, which == kBell ? 0.3 : 0.0};
        for (int i = 0; i < n; ++i)
        {
            const double t = i / kBaseRate;
            double v = 0;
            for (int k = 0; k < 4; ++k)
                v += amps[k] * std::sin(kTau * f * ratios[k] * t) *
                     std::exp(-t * (which == kBell ? 2.5 : 9.0) * (1 + k));
            // A ramp of 1.25 ms, about 21 samples, softens the attack.
            v *= std::min(1.0, t * 800);
            s.pcm.push_back(static_cast<int16_t>(v * 17000));
        }
        break;
    }
    case kKick:
    {
        double phase = 0;
        for (int i = 0; i < static_cast<int>(kBaseRate * 0.3); ++i)
        {
            const double t = i / kBaseRate;
            // Phase is summed in cycles because the pitch falls from 170 Hz towards 50 Hz; working
            // it out as frequency times t would bend the sweep.
            phase += (50 + 120 * std::exp(-t * 30)) / kBaseRate;
            s.pcm.push_back(static_cast<int16_t>(std::sin(kTau * phase) * std::exp(-t * 12) * 28000));
        }
        break;
    }
    case kSnare:
    case kHat:
    {
        double lp = 0, prev = 0;
        const double len = which == kSnare ? 0.22 : 0.06;
        for (int i = 0; i < static_cast<int>(kBaseRate * len); ++i)
        {
            const double t = i / kBaseRate;
            const double x = rng.Unit() * 2 - 1;
            // A one-pole low-pass that dulls the noise for the snare. The hat uses the difference
            // between neighbouring noise values instead, which favours the high frequencies.
            lp += 0.5 * (x - lp);
            double v = which == kHat ? (x - prev) * 0.5 : lp;
            prev = x;
            if (which == kSnare)
                v = v * 0.8 + 0.5 * std::sin(kTau * 190 * t) * std::exp(-t * 30);
            s.pcm.push_back(static_cast<int16_t>(v * std::exp(-t * (which == kSnare ? 18 : 60)) * 22000));
        }
        break;
    }
    default:
        break;
    }
    // Every sample uses the whole range; the note volumes set the balance.
    int16_t peak = 1;
    for (int16_t v : s.pcm)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
    // The product is computed as int, where 32767 * 30000 still fits. With a peak of 15000, a
    // value of 7500 becomes 15000. Peak starts at 1, so silent data does not divide by zero.
    for (int16_t& v : s.pcm)
        v = static_cast<int16_t>(v * 30000 / peak);
    // Non-looped samples end at silence.
    if (!s.loop && !s.pcm.empty())
        for (size_t i = 0; i < 64 && i < s.pcm.size(); ++i)
        {
            // Counts back from the end: the last sample is multiplied by 0 and the one 32 before
            // it by a half. Looped waves are left out, since a fade would be heard on each pass.
            int16_t& v = s.pcm[s.pcm.size() - 1 - i];
            v = static_cast<int16_t>(v * static_cast<int>(i) / 64);
        }
    return s;
}

// Writes an XM instrument with its single sample: instrument header, sample header, then the data.
// The fields are positional, so the zeros for unused features must stay to keep the later ones in
// place and the 263 and 40 byte sizes true.
void WriteInstrument(std::vector<unsigned char>& out, int which)
{
    static const char* const kNames[] = {"",     "lead",  "bell", "bass",   "pad",
                                         "kick", "snare", "hat",  "marimba"};
    const SampleData s = MakeInstrument(which);
    Put32(out, 263);
    PutText(out, kNames[which], 22);
    out.push_back(0);
    Put16(out, 1);
    Put32(out, 40);
    // The note-to-sample map: all 96 notes use sample 0.
    for (int i = 0; i < 96; ++i)
        out.push_back(0);
    // The format reserves 12 tick and level pairs whether used or not. The 24 zero words after
    // them are the panning envelope.
    for (int i = 0; i < 12; ++i)
    {
        const bool used = static_cast<size_t>(i) < s.envelope.size();
        Put16(out, used ? s.envelope[static_cast<size_t>(i)].first : 0);
        Put16(out, used ? s.envelope[static_cast<size_t>(i)].second : 0);
    }
    for (int i = 0; i < 24; ++i)
        Put16(out, 0);
    out.push_back(static_cast<unsigned char>(s.envelope.size()));
    out.push_back(0);
    out.push_back(
        static_cast<unsigned char>(s.envelope.empty() ? 0 : s.envelope.size() - 1)); // sustain point
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    // Bit 0 switches the volume envelope on and bit 1 its sustain, so a held note stays at the
    // last point until its note-off; then fadeout brings it down.
    out.push_back(s.envelope.empty() ? 0 : 3); // on, with sustain
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    Put16(out, s.fadeout);
    for (int i = 0; i < 22; ++i)
        out.push_back(0);
    // Sample header; lengths in bytes of 16-bit data.
    const uint32_t bytes = static_cast<uint32_t>(s.pcm.size() * 2);
    Put32(out, bytes);
    Put32(out, s.loop ? static_cast<uint32_t>(s.loopStart * 2) : 0);
    Put32(out, s.loop ? bytes - static_cast<uint32_t>(s.loopStart * 2) : 0);
    out.push_back(static_cast<unsigned char>(s.volume));
    out.push_back(0);
    // Bit 0 marks a forward loop and 0x10 marks 16-bit data.
    out.push_back(static_cast<unsigned char>((s.loop ? 1 : 0) | 0x10));
    // The band stands spread out: tunes and chimes to the sides, bass and kick in the middle.
    static const int kPanning[] = {128, 92, 176, 128, 128, 128, 112, 184, 72};
    // Indexed by instrument number; 128 is the centre, lower values lie to the left and higher to
    // the right.
    out.push_back(static_cast<unsigned char>(kPanning[which]));
    out.push_back(12); // relative note: C-4 plays at the base rate
    out.push_back(0);
    PutText(out, kNames[which], 22);
    int16_t prev = 0;
    for (int16_t v : s.pcm)
    {
        // XM stores each sample as the difference from the one before, modulo 65536. Going from
        // 30000 to -30000 is stored as 5536, and the reader's 16-bit sum wraps back to -30000.
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v - prev)));
        prev = v;
    }
}
} // namespace

// Returns the complete module and replaces the contents of songs with each song's name and the
// order position where it starts, which is where a player must begin to hear that song.
std::vector<unsigned char> ModuleWriter::Build(std::vector<std::pair<std::string, int>>& songs)
{
    std::vector<Pattern> patterns;
    std::vector<int> orders;
    songs.clear();
    int songIndex = 0;
    for (const Song& s : kSongs)
    {
        const int first = static_cast<int>(orders.size());
        songs.emplace_back(s.name, first);
        const int count = PatternCount(s);
        for (int i = 0; i < count; ++i)
        {
            // Each pattern is used once, so order and pattern numbers run in step. Both are stored
            // as single bytes, and the order table holds 256 entries; the present songs take 84.
            // Longer or additional songs must stay within that.
            orders.push_back(static_cast<int>(patterns.size()));
            patterns.push_back(MakePattern(s, songIndex, i, i == count - 1, first));
        }
        ++songIndex;
    }
    std::vector<unsigned char> out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, "Mopplet Prime", 20);
    out.push_back(0x1A);
    PutText(out, "assetgen", 20);
    Put16(out, 0x0104);
    // Header size counted from this field itself: 4 bytes, eight 16-bit values and the 256-byte
    // order table.
    Put32(out, 276);
    Put16(out, static_cast<int>(orders.size()));
    Put16(out, 0);
    Put16(out, kChannels);
    Put16(out, static_cast<int>(patterns.size()));
    Put16(out, kInstrumentCount);
    Put16(out, 1); // linear frequencies
    Put16(out, kSongs[0].speed);
    Put16(out, kSongs[0].bpm);
    for (int i = 0; i < 256; ++i)
        out.push_back(i < static_cast<int>(orders.size())
                          ? static_cast<unsigned char>(orders[static_cast<size_t>(i)])
                          : 0);
    for (const Pattern& p : patterns)
        WritePattern(out, p);
    for (int i = 1; i <= kInstrumentCount; ++i)
        WriteInstrument(out, i);
    return out;
}

} // namespace assetgen
