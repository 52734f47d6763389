#pragma once

#include <optional>
#include <string>

// The texts of the window's read-outs, kept apart from the drawing so they can be checked alone.

// Truncates toward zero; nothing for a value that is not a number or does not fit an int.
std::optional<int> truncatedIfInRange (double value);

// Milliseconds that `displayWidth` points of `samplesPerPoint` samples span; nothing without a
// positive, finite sample rate, or when the length does not fit an int.
std::optional<int> windowLengthMs (double sampleRate, double samplesPerPoint, int displayWidth);

// A time mark at `fraction` of the window length, e.g. "133ms"; "--" when the length is unknown.
std::string timeMarkText (const std::optional<int>& lengthMs, double fraction);

// The truncated rate, e.g. "44100"; "--" when it is not a number or does not fit an int.
std::string sampleRateText (double sampleRate);

// "SINE", "SQUARE" or "SAW" for the waveform control's value 0, 1 or anything else.
std::string waveformName (double value);
