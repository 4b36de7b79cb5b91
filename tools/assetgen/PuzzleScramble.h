// Replays the game's scramble of a stored puzzle (the same generator, the same row and column
// steps), so the generator only stores seeds whose start differs from the target, keeps every fat
// piece whole and can be undone move by move with drags.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace assetgen
{

class PuzzleScramble
{
public:
    // One move of the scramble: the line it turns left or up and how many single steps it took, the
    // extra steps that keep a fat piece off the edge counted in.
    struct Move
    {
        bool row = false;
        int line = 0;
        int steps = 0;
    };
    struct Replay
    {
        // Colours and fat top-left cells, [x][y].
        std::array<std::array<int, 6>, 6> colours{};
        std::array<std::array<bool, 6>, 6> anchors{};
        std::vector<Move> moves;
        // Every step kept each fat piece whole and on the board; a replay that fails stops there.
        bool whole = false;
        bool differs = false;
        // Each move can be undone by one drag of its line (the board lets the first fat piece met along
        // the line go as far as it stays on the board).
        bool undoable = true;
    };

    // layout: six rows of six cell characters, each row followed by one separator.
    static Replay Run(const std::string& layout, int seed, int moves);
    static bool IsGood(const std::string& layout, int seed, int moves);
};

} // namespace assetgen
