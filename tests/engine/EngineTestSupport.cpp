/*
 * Two helpers for the engine tests. One runs a single processBlock call with an empty MIDI buffer.
 * The other hashes float samples byte by byte through their bit patterns, so two prints are equal
 * only when the samples are bit-identical.
 */
#include "EngineTestSupport.h"

#include <cstring>

namespace enginetest
{
void process (Stelvane& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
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
            // Each sample's four bytes are taken lowest first, with an xor and then a multiply per
            // byte, so 0.0f and -0.0f hash differently.
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}
} // namespace enginetest
