// The effect benchmarks of bench/board, registered beside the board's own; their table of ratios to the
// software renderer's representative frame is printed after the run.
#pragma once

#include "bench/BenchMedians.h"

class GameApp;

namespace effects_bench
{

// With frames, the display is made in safe mode and the game's pictures and fonts are loaded.
void Register(GameApp* game, bool frames);
void PrintRatios(const bench::MedianTimes& times);

} // namespace effects_bench
