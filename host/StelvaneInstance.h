#pragma once

#include "Options.h"
#include "PluginHost.h"

#include <memory>
#include <string>

// Loading Stelvane as the options ask, for any of the host's modes.
namespace measure
{
// The bundle given with --plugin, or the one this build made.
std::string stelvanePath (const Options& options);

// Stelvane from that bundle, in the options' format, at the chain's rate and block size.
std::unique_ptr<juce::AudioPluginInstance> loadStelvane (PluginHost& host, const Options& options);

// Sets each parameter in turn, as setParameter does.
void applySettings (juce::AudioProcessor& processor, const ParameterSettings& settings);
} // namespace measure
