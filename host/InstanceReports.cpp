/*
 * Two report modes, each loading the plug-in through a PluginHost, preparing it and printing one
 * JSON object to standard output. listParameters lists every parameter that ownParameters returns,
 * with its position, identifier, hosted ID, name and plain value text, plus the name of the bypass
 * parameter the format adds. stateCheck sets up one instance with the --gen and --ana settings,
 * lets them settle, saves its state into a second instance and compares the two instances'
 * parameter lists pair by pair.
 */
#include "InstanceReports.h"

#include "MeasurementChain.h"
#include "StelvaneInstance.h"

#include <iostream>
#include <utility>
#include <vector>

namespace measure
{
namespace
{
using ParameterValues = std::vector<std::pair<juce::String, juce::String>>;

// A JSON object whose keys keep the order they are given in.
juce::var jsonObject (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    // The Ptr holds a reference only until return; the var built from object.get() takes its own,
    // so the object outlives this function.
    juce::DynamicObject::Ptr object (new juce::DynamicObject());

    // A key given twice keeps only the later value.
    for (const auto& [key, value] : properties)
        object->setProperty (key, value);

    return object.get();
}

juce::var asJson (const ParameterValues& values)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());

    // Two parameters with the same identifier would collapse into one JSON key here, although the
    // vector comparison in stateCheck still sees both.
    for (const auto& [identifier, value] : values)
        object->setProperty (identifier, value);

    return object.get();
}

// One value per line, as people read it, with Unix line ends (JUCE's own are "\r\n").
void printJson (const juce::var& value)
{
    juce::MemoryOutputStream out;
    // Set before writing, because the JSON writer takes its line ends from the stream it writes
    // to.
    out.setNewLineString ("\n");
    juce::JSON::writeToStream (out, value);
    out << "\n";
    // The stream's data has no terminating zero, so the byte count is passed explicitly.
    std::cout.write (static_cast<const char*> (out.getData()), (std::streamsize) out.getDataSize());
}

ParameterValues parameterValues (juce::AudioProcessor& processor)
{
    ParameterValues values;

    // The order is that of ownParameters, so comparing two of these vectors checks the order and
    // the count as well as the texts.
    for (auto* parameter : ownParameters (processor))
        values.emplace_back (parameterIdentifier (*parameter), plainValueText (*parameter));

    return values;
}

// Lets parameter changes reach the plug-in's processor and its parameter tree, as a host would.
void settle (juce::AudioProcessor& processor, int blockSize)
{
    // One silent block lets the processor pick up the changes; the 300 ms of dispatching then
    // delivers the updates it posts to the message thread.
    processSilence (processor, blockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
}
} // namespace

int listParameters (const Options& options)
{
    PluginHost host;
    auto instance = loadStelvane (host, options);
    instance->prepareToPlay (options.chain.sampleRate, options.chain.blockSize);

    juce::Array<juce::var> parameters;
    const auto own = ownParameters (*instance);

    for (std::size_t i = 0; i < own.size(); ++i)
    {
        auto* parameter = own[i];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        // index is the position in the own-parameter list. id stays empty for a parameter that is
        // not a HostedAudioProcessorParameter.
        parameters.add (jsonObject ({ { "index", (int) i },
                                      { "identifier", parameterIdentifier (*parameter) },
                                      { "id", hosted != nullptr ? hosted->getParameterID() : juce::String() },
                                      { "name", parameter->getName (1024) },
                                      { "value", plainValueText (*parameter) } }));
    }

    auto* bypass = instance->getBypassParameter();
    // An empty var is written as JSON null when the format adds no bypass parameter.
    const auto bypassName = bypass != nullptr ? juce::var (bypass->getName (1024)) : juce::var();
    printJson (jsonObject ({ { "format", instance->getPluginDescription().pluginFormatName },
                             { "plugin", juce::String (stelvanePath (options)) },
                             { "parameters", parameters },
                             { "formatBypass", bypassName } }));

    instance->releaseResources();
    return 0;
}

int stateCheck (const Options& options)
{
    PluginHost host;

    auto original = loadStelvane (host, options);
    original->prepareToPlay (options.chain.sampleRate, options.chain.blockSize);
    // genMode goes first, so a genMode that --gen or --ana gives again overrides it; --ana is
    // applied after --gen and wins where both set the same parameter.
    setParameter (*original, "genMode", "1");
    applySettings (*original, options.generator);
    applySettings (*original, options.analyzer);
    settle (*original, options.chain.blockSize);

    juce::MemoryBlock state;
    // Saved only after settle, so the state holds the values the processor has actually taken up.
    original->getStateInformation (state);

    auto restored = loadStelvane (host, options);
    restored->prepareToPlay (options.chain.sampleRate, options.chain.blockSize);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored, options.chain.blockSize);

    // Both lists are read after the restore has settled, so they are compared at the same point in
    // the instances' lives.
    const auto saved = parameterValues (*original);
    const auto loaded = parameterValues (*restored);
    const bool equal = saved == loaded;

    // The size is cast to a 64-bit integer before it goes into the var.
    printJson (jsonObject ({ { "stateBytes", (juce::int64) state.getSize() },
                             { "saved", asJson (saved) },
                             { "restored", asJson (loaded) },
                             { "equal", equal } }));

    original->releaseResources();
    restored->releaseResources();

    if (! equal)
        std::cerr << programName << ": the restored instance differs from the saved one\n";

    return equal ? 0 : 1;
}
} // namespace measure
