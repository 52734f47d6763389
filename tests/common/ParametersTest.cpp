/*
 * Checks the processor's parameter list against a table of expected identifiers, types, ranges,
 * defaults and version hints. It then checks that float parameters map linearly, that integer ones
 * snap to whole steps, and that two processors keep separate values. The fixture builds a fresh
 * processor for each test. The table is indexed in the same order as getParameters(), so
 * reordering parameter creation means reordering the table.
 */
#include "common/Parameters.h"
#include "processor/Processor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// One row per parameter. isInt chooses between two sets of checks: an integer parameter whose
// label is its identifier, or a float parameter with an empty label, no interval and skew 1.
struct Expected
{
    const char* identifier;
    bool isInt;
    float minimum, maximum, defaultValue;
    int versionHint;
};

// In creation order: the processor's parameter list follows it, the version hints follow the enumeration.
const Expected layout[] = {
    { "xZoomFactor", true, 1.0f, 64.0f, 8.0f, 1 },
    { "yZoomFactor", false, 0.1f, 3.0f, 0.8f, 2 },
    { "yOffset", false, 1.0f, 10.0f, 10.0f, 3 },
    { "outputGainHigh", false, -20.0f, 0.0f, -6.0f, 5 },
    { "outputGainLow", false, -40.0f, -1.0f, -20.0f, 6 },
    { "durationHigh", false, 50.0f, 3000.0f, 240.0f, 7 },
    { "durationLow", false, 50.0f, 4000.0f, 240.0f, 8 },
    { "frequency", false, 20.0f, 20000.0f, 10000.0f, 9 },
    { "genMode", true, 0.0f, 1.0f, 0.0f, 4 },
    { "waveform", true, 0.0f, 2.0f, 1.0f, 10 },
};
} // namespace

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // A new processor per test, so a value set in one test never carries into another.
    Stelvane processor;
};

TEST_F (ParameterLayoutTest, TenParametersInCreationOrderWithTheirHintsNamesAndRanges)
{
    const auto& parameters = processor.getParameters();
    // Stops here if the count differs, because the loop below reads layout by parameter index.
    ASSERT_EQ (parameters.size(), 10);

    std::set<int> hints;
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = layout[index];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (expected.identifier);

        EXPECT_EQ (ranged->getParameterID(), expected.identifier);
        // Display names equal identifiers: getName with a 100-character limit must return the
        // whole identifier.
        EXPECT_EQ (ranged->getName (100), expected.identifier);
        EXPECT_EQ (ranged->getVersionHint(), expected.versionHint);
        hints.insert (ranged->getVersionHint());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, expected.minimum);
        EXPECT_EQ (range.end, expected.maximum);
        // Passing numParameters as the enumerator makes queryParameter resolve the parameter from
        // the identifier, so the default is read through the processor's own knob lookup rather
        // than through the parameter object.
        EXPECT_EQ (processor.getFloatKnobValue (queryParameter (numParameters, expected.identifier).parameter),
                   expected.defaultValue);

        if (expected.isInt)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr);
            EXPECT_EQ (ranged->getLabel(), expected.identifier);
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
            EXPECT_EQ (ranged->getLabel(), "");
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_EQ (range.skew, 1.0f);
        }
    }

    // Ten distinct hints whose smallest is 1 and largest is 10 can only be exactly 1 to 10, with
    // no gap and no duplicate.
    EXPECT_EQ (hints.size(), 10u);
    EXPECT_EQ (*hints.begin(), 1);
    EXPECT_EQ (*hints.rbegin(), 10);
}

TEST_F (ParameterLayoutTest, FloatParametersAreContinuousAndLinear)
{
    auto* duration = processor.valueTreeState.getParameter ("durationHigh");
    // The value is set through its normalised form, so reading back 123.4 shows that a float range
    // neither snaps nor loses the value on the round trip.
    duration->setValueNotifyingHost (duration->convertTo0to1 (123.4f));
    EXPECT_FLOAT_EQ (processor.getFloatKnobValue (durationHigh), 123.4f);

    auto* frequencyParameter = processor.valueTreeState.getParameter ("frequency");
    // On a linear 20 to 20000 range the midpoint (20 + 20000) / 2 = 10010 must map to 0.5, so the
    // default of 10000 sits just below it.
    EXPECT_FLOAT_EQ (frequencyParameter->convertTo0to1 (10010.0f), 0.5f);
    EXPECT_LT (frequencyParameter->getDefaultValue(), 0.5f);
}

TEST_F (ParameterLayoutTest, IntegerParametersMoveInWholeSteps)
{
    auto* mode = processor.valueTreeState.getParameter ("genMode");
    auto* wave = processor.valueTreeState.getParameter ("waveform");
    EXPECT_EQ (mode->getNumSteps(), 2);
    EXPECT_EQ (wave->getNumSteps(), 3);

    // 1.6 on the range 0 to 2 normalises to 0.8, and the integer parameter settles on the nearest
    // whole value, 2.
    wave->setValueNotifyingHost (wave->convertTo0to1 (1.6f));
    EXPECT_EQ (processor.getFloatKnobValue (waveform), 2.0f);
}

TEST (ParameterLayout, TwoProcessorsOwnSeparateParameters)
{
    Stelvane first, second;
    auto* gain = first.valueTreeState.getParameter ("outputGainHigh");
    // Setting -12 on the first processor must leave the second at its default -6.
    gain->setValueNotifyingHost (gain->convertTo0to1 (-12.0f));
    EXPECT_FLOAT_EQ (first.getFloatKnobValue (outputGainHigh), -12.0f);
    EXPECT_FLOAT_EQ (second.getFloatKnobValue (outputGainHigh), -6.0f);
}
