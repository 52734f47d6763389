#pragma once

#include "processor/Processor.h"

#include <memory>

// Helpers that every test program and the benchmarks share. No test framework in here,
// so the benchmarks can link them too.
namespace testsupport
{
// Sets a parameter to a plain value through its normalised range, as a host does.
void setPlain (Stelvane& processor, juce::StringRef id, float value);

// A processor prepared at the given rate and put into generator or analyzer mode.
std::unique_ptr<Stelvane> makeProcessor (bool generator, double sampleRate = 48000.0, int blockSize = 512);

bool allZero (const juce::AudioBuffer<float>& buffer);
} // namespace testsupport
