/*
 * Turns the benchmark results into verdicts. CollectingReporter::ReportRuns prints the usual
 * console table and, for each run, stores the adjusted real time in seconds and its counters, or
 * the error message, under a "function/arguments" key. reportTargets then looks those keys up to
 * judge three kinds of target and prints a table of every stored time. The key strings built here
 * have to match the benchmarks' registered names and ArgName labels, or a target shows as not
 * measured.
 */
#include "Targets.h"

#include "BenchSupport.h"

#include <cstdio>
#include <optional>

namespace bench
{
namespace
{
std::string keyOf (const benchmark::BenchmarkReporter::Run& run)
{
    // Function "plainCopy" with args "block:32" gives "plainCopy/block:32"; with no arguments the
    // key is the function name alone.
    return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
}

std::optional<double> find (const CollectingReporter& results, const std::string& key)
{
    const auto it = results.seconds.find (key);
    if (it == results.seconds.end())
        return std::nullopt;
    return it->second;
}

double budgetSeconds (int blockSize) { return blockSize / sampleRate; }

struct Verdicts
{
    int met = 0, missed = 0, absent = 0;

    void print (const std::string& what, std::optional<double> value, double limit, const char* unit)
    {
        if (! value)
        {
            ++absent;
            std::printf ("  %-58s %12s   limit %-9g %-9s not measured\n", what.c_str(), "-", limit, unit);
            return;
        }
        // A value equal to the limit counts as met.
        const bool ok = *value <= limit;
        ok ? ++met : ++missed;
        std::printf ("  %-58s %12.4f   limit %-9g %-9s %s\n", what.c_str(), *value, limit, unit, ok ? "met" : "MISSED");
    }
};

// Empty when either figure is missing or the divisor is zero or negative, so a missing plain copy
// reads as not measured rather than as an infinite ratio.
std::optional<double> ratio (std::optional<double> a, std::optional<double> b)
{
    if (! a || ! b || *b <= 0.0)
        return std::nullopt;
    return *a / *b;
}
} // namespace

void CollectingReporter::ReportRuns (const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns (runs);

    for (const auto& run : runs)
    {
        const auto key = keyOf (run);
        if (run.error_occurred)
        {
            errors[key] = run.error_message;
            continue;
        }
        // Of the aggregates only the median is kept; mean, standard deviation and the others are
        // dropped.
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && ! isMedian)
            continue;
        // A median, once there is one, wins over the single repetitions.
        if (isMedian || seconds.count (key + "#median") == 0)
        {
            // The adjusted time is in the run's own unit; dividing by its multiplier gives
            // seconds, e.g. 250 us / 1e6 = 0.00025 s.
            seconds[key] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
            for (const auto& [name, counter] : run.counters)
                counters[key + "/" + name] = counter.value;
            // The "#median" marker stops later single repetitions from overwriting this figure;
            // the '#' keeps it out of the printed table.
            if (isMedian)
                seconds[key + "#median"] = seconds[key];
        }
    }
}

int reportTargets (const CollectingReporter& results, bool smoke)
{
    Verdicts verdicts;
    std::printf ("\nTargets%s\n", smoke ? " (smoke run: one short pass, the figures mean nothing)" : "");

    for (const int n : { 512, 32 })
    {
        // The pair may take at most 0.1 % of the budget at 512 samples and 1 % at 32.
        const double limit = n == 512 ? 0.1 : 1.0;
        for (const auto w : windows)
        {
            const auto key = "generatorToAnalyzer/block:" + std::to_string (n) + "/window:" + std::to_string (w);
            auto share = find (results, key);
            if (share)
                *share = *share / budgetSeconds (n) * 100.0;
            verdicts.print ("pair, block " + std::to_string (n) + ", window " + std::to_string (w), share, limit, "% budget");
        }
    }

    for (const auto n : blockSizes)
    {
        const auto suffix = "/block:" + std::to_string (n);
        // Hand-over may cost at most twice the plain copies of the same samples.
        verdicts.print ("hand-over / plain copy, block " + std::to_string (n),
                        ratio (find (results, "channelHandOver" + suffix), find (results, "plainCopy" + suffix)), 2.0, "x");
    }

    for (const int width : { 1600, 4000 })
    {
        // Judged on the two taken in turns in one loop; apart, they drift by more than the margin.
        const auto suffix = "/width:" + std::to_string (width);
        std::optional<double> inTurns;
        // Only the ratio counter that paintOverFloor sets is used; the editorPaint and paintFloor
        // times do not enter this target.
        if (const auto it = results.counters.find ("paintOverFloor" + suffix + "/ratio"); it != results.counters.end())
            inTurns = it->second;
        verdicts.print ("editor paint / bare floor, " + std::to_string (width) + "x800", inTurns, 1.3, "x");
    }

    std::printf ("Targets met: %d, missed: %d, not measured: %d\n", verdicts.met, verdicts.missed, verdicts.absent);
    for (const auto& [key, message] : results.errors)
        std::printf ("  skipped %s: %s\n", key.c_str(), message.c_str());

    std::printf ("\nFigures (real time per call; share of the %g kHz real-time budget where it applies)\n", sampleRate / 1000.0);
    std::printf ("| benchmark | time | budget |\n|---|---:|---:|\n");
    for (const auto& [key, value] : results.seconds)
    {
        // Skips the median marker keys.
        if (key.find ('#') != std::string::npos)
            continue;
        const auto at = key.find ("block:");
        std::string share = "";
        if (at != std::string::npos)
        {
            // stoi stops at the first non-digit, so ".../block:512/window:8" gives 512.
            const int n = std::stoi (key.substr (at + 6));
            char text[32];
            std::snprintf (text, sizeof text, "%.4f %%", value / budgetSeconds (n) * 100.0);
            share = text;
        }
        char time[32];
        // Picks ns, us or ms so the figure keeps a few significant digits.
        if (value < 1e-6)
            std::snprintf (time, sizeof time, "%.1f ns", value * 1e9);
        else if (value < 1e-3)
            std::snprintf (time, sizeof time, "%.2f us", value * 1e6);
        else
            std::snprintf (time, sizeof time, "%.3f ms", value * 1e3);
        std::printf ("| %s | %s | %s |\n", key.c_str(), time, share.c_str());
    }
    // Counts only missed targets; main leaves this number out of its exit code.
    return verdicts.missed;
}
} // namespace bench
