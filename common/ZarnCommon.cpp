/*
 * Shared helpers: lookup of a parameter's identifier and display name by enumerator or by
 * identifier string, a square-law map of a range onto itself, decibel and gain conversions with
 * fixed caps, and formatting of floats to a fixed number of decimals.
 */
#include "ZarnCommon.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

// The enumerator is tried first; numParameters, or any value missing from the table, falls back to
// the identifier string.
ParameterQuery queryParameter (ParameterNames parameter, const std::string& identifier)
{
    // clang-format off
    static const std::unordered_map<ParameterNames, ParameterQuery> queriesByParameter {
        { xZoomFactor,    { "xZoomFactor",    "xZoomFactor",    xZoomFactor } },
        { yZoomFactor,    { "yZoomFactor",    "yZoomFactor",    yZoomFactor } },
        { yOffset,        { "yOffset",        "yOffset",        yOffset } },
        { genMode,        { "genMode",        "genMode",        genMode } },
        { outputGainHigh, { "outputGainHigh", "outputGainHigh", outputGainHigh } },
        { outputGainLow,  { "outputGainLow",  "outputGainLow",  outputGainLow } },
        { durationHigh,   { "durationHigh",   "durationHigh",   durationHigh } },
        { durationLow,    { "durationLow",    "durationLow",    durationLow } },
        { frequency,      { "frequency",      "frequency",      frequency } },
        { waveform,       { "waveform",       "waveform",       waveform } },
    };
    // clang-format on

    if (parameter != numParameters)
        if (const auto found = queriesByParameter.find (parameter); found != queriesByParameter.end())
            return found->second;

    // clang-format off
    static const std::unordered_map<std::string, ParameterNames> parametersByIdentifier {
        { "xZoomFactor",    xZoomFactor },
        { "yZoomFactor",    yZoomFactor },
        { "yOffset",        yOffset },
        { "genMode",        genMode },
        { "outputGainHigh", outputGainHigh },
        { "outputGainLow",  outputGainLow },
        { "durationHigh",   durationHigh },
        { "durationLow",    durationLow },
        { "frequency",      frequency },
        { "waveform",       waveform },
    };
    // clang-format on

    const auto found = parametersByIdentifier.find (identifier);
    // An unknown identifier with no usable enumerator throws; the parameter factories pass an
    // empty identifier, so they depend on the enumerator lookup succeeding.
    if (found == parametersByIdentifier.end())
        throw std::invalid_argument ("Both enum and string queries failed for parameter for queryParameter");

    // The recursion stops here, since every identifier in this table maps to an enumerator that is
    // also in the first table.
    return queryParameter (found->second, {});
}

double linearToExponential (double value, double minimum, double maximum)
{
    // Ordered comparisons on purpose: a NaN passes through unclamped.
    const double clamped = value < minimum ? minimum : (maximum < value ? maximum : value);
    const double span = maximum - minimum;
    // Example: 5 in [0, 10] gives position 0.5, square 0.25 and result 2.5; both ends map onto
    // themselves.
    const double position = (clamped - minimum) / span;
    const double square = position * position;
    // fma computes square × span + minimum with a single rounding.
    return std::fma (square, span, minimum);
}

double decibelsToGain (double decibels)
{
    // -1000 dB and below is silence, the same floor that gainToDecibels returns for zero or
    // negative gains.
    if (decibels <= -1000.0)
        return 0.0;

    // std::min would return the cap for a NaN; keep NaN as NaN.
    const double capped = decibels > 1000.0 ? 1000.0 : decibels;
    // Example: -6 dB gives 10^(-0.3) ≈ 0.501.
    return std::pow (10.0, capped / 20.0);
}

double gainToDecibels (double gain)
{
    if (gain <= 0.0)
        return -1000.0;

    // Gains above 1000 are capped, so the result never exceeds 60 dB.
    const double capped = gain > 1000.0 ? 1000.0 : gain;
    return std::log10 (capped) * 20.0;
}

std::string floatToStringWithXDecimalPlaces (float value, int decimalPlaces)
{
    std::stringstream stream;
    // std::fixed makes the precision count digits after the point, so 1.5f with two places prints
    // "1.50".
    stream << std::fixed << std::setprecision (decimalPlaces) << value;
    return stream.str();
}

std::string floatToStringWithTwoDecimalPlaces (float value)
{
    return floatToStringWithXDecimalPlaces (value, 2);
}
