// Runs the benchmarks, then says which targets were met. --smoke makes one short pass for CI.
// The exit code never depends on a time, only on whether every benchmark could measure.
#include "Targets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

int main (int argc, char** argv)
{
    bool smoke = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strcmp (argv[i], "--smoke") == 0)
            smoke = true;
        else
            arguments.push_back (argv[i]);
    }

    std::string shortRun = "--benchmark_min_time=0.001";
    if (smoke)
        arguments.insert (arguments.begin() + 1, shortRun.data());

    int count = static_cast<int> (arguments.size());
    benchmark::Initialize (&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    // The editor needs JUCE's message manager and fonts.
    juce::ScopedJuceInitialiser_GUI juce;

    // Colours only on a terminal, so logs stay plain.
    bench::CollectingReporter reporter (isatty (fileno (stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks (&reporter);
    bench::reportTargets (reporter, smoke);
    benchmark::Shutdown();
    // A benchmark that could not measure (no reference arrived, no editor) is a fault; a slow
    // one is not.
    return reporter.errors.empty() ? 0 : 1;
}
