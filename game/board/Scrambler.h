// The board's shuffle: the six columns spin like the reels of a slot machine for 80 ticks, every piece
// takes a new colour so that no group of three is left, and the columns glide back into place. A child
// gadget of the board, alive while the scramble runs; it draws nothing and takes no mouse event. The
// board keeps it in Board::mScrambler and refuses drags meanwhile.
#pragma once

#include "engine/gui/Gadget.h"

#include <cstdint>

class Board;
class IOBuffer;

class Scrambler : public Gadget
{
public:
    // The saved motion: 88 bytes, every float then the two ints (speed and acceleration paired).
    struct Record
    {
        float mSpeed[10] = {};
        float mAccel[10] = {};
        int32_t mTicks = 0;
        int32_t mState = 0;
    };

    // Starts the scramble: lock relief for the board, the columns' random motion. A resumed scramble
    // (a saved game) keeps the board's lock chance and allowance, which its record holds already cut.
    explicit Scrambler(Board* board, bool resumed = false);
    ~Scrambler() override;

    void Update() override;

    void Save(IOBuffer& buffer) const;
    // False for a short record or values a scramble never has (state not 0 or 1, ticks outside 0..80, a
    // speed or acceleration that is not finite or beyond +-1000); the scrambler is then unchanged.
    bool Load(IOBuffer& buffer);
    // Reads and checks a record without a scrambler, so the board can take a saved game whole or not at all.
    static bool ReadRecord(IOBuffer& buffer, Record& out);
    void Apply(const Record& record);

    static constexpr int kRecordSize = 88;
    static constexpr int kShakeTicks = 80;

    Board* mBoard = nullptr;
    float mSpeed[10] = {};
    float mAccel[10] = {};
    int32_t mTicks = 0;
    int32_t mState = 0;

private:
    void Recolour();
};
