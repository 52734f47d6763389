#include "RealtimeContext.h"

#include "common/RealtimeAllowance.h"

#include <gtest/gtest.h>

// The realtime tests prove something only if a fault on the audio path does stop them.
// These processors put one on the very path that processInRealtimeContext runs.

namespace
{
// Keeps the compiler from dropping an allocation whose memory is never used.
void keep (const void* memory)
{
    asm volatile ("" : : "g"(memory) : "memory");
}

class AllocatingProcessor : public Stelvane
{
public:
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        juce::AudioBuffer<float> scratch (2, buffer.getNumSamples());
        keep (scratch.getReadPointer (0));
        Stelvane::processBlock (buffer, midi);
    }
};

class LockingProcessor : public Stelvane
{
public:
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const juce::ScopedLock hold (lock);
        Stelvane::processBlock (buffer, midi);
    }

    juce::CriticalSection lock;
};

class AllowedAllocationProcessor : public Stelvane
{
public:
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        {
            // The same allocation as above, marked as a required one.
            STELVANE_ALLOW_ALLOCATION;
            juce::AudioBuffer<float> scratch (2, buffer.getNumSamples());
            keep (scratch.getReadPointer (0));
        }
        Stelvane::processBlock (buffer, midi);
    }
};

template <typename Processor>
void runOneBlock()
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    processInRealtimeContext (processor, block, midi);
}

class SanitizerBitesDeathTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

TEST_F (SanitizerBitesDeathTest, AllocationOnTheAudioPath)
{
    EXPECT_DEATH (runOneBlock<AllocatingProcessor>(), "real-time unsafe function `malloc`");
}

TEST_F (SanitizerBitesDeathTest, LockOnTheAudioPath)
{
    EXPECT_DEATH (runOneBlock<LockingProcessor>(), "real-time unsafe function `pthread_mutex_lock`");
}

TEST (SanitizerAllowance, MarkedAllocationPasses)
{
    runOneBlock<AllowedAllocationProcessor>();
}
} // namespace
