#include "ExpectedCapture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace measure
{
namespace
{
float ratio (float input, float reference)
{
    return std::abs (reference) < 0.01f ? 0.0f : std::abs (input / reference);
}
} // namespace

ExpectedCapture::ExpectedCapture (const Settings& settings)
    : highSamples (settings.highSamples),
      lowSamples (settings.lowSamples),
      window (std::clamp (settings.window, 1, maxWindow)),
      length (std::clamp (settings.captureLength, 0, captureSize))
{
}

int ExpectedCapture::segmentSamples (double milliseconds, double sampleRate)
{
    // A value within a thousandth of a ms of a whole number (VST3 hands values over
    // normalised, with float rounding) plays that many ms; other values are cut to whole ms.
    const double whole = std::round (milliseconds);
    const double ms = std::abs (milliseconds - whole) <= 0.001 ? whole : std::trunc (milliseconds);
    const double samples = std::trunc ((ms * 0.001) * sampleRate);

    if (! (samples > 0.0))
        return 0;

    return samples < (double) std::numeric_limits<int>::max() ? (int) samples : std::numeric_limits<int>::max();
}

bool ExpectedCapture::nextSampleIsMarked() noexcept
{
    // The generator's count: a mark falls three samples before each step from low to high.
    ++samplesInSegment;

    if (high)
    {
        if (samplesInSegment >= highSamples)
        {
            samplesInSegment = 0;
            high = false;
        }
    }
    else if (samplesInSegment >= lowSamples)
    {
        samplesInSegment = 0;
        high = true;
    }

    return ! high && samplesInSegment == lowSamples - 2;
}

float ExpectedCapture::pointOf (const std::array<float, maxWindow>& ratios) const noexcept
{
    // Element window / 2 of the window's ratios in ascending order: the median, the upper one
    // for an even window. Not-a-number counts as the largest.
    std::array<float, maxWindow> sorted = ratios;
    const auto end = sorted.begin() + window;
    const auto middle = sorted.begin() + window / 2;
    std::nth_element (sorted.begin(), middle, end, [] (float a, float b)
    { return std::isnan (b) ? ! std::isnan (a) : a < b; });
    return *middle;
}

void ExpectedCapture::addBlock (const float* const* tone, const float* const* input, int numSamples,
                                bool analyzerRuns) noexcept
{
    // The plug-in clears a block of fewer than two samples: neither instance moves on in it.
    if (numSamples < 2)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const bool marked = nextSampleIsMarked();

        if (! analyzerRuns)
            continue;

        // The window always holds the latest ratios, and its slots run on across blocks.
        const auto s = (std::size_t) slot;
        leftRatios[s] = ratio (input[0][i], tone[0][i]);
        rightRatios[s] = ratio (input[1][i], tone[1][i]);

        // A mark starts a capture unless one that a mark started is running. The analyzer
        // also records from its first block on, until its capture is full or a mark comes.
        if (! markedCaptureRuns && marked)
        {
            markedCaptureRuns = true;
            index = 0;
        }

        if (slot == 0 && index < length)
        {
            leftCapture[(std::size_t) index] = pointOf (leftRatios);
            rightCapture[(std::size_t) index] = pointOf (rightRatios);
            ++index;
        }

        markedCaptureRuns = markedCaptureRuns && index < length;

        slot = slot + 1 == window ? 0 : slot + 1;
    }
}
} // namespace measure
