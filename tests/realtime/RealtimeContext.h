#pragma once

#include "processor/Processor.h"

// processBlock as a host's audio thread calls it, inside the realtime sanitizer's real-time
// context: an allocation, lock or blocking call below it that is not marked as required
// ends the program with the sanitizer's report and a stack.
void processInRealtimeContext (Stelvane& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
    [[clang::nonblocking]];
