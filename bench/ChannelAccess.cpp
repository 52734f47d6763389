#include "ChannelAccess.h"

#include "processor/Processor.h"

namespace bench
{
void publishReference (const float* left, const float* right, const float* marks, int numSamples)
{
    Stelvane::publishToSharedBuffer (left, right, marks, numSamples);
}

void resetChannel()
{
    Stelvane::resetReferenceChannel();
}

void drainChannel (Stelvane& analyzer, int numSamples)
{
    juce::AudioBuffer<float> reference (2, numSamples), trigger (1, numSamples);
    analyzer.readFromSharedBuffer (reference, Stelvane::sharedBuffer, trigger, Stelvane::sharedTriggerBuffer, numSamples);
}

void rearmReference (int numSamples)
{
    // A free slot is claimed lowest first: on an idle channel that is the slot that held the
    // block taken last, and it still holds its samples.
    const int slot = Stelvane::beginPublishing (numSamples);
    if (slot >= 0)
        Stelvane::finishPublishing (slot, numSamples);
}
} // namespace bench
