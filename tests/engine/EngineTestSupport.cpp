#include "EngineTestSupport.h"

#include <cstring>

namespace enginetest
{
void setPlain (Stelvane& processor, const char* id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::unique_ptr<Stelvane> makeProcessor (bool generator, double sampleRate, int blockSize)
{
    auto processor = std::make_unique<Stelvane>();
    processor->prepareToPlay (sampleRate, blockSize);
    setPlain (*processor, "genMode", generator ? 1.0f : 0.0f);
    return processor;
}

void process (Stelvane& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

bool allZero (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! juce::exactlyEqual (buffer.getSample (c, i), 0.0f))
                return false;
    return true;
}

std::uint64_t fingerprint (const float* samples, int numSamples, std::uint64_t seed)
{
    auto hash = seed;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, samples + i, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}
} // namespace enginetest
