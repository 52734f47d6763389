#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench
{
// Keeps, for every benchmark of the run, its real time per iteration in seconds (the median
// when repetitions were asked for), while the console shows the usual table.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    using benchmark::ConsoleReporter::ConsoleReporter;
    void ReportRuns (const std::vector<Run>& runs) override;

    // Keyed "function/arguments", e.g. "generatorToAnalyzer/block:512/window:8".
    std::map<std::string, double> seconds;
    // Counters that benchmarks report, keyed "function/arguments/counter" (median runs win).
    std::map<std::string, double> counters;
    std::map<std::string, std::string> errors;
};

// Prints each target as met or missed and a summary table of the figures. Returns the
// number of targets missed; a time never makes the run fail.
int reportTargets (const CollectingReporter& results, bool smoke);
} // namespace bench
