/*
 * Checks how Stelvane's generator turns its frequency and duration parameters into a phase
 * increment and segment lengths in samples. It also checks the high and low segment stepping and
 * marks of updatePhaseAndDuration, the waveform shapes, and its behaviour with unusable sample
 * rates and NaN parameters. Tests that run processBlock derive from ChannelTest, because every
 * generator block publishes into the process-wide channel. Private state is read and set through
 * StelvaneTestAccess.
 */
#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using enginetest::ChannelTest;
using enginetest::process;
using testsupport::makeProcessor;
using testsupport::setPlain;
using Access = StelvaneTestAccess;

namespace
{
// Generator blocks publish into the process-wide channel.
class GeneratorBlocks : public ChannelTest
{
};
} // namespace

TEST (Generator, ToneFrequencyAndSegmentLengths)
{
    struct Case
    {
        double rate;
        float frequencyValue;
        float highMs;
        float lowMs;
        double hertz;
        int high;
        int low;
    };
    // Each length is the milliseconds times the rate, truncated. For example, 240 ms gives 11520
    // samples at 48 kHz and 10584 at 44.1 kHz, and 4000 ms at 48 kHz gives 192000.
    const Case cases[] = {
        { 48000.0, 10000.0f, 240.0f, 240.0f, 1263.7574462890625, 11520, 11520 },
        { 44100.0, 10000.0f, 240.0f, 240.0f, 1263.7574462890625, 10584, 10584 },
        { 48000.0, 20.0f, 145.0f, 240.0f, 20.0, 6959, 11520 }, // 145 ms x 48 kHz lands just below 6960
        { 48000.0, 20000.0f, 240.0f, 4000.0f, 20000.0, 11520, 192000 },
        { 96000.0, 20000.0f, 50.0f, 50.0f, 20000.0, 4800, 4800 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (true, c.rate);
        setPlain (*processor, "frequency", c.frequencyValue);
        // updateParameters takes whole milliseconds as ints, so these casts truncate, and every
        // case must report success.
        EXPECT_TRUE (processor->updateParameters (static_cast<int> (c.highMs), static_cast<int> (c.lowMs)));
        // Expected exactly hertz divided by rate, the phase advance per sample, for example 20000
        // / 96000.
        EXPECT_EQ (Access::phaseIncrement (*processor), c.hertz / c.rate) << c.frequencyValue;
        EXPECT_EQ (Access::highDurationSamples (*processor), c.high) << c.highMs << " ms at " << c.rate;
        EXPECT_EQ (Access::lowDurationSamples (*processor), c.low) << c.lowMs << " ms at " << c.rate;
    }
}

TEST_F (GeneratorBlocks, DurationsAreTruncatedToWholeMilliseconds)
{
    auto processor = makeProcessor (true);
    setPlain (*processor, "durationHigh", 240.9f);
    juce::AudioBuffer<float> block (2, 64);
    process (*processor, block);
    // 240.9 ms is played as 240 ms, that is 11520 samples at makeProcessor's default rate.
    EXPECT_EQ (Access::highDurationSamples (*processor), 11520);
}

TEST_F (GeneratorBlocks, WholeMillisecondsSurviveTheNormalisedPath)
{
    // Hosts that hand parameters over normalised deliver some whole values a rounding error
    // below themselves (247 as 246.99998); each must still play that many milliseconds.
    struct Case
    {
        const char* id;
        int from, to;
    };
    const Case cases[] = { { "durationHigh", 50, 3000 }, { "durationLow", 50, 4000 } };
    const double rate = 48000.0;

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (true, rate);
        juce::AudioBuffer<float> block (2, 2);
        int wrong = 0, first = 0;
        for (int ms = c.from; ms <= c.to; ++ms)
        {
            setPlain (*processor, c.id, static_cast<float> (ms));
            process (*processor, block);
            const int got = std::string (c.id) == "durationHigh" ? Access::highDurationSamples (*processor)
                                                                 : Access::lowDurationSamples (*processor);
            // The expected count uses ms × 0.001 × rate in double, truncated, so 247 ms at 48 kHz
            // must give 11856. wrong counts the misses and first keeps the earliest one.
            if (got != static_cast<int> ((static_cast<double> (ms) * 0.001) * rate) && wrong++ == 0)
                first = ms;
        }
        EXPECT_EQ (wrong, 0) << c.id << ", first at " << first << " ms";
    }

    // Off a whole number by more than rounding: truncated as ever.
    EXPECT_EQ (Stelvane::wholeMilliseconds (246.99f), 246);
    EXPECT_EQ (Stelvane::wholeMilliseconds (246.99998f), 247);
    EXPECT_EQ (Stelvane::wholeMilliseconds (247.0005f), 247);
    // NaN gives 0 ms.
    EXPECT_EQ (Stelvane::wholeMilliseconds (std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F (GeneratorBlocks, DefaultSquareSteppingBetweenHighAndLowGain)
{
    auto processor = makeProcessor (true);
    // The expected high-segment gain is -6 dB; the loop below expects 0.1 in the low segment.
    const float high = static_cast<float> (decibelsToGain (-6.0));
    EXPECT_NEAR (high, 0.5011872f, 1e-7f);

    // 11520 high samples, then 11520 low; run one and a half segments in blocks of 512.
    std::vector<float> left, right;
    juce::AudioBuffer<float> block (2, 512);
    // 34 blocks of 512 make 17408 samples: 11520 high, then 5888 low.
    for (int b = 0; b < 34; ++b)
    {
        process (*processor, block);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + 512);
    }

    EXPECT_EQ (left[0], high); // a new instance starts at phase 0 of a high segment
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const float gain = i < 11520 ? high : 0.1f;
        // A square wave, so every sample is exactly plus or minus the segment's gain, and both
        // channels are equal.
        ASSERT_TRUE (juce::exactlyEqual (left[i], gain) || juce::exactlyEqual (left[i], -gain)) << "sample " << i << " is " << left[i];
        ASSERT_EQ (left[i], right[i]);
    }
    // The switch must land exactly at sample 11520, the first sample of the low segment.
    EXPECT_EQ (std::abs (left[11519]), high);
    EXPECT_EQ (std::abs (left[11520]), 0.1f);
}

TEST (Generator, SegmentAndMarkPatterns)
{
    struct Case
    {
        int high;
        int low;
        const char* segments;
        std::vector<int> marks;
    };
    // One letter per sample: the segment the sample belongs to (H or L).
    const Case cases[] = {
        { 4, 3, "HHHHLLLHHHHLLLHHHH", { 4, 11 } },
        { 4, 2, "HHHHLLHHHHLLHHHH", { 3, 9, 15 } },
        { 4, 1, "HHHHLHHHHLHHHH", {} },
        { 4, 0, "HHHHLHHHHLHHHH", {} },
        { 0, 5, "HLLLLLHLLLLLH", { 3, 9 } },
    };

    for (const auto& c : cases)
    {
        Stelvane processor;
        // The durations are set directly and updatePhaseAndDuration is stepped by hand. Its cases
        // show that a zero-length segment still yields one sample, and that lows of 0 or 1 give no
        // marks.
        Access::highDurationSamples (processor) = c.high;
        Access::lowDurationSamples (processor) = c.low;

        std::string segments;
        std::vector<int> marks;
        // The letter is taken before each step, so it records the segment that sample belongs to.
        for (int i = 0; segments.size() < std::strlen (c.segments); ++i)
        {
            segments += Access::isHighSegment (processor) ? 'H' : 'L';
            const float mark = processor.updatePhaseAndDuration();
            ASSERT_TRUE (juce::exactlyEqual (mark, 0.0f) || juce::exactlyEqual (mark, 1.0f));
            if (juce::exactlyEqual (mark, 1.0f))
                marks.push_back (i);
        }

        EXPECT_EQ (segments, c.segments) << c.high << "/" << c.low;
        EXPECT_EQ (marks, c.marks) << c.high << "/" << c.low;
    }
}

TEST (Generator, Waveforms)
{
    Stelvane processor;
    // Index 0 gives a sine of phase times 2π, and 1 a square that flips from +1 to -1 at phase
    // 0.5. Index 2 gives a saw, 2·phase − 1 computed with fma. Any other index, such as 3 or -1,
    // gives 0 whatever the second argument is.
    EXPECT_EQ (processor.generateWaveform (0.0f, 0.0f, 0), 0.0f);
    EXPECT_EQ (processor.generateWaveform (0.25f, 0.0f, 0), std::sin (0.25f * 6.2831855f));
    EXPECT_EQ (processor.generateWaveform (0.4999f, 0.0f, 1), 1.0f);
    EXPECT_EQ (processor.generateWaveform (0.5f, 0.0f, 1), -1.0f);
    EXPECT_EQ (processor.generateWaveform (0.0f, 0.0f, 2), -1.0f);
    EXPECT_EQ (processor.generateWaveform (0.3f, 0.0f, 2), std::fma (0.3f, 2.0f, -1.0f));
    EXPECT_EQ (processor.generateWaveform (0.3f, 123.0f, 3), 0.0f);
    EXPECT_EQ (processor.generateWaveform (0.3f, 0.0f, -1), 0.0f);
}

TEST (Generator, PhaseStaysWithinACycleForAnyIncrement)
{
    // Increments of 1 or more: a tone at or above the sample rate.
    struct Case
    {
        double increment;
        double afterTwo;
    };
    // Phase keeps only the fractional part after each step. For example, 1.25 twice is 2.5, which
    // wraps to 0.5, and 20000 Hz at 8 kHz is 2.5 per step, so two steps give 5.0, which wraps to
    // 0.0.
    const Case cases[] = { { 0.75, 0.5 }, { 1.25, 0.5 }, { 2.5, 0.0 }, { 3.75, 0.5 }, { 20000.0 / 8000.0, 0.0 } };

    for (const auto& c : cases)
    {
        Stelvane processor;
        Access::phaseIncrement (processor) = c.increment;
        processor.updatePhaseAndDuration();
        processor.updatePhaseAndDuration();
        EXPECT_DOUBLE_EQ (Access::phase (processor), c.afterTwo) << c.increment;
    }
}

TEST_F (GeneratorBlocks, ToneStaysWithinItsGainAtLowSampleRates)
{
    // Frequency control at its top (20 kHz) against rates up to 20 kHz: two seconds of saw
    // at 0 dB never leave full scale.
    for (const double rate : { 8000.0, 11025.0, 16000.0, 19999.0, 20000.0 })
    {
        auto processor = makeProcessor (true, rate);
        setPlain (*processor, "frequency", 20000.0f);
        setPlain (*processor, "waveform", 2.0f);
        setPlain (*processor, "outputGainHigh", 0.0f);
        setPlain (*processor, "outputGainLow", -1.0f);

        juce::AudioBuffer<float> block (2, 500);
        float peak = 0.0f;
        // Blocks of 500 samples covering two seconds, for example 32 blocks at 8 kHz. A peak above
        // 1 would mean the saw left its range, that is, the phase left [0, 1).
        for (int b = 0; b < static_cast<int> (2.0 * rate) / 500; ++b)
        {
            process (*processor, block);
            peak = std::max (peak, block.getMagnitude (0, 500));
        }
        EXPECT_LE (peak, 1.0f) << rate << " Hz";
        EXPECT_GE (Access::phase (*processor), 0.0) << rate << " Hz";
        EXPECT_LT (Access::phase (*processor), 1.0) << rate << " Hz";
    }
}

TEST_F (GeneratorBlocks, ToneRunsOnAcrossBlocksAndAnalyzerBlocks)
{
    auto whole = makeProcessor (true);
    auto split = makeProcessor (true);
    setPlain (*whole, "waveform", 0.0f);
    setPlain (*split, "waveform", 0.0f);
    setPlain (*whole, "durationHigh", 50.0f);
    setPlain (*split, "durationHigh", 50.0f);

    juce::AudioBuffer<float> one (2, 3000);
    // whole plays 3000 samples in one block. split plays 1234 samples, then 256 in genMode 0, then
    // the rest. Sample-exact equality means the analyzer block neither advances nor resets the
    // tone.
    process (*whole, one);

    juce::AudioBuffer<float> first (2, 1234), analyzed (2, 256), second (2, 3000 - 1234);
    process (*split, first);
    setPlain (*split, "genMode", 0.0f);
    process (*split, analyzed);
    setPlain (*split, "genMode", 1.0f);
    process (*split, second);

    for (int i = 0; i < 3000; ++i)
    {
        const float expected = one.getSample (0, i);
        const float got = i < 1234 ? first.getSample (0, i) : second.getSample (0, i - 1234);
        ASSERT_EQ (got, expected) << "sample " << i;
    }
    EXPECT_EQ (Access::samplesInSegment (*split), Access::samplesInSegment (*whole));
    EXPECT_EQ (Access::phase (*split), Access::phase (*whole));
}

TEST_F (GeneratorBlocks, UnusableSampleRateGivesSilenceAndStandsStill)
{
    const double rates[] = { 0.0, -48000.0, 0.5, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };

    for (const double rate : rates)
    {
        Stelvane::resetReferenceChannel();
        auto processor = makeProcessor (true, rate);
        Access::phase (*processor) = 0.25;
        // Starts from a nonzero phase and segment position so that any reset or advance would
        // show.
        Access::samplesInSegment (*processor) = 7;

        juce::AudioBuffer<float> block (2, 128);
        // The input is filled with 0.7, so an all-zero result proves the output was overwritten.
        juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.7f, 128);
        juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.7f, 128);
        process (*processor, block);

        EXPECT_TRUE (testsupport::allZero (block)) << rate;
        EXPECT_EQ (Access::phase (*processor), 0.25) << rate;
        EXPECT_EQ (Access::samplesInSegment (*processor), 7) << rate;
        EXPECT_TRUE (Access::isHighSegment (*processor)) << rate;

        // The silent block is published like any other, so no older block is taken late.
        juce::AudioBuffer<float> reference (2, 128), trigger (1, 128);
        processor->readFromSharedBuffer (reference, Stelvane::sharedBuffer, trigger, Stelvane::sharedTriggerBuffer, 128);
        // After the read, the ready flag must be false and both buffers must be zeros.
        EXPECT_FALSE (Stelvane::freshDataReadyToBeUsed.load());
        EXPECT_TRUE (testsupport::allZero (reference)) << rate;
        EXPECT_TRUE (testsupport::allZero (trigger)) << rate;
    }
}

TEST_F (GeneratorBlocks, HugeSampleRateClampsSegmentLengths)
{
    // At this rate even one millisecond is far beyond int range, so both lengths must clamp to
    // INT_MAX and the samples must stay finite.
    auto processor = makeProcessor (true, 1.0e300);
    juce::AudioBuffer<float> block (2, 64);
    process (*processor, block);
    EXPECT_EQ (Access::highDurationSamples (*processor), std::numeric_limits<int>::max());
    EXPECT_EQ (Access::lowDurationSamples (*processor), std::numeric_limits<int>::max());
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
}

TEST_F (GeneratorBlocks, NaNParametersNeitherCrashNorStickInThePhase)
{
    auto processor = makeProcessor (true);
    setPlain (*processor, "waveform", 0.0f);
    // setValue takes normalised values, so the NaNs enter along the host path.
    for (const char* id : { "frequency", "durationHigh", "durationLow", "waveform" })
        processor->valueTreeState.getParameter (id)->setValue (std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> block (2, 256);
    process (*processor, block);
    EXPECT_TRUE (std::isfinite (Access::phase (*processor)));

    setPlain (*processor, "frequency", 10000.0f);
    setPlain (*processor, "waveform", 0.0f);
    process (*processor, block);
    // Valid values afterwards must give a nonzero, finite tone, which shows no NaN was left in the
    // phase.
    EXPECT_NE (block.getSample (0, 255), 0.0f);
    EXPECT_TRUE (std::isfinite (block.getSample (0, 255)));
}

TEST (Generator, SaturatingTruncate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Truncates toward zero, so -2.7 gives -2. NaN gives 0, and values past the int range, such as
    // 3.0e9 or infinity, clamp to the int limits.
    EXPECT_EQ (Stelvane::saturatingTruncate (240.9), 240);
    EXPECT_EQ (Stelvane::saturatingTruncate (-2.7), -2);
    EXPECT_EQ (Stelvane::saturatingTruncate (nan), 0);
    EXPECT_EQ (Stelvane::saturatingTruncate (inf), std::numeric_limits<int>::max());
    EXPECT_EQ (Stelvane::saturatingTruncate (-inf), std::numeric_limits<int>::min());
    EXPECT_EQ (Stelvane::saturatingTruncate (3.0e9), std::numeric_limits<int>::max());
}
