#pragma once

#include "Options.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Loading LV2 and VST3 plug-ins through JUCE's hosting classes, and reaching their
// parameters by identifier.
namespace measure
{
struct HostError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class PluginHost
{
public:
    PluginHost();

    // Loads a plug-in from a bundle path or an LV2 URI. Throws HostError when it can't.
    std::unique_ptr<juce::AudioPluginInstance> load (const std::string& pathOrUri, Format format,
                                                     double sampleRate, int blockSize);

    // The bundle of Stelvane that this build made.
    static std::string defaultStelvanePath (Format format);

    // Format of a processor given by path or URI: "lv2" for URIs and *.lv2, "vst3" for *.vst3.
    static Format guessFormat (const std::string& pathOrUri);

private:
    juce::AudioPluginFormatManager formats;
};

// The identifier of a parameter as the format hands it over: the part of its ID after the
// last ':', '#' or '/' for LV2 (whose IDs are URIs); over VST3, whose IDs are numbers, the name.
juce::String parameterIdentifier (const juce::AudioProcessorParameter& parameter);

// The processor's own parameters, without a bypass parameter that a format wrapper added.
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& processor);

// Finds a parameter by identifier, ID or name. Throws HostError naming the known ones.
juce::AudioProcessorParameter& findParameter (juce::AudioProcessor& processor, const std::string& key);

// Sets a parameter to a plain value (or a value text), then reads it back. Throws HostError
// when the parameter is unknown or does not hold the value afterwards.
void setParameter (juce::AudioProcessor& processor, const std::string& key, const std::string& value);

// A parameter's current plain value as text, as the plug-in formats it.
juce::String plainValueText (const juce::AudioProcessorParameter& parameter);
} // namespace measure
