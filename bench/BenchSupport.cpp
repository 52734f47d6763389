/*
 * Builds what the benchmarks share: processors prepared at the fixed 48 kHz rate with a chosen
 * analyzer window and a full capture length, a gain curve that is the same on every run, a counter
 * that turns time into a share of one block's real-time budget, and the argument grids over block
 * sizes and windows.
 */
#include "BenchSupport.h"

#include <cmath>

namespace bench
{
std::unique_ptr<Stelvane> makeProcessor (bool generator, int blockSize, int window)
{
    auto processor = testsupport::makeProcessor (generator, sampleRate, blockSize);
    processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    // The window reaches the processor through the xZoomFactor parameter; the windows 1, 8 and 64
    // all lie inside its 1 to 64 range.
    testsupport::setPlain (*processor, "xZoomFactor", static_cast<float> (window));
    // Every window records a point while a capture runs: the costliest state of the analyzer.
    processor->captureLength.store (Stelvane::captureSize);
    return processor;
}

std::vector<float> gainCurve (int numSamples)
{
    std::vector<float> gains (static_cast<std::size_t> (numSamples));
    std::uint32_t noise = 12345u;
    for (std::size_t i = 0; i < gains.size(); ++i)
    {
        // A linear congruential step with unsigned wraparound modulo 2^32 and a fixed seed, so
        // every run sees the same jitter.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give jitter in [0, 1), so each gain stays within [0.3, 0.71);
        // at i = 0 it is 0.5 plus less than 0.01.
        const auto jitter = static_cast<float> (noise >> 8) / static_cast<float> (1u << 24);
        gains[i] = 0.5f + 0.2f * std::sin (static_cast<float> (i) * 0.01f) + 0.01f * jitter;
    }
    return gains;
}

void reportBudgetShare (benchmark::State& state, int blockSize)
{
    // kIsIterationInvariantRate then kInvert turns this into time / (iterations x value).
    const double budgetSeconds = blockSize / sampleRate;
    // For a 512-sample block the budget is 512 / 48000 ≈ 10.67 ms, so 0.107 ms per iteration shows
    // as 1 %.
    state.counters["budget_pct"] = benchmark::Counter (budgetSeconds / 100.0,
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
    state.counters["block"] = blockSize;
}

void blockArguments (benchmark::internal::Benchmark* b)
{
    b->ArgName ("block");
    for (auto n : blockSizes)
        b->Arg (n);
}

void blockAndWindowArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "window" });
    // Nine pairs, block-major: 32 with windows 1, 8 and 64, then 512 with the same three, then
    // 4096.
    for (auto n : blockSizes)
        for (auto w : windows)
            b->Args ({ n, w });
}
} // namespace bench
