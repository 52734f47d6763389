#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Helpers for restoring the processor's saved state: reading its values, and what the
// restored tree must hold before the parameter tree takes it over.
namespace SavedState
{
// The largest restored window side. Beyond about 23,000 pixels a side JUCE's X11 back
// buffer overflows its int size and the host crashes; 8192 still covers an 8K screen.
constexpr int maxEditorSide = 8192;

// The leading decimal integer of a property, as juce::var's int conversion reads it,
// but saturated at int's range instead of overflowing; 0 when there is none.
int leadingInteger (const juce::var& value);

// The text with an exponent of more than five digits (after leading zeros) cut to five
// nines, so that JUCE's number reader, which overflows on longer ones, can take it.
juce::String withBoundedExponent (const juce::String& text);

// A property's number as juce::var's double conversion reads it, with the exponent bounded.
double numberOf (const juce::var& value);

// Gives every parameter without a record in `restored` a record holding its current
// value (so the hand-over keeps that value), and replaces record values that are not a
// number (NaN: the default) or beyond float's range (clamped to the parameter's range).
void completeParameterRecords (juce::ValueTree& restored,
                               juce::AudioProcessorValueTreeState& parameterTree,
                               const std::vector<juce::RangedAudioParameter*>& parameters);
} // namespace SavedState
