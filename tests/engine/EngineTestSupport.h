#pragma once

#include "processor/Processor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Reaches the engine's private state; shared by every source of one test program.
class StelvaneTestAccess
{
public:
    static double& phase (Stelvane& p) { return p.phase; }
    static double& phaseIncrement (Stelvane& p) { return p.phaseIncrement; }
    static int& highDurationSamples (Stelvane& p) { return p.highDurationSamples; }
    static int& lowDurationSamples (Stelvane& p) { return p.lowDurationSamples; }
    static int& samplesInSegment (Stelvane& p) { return p.samplesInSegment; }
    static bool& isHighSegment (Stelvane& p) { return p.isHighSegment; }

    static std::size_t& captureIndex (Stelvane& p) { return p.captureIndex; }
    static bool& capturing (Stelvane& p) { return p.capturing; }
    static std::array<float, Stelvane::maxWindow + 1>& leftWindow (Stelvane& p) { return p.leftWindow; }
    static std::array<float, Stelvane::maxWindow + 1>& rightWindow (Stelvane& p) { return p.rightWindow; }
};

namespace enginetest
{
// Runs one block through processBlock.
void process (Stelvane& processor, juce::AudioBuffer<float>& buffer);

// The channel is process-wide: every test starts from, and leaves, a channel as at load time.
class ChannelTest : public ::testing::Test
{
protected:
    void SetUp() override { Stelvane::resetReferenceChannel(); }
    void TearDown() override { Stelvane::resetReferenceChannel(); }
};

// 64-bit FNV-1a over the bits of the samples.
std::uint64_t fingerprint (const float* samples, int numSamples, std::uint64_t seed = 14695981039346656037ull);
} // namespace enginetest
