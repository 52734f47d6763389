/*
 * Checks a Stelvane processor on its own, with no host around it. The tests cover its state when
 * new, its answers to the host about name, programs, MIDI and buses, and which bus layouts it
 * accepts. They also check that blocks too small to process are zeroed without moving any state,
 * that the peak meter only rises, and that prepareToPlay changes only the sample rate.
 * StelvaneTestAccess reads members of the processor that the tests check directly.
 */
#include "processor/Processor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testsupport::allZero;
using testsupport::setPlain;

// Static readers for the parameter pointer table, the segment flag, the phase and the sample count
// within the current segment, so tests can inspect them after calls.
class StelvaneTestAccess
{
public:
    static const std::vector<juce::RangedAudioParameter*>& pointers (const Stelvane& p) { return p.parameterPointers; }
    static bool isHighSegment (const Stelvane& p) { return p.isHighSegment; }
    static double phase (const Stelvane& p) { return p.phase; }
    static int samplesInSegment (const Stelvane& p) { return p.samplesInSegment; }
};

namespace
{
// Every sample of every channel is set to value; with zero channels the loop does not run and the
// buffer comes back with no channels.
juce::AudioBuffer<float> filled (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}
} // namespace

TEST (ProcessorCore, FreshProcessor)
{
    Stelvane processor;

    for (int k = 0; k < Stelvane::captureSize; ++k)
    {
        ASSERT_EQ (processor.leftCapture[static_cast<std::size_t> (k)].load(), 0.0f);
        ASSERT_EQ (processor.rightCapture[static_cast<std::size_t> (k)].load(), 0.0f);
    }
    EXPECT_EQ (processor.peakLevel.load(), 0.0f);
    EXPECT_EQ (processor.editorWidth.load(), 0);
    EXPECT_EQ (processor.editorHeight.load(), 0);
    EXPECT_TRUE (StelvaneTestAccess::isHighSegment (processor));

    const auto& pointers = StelvaneTestAccess::pointers (processor);
    // The table has 11 slots, and index 10 is checked for null below, so the loop over
    // numParameters only agrees with that check while numParameters is at most 10.
    ASSERT_EQ (pointers.size(), 11u);
    for (int p = 0; p < numParameters; ++p)
    {
        ASSERT_NE (pointers[static_cast<std::size_t> (p)], nullptr);
        // Each slot's ID is compared with the identifier queryParameter gives for the same enum
        // value, so the table must follow the ParameterNames order.
        EXPECT_EQ (pointers[static_cast<std::size_t> (p)]->getParameterID(),
                   juce::String (queryParameter (static_cast<ParameterNames> (p), {}).identifier));
    }
    EXPECT_EQ (pointers[10], nullptr);
}

TEST (ProcessorCore, AnswersToTheHost)
{
    Stelvane processor;
    EXPECT_EQ (processor.getName(), "Stelvane");
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (7), "");
    // Switching to program 3 and renaming program 0 are both expected to be ignored, leaving
    // program 0 current with an empty name.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "name");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");

    const auto* bus = processor.getBus (true, 0);
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorCore, BusLayoutsDependOnTheMainOutputOnly)
{
    Stelvane processor;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };

    // Only the output decides: a mono or stereo output passes with any input, even 5.1, while a
    // 5.1 or disabled output fails even with a stereo input.
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::mono(), true },
                           Case { Set::stereo(), Set::mono(), true }, Case { Set::create5point1(), Set::stereo(), true },
                           Case { Set::stereo(), Set::create5point1(), false }, Case { Set::stereo(), Set::disabled(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // A layout with an input bus but no output bus at all is also rejected.
    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noOutput));
}

TEST (ProcessorCore, BlocksTooSmallAreClearedInBothModesAndChangeNothing)
{
    for (const float mode : { 0.0f, 1.0f })
    {
        Stelvane processor;
        processor.prepareToPlay (48000.0, 512);
        setPlain (processor, "genMode", mode);
        processor.peakLevel.store (0.25f);

        struct Shape
        {
            int channels, samples;
        };
        // Each shape has one sample, one channel or no channels, and each must come out all zero;
        // peak, phase and samplesInSegment checked afterwards show none of them was processed.
        for (const auto& shape : { Shape { 2, 1 }, Shape { 8, 1 }, Shape { 1, 512 }, Shape { 1, 1 }, Shape { 0, 64 } })
        {
            auto buffer = filled (shape.channels, shape.samples, 0.9f);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            EXPECT_TRUE (allZero (buffer)) << shape.channels << "x" << shape.samples << " mode " << mode;
        }

        EXPECT_EQ (processor.peakLevel.load(), 0.25f);
        EXPECT_EQ (StelvaneTestAccess::phase (processor), 0.0);
        EXPECT_EQ (StelvaneTestAccess::samplesInSegment (processor), 0);
    }
}

TEST (ProcessorCore, PeakMeterRisesToTheAbsolutePeakOnly)
{
    Stelvane processor;
    float samples[] = { -0.8f, 0.3f, 0.1f, -0.2f };

    struct Case
    {
        float before, after;
    };
    // The absolute peak of the samples is 0.8, from -0.8; the meter only rises, so 0.0 and 0.79
    // become 0.8, 0.8 stays, and 0.9 is kept.
    for (const auto& c : { Case { 0.0f, 0.8f }, Case { 0.79f, 0.8f }, Case { 0.8f, 0.8f }, Case { 0.9f, 0.9f } })
    {
        processor.peakLevel.store (c.before);
        processor.updatePeakMeter (samples, 4);
        EXPECT_EQ (processor.peakLevel.load(), c.after) << c.before;
    }

    float positive[] = { 0.1f, 0.6f };
    processor.peakLevel.store (0.0f);
    processor.updatePeakMeter (positive, 2);
    EXPECT_EQ (processor.peakLevel.load(), 0.6f);

    // Samples that are all NaN must leave the stored peak of 0.5 unchanged.
    float notANumber[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    processor.peakLevel.store (0.5f);
    processor.updatePeakMeter (notANumber, 2);
    EXPECT_EQ (processor.peakLevel.load(), 0.5f);
}

TEST (ProcessorCore, PrepareToPlayChangesOnlyTheSampleRate)
{
    Stelvane processor;
    processor.leftCapture[5].store (0.7f);
    processor.peakLevel.store (0.3f);
    processor.editorWidth.store (900);

    // After two calls with different rates, only currentSampleRate follows the last one; the
    // capture point, meter, editor width, captureLength of 1600 and zero phase are all expected
    // unchanged.
    processor.prepareToPlay (48000.0, 512);
    processor.prepareToPlay (96000.0, 64);

    EXPECT_EQ (processor.currentSampleRate.load(), 96000.0);
    EXPECT_EQ (processor.leftCapture[5].load(), 0.7f);
    EXPECT_EQ (processor.peakLevel.load(), 0.3f);
    EXPECT_EQ (processor.editorWidth.load(), 900);
    EXPECT_EQ (processor.captureLength.load(), 1600);
    EXPECT_EQ (StelvaneTestAccess::phase (processor), 0.0);
}

TEST (ProcessorCore, AnalyzerModePassesAudioThroughAndTakesItsPeak)
{
    Stelvane processor;
    processor.prepareToPlay (48000.0, 64);
    auto buffer = filled (2, 64, -0.4f);
    buffer.setSample (0, 10, 0.6f);
    buffer.setSample (1, 11, 0.95f); // channel 1 does not feed the meter

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Audio is expected to pass through unchanged, and the peak is 0.6 from channel 0, above the
    // 0.4 magnitude of the other samples.
    EXPECT_EQ (buffer.getSample (0, 10), 0.6f);
    EXPECT_EQ (buffer.getSample (0, 0), -0.4f);
    EXPECT_EQ (buffer.getSample (1, 11), 0.95f);
    EXPECT_EQ (processor.peakLevel.load(), 0.6f);
}
