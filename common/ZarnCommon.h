#pragma once

#include <cstdint>
#include <string>

// The ten automatable parameters. The value is also the slot in the processor's pointer
// table and, plus one, the parameter's version hint.
enum ParameterNames : std::int32_t
{
    xZoomFactor = 0,
    yZoomFactor,
    yOffset,
    genMode,
    outputGainHigh,
    outputGainLow,
    durationHigh,
    durationLow,
    frequency,
    waveform,
    numParameters // not a parameter: asks queryParameter to look up by identifier
};

struct ParameterQuery
{
    std::string identifier;
    std::string displayName;
    ParameterNames parameter;
};

// Looks a parameter up by enumerator, or by identifier when the enumerator names none.
// Throws std::invalid_argument when both fail.
ParameterQuery queryParameter (ParameterNames parameter, const std::string& identifier);

// Clamps value to [minimum, maximum] and maps it onto that range by a square law.
double linearToExponential (double value, double minimum, double maximum);

double decibelsToGain (double decibels);
double gainToDecibels (double gain);

std::string floatToStringWithXDecimalPlaces (float value, int decimalPlaces);
std::string floatToStringWithTwoDecimalPlaces (float value);
