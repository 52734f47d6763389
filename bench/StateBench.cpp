// One save and one restore of the plug-in's state.
#include "BenchSupport.h"

namespace
{
// Saves into the same block on every iteration, so the bytes counter gives the size of the last
// save.
void stateSave (benchmark::State& state)
{
    auto processor = bench::makeProcessor (false, 512);
    juce::MemoryBlock saved;
    for (auto _ : state)
    {
        processor->getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
    state.counters["bytes"] = static_cast<double> (saved.getSize());
}

void stateRestore (benchmark::State& state)
{
    auto source = bench::makeProcessor (false, 512);
    // Moves frequency off its default of 10000, so the bytes restored are not those of a fresh
    // processor.
    testsupport::setPlain (*source, "frequency", 15000.0f);
    juce::MemoryBlock saved;
    source->getStateInformation (saved);

    auto processor = bench::makeProcessor (false, 512);
    for (auto _ : state)
        processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    state.counters["bytes"] = static_cast<double> (saved.getSize());
}
} // namespace

BENCHMARK (stateSave)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (stateRestore)->UseRealTime()->Unit (benchmark::kMicrosecond);
