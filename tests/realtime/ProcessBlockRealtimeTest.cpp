#include "RealtimeContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <thread>

using testsupport::setPlain;

// Every processBlock below runs inside the sanitizer's real-time context. The test itself
// allocates nothing there: blocks are views into storage made beforehand, and parameters
// are changed between blocks or from another thread, as a host does.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 4096;

// Growing and shrinking, odd sizes, the smallest processed block and a one-sample block.
constexpr int blockSizes[] = { 2, 3, 64, 512, 511, 4096, 128, 1, 1024, 4096, 2, 17, 2048, 256, 4000, 5 };

bool capturedNear (const Stelvane& analyzer, float value)
{
    for (const auto& point : analyzer.leftCapture)
        if (std::abs (point.load() - value) < 1.0e-3f)
            return true;
    return false;
}

// Storage for the largest block, allocated before any audio runs.
struct Block
{
    juce::AudioBuffer<float> storage { 2, maxBlock };
    juce::MidiBuffer midi;

    void fill (int numSamples, float value)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (storage.getWritePointer (c), value, numSamples);
    }

    void process (Stelvane& processor, int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), numChannels, numSamples);
        processInRealtimeContext (processor, view, midi);
    }
};

// A generator and an analyzer in one process, run as a host runs them around a processor
// under test that halves the level.
class RealtimePair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        generator.prepareToPlay (sampleRate, maxBlock);
        analyzer.prepareToPlay (sampleRate, maxBlock);
        setPlain (generator, "genMode", 1.0f);
        setPlain (analyzer, "genMode", 0.0f);
    }

    void runGenerator (int numSamples)
    {
        generatorBlock.fill (numSamples, 0.25f);
        generatorBlock.process (generator, numSamples);
    }

    // The analyzer's input: the generator's last output at half level.
    void feedAnalyzer (int numSamples)
    {
        analyzerBlock.fill (numSamples, 0.0f);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply (analyzerBlock.storage.getWritePointer (c),
                                                   generatorBlock.storage.getReadPointer (c), 0.5f, numSamples);
    }

    // One host cycle; the analyzer's block size may differ from the generator's.
    void runCycle (int generatorSamples, int analyzerSamples)
    {
        runGenerator (generatorSamples);
        feedAnalyzer (analyzerSamples);
        analyzerBlock.process (analyzer, analyzerSamples);
    }

    void runBlockSizes()
    {
        for (const int n : blockSizes)
            runCycle (n, n);
    }

    Stelvane generator;
    Stelvane analyzer;
    Block generatorBlock;
    Block analyzerBlock;
};

TEST_F (RealtimePair, EveryWaveformAndWindowOverChangingBlockSizes)
{
    for (const int waveform : { 0, 1, 2 })
    {
        for (const int window : { 1, 8, 64 })
        {
            SCOPED_TRACE ("waveform " + std::to_string (waveform) + ", window " + std::to_string (window));
            setPlain (generator, "waveform", static_cast<float> (waveform));
            setPlain (analyzer, "xZoomFactor", static_cast<float> (window));
            runBlockSizes();
        }
    }

    // The path ran for real: the analyzer received the tone and measured the halving.
    EXPECT_TRUE (capturedNear (analyzer, 0.5f));
    EXPECT_GT (generator.peakLevel.load(), 0.0f);
}

TEST_F (RealtimePair, BlocksThatTheAnalyzerCannotTake)
{
    // Sizes that differ leave the reference waiting; the next matching block takes it.
    for (const int n : blockSizes)
    {
        runCycle (n, n == 1 ? 2 : n - 1);
        runCycle (n, n);
    }
    // Two generator blocks for one analyzer block, and analyzer blocks with nothing published.
    generatorBlock.process (generator, 512);
    runCycle (512, 512);
    for (const int n : blockSizes)
        analyzerBlock.process (analyzer, n);
}

TEST_F (RealtimePair, ModeChangesBetweenBlocks)
{
    Stelvane switcher;
    switcher.prepareToPlay (sampleRate, maxBlock);
    Block block;

    bool generating = false;
    for (int round = 0; round < 3; ++round)
    {
        for (const int n : blockSizes)
        {
            generating = ! generating;
            setPlain (switcher, "genMode", generating ? 1.0f : 0.0f);
            block.fill (n, 0.25f);
            block.process (switcher, n);
            runCycle (n, n);

            if (n >= 2 && ! generating)
                EXPECT_EQ (block.storage.getSample (0, n - 1), 0.25f) << "analyzer mode passes audio through";
        }
    }
}

TEST_F (RealtimePair, BlocksTooSmallToProcess)
{
    for (int k = 0; k < 64; ++k)
    {
        runCycle (1, 1);
        EXPECT_EQ (generatorBlock.storage.getSample (0, 0), 0.0f);
        EXPECT_EQ (analyzerBlock.storage.getSample (1, 0), 0.0f);
        runCycle (k % 2 == 0 ? 2 : 3, k % 2 == 0 ? 2 : 3);

        // One channel only, as with a mono layout.
        generatorBlock.fill (256, 0.25f);
        generatorBlock.process (generator, 256, 1);
        analyzerBlock.process (analyzer, 256, 1);
        EXPECT_EQ (generatorBlock.storage.getSample (0, 255), 0.0f);
    }
}

TEST_F (RealtimePair, MemoryRunningOut)
{
    // Failed growth and failed block buffers take their own ways out; those must stay clean too.
    for (int round = 0; round < 3; ++round)
    {
        for (const int n : blockSizes)
        {
            Stelvane::allocationFailuresToSimulate.store (round + 1);
            runCycle (n, n);
            runCycle (n, n);
        }
    }
    Stelvane::allocationFailuresToSimulate.store (0);
    runBlockSizes();
    EXPECT_TRUE (capturedNear (analyzer, 0.5f));
}

TEST (RealtimeUnprepared, NoSampleRateYet)
{
    // Hosts may send blocks before preparing; the generator then plays silence.
    Stelvane generator;
    Stelvane analyzer;
    setPlain (generator, "genMode", 1.0f);
    Block block;

    for (const int n : blockSizes)
    {
        block.fill (n, 0.25f);
        block.process (generator, n);
        block.process (analyzer, n);
    }
    EXPECT_EQ (generator.peakLevel.load(), 0.0f);
}

TEST_F (RealtimePair, NonFiniteInput)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (const int window : { 1, 2, 3, 8, 64 })
    {
        setPlain (analyzer, "xZoomFactor", static_cast<float> (window));
        for (const float input : { nan, inf, -inf })
        {
            for (const int n : blockSizes)
            {
                runGenerator (n);
                analyzerBlock.fill (n, input);
                analyzerBlock.process (analyzer, n);

                // Non-finite samples amid sound ones.
                runGenerator (n);
                feedAnalyzer (n);
                analyzerBlock.storage.setSample (0, n / 2, input);
                analyzerBlock.storage.setSample (1, 0, input);
                analyzerBlock.process (analyzer, n);
            }
        }
    }

    // A generator's input is replaced whatever it holds.
    generatorBlock.fill (512, nan);
    generatorBlock.process (generator, 512);
    EXPECT_TRUE (std::isfinite (generatorBlock.storage.getSample (0, 511)));
}

TEST_F (RealtimePair, HostChangesParametersFromAnotherThread)
{
    // A third instance whose mode the host flips while it plays.
    Stelvane switcher;
    switcher.prepareToPlay (sampleRate, maxBlock);
    Block switcherBlock;

    std::atomic<bool> running { true };
    std::atomic<int> hostChanges { 0 };

    // JUCE calls the parameter listeners on this thread; that is outside the audio path.
    std::thread host ([&]
    {
        for (int k = 0; running.load(); ++k)
        {
            const auto step = static_cast<float> (k % 7) / 6.0f;
            setPlain (generator, "frequency", 20.0f + step * 19980.0f);
            setPlain (generator, "outputGainHigh", -20.0f * step);
            setPlain (generator, "outputGainLow", -1.0f - 39.0f * step);
            setPlain (generator, "durationHigh", 50.0f + step * 200.0f);
            setPlain (generator, "durationLow", 50.0f + step * 300.0f);
            setPlain (generator, "waveform", static_cast<float> (k % 3));
            setPlain (analyzer, "xZoomFactor", static_cast<float> (1 + (k * 13) % 64));
            setPlain (switcher, "genMode", static_cast<float> (k % 2));
            // The editor publishes its width the same way from the message thread.
            analyzer.captureLength.store (k % 5 == 0 ? 0 : 300 * (k % 12), std::memory_order_release);
            hostChanges.fetch_add (1);
            std::this_thread::yield();
        }
    });

    for (int cycle = 0; cycle < 4000 || hostChanges.load() < 200; ++cycle)
    {
        const int n = blockSizes[static_cast<std::size_t> (cycle) % std::size (blockSizes)];
        runCycle (n, n);
        switcherBlock.fill (n, 0.5f);
        switcherBlock.process (switcher, n);
    }

    running.store (false);
    host.join();
    EXPECT_GE (hostChanges.load(), 200);
}
} // namespace
