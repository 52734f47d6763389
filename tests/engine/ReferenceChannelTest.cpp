/*
 * Tests the static channel through which a generator instance hands blocks of tone and trigger
 * marks to analyzer instances. Pattern fills a block with values that name it and publishes it
 * through publishToSharedBuffer. The fixture's take reads a block back with readFromSharedBuffer,
 * and holds and zeros tell a whole copied block from silence. The tests also read the channel's
 * shared state (publishedSlot, freshDataReadyToBeUsed, expectedBufferSize, freeSlots) and force
 * failures through allocationFailuresToSimulate.
 */
#include "EngineTestSupport.h"

using enginetest::ChannelTest;
using enginetest::process;
using testsupport::allZero;
using testsupport::makeProcessor;
using testsupport::setPlain;

namespace
{
// A block whose every sample says which block it is: tone 0 = id, tone 1 = id + index
// / 4096, marks = 1 at index id % n.
struct Pattern
{
    // Channel 1 changes with the index, so a shifted or partial copy shows; for example, id 3 with
    // n 512 gives tone 0 = 3, tone 1 = 3 + i / 4096 and a single mark at index 3.
    Pattern (int id, int n) : tone (2, n), marks (1, n)
    {
        // A new JUCE AudioBuffer's contents are undefined, so marks is cleared first and only the
        // one sample set below is nonzero.
        marks.clear();
        for (int i = 0; i < n; ++i)
        {
            tone.setSample (0, i, static_cast<float> (id));
            tone.setSample (1, i, static_cast<float> (id) + static_cast<float> (i) / 4096.0f);
        }
        marks.setSample (0, id % n, 1.0f);
    }

    // Returns whatever publishToSharedBuffer returns; it is false when the slot cannot grow, as
    // FailedGrowthDeliversNothingAndRecovers expects.
    bool publish() const
    {
        return Stelvane::publishToSharedBuffer (tone.getReadPointer (0), tone.getReadPointer (1),
                                                marks.getReadPointer (0), tone.getNumSamples());
    }

    juce::AudioBuffer<float> tone, marks;
};

struct Received
{
    // Both buffers get exactly n samples, the size the analyzer asks the channel for.
    explicit Received (int n) : reference (2, n), trigger (1, n) {}
    juce::AudioBuffer<float> reference, trigger;
};

class ReferenceChannel : public ChannelTest
{
protected:
    // Reads one analyzer block of n samples from the channel; the -7 fill means any sample the
    // read leaves unwritten fails both holds and zeros.
    Received take (int n)
    {
        Received r (n);
        // Garbage first, so zeros and copies both show.
        r.reference.applyGain (0.0f);
        juce::FloatVectorOperations::fill (r.reference.getWritePointer (0), -7.0f, n);
        juce::FloatVectorOperations::fill (r.reference.getWritePointer (1), -7.0f, n);
        juce::FloatVectorOperations::fill (r.trigger.getWritePointer (0), -7.0f, n);
        // The analyzer passes its block size n, and the channel delivers only a block published
        // with that same size; other sizes get zeros.
        analyzer.readFromSharedBuffer (r.reference, Stelvane::sharedBuffer, r.trigger, Stelvane::sharedTriggerBuffer, n);
        return r;
    }

    // True only if the sample count matches and every sample of both tone channels and of the
    // marks is exactly equal, so a block from a different Pattern or at a different offset fails.
    static bool holds (const Received& r, const Pattern& p)
    {
        const int n = p.tone.getNumSamples();
        if (r.reference.getNumSamples() != n)
            return false;
        for (int i = 0; i < n; ++i)
            if (! juce::exactlyEqual (r.reference.getSample (0, i), p.tone.getSample (0, i))
                || ! juce::exactlyEqual (r.reference.getSample (1, i), p.tone.getSample (1, i))
                || ! juce::exactlyEqual (r.trigger.getSample (0, i), p.marks.getSample (0, i)))
                return false;
        return true;
    }

    static bool zeros (const Received& r) { return allZero (r.reference) && allZero (r.trigger); }

    // Returns the slot of the block now waiting, or -1 when nothing is waiting.
    static int waitingSlot()
    {
        const auto word = Stelvane::publishedSlot.load();
        // A zero word means nothing is waiting; otherwise the high 32 bits hold the slot plus one,
        // so a high half of 3 gives slot 2.
        return word == 0 ? -1 : static_cast<int> (word >> 32) - 1;
    }

    // Built directly and used only as the reader inside take.
    Stelvane analyzer;
};
} // namespace

TEST_F (ReferenceChannel, NothingPublishedGivesZeros)
{
    EXPECT_TRUE (zeros (take (512)));
    EXPECT_FALSE (Stelvane::freshDataReadyToBeUsed.load());
}

// The first publish sizes the chosen slot's buffers to the block, 2 tone channels and 1 mark
// channel of 256 samples, and records 256 as the expected size.
TEST_F (ReferenceChannel, FirstBlockAfterLoading)
{
    const Pattern block (1, 256);
    ASSERT_TRUE (block.publish());
    const int slot = waitingSlot();
    ASSERT_GE (slot, 0);
    EXPECT_EQ (Stelvane::sharedBuffer[static_cast<std::size_t> (slot)].getNumChannels(), 2);
    EXPECT_EQ (Stelvane::sharedBuffer[static_cast<std::size_t> (slot)].getNumSamples(), 256);
    EXPECT_EQ (Stelvane::sharedTriggerBuffer[static_cast<std::size_t> (slot)].getNumChannels(), 1);
    EXPECT_EQ (Stelvane::sharedTriggerBuffer[static_cast<std::size_t> (slot)].getNumSamples(), 256);
    EXPECT_EQ (Stelvane::expectedBufferSize.load(), 256);
    EXPECT_TRUE (Stelvane::freshDataReadyToBeUsed.load());
}

TEST_F (ReferenceChannel, SequentialHandOverFollowsTheStateTable)
{
    const Pattern a (1, 512), b (2, 512), c (3, 512);

    // Published, then taken once: a second analyzer block of the same cycle gets zeros.
    ASSERT_TRUE (a.publish());
    EXPECT_TRUE (holds (take (512), a));
    // Taking the block clears the fresh flag, but the expected size stays 512.
    EXPECT_FALSE (Stelvane::freshDataReadyToBeUsed.load());
    EXPECT_EQ (Stelvane::expectedBufferSize.load(), 512);
    EXPECT_TRUE (zeros (take (512)));

    // The latest block wins.
    ASSERT_TRUE (a.publish());
    ASSERT_TRUE (b.publish());
    EXPECT_TRUE (holds (take (512), b));
    EXPECT_TRUE (zeros (take (512)));

    // A block waits for an analyzer of its own size; others get zeros and leave it.
    ASSERT_TRUE (c.publish());
    // Reads with the wrong size get zeros and leave the block waiting with its fresh flag still
    // set.
    EXPECT_TRUE (zeros (take (256)));
    EXPECT_TRUE (zeros (take (1024)));
    EXPECT_TRUE (Stelvane::freshDataReadyToBeUsed.load());
    EXPECT_TRUE (holds (take (512), c));
}

TEST_F (ReferenceChannel, GrowsWithNewMemoryAndShrinksWithout)
{
    ASSERT_TRUE (Pattern (1, 256).publish());
    const int slot = waitingSlot();
    // Taking the 256-sample block frees its slot, so the next publish can reuse it.
    take (256);

    const Pattern big (2, 1024);
    ASSERT_TRUE (big.publish());
    ASSERT_EQ (waitingSlot(), slot); // a taken slot is the first to be used again
    // Keep the pointers from after the growth to 1024; the shrink to 256 below must keep this same
    // memory.
    const float* grown = Stelvane::sharedBuffer[static_cast<std::size_t> (slot)].getReadPointer (0);
    const float* grownMarks = Stelvane::sharedTriggerBuffer[static_cast<std::size_t> (slot)].getReadPointer (0);
    EXPECT_TRUE (holds (take (1024), big));

    const Pattern small (3, 256);
    ASSERT_TRUE (small.publish());
    ASSERT_EQ (waitingSlot(), slot);
    EXPECT_EQ (Stelvane::sharedBuffer[static_cast<std::size_t> (slot)].getNumSamples(), 256);
    EXPECT_EQ (Stelvane::sharedBuffer[static_cast<std::size_t> (slot)].getReadPointer (0), grown);
    EXPECT_EQ (Stelvane::sharedTriggerBuffer[static_cast<std::size_t> (slot)].getReadPointer (0), grownMarks);
    EXPECT_TRUE (holds (take (256), small));
}

TEST_F (ReferenceChannel, FailedGrowthDeliversNothingAndRecovers)
{
    const Pattern waiting (1, 256);
    ASSERT_TRUE (waiting.publish());

    // One simulated allocation failure makes the 1024-sample publish fail. The expected size still
    // becomes 1024 and the waiting 256-sample block is withdrawn.
    Stelvane::allocationFailuresToSimulate.store (1);
    EXPECT_FALSE (Pattern (2, 1024).publish());
    EXPECT_EQ (Stelvane::expectedBufferSize.load(), 1024);
    EXPECT_FALSE (Stelvane::freshDataReadyToBeUsed.load());
    EXPECT_TRUE (zeros (take (1024)));
    EXPECT_TRUE (zeros (take (256))); // the older block is not taken a cycle late

    const Pattern next (3, 1024);
    ASSERT_TRUE (next.publish());
    EXPECT_TRUE (holds (take (1024), next));
}

TEST_F (ReferenceChannel, FailedGrowthInTheGeneratorStillPlaysTheTone)
{
    auto generator = makeProcessor (true);
    juce::AudioBuffer<float> first (2, 512), second (2, 512);
    // The generator's first block cannot be published, but the tone still leaves it at -6 dB. The
    // second block publishes normally, and the analyzer receives exactly the generator's output.
    Stelvane::allocationFailuresToSimulate.store (1);
    process (*generator, first);
    EXPECT_FALSE (Stelvane::freshDataReadyToBeUsed.load());
    EXPECT_EQ (first.getSample (0, 0), static_cast<float> (decibelsToGain (-6.0)));

    process (*generator, second);
    Received r = take (512);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (r.reference.getSample (0, i), second.getSample (0, i));
        ASSERT_EQ (r.reference.getSample (1, i), second.getSample (1, i));
    }
}

TEST_F (ReferenceChannel, NoFreeSlotSkipsTheBlockWithoutWaiting)
{
    // One slot now holds a waiting block. Holding referenceSlotCount - 1 more with beginPublishing
    // leaves no free slot, so the next beginPublishing returns -1.
    ASSERT_TRUE (Pattern (1, 64).publish());

    std::vector<int> held;
    for (int s = 0; s < Stelvane::referenceSlotCount - 1; ++s)
        held.push_back (Stelvane::beginPublishing (64));
    for (const int slot : held)
        ASSERT_GE (slot, 0);

    EXPECT_EQ (Stelvane::beginPublishing (64), -1);
    EXPECT_TRUE (zeros (take (64))); // withdrawn, as after a failed growth

    // Finishing the held slots hands them over; the last one finished wins.
    for (const int slot : held)
    {
        auto* tone = Stelvane::sharedBuffer[static_cast<std::size_t> (slot)].getWritePointer (0);
        juce::FloatVectorOperations::fill (tone, static_cast<float> (slot), 64);
        juce::FloatVectorOperations::fill (Stelvane::sharedBuffer[static_cast<std::size_t> (slot)].getWritePointer (1), 0.0f, 64);
        juce::FloatVectorOperations::fill (Stelvane::sharedTriggerBuffer[static_cast<std::size_t> (slot)].getWritePointer (0), 0.0f, 64);
        // Every held slot is handed over in turn; each finish replaces the block that was waiting
        // before it.
        Stelvane::finishPublishing (slot, 64);
    }
    EXPECT_EQ (take (64).reference.getSample (0, 0), static_cast<float> (held.back()));
    // After the take, all referenceSlotCount bits are set, so every slot is free again, including
    // the slots whose blocks were replaced.
    EXPECT_EQ (Stelvane::freeSlots.load(), (1u << Stelvane::referenceSlotCount) - 1u);
}

TEST_F (ReferenceChannel, AnalyzersOneAfterAnotherOnOneThread)
{
    auto generator = makeProcessor (true);
    auto first = makeProcessor (false);
    auto second = makeProcessor (false);
    setPlain (*first, "xZoomFactor", 1.0f);
    setPlain (*second, "xZoomFactor", 1.0f);
    // With xZoomFactor 1 each sample is one point, and three cycles of 512 give 1536 points, which
    // fits within the 3000 that captureLength allows.
    first->captureLength.store (3000);
    second->captureLength.store (3000);

    juce::AudioBuffer<float> block (2, 512);
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        process (*generator, block);
        process (*first, block);
        process (*second, block);
    }

    // The tone passes unchanged: the first analyzer measures 1, the second had no reference.
    for (std::size_t k = 0; k < 1536; ++k)
    {
        ASSERT_EQ (first->leftCapture[k].load(), 1.0f) << k;
        ASSERT_EQ (second->leftCapture[k].load(), 0.0f) << k;
    }
}

TEST_F (ReferenceChannel, AnalyzerOutOfMemoryLeavesTheBlockWaiting)
{
    auto analyzing = makeProcessor (false);
    const Pattern waiting (5, 256);
    ASSERT_TRUE (waiting.publish());

    juce::AudioBuffer<float> audio (2, 256);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), 0.3f, 256);
    juce::FloatVectorOperations::fill (audio.getWritePointer (1), -0.3f, 256);
    const auto indexBefore = StelvaneTestAccess::captureIndex (*analyzing);

    // The analyzer fails its allocation. Its audio passes through unchanged, its capture index
    // does not move, and the published block stays waiting for a later reader.
    Stelvane::allocationFailuresToSimulate.store (1);
    process (*analyzing, audio);

    EXPECT_EQ (audio.getSample (0, 100), 0.3f);
    EXPECT_EQ (audio.getSample (1, 100), -0.3f);
    EXPECT_EQ (StelvaneTestAccess::captureIndex (*analyzing), indexBefore);
    EXPECT_TRUE (Stelvane::freshDataReadyToBeUsed.load());
    EXPECT_TRUE (holds (take (256), waiting));
}

TEST_F (ReferenceChannel, OneSampleGeneratorBlockPublishesNothing)
{
    const Pattern waiting (9, 128);
    ASSERT_TRUE (waiting.publish());
    auto generator = makeProcessor (true);
    juce::AudioBuffer<float> tiny (2, 1);
    // A one-sample generator block leaves the waiting 128-sample block and the expected size as
    // they were.
    process (*generator, tiny);
    EXPECT_EQ (Stelvane::expectedBufferSize.load(), 128);
    EXPECT_TRUE (holds (take (128), waiting));
}
