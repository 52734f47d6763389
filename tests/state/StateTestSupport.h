/*
 * Helpers for the Stelvane state tests. save captures getStateInformation into a block, and the
 * restore overloads pass a block or a byte vector to setStateInformation. observe takes a snapshot
 * of the knob values, the editor size and the value tree as XML, so two snapshots can be compared
 * with ==. The frame and text/document pairs convert between XML and the binary framing that
 * copyXmlToBinary uses, so tests can build hand-made or altered state blobs.
 */
#pragma once

#include "processor/Processor.h"
#include "support/TestSupport.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace statetest
{
inline const std::array<const char*, 10> parameterIds {
    "xZoomFactor", "yZoomFactor", "yOffset", "genMode", "outputGainHigh",
    "outputGainLow", "durationHigh", "durationLow", "frequency", "waveform"
};

inline juce::MemoryBlock save (Stelvane& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (Stelvane& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline void restore (Stelvane& processor, const std::vector<std::uint8_t>& bytes)
{
    processor.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
}

inline juce::RangedAudioParameter& parameter (Stelvane& processor, const char* id)
{
    // The id must name an existing parameter, since the result is dereferenced without a check.
    return *processor.valueTreeState.getParameter (id);
}

inline float value (Stelvane& processor, const char* id)
{
    auto& p = parameter (processor, id);
    // getValue is normalised 0 to 1, so convertFrom0to1 maps it back through the parameter's range
    // to the plain value.
    return p.convertFrom0to1 (p.getValue());
}

using testsupport::setPlain;

// Everything a restore may change, as the processor holds it.
struct Observed
{
    std::vector<float> values;
    int width = 0, height = 0;
    juce::String tree;

    bool operator== (const Observed& other) const
    {
        return values == other.values && width == other.width && height == other.height && tree == other.tree;
    }
};

inline Observed observe (Stelvane& processor)
{
    Observed o;
    // Walks the ParameterNames values from xZoomFactor to waveform inclusive, in enum order, so
    // the vector order is fixed between snapshots.
    for (int p = xZoomFactor; p <= waveform; ++p)
        o.values.push_back (processor.getFloatKnobValue (static_cast<ParameterNames> (p)));
    o.width = processor.editorWidth.load();
    o.height = processor.editorHeight.load();
    // The tree is compared as XML text, so any change to a child or property shows up.
    o.tree = processor.valueTreeState.copyState().toXmlString();
    return o;
}

// Frames XML text the way copyXmlToBinary does: magic, length, text, terminating zero.
inline juce::MemoryBlock frame (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The length counts only the text; the terminating zero written below is extra.
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

inline std::string text (const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    // Gives an empty string when the block does not parse; the single-line format keeps
    // comparisons free of line-break differences.
    return xml == nullptr ? std::string() : xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
}

inline std::unique_ptr<juce::XmlElement> document (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

inline juce::MemoryBlock frame (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}
} // namespace statetest
