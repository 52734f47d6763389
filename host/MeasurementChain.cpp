/*
 * Runs the generator, an optional processor under test and the analyzer block by block on audio
 * threads while the message thread keeps dispatching, and reports the number of blocks, the
 * samples and the wall time. planBlocks fixes every block size before the run, so the generator's
 * side, the analyzer's side and the expected capture all agree on them. Stage fits each processor
 * to the two-channel chain buffer and handles bypass; with two threads, BlockQueue carries each
 * block from the generator's thread to the analyzer's in order. The expected capture is fed on the
 * generator's thread, with a per-block flag worked out beforehand.
 */
#include "MeasurementChain.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace measure
{
namespace
{
// The chain's buffers always carry two channels: left and right.
constexpr int chainChannels = 2;

// One processor in the chain. It may want more channels than the chain's two (side-chain
// inputs); those get silence.
class Stage
{
public:
    // scratch has at least one channel and as many as the larger of the processor's input and
    // output counts; it is sized for the largest block, so smaller blocks reuse its memory.
    Stage (juce::AudioProcessor& p, int blockSize)
        : processor (p),
          scratch (juce::jmax (1, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize),
          bypassSwitch (switchedBypass (p))
    {
        // Room for events is reserved up front; the buffer is only ever cleared, so each block
        // reaches the processor without MIDI.
        midi.ensureSize (256);
    }

    void process (juce::AudioBuffer<float>& chain, bool bypassed = false)
    {
        const int n = chain.getNumSamples();
        // The last argument avoids reallocating, so a block no larger than blockSize allocates
        // nothing on the audio thread.
        scratch.setSize (scratch.getNumChannels(), n, false, false, true);
        // A mono processor shares only channel 0 with the chain; channels past the chain's two,
        // such as side-chain inputs, are silenced below.
        const int shared = juce::jmin (chainChannels, scratch.getNumChannels());

        for (int c = 0; c < scratch.getNumChannels(); ++c)
        {
            if (c < shared)
                scratch.copyFrom (c, 0, chain, c, 0, n);
            else
                scratch.clear (c, 0, n);
        }

        midi.clear();

        if (bypassSwitch != nullptr)
        {
            // As JUCE's VST3 hosting does: switch on for a bypassed block, and off again only
            // after one, so a bypass set from outside stays.
            if (bypassed)
                bypassSwitch->setValue (1.0f);
            else if (lastWasBypassed)
                bypassSwitch->setValue (0.0f);

            processor.processBlock (scratch, midi);
        }
        else if (bypassed)
        {
            processor.processBlockBypassed (scratch, midi);
        }
        else
        {
            processor.processBlock (scratch, midi);
        }

        // Remembered so that the switch is turned off only in the first cycle after a bypassed
        // one.
        lastWasBypassed = bypassed;

        // With one shared channel, both chain channels receive channel 0: a mono processor's
        // output fills left and right alike.
        for (int c = 0; c < chainChannels; ++c)
            chain.copyFrom (c, 0, scratch, juce::jmin (c, shared - 1), 0, n);
    }

private:
    // JUCE's LV2 hosting runs a plug-in that has a bypass switch normally from
    // processBlockBypassed; only the switch itself bypasses it.
    static juce::AudioProcessorParameter* switchedBypass (juce::AudioProcessor& p)
    {
        auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&p);

        // Any other format, and any processor that is not a hosted instance, gets no switch and is
        // bypassed through processBlockBypassed.
        if (instance == nullptr || instance->getPluginDescription().pluginFormatName != "LV2")
            return nullptr;

        return instance->getBypassParameter();
    }

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    juce::AudioProcessorParameter* bypassSwitch = nullptr;
    bool lastWasBypassed = false;
};

// A short single-producer, single-consumer queue of blocks between the two audio threads.
class BlockQueue
{
public:
    explicit BlockQueue (int blockSize)
    {
        for (auto& slot : slots)
            slot.setSize (chainChannels, blockSize);
    }

    bool push (const juce::AudioBuffer<float>& block)
    {
        // written and read are running counts that are never wrapped; their difference is the
        // number of filled slots, 0 to 2.
        const auto w = written.load (std::memory_order_relaxed);

        if (w - read.load (std::memory_order_acquire) >= slots.size())
            return false;

        auto& slot = slots[w % slots.size()];
        // Blocks vary in size, so each slot keeps the sample count of the block it holds.
        sizes[w % slots.size()] = block.getNumSamples();

        for (int c = 0; c < chainChannels; ++c)
            slot.copyFrom (c, 0, block, c, 0, block.getNumSamples());

        // Release publishes the copied samples before the new count, so pop never sees a slot that
        // is half written.
        written.store (w + 1, std::memory_order_release);
        return true;
    }

    bool pop (juce::AudioBuffer<float>& block)
    {
        const auto r = read.load (std::memory_order_relaxed);

        if (written.load (std::memory_order_acquire) == r)
            return false;

        const auto& slot = slots[r % slots.size()];
        block.setSize (chainChannels, sizes[r % slots.size()], false, false, true);

        for (int c = 0; c < chainChannels; ++c)
            block.copyFrom (c, 0, slot, c, 0, block.getNumSamples());

        // Published after the copy, so push reuses the slot only once its samples have been read.
        read.store (r + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<juce::AudioBuffer<float>, 2> slots;
    std::array<int, 2> sizes {};
    std::atomic<std::size_t> written { 0 };
    std::atomic<std::size_t> read { 0 };
};

// The block size of each cycle, until the run's length is reached: fixed, or varying by a
// fixed pseudo-random sequence.
std::vector<int> planBlocks (const ChainSettings& settings)
{
    // Rounded up, and the last block is not shortened: 2 s at 48000 Hz with 512-sample blocks is
    // 96000 samples, which takes 188 blocks and 96256 samples in all.
    const auto total = (long long) std::ceil (settings.seconds * settings.sampleRate);
    std::vector<int> sizes;
    unsigned state = 1;

    for (long long done = 0; done < total; done += sizes.back())
    {
        if (settings.varyBlockSize)
        {
            // A linear congruential step with a fixed seed gives the same sizes on every run; each
            // size lies between 1 and blockSize.
            state = state * 1103515245u + 12345u;
            sizes.push_back (1 + (int) ((state >> 8) % (unsigned) settings.blockSize));
        }
        else
        {
            sizes.push_back (settings.blockSize);
        }
    }

    return sizes;
}

void dispatchUntil (const std::atomic<int>& running)
{
    // The message thread keeps dispatching in 10 ms slices while the audio threads run, until each
    // has counted running down.
    while (running.load() > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

ChainResult runChain (juce::AudioProcessor& generator, juce::AudioProcessor* underTest,
                      juce::AudioProcessor& analyzer, const ChainSettings& settings,
                      ExpectedCapture* expected)
{
    const auto plan = planBlocks (settings);
    // With bypassEvery 4, blocks 3, 7, 11 and so on are bypassed; 0 bypasses none.
    const auto bypassed = [&] (std::size_t b)
    { return settings.bypassEvery > 0 && (b + 1) % (std::size_t) settings.bypassEvery == 0; };

    // Whether the analyzer measures in each cycle: not when the host bypasses it, nor while
    // its own switch is on, which the first cycle after a bypassed one turns off.
    std::vector<bool> analyzerRuns (plan.size());
    {
        auto* bypassSwitch = analyzer.getBypassParameter();
        // The switch starts as the analyzer's bypass parameter stands before the run.
        bool switchOn = bypassSwitch != nullptr && bypassSwitch->getValue() >= 0.5f;

        for (std::size_t b = 0; b < plan.size(); ++b)
        {
            // Starting with the switch on and bypassEvery 4, blocks 0 to 3 stay on and block 4,
            // the first after a bypassed one, turns it off, so the analyzer measures from block 4.
            switchOn = bypassed (b) || (switchOn && ! (b > 0 && bypassed (b - 1)));
            analyzerRuns[b] = ! switchOn;
        }
    }

    // The wall time includes setting up the stages as well as the audio.
    const auto start = std::chrono::steady_clock::now();

    Stage generatorStage (generator, settings.blockSize);
    std::unique_ptr<Stage> underTestStage;

    if (underTest != nullptr)
        underTestStage = std::make_unique<Stage> (*underTest, settings.blockSize);

    Stage analyzerStage (analyzer, settings.blockSize);
    std::atomic<int> running { 0 };

    // Block b of the chain up to the analyzer: the generator's tone through the processor under
    // test. The tone is kept in its own buffer for the expected capture.
    const auto generateAndProcess = [&] (juce::AudioBuffer<float>& chain, juce::AudioBuffer<float>& tone, std::size_t b)
    {
        chain.setSize (chainChannels, plan[b], false, false, true);
        // Cleared first, so the generator writes into silence rather than into the previous block.
        chain.clear();
        generatorStage.process (chain);

        if (expected != nullptr)
        {
            // The tone is copied before the processor under test changes chain in place.
            tone.setSize (chainChannels, plan[b], false, false, true);

            for (int c = 0; c < chainChannels; ++c)
                tone.copyFrom (c, 0, chain, c, 0, plan[b]);
        }

        if (underTestStage != nullptr)
            underTestStage->process (chain);

        // chain now holds exactly what the analyzer will receive as its input.
        if (expected != nullptr)
            expected->addBlock (tone.getArrayOfReadPointers(), chain.getArrayOfReadPointers(), plan[b],
                                analyzerRuns[b]);
    };

    if (settings.threads == 1)
    {
        // Set before the thread starts, so dispatchUntil cannot return before the audio has run.
        running = 1;
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> chain (chainChannels, settings.blockSize);
            juce::AudioBuffer<float> tone (chainChannels, settings.blockSize);

            for (std::size_t b = 0; b < plan.size(); ++b)
            {
                generateAndProcess (chain, tone, b);
                analyzerStage.process (chain, bypassed (b));
            }

            running = 0;
        });

        dispatchUntil (running);
        // The thread has counted running down by now; join waits for it to finish.
        audio.join();
    }
    else
    {
        BlockQueue queue (settings.blockSize);
        running = 2;

        std::thread first ([&]
        {
            juce::AudioBuffer<float> chain (chainChannels, settings.blockSize);
            juce::AudioBuffer<float> tone (chainChannels, settings.blockSize);

            for (std::size_t b = 0; b < plan.size(); ++b)
            {
                generateAndProcess (chain, tone, b);

                // With two slots, the generator's thread runs at most two blocks ahead and waits
                // with yield while the queue is full.
                while (! queue.push (chain))
                    std::this_thread::yield();
            }

            --running;
        });

        std::thread second ([&]
        {
            juce::AudioBuffer<float> chain (chainChannels, settings.blockSize);

            for (std::size_t b = 0; b < plan.size(); ++b)
            {
                while (! queue.pop (chain))
                    std::this_thread::yield();

                // The queue keeps the blocks in order, so b here is the same block number the
                // first thread used.
                analyzerStage.process (chain, bypassed (b));
            }

            --running;
        });

        dispatchUntil (running);
        first.join();
        second.join();
    }

    ChainResult result;
    // The totals come from the plan, which both threads have processed in full by now.
    result.blocks = (long long) plan.size();

    for (const int size : plan)
        result.samples += size;

    result.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return result;
}

void processSilence (juce::AudioProcessor& processor, int blockSize)
{
    // The same Stage path as a run, with a single block of silence and no bypass.
    Stage stage (processor, blockSize);
    juce::AudioBuffer<float> chain (chainChannels, blockSize);
    chain.clear();
    stage.process (chain);
}
} // namespace measure
