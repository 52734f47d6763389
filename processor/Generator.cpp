/*
 * Produces the test tone: a sine, square or saw that alternates between a high and a low segment,
 * each with its own length in ms and gain in dB. Each block first turns the parameters into a
 * phase increment and segment lengths in samples, then generates sample by sample. It writes the
 * same value to both outputs and, when beginPublishing grants a slot, copies the tone and a mark
 * channel into the shared reference buffers for the analyzers. Phase, segment position and the
 * high/low state persist across blocks.
 */
#include "Processor.h"

#include <cmath>
#include <limits>

int Stelvane::saturatingTruncate (double value) noexcept
{
    // Casting NaN or an out-of-range value to int is undefined, so these cases are handled before
    // the cast.
    if (std::isnan (value))
        return 0;
    if (value >= static_cast<double> (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double> (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int> (value);
}

int Stelvane::wholeMilliseconds (float value) noexcept
{
    // A host that hands values over normalised can deliver a whole number a rounding
    // error below itself (247 as 246.99998); that still means 247 ms.
    constexpr double tolerance = 0.001;
    const auto milliseconds = static_cast<double> (value);
    const double nearest = std::round (milliseconds);
    // Examples: 246.9995 gives 247, 246.5 gives 246, and -0.0004 gives 0.
    return saturatingTruncate (std::abs (milliseconds - nearest) <= tolerance ? nearest : milliseconds);
}

void Stelvane::processGeneratorMode (juce::AudioBuffer<float>&, int numSamples, float* channel0, float* channel1)
{
    const float waveformValue = getFloatKnobValue (waveform);
    const float highMilliseconds = getFloatKnobValue (durationHigh);
    const float lowMilliseconds = getFloatKnobValue (durationLow);
    const float highDecibels = getFloatKnobValue (outputGainHigh);
    const float lowDecibels = getFloatKnobValue (outputGainLow);

    const double highGain = decibelsToGain (static_cast<double> (highDecibels));
    const double lowGain = decibelsToGain (static_cast<double> (lowDecibels));

    const bool running = updateParameters (wholeMilliseconds (highMilliseconds), wholeMilliseconds (lowMilliseconds));

    // The block plays the same whether or not it is published; a slot of -1 only leaves the shared
    // buffers untouched.
    const int slot = beginPublishing (numSamples);
    float* shared0 = nullptr;
    float* shared1 = nullptr;
    float* sharedMarks = nullptr;
    if (slot >= 0)
    {
        shared0 = sharedBuffer[static_cast<std::size_t> (slot)].getWritePointer (0);
        shared1 = sharedBuffer[static_cast<std::size_t> (slot)].getWritePointer (1);
        sharedMarks = sharedTriggerBuffer[static_cast<std::size_t> (slot)].getWritePointer (0);
    }

    if (! running)
    {
        // No usable sample rate: silence, and the tone and its segments stand still.
        juce::FloatVectorOperations::clear (channel0, numSamples);
        juce::FloatVectorOperations::clear (channel1, numSamples);
        if (slot >= 0)
        {
            juce::FloatVectorOperations::clear (shared0, numSamples);
            juce::FloatVectorOperations::clear (shared1, numSamples);
            juce::FloatVectorOperations::clear (sharedMarks, numSamples);
            // The silent block is still published, so an analyzer reads a zero reference and no
            // marks.
            finishPublishing (slot, numSamples);
        }
        return;
    }

    // Truncated to an int: 0 is sine, 1 is square, 2 is saw, and any other number is silence.
    const int waveformNumber = saturatingTruncate (waveformValue);

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = generateWaveform (static_cast<float> (phase), 0.0f, waveformNumber);
        // The gain follows the segment state as it stood before this sample advances it.
        const float g = static_cast<float> (isHighSegment ? highGain : lowGain);
        const float s = w * g;

        channel0[i] = s;
        channel1[i] = s;

        // The mark stored with sample i reflects the segment state after that sample has advanced
        // it.
        const float m = updatePhaseAndDuration();

        if (slot >= 0)
        {
            shared0[i] = s;
            shared1[i] = s;
            sharedMarks[i] = m;
        }
    }

    if (slot >= 0)
        finishPublishing (slot, numSamples);
}

bool Stelvane::updateParameters (int highMilliseconds, int lowMilliseconds)
{
    const float frequencyValue = getFloatKnobValue (frequency);
    // The knob value goes through linearToExponential twice, with a rounding to float before each
    // further use.
    const double f1 = linearToExponential (static_cast<double> (frequencyValue), 20.0, 20000.0);
    const double f2 = linearToExponential (static_cast<double> (static_cast<float> (f1)), 20.0, 20000.0);

    const double r = currentSampleRate.load (std::memory_order_acquire);

    // Below 1 Hz the increment could leave the float range; no rate yet reads as 0.
    if (! std::isfinite (r) || r < 1.0)
        return false;

    // This is cycles per sample: 1 kHz at 48 kHz gives about 0.020833.
    phaseIncrement = static_cast<double> (static_cast<float> (f2)) / r;

    // A NaN parameter would otherwise stick in the phase for good.
    if (! std::isfinite (phaseIncrement))
        phaseIncrement = 0.0;

    // Negative lengths act as 0 (one sample), and so keep "length - 2" clear of overflow.
    highDurationSamples = std::max (0, saturatingTruncate ((static_cast<double> (highMilliseconds) * 0.001) * r));
    lowDurationSamples = std::max (0, saturatingTruncate ((static_cast<double> (lowMilliseconds) * 0.001) * r));
    return true;
}

float Stelvane::generateWaveform (float phaseValue, float, int waveformNumber)
{
    switch (waveformNumber)
    {
        // 6.2831855f is 2π in float, so a phase of 0..1 spans one sine cycle.
        case 0:  return std::sin (phaseValue * 6.2831855f);
        case 1:  return phaseValue < 0.5f ? 1.0f : -1.0f;
        // phase*2-1 maps phase 0..1 onto a saw rising from -1 to 1.
        case 2:  return std::fma (phaseValue, 2.0f, -1.0f);
        default: return 0.0f;
    }
}

float Stelvane::updatePhaseAndDuration()
{
    // An increment of 1 or more (a tone at or above the sample rate) needs more than one 1 taken off.
    const double sum = phase + phaseIncrement;
    // Example: 0.9 + 2.3 = 3.2 leaves 0.2, which taking off a single 1 would not.
    phase = sum < 1.0 ? sum : sum - std::floor (sum);

    ++samplesInSegment;

    if (isHighSegment)
    {
        // The count is at least 1 here, so a length of 0 or 1 still gives each segment exactly one
        // sample.
        if (samplesInSegment >= highDurationSamples)
        {
            samplesInSegment = 0;
            isHighSegment = false;
        }
    }
    else if (samplesInSegment >= lowDurationSamples)
    {
        samplesInSegment = 0;
        isHighSegment = true;
    }

    // For a low length of 100 the mark falls where the count reaches 98, two samples before the
    // switch to high. For a length of 2 it falls on the sample that enters low. A length of 0 or 1
    // asks for -2 or -1, which the count never reaches, so no mark falls.
    return (! isHighSegment && samplesInSegment == lowDurationSamples - 2) ? 1.0f : 0.0f;
}
