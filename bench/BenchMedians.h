// Times per run as the ratio tables print them: the median of the repetitions when the run was repeated
// (--benchmark_repetitions), the run itself otherwise, so one slow repetition on a busy machine does not
// move a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench
{

struct RunTimes
{
    double real = 0; // wall time per iteration, in the run's unit (manual time where the run sets it)
    double cpu = 0;  // CPU time of the benchmark's thread per iteration, same unit
    std::map<std::string, double> counters;
    bool median = false;
};

class MedianTimes
{
public:
    void Take(const std::vector<benchmark::BenchmarkReporter::Run>& runs)
    {
        using Run = benchmark::BenchmarkReporter::Run;
        for (const Run& r : runs)
        {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.iterations > 0;
            if (!median && !single)
                continue;
            RunTimes& t = mTimes[r.run_name.str()];
            if (t.median && !median)
                continue;
            t = RunTimes{r.GetAdjustedRealTime(), r.GetAdjustedCPUTime(), {}, median};
            for (const auto& [name, counter] : r.counters)
                t.counters[name] = counter.value;
        }
    }
    // Null when the run has not been seen (filtered out or failed).
    const RunTimes* Find(const std::string& runName) const
    {
        const auto it = mTimes.find(runName);
        return it != mTimes.end() ? &it->second : nullptr;
    }
    // The run of that name, or else the first named on from it after a "/".
    const RunTimes* FindRow(const std::string& name) const
    {
        if (const RunTimes* t = Find(name))
            return t;
        const std::string prefix = name + "/";
        const auto it = mTimes.lower_bound(prefix);
        return it != mTimes.end() && it->first.compare(0, prefix.size(), prefix) == 0 ? &it->second : nullptr;
    }
    bool AnyMedian() const
    {
        for (const auto& [name, t] : mTimes)
            if (t.median)
                return true;
        return false;
    }

private:
    std::map<std::string, RunTimes> mTimes;
};

// A console reporter that keeps the times of every run for a table printed after them.
class TimesReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        mTimes.Take(runs);
    }
    const MedianTimes& Times() const { return mTimes; }

protected:
    MedianTimes mTimes;
};

} // namespace bench
