#include "Processor.h"

#include "WindowSort.h"

#include "common/RealtimeAllowance.h"

#include <algorithm>
#include <cmath>
#include <new>

static_assert (Stelvane::maxWindow <= WindowSort::maxCount, "every window must fit the sort");

namespace
{
float ratio (float input, float reference)
{
    return std::abs (reference) < 0.01f ? 0.0f : std::abs (input / reference);
}
} // namespace

void Stelvane::processAnalyzerMode (juce::AudioBuffer<float>&, int numSamples, float* channel0, float* channel1)
{
    juce::AudioBuffer<float> reference, trigger;
    bool allocated = false;

    {
        // The reference and marks of this block, fresh for every block; when memory runs out,
        // also the exception that says so, which lives until the end of its handler.
        STELVANE_ALLOW_ALLOCATION;
        try
        {
            if (takeSimulatedAllocationFailure())
                throw std::bad_alloc();
            reference = juce::AudioBuffer<float> (2, numSamples);
            trigger = juce::AudioBuffer<float> (1, numSamples);
            allocated = true;
        }
        catch (const std::bad_alloc&)
        {
            reference = juce::AudioBuffer<float>();
        }
    }

    // Out of memory: this block measures nothing, and a waiting reference stays for the next one.
    if (! allocated)
        return;

    readFromSharedBuffer (reference, sharedBuffer, trigger, sharedTriggerBuffer, numSamples);

    const int window = std::max (1, std::min (maxWindow, truncateToInt (getFloatKnobValue (xZoomFactor))));

    processAudioAnalysis (numSamples, channel0, channel1, reference.getReadPointer (0), reference.getReadPointer (1),
                          trigger.getReadPointer (0), window);

    // Frees the block's buffers.
    STELVANE_ALLOW_ALLOCATION;
    reference = juce::AudioBuffer<float>();
    trigger = juce::AudioBuffer<float>();
}

void Stelvane::processAudioAnalysis (int numSamples, const float* input0, const float* input1,
                                     const float* reference0, const float* reference1, const float* trigger, int window)
{
    const int len = captureLength.load (std::memory_order_acquire);
    if (numSamples < 1)
        return;

    // Sign-extended, so a negative length counts as larger than any index.
    const auto length = static_cast<std::size_t> (static_cast<std::ptrdiff_t> (len));

    // The window slot of sample i is i % window, counted along instead of divided for.
    jassert (window >= 1 && window <= maxWindow);
    int nextSlot = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const int slot = nextSlot;
        nextSlot = nextSlot + 1 == window ? 0 : nextSlot + 1;

        if (! capturing && trigger[i] > 0.5f)
        {
            captureIndex = 0;
            capturing = true;
        }

        if (captureIndex >= length)
        {
            capturing = false;
            continue;
        }

        const auto s = static_cast<std::size_t> (slot);
        leftWindow[s] = ratio (input0[i], reference0[i]);
        rightWindow[s] = ratio (input1[i], reference1[i]);

        if (s != 0)
            continue;

        processAccumulatedSamples (window, len);
    }
}

void Stelvane::processAccumulatedSamples (int window, int length)
{
    float left = leftWindow[0];
    float right = rightWindow[0];

    if (window >= 3)
    {
        WindowSort::sort (leftWindow.data(), window);
        WindowSort::sort (rightWindow.data(), window);
        left = leftWindow[static_cast<std::size_t> (window / 2)];
        right = rightWindow[static_cast<std::size_t> (window / 2)];
    }
    else if (window == 2)
    {
        left = leftWindow[0] < leftWindow[1] ? leftWindow[1] : leftWindow[0];
        right = rightWindow[0] < rightWindow[1] ? rightWindow[1] : rightWindow[0];
    }

    if (captureIndex <= static_cast<std::size_t> (captureSize - 1))
    {
        leftCapture[captureIndex].store (left, std::memory_order_release);
        rightCapture[captureIndex].store (right, std::memory_order_release);
    }

    captureIndex = captureIndex + 1 > static_cast<std::size_t> (captureSize - 1) ? 0 : captureIndex + 1;

    if (captureIndex >= static_cast<std::size_t> (static_cast<std::ptrdiff_t> (length)))
        capturing = false;
}
