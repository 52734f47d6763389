#pragma once

#include "ExpectedCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Runs generator -> processor under test -> analyzer block by block on audio threads,
// while the calling (message) thread keeps dispatching messages.
namespace measure
{
struct ChainSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = 3.0;
    int threads = 1;
    bool varyBlockSize = false;   // each cycle a different size from 1 to blockSize, as some hosts do
    int bypassEvery = 0;          // every Nth cycle the analyzer runs bypassed (0: never)
    bool analyzerStartsBypassed = false;   // its bypass switch is on until a bypassed cycle ends

    // Given every cycle's tone and analyzer input on the audio thread that made them.
    ExpectedCapture* expected = nullptr;
};

struct ChainResult
{
    long long blocks = 0;
    long long samples = 0;
    double wallSeconds = 0.0;
};

// All processors must be prepared with the settings' rate and block size.
ChainResult runChain (juce::AudioProcessor& generator, juce::AudioProcessor* underTest,
                      juce::AudioProcessor& analyzer, const ChainSettings& settings);

// One block of silence through a processor, e.g. to let it take up parameter changes.
void processSilence (juce::AudioProcessor& processor, int blockSize);
} // namespace measure
