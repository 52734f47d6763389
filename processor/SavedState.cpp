#include "SavedState.h"

#include "Processor.h"
#include "StateReaderGate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

int SavedState::leadingInteger (const juce::var& value)
{
    if (value.isBinaryData())
        return 0;

    const auto text = value.toString();
    auto s = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *s == '-';

    if (negative)
        ++s;

    constexpr std::int64_t limit = (std::int64_t) std::numeric_limits<int>::max() + 1;
    std::int64_t magnitude = 0;

    for (auto c = *s; c >= '0' && c <= '9'; c = *++s)
        magnitude = std::min (limit, magnitude * 10 + (c - '0'));

    const auto result = negative ? -magnitude : magnitude;
    return (int) juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), result);
}

juce::String SavedState::withBoundedExponent (const juce::String& text)
{
    // JUCE's reader gathers the exponent's digits in an int; more than a few of them
    // overflow it. Past five digits the value is 0 or infinite either way.
    constexpr int maxExponentDigits = 5;

    auto s = text.getCharPointer().findEndOfWhitespace();

    if (*s == '-' || *s == '+')
        ++s;

    bool pointSeen = false;

    for (;; ++s)
    {
        if (*s == '.' && ! pointSeen)
            pointSeen = true;
        else if (! s.isDigit())
            break;
    }

    if (*s != 'e' && *s != 'E')
        return text;

    ++s;

    if (*s == '-' || *s == '+')
        ++s;

    while (*s == '0')
        ++s;

    auto digitsEnd = s;
    int digits = 0;

    while (digitsEnd.isDigit())
    {
        ++digitsEnd;
        ++digits;
    }

    if (digits <= maxExponentDigits)
        return text;

    return juce::String (text.getCharPointer(), s) + juce::String::repeatedString ("9", maxExponentDigits)
           + juce::String (digitsEnd);
}

double SavedState::numberOf (const juce::var& value)
{
    if (value.isString())
        return withBoundedExponent (value.toString()).getDoubleValue();

    return static_cast<double> (value);
}

void SavedState::completeParameterRecords (juce::ValueTree& restored,
                                           juce::AudioProcessorValueTreeState& parameterTree,
                                           const std::vector<juce::RangedAudioParameter*>& parameters)
{
    static const juce::Identifier recordType ("PARAM"), idProperty ("id"), valueProperty ("value");

    for (auto* parameter : parameters)
    {
        if (parameter == nullptr)
            continue;

        const auto& id = parameter->getParameterID();
        const auto& range = parameter->getNormalisableRange();
        bool hasRecord = false;

        // JUCE's parameter tree takes any child whose "id" names the parameter.
        for (auto record : restored)
        {
            if (record.getProperty (idProperty).toString() != id)
                continue;

            hasRecord = true;

            if (! record.hasProperty (valueProperty))
                continue;

            // Its float conversion of a value beyond float's range is undefined, and NaN
            // would reach the engine.
            const auto stored = record.getProperty (valueProperty);
            const auto value = numberOf (stored);

            // The parameter tree converts the text again; it must not meet the long exponent.
            if (stored.isString() && withBoundedExponent (stored.toString()) != stored.toString())
                record.setProperty (valueProperty, value, nullptr);

            if (std::isnan (value))
                record.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
            else if (std::abs (value) > (double) std::numeric_limits<float>::max())
                record.setProperty (valueProperty, value < 0 ? range.start : range.end, nullptr);
        }

        if (! hasRecord)
        {
            juce::ValueTree record (recordType);
            record.setProperty (idProperty, id, nullptr);
            record.setProperty (valueProperty, parameterTree.getRawParameterValue (id)->load(), nullptr);
            restored.appendChild (record, nullptr);
        }
    }
}

void Stelvane::getStateInformation (juce::MemoryBlock& destData)
{
    // The message thread's timer writes parameter values into the live tree, so the tree
    // is read only through copyState, which flushes and copies under the tree's own lock.
    auto saved = valueTreeState.copyState();
    saved.setProperty ("editorWidth", editorWidth.load(), nullptr);
    saved.setProperty ("editorHeight", editorHeight.load(), nullptr);

    if (const auto xml = saved.createXml())
        copyXmlToBinary (*xml, destData);
}

void Stelvane::setStateInformation (const void* data, int sizeInBytes)
{
    // Bytes JUCE's XML reader cannot take safely are treated like any unreadable state.
    if (! StateReaderGate::isReadable (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (valueTreeState.copyState().getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);

    if (! restored.isValid())
        return;

    const auto sizeOr = [&restored] (const char* name, int absent)
    {
        const auto& value = restored.getProperty (name);
        return value.isVoid() ? absent : SavedState::leadingInteger (value);
    };
    const int width = std::min (sizeOr ("editorWidth", 1600), SavedState::maxEditorSide);
    const int height = std::min (sizeOr ("editorHeight", 800), SavedState::maxEditorSide);

    // JUCE would give a parameter without a record its default; it keeps its value instead.
    SavedState::completeParameterRecords (restored, valueTreeState, parameterPointers);
    valueTreeState.replaceState (restored);

    editorWidth.store (width);
    editorHeight.store (height);
}
