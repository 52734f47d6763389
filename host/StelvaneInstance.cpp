/*
 * Loads the plug-in for the host's modes, from the given bundle or the default one, at the chain's
 * rate and block size, and applies parameter settings one at a time.
 */
#include "StelvaneInstance.h"

namespace measure
{
std::string stelvanePath (const Options& options)
{
    return options.pluginPath.empty() ? PluginHost::defaultStelvanePath (options.format) : options.pluginPath;
}

std::unique_ptr<juce::AudioPluginInstance> loadStelvane (PluginHost& host, const Options& options)
{
    return host.load (stelvanePath (options), options.format, options.chain.sampleRate, options.chain.blockSize);
}

void applySettings (juce::AudioProcessor& processor, const ParameterSettings& settings)
{
    for (const auto& [key, value] : settings)
        setParameter (processor, key, value);
}
} // namespace measure
