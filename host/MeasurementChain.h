#pragma once

#include "ChainSettings.h"
#include "ExpectedCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Runs generator -> processor under test -> analyzer block by block on audio threads,
// while the calling (message) thread keeps dispatching messages.
namespace measure
{
struct ChainResult
{
    long long blocks = 0;
    long long samples = 0;
    double wallSeconds = 0.0;
};

// All processors must be prepared with the settings' rate and block size. When given, expected
// gets every cycle's tone and analyzer input on the audio thread that made them.
ChainResult runChain (juce::AudioProcessor& generator, juce::AudioProcessor* underTest,
                      juce::AudioProcessor& analyzer, const ChainSettings& settings,
                      ExpectedCapture* expected = nullptr);

// One block of silence through a processor, e.g. to let it take up parameter changes.
void processSilence (juce::AudioProcessor& processor, int blockSize);
} // namespace measure
