#pragma once

#include "processor/Processor.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace bench
{
constexpr double sampleRate = 48000.0;

// The block sizes and analyzer windows that every audio figure is taken at.
inline const std::vector<long> blockSizes { 32, 512, 4096 };
inline const std::vector<long> windows { 1, 8, 64 };

// A prepared processor in generator (true) or analyzer (false) mode, with every window
// recording: testsupport::makeProcessor plus what a benchmark needs.
std::unique_ptr<Stelvane> makeProcessor (bool generator, int blockSize, int window = 8);

// Deterministic stand-in for a processor under test: a level that moves a little from
// sample to sample, so the analyzer's windows hold distinct ratios to sort.
std::vector<float> gainCurve (int numSamples);

// Shows, next to the time, what share of the real-time budget of one block the time is:
// the counter's value is seconds-per-iteration divided by (blockSize / sampleRate) x 100.
void reportBudgetShare (benchmark::State& state, int blockSize);

// Argument lists: every block size; every block size with every window.
void blockArguments (benchmark::internal::Benchmark* b);
void blockAndWindowArguments (benchmark::internal::Benchmark* b);
} // namespace bench
