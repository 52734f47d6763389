/*
 * Builds the plug-in's parameter list. Each helper takes a parameter's identifier and display name
 * from queryParameter and sets its version hint to the enumerator value plus one;
 * createParameterLayout then creates the ten parameters, each with its range and default, in a
 * fixed order that differs from the enumerator order.
 */
#include "Parameters.h"

#include "processor/Processor.h"

#include <vector>

std::unique_ptr<juce::RangedAudioParameter> newFloatParam (ParameterNames parameter, float minimum, float maximum, float defaultValue)
{
    const auto query = queryParameter (parameter, {});
    const juce::ParameterID id { juce::String (query.identifier), static_cast<int> (parameter) + 1 };
    // A linear range: interval 0 makes it continuous and skew 1 leaves it unskewed.
    const juce::NormalisableRange<float> range { minimum, maximum, 0.0f, 1.0f, false };

    return std::make_unique<juce::AudioParameterFloat> (id, juce::String (query.displayName), range, defaultValue,
                                                        juce::AudioParameterFloatAttributes {});
}

std::unique_ptr<juce::RangedAudioParameter> newIntParam (ParameterNames parameter, int minimum, int maximum, int defaultValue)
{
    const auto query = queryParameter (parameter, {});
    const juce::ParameterID id { juce::String (query.identifier), static_cast<int> (parameter) + 1 };

    // Unlike newFloatParam, the shown name is the identifier and the display name goes in as the
    // label.
    return std::make_unique<juce::AudioParameterInt> (id, juce::String (query.identifier), minimum, maximum, defaultValue,
                                                      juce::AudioParameterIntAttributes {}.withLabel (juce::String (query.displayName)));
}

juce::AudioProcessorValueTreeState::ParameterLayout Stelvane::createParameterLayout()
{
    // Creation order is not enumerator order: "genMode" comes ninth, yet keeps version hint 4.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    // clang-format off
    parameters.push_back (newIntParam   (xZoomFactor,    1,       64,       8));
    // Floats run from their minimum to their maximum and start at the default, e.g. yZoomFactor
    // spans 0.1 to 3 and starts at 0.8.
    parameters.push_back (newFloatParam (yZoomFactor,    0.1f,    3.0f,     0.8f));
    parameters.push_back (newFloatParam (yOffset,        1.0f,    10.0f,    10.0f));
    parameters.push_back (newFloatParam (outputGainHigh, -20.0f,  0.0f,     -6.0f));
    parameters.push_back (newFloatParam (outputGainLow,  -40.0f,  -1.0f,    -20.0f));
    parameters.push_back (newFloatParam (durationHigh,   50.0f,   3000.0f,  240.0f));
    parameters.push_back (newFloatParam (durationLow,    50.0f,   4000.0f,  240.0f));
    parameters.push_back (newFloatParam (frequency,      20.0f,   20000.0f, 10000.0f));
    parameters.push_back (newIntParam   (genMode,        0,       1,        0));
    parameters.push_back (newIntParam   (waveform,       0,       2,        1));
    // clang-format on

    return { parameters.begin(), parameters.end() };
}
