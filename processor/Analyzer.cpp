#include "Processor.h"

#include "WindowSort.h"

#include "common/RealtimeAllowance.h"

#include <algorithm>
#include <cmath>
#include <new>

static_assert (Stelvane::maxWindow <= WindowSort::maxCount, "every window must fit the sort");
static_assert ((Stelvane::maxWindow & (Stelvane::maxWindow - 1)) == 0, "the ratio ring wraps with its counter");

namespace
{
float ratio (float input, float reference)
{
    return std::abs (reference) < 0.01f ? 0.0f : std::abs (input / reference);
}

// Sign-extended, so a negative length counts as larger than any index; and no capture
// records more points than the arrays hold.
std::size_t pointsToRecord (int length) noexcept
{
    const auto requested = static_cast<std::size_t> (static_cast<std::ptrdiff_t> (length));
    return std::min (requested, static_cast<std::size_t> (Stelvane::captureSize));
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

    const int window = std::max (1, std::min (maxWindow, saturatingTruncate (getFloatKnobValue (xZoomFactor))));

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

    const auto length = pointsToRecord (len);

    jassert (window >= 1 && window <= maxWindow);
    // A new window width starts a fresh window on this block's first sample; its point still
    // takes the latest ratios, whatever width gathered them.
    if (window != lastWindow)
    {
        lastWindow = window;
        windowSlot = 0;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (! capturing && trigger[i] > 0.5f)
        {
            captureIndex = 0;
            capturing = true;
        }

        const bool recording = captureIndex < length;
        if (! recording)
            capturing = false;

        const auto newest = static_cast<std::size_t> (ratioCount % maxWindow);
        leftRatios[newest] = ratio (input0[i], reference0[i]);
        rightRatios[newest] = ratio (input1[i], reference1[i]);
        ++ratioCount;

        const int slot = windowSlot;
        windowSlot = windowSlot + 1 == window ? 0 : windowSlot + 1;

        if (slot != 0 || ! recording)
            continue;

        gatherWindow (window);
        processAccumulatedSamples (window, len);
    }
}

void Stelvane::gatherWindow (int window) noexcept
{
    const auto newest = ratioCount - 1u;
    leftWindow[0] = leftRatios[newest % maxWindow];
    rightWindow[0] = rightRatios[newest % maxWindow];

    const auto oldest = newest - static_cast<std::uint32_t> (window);
    for (int s = 1; s < window; ++s)
    {
        const auto k = static_cast<std::size_t> ((oldest + static_cast<std::uint32_t> (s)) % maxWindow);
        leftWindow[static_cast<std::size_t> (s)] = leftRatios[k];
        rightWindow[static_cast<std::size_t> (s)] = rightRatios[k];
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

    if (captureIndex < static_cast<std::size_t> (captureSize))
    {
        leftCapture[captureIndex].store (left, std::memory_order_release);
        rightCapture[captureIndex].store (right, std::memory_order_release);
        ++captureIndex;
    }

    if (captureIndex >= pointsToRecord (length))
        capturing = false;
}
