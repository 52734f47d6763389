#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Helpers for the processor's saved state: what may reach JUCE's XML reader, and what
// the restored tree must hold before the parameter tree takes it over.
namespace SavedState
{
// Limits on a document the restore takes; the plug-in itself writes depth 2 and 11 elements.
constexpr int maxDepth = 16;
constexpr int maxElements = 4096;
constexpr int maxAttributesPerElement = 64;
// The largest restored window side. Beyond about 23,000 pixels a side JUCE's X11 back
// buffer overflows its int size and the host crashes; 8192 still covers an 8K screen.
constexpr int maxEditorSide = 8192;

// True when the bytes are a block in copyXmlToBinary's framing whose text is valid UTF-8
// and a plain element tree (optional XML header; no DTD, comments, processing
// instructions, CDATA or text; only predefined or numeric character references; no
// repeated or "base64:" attribute names) within the limits above. Only such bytes are handed to getXmlFromBinary, whose parser would
// otherwise recurse without bound, expand DTD entities and read past the end of
// truncated UTF-8.
bool isReadable (const void* data, int sizeInBytes);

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
