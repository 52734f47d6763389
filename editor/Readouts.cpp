/*
 * Turns the sample rate, knob values and window length into read-out texts, guarding against NaN
 * and against values beyond the int range.
 */
#include "Readouts.h"

#include <cmath>

std::optional<int> truncatedIfInRange (double value)
{
    // NaN fails both comparisons, and the bounds admit exactly the values whose truncation fits an
    // int.
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<int> (value);

    return std::nullopt;
}

std::optional<int> windowLengthMs (double sampleRate, double samplesPerPoint, int displayWidth)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return std::nullopt;

    // The window length is seconds per point times the width. For example, 48000 Hz, 10 samples
    // per point and 1600 columns give 333 ms.
    const auto reciprocal = static_cast<float> (1.0 / (sampleRate / samplesPerPoint));
    const float length = (static_cast<float> (displayWidth) * reciprocal) * 1000.0f;
    return truncatedIfInRange (static_cast<double> (length));
}

std::string timeMarkText (const std::optional<int>& lengthMs, double fraction)
{
    if (! lengthMs)
        return "--";

    return std::to_string (static_cast<int> (*lengthMs * fraction)) + "ms";
}

std::string sampleRateText (double sampleRate)
{
    const auto rate = truncatedIfInRange (sampleRate);
    return rate ? std::to_string (*rate) : std::string ("--");
}

std::string waveformName (double value)
{
    const auto index = truncatedIfInRange (value);
    // An empty optional equals neither 0 nor 1, so NaN reads as SAW.
    if (index == 0)
        return "SINE";
    if (index == 1)
        return "SQUARE";
    return "SAW";
}
