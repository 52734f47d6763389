/*
 * Gives the host the processor's fixed answers: its name, no MIDI, one unnamed program, an
 * infinite tail, stereo or mono output, and an editor that shares the capture length.
 */
#include "Processor.h"

#include "editor/Editor.h"

#include <algorithm>
#include <limits>

// JUCE's plug-in wrappers call this entry point once per instance, and the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Stelvane();
}

const juce::String Stelvane::getName() const { return "Stelvane"; }

// An infinite tail tells the host the output does not die away after the input stops.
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
    // With no output bus the empty set matches neither stereo nor mono, so the layout is refused;
    // input buses are not checked.
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

bool Stelvane::hasEditor() const { return true; }
juce::AudioProcessorEditor* Stelvane::createEditor() { return new Editor (*this, captureLength); }
