#include "Processor.h"
#include "SavedState.h"

#include "editor/Editor.h"

#include <algorithm>
#include <limits>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Stelvane();
}

const juce::String Stelvane::getName() const { return "Stelvane"; }

double Stelvane::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }

bool Stelvane::acceptsMidi() const { return false; }
bool Stelvane::producesMidi() const { return false; }
bool Stelvane::isMidiEffect() const { return false; }

int Stelvane::getNumPrograms() { return 1; }
int Stelvane::getCurrentProgram() { return 0; }
void Stelvane::setCurrentProgram (int) {}
const juce::String Stelvane::getProgramName (int) { return {}; }
void Stelvane::changeProgramName (int, const juce::String&) {}

bool Stelvane::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

bool Stelvane::hasEditor() const { return true; }
juce::AudioProcessorEditor* Stelvane::createEditor() { return new Editor (*this, captureLength); }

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
    if (! SavedState::isReadable (data, sizeInBytes))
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
