/*
 * Implements the shared test helpers: setting a parameter by its plain value, building a prepared
 * processor in a chosen mode, and checking a buffer for silence.
 */
#include "TestSupport.h"

namespace testsupport
{
void setPlain (Stelvane& processor, juce::StringRef id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    jassert (parameter != nullptr);
    // Converting to the normalised range first means the value goes through the parameter's own
    // range and snapping, as a host edit would.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::unique_ptr<Stelvane> makeProcessor (bool generator, double sampleRate, int blockSize)
{
    auto processor = std::make_unique<Stelvane>();
    processor->prepareToPlay (sampleRate, blockSize);
    setPlain (*processor, "genMode", generator ? 1.0f : 0.0f);
    return processor;
}

bool allZero (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! juce::exactlyEqual (buffer.getSample (c, i), 0.0f))
                return false;
    // A buffer with no channels or no samples also counts as all zero.
    return true;
}
} // namespace testsupport
