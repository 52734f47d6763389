// The reference channel's hand-over of one block (publish, then take) against plain copies
// that move the same samples the same way: into a block shared by both sides and out again.
#include "BenchSupport.h"
#include "ChannelAccess.h"

#include <cstring>

namespace
{
// One block in both shapes: the generator's two tone channels and one mark channel, and the
// analyzer's destination buffers, all n samples long.
struct Block
{
    explicit Block (int n) : tone (2, n), marks (1, n), reference (2, n), trigger (1, n)
    {
        for (int i = 0; i < n; ++i)
        {
            // The same value on both channels and a single mark at n / 2 (sample 16 for a
            // 32-sample block), the position the check after the loop reads back.
            const auto value = 0.5f * std::sin (0.1f * static_cast<float> (i));
            tone.setSample (0, i, value);
            tone.setSample (1, i, value);
            marks.setSample (0, i, i == n / 2 ? 1.0f : 0.0f);
        }
        // Cleared, so a mark found at n / 2 after the loop can only have come through the channel.
        reference.clear();
        trigger.clear();
    }

    juce::AudioBuffer<float> tone, marks;        // what the generator wrote
    juce::AudioBuffer<float> reference, trigger; // where the analyzer wants it
};

void channelHandOver (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    Block block (n);
    bench::resetChannel();
    auto analyzer = bench::makeProcessor (false, n);
    // Grows the shared memory once, as the first generator block would.
    bench::publishReference (block.tone.getReadPointer (0), block.tone.getReadPointer (1),
                             block.marks.getReadPointer (0), n);

    for (auto _ : state)
    {
        // One publish followed by one take per iteration: the pair whose cost is compared with the
        // plain copies.
        bench::publishReference (block.tone.getReadPointer (0), block.tone.getReadPointer (1),
                                 block.marks.getReadPointer (0), n);
        analyzer->readFromSharedBuffer (block.reference, Stelvane::sharedBuffer, block.trigger,
                                        Stelvane::sharedTriggerBuffer, n);
        benchmark::DoNotOptimize (block.reference.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    // Below 0.5 at the mark's position means no marked block reached the analyzer, so the run is
    // reported as an error and its time is not used.
    if (block.trigger.getSample (0, n / 2) < 0.5f)
        state.SkipWithError ("the block was not handed over");
    bench::reportBudgetShare (state, n);
}

void plainCopy (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    Block block (n);
    // Three channels take the place of the shared block: the two tone channels and the marks, the
    // same samples the hand-over moves.
    juce::AudioBuffer<float> shared (3, n);
    const auto bytes = static_cast<std::size_t> (n) * sizeof (float);

    for (auto _ : state)
    {
        std::memcpy (shared.getWritePointer (0), block.tone.getReadPointer (0), bytes);
        std::memcpy (shared.getWritePointer (1), block.tone.getReadPointer (1), bytes);
        std::memcpy (shared.getWritePointer (2), block.marks.getReadPointer (0), bytes);
        // Makes the writes into the shared block count as done before the reads, so the compiler
        // cannot copy the source straight to the destination.
        benchmark::ClobberMemory();
        std::memcpy (block.reference.getWritePointer (0), shared.getReadPointer (0), bytes);
        std::memcpy (block.reference.getWritePointer (1), shared.getReadPointer (1), bytes);
        std::memcpy (block.trigger.getWritePointer (0), shared.getReadPointer (2), bytes);
        benchmark::DoNotOptimize (block.reference.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    bench::reportBudgetShare (state, n);
}

} // namespace

// Both run over the same block sizes, so reportTargets can divide their times key by key.
BENCHMARK (channelHandOver)->Apply (bench::blockArguments)->UseRealTime();
BENCHMARK (plainCopy)->Apply (bench::blockArguments)->UseRealTime();
