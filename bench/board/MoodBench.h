// The board with its pieces in every mood: the frame drawn through Graphics in safe mode at 640 x 480
// 32-bit over the loaded game, timed beside the safe-mode renderer's representative frame in the same run,
// and a plain update of the board with every mood running.
#pragma once

#include "bench/BenchMedians.h"

#include <benchmark/benchmark.h>

#include <vector>

class GameApp;

namespace board_bench
{

// Keeps every run's time so the frame ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void PrintRatios() const;
    const bench::MedianTimes& Times() const { return mTimes; }

private:
    bench::MedianTimes mTimes;
};

// Starts the loaded game in safe mode in a folder of its own, runs the frame benchmarks the filter selects
// and shuts the game down again; the program and data folders are put back afterwards.
void RunFrameBenchmarks(RatioReporter& reporter);

// The update with every mood running, on a host inside the bare game object.
void RegisterMoodUpdate(GameApp* game);

} // namespace board_bench
