// Replays the game's scramble of a stored puzzle (the same generator, the same row and column
// steps), so the generator only stores seeds whose start differs from the target and keeps every
// fat piece whole.
#pragma once

#include <string>

namespace assetgen
{

class PuzzleScramble
{
public:
    // layout: six rows of six cell characters, each row followed by one separator.
    static bool IsGood(const std::string& layout, int seed, int moves);
};

} // namespace assetgen
