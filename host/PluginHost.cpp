/*
 * Loads LV2 and VST3 plug-ins through a JUCE format manager and sets their parameters from keys
 * given on the command line. load resolves a path or URI to the first plug-in type the chosen
 * format finds there. findParameter maps a key to a parameter by identifier, full ID or name.
 * setParameter passes the value through the parameter's own text conversion, sets it inside a
 * change gesture and reads it back, throwing HostError whenever the plug-in ends up holding
 * something else.
 */
#include "PluginHost.h"

#include <cmath>
#include <cstdlib>

namespace measure
{
namespace
{
juce::String formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

bool parsePlain (const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return ! text.empty() && end == text.c_str() + text.size() && std::isfinite (value);
}

// Half a unit of the last decimal the text shows: how far a value may lie from its text.
double textResolution (const juce::String& text)
{
    // Counts the digits right after the first '.': "-20.0 dB" has one decimal and gives 0.05,
    // while "0.125" gives 0.0005.
    const int point = text.indexOfChar ('.');

    if (point < 0)
        return 1.0e-3; // shown as a whole number: it must be one

    int decimals = 0;

    for (int i = point + 1; i < text.length() && juce::CharacterFunctions::isDigit (text[i]); ++i)
        ++decimals;

    return 0.5 * std::pow (10.0, -decimals);
}
} // namespace

PluginHost::PluginHost()
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (const std::string& pathOrUri, Format format,
                                                             double sampleRate, int blockSize)
{
    juce::AudioPluginFormat* pluginFormat = nullptr;

    // The format is matched by the name JUCE gives it, "VST3" or "LV2".
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == formatName (format))
            pluginFormat = candidate;

    if (pluginFormat == nullptr)
        throw HostError ("this host was built without " + formatName (format).toStdString() + " support");

    juce::String identifier (pathOrUri);
    // An identifier containing ':' that is not an absolute path is taken for an LV2 URI and passed
    // on unchanged. Anything else, such as a relative bundle path, is resolved against the working
    // directory and must exist.
    const bool looksLikePath = ! identifier.contains (":") || juce::File::isAbsolutePath (identifier);

    if (looksLikePath)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (identifier);

        if (! file.exists())
            throw HostError ("cannot load plug-in: " + file.getFullPathName().toStdString() + " does not exist");

        identifier = file.getFullPathName();
    }

    juce::OwnedArray<juce::PluginDescription> types;
    pluginFormat->findAllTypesForFile (types, identifier);

    if (types.isEmpty())
        throw HostError ("cannot load plug-in: no " + formatName (format).toStdString() + " plug-in found in '"
                         + identifier.toStdString() + "'");

    juce::String error;
    // Only the first type found is instantiated. A bundle holding several plug-ins yields the one
    // the format lists first.
    auto instance = formats.createPluginInstance (*types[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot load plug-in '" + identifier.toStdString() + "': "
                         + (error.isEmpty() ? juce::String ("unknown error") : error).toStdString());

    return instance;
}

std::string PluginHost::defaultStelvanePath (Format format)
{
    const juce::String artefacts = juce::String (STELVANE_DEFAULT_ARTEFACTS) + "/" + STELVANE_DEFAULT_CONFIG;
    return (artefacts + (format == Format::vst3 ? "/VST3/Stelvane.vst3" : "/LV2/Stelvane.lv2")).toStdString();
}

Format PluginHost::guessFormat (const std::string& pathOrUri)
{
    const juce::String text (pathOrUri);
    // Trailing slashes are trimmed, so "Foo.vst3/" still counts as VST3. Every other text, URIs
    // included, is taken for LV2.
    const auto trimmed = text.trimCharactersAtEnd ("/");

    if (trimmed.endsWithIgnoreCase (".vst3"))
        return Format::vst3;

    return Format::lv2;
}

juce::String parameterIdentifier (const juce::AudioProcessorParameter& parameter)
{
    juce::String id;

    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        id = hosted->getParameterID();
    else if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        id = withId->paramID;

    // An ID made only of digits and '-', as VST3's numeric IDs are, gives way to the parameter's
    // name.
    if (id.isEmpty() || id.containsOnly ("0123456789-"))
        return parameter.getName (1024);

    // lastIndexOfChar gives -1 when a character is absent, so with none of the three present the
    // whole ID is kept. "a:b#gain" gives "gain".
    const int cut = juce::jmax (id.lastIndexOfChar (':'), id.lastIndexOfChar ('#'), id.lastIndexOfChar ('/'));
    return id.substring (cut + 1);
}

std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::AudioProcessorParameter*> result;
    auto* bypass = processor.getBypassParameter();

    // Without a bypass parameter, bypass is null and every parameter is kept.
    for (auto* parameter : processor.getParameters())
        if (parameter != bypass)
            result.push_back (parameter);

    return result;
}

juce::AudioProcessorParameter& findParameter (juce::AudioProcessor& processor, const std::string& key)
{
    const juce::String wanted (key);
    const auto parameters = processor.getParameters();

    const auto search = [&] (auto&& matches) -> juce::AudioProcessorParameter*
    {
        for (auto* parameter : parameters)
            if (matches (*parameter))
                return parameter;

        return nullptr;
    };

    // Four passes run, each over all parameters and each returning its first match: short
    // identifier, then full hosted ID, then exact name, then name ignoring case. A parameter whose
    // identifier matches is therefore found before one whose name does.
    auto* found = search ([&] (auto& p)
    { return parameterIdentifier (p) == wanted; });

    if (found == nullptr)
        found = search ([&] (auto& p)
        {
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p);
            return hosted != nullptr && hosted->getParameterID() == wanted;
        });

    if (found == nullptr)
        found = search ([&] (auto& p)
        { return p.getName (1024) == wanted; });

    if (found == nullptr)
        found = search ([&] (auto& p)
        { return p.getName (1024).equalsIgnoreCase (wanted); });

    if (found == nullptr)
    {
        juce::StringArray known;

        // The list is built from getParameters, so it includes a bypass parameter added by a
        // format wrapper.
        for (auto* parameter : parameters)
            known.add (parameterIdentifier (*parameter));

        throw HostError ("unknown parameter '" + key + "' of " + processor.getName().toStdString()
                         + "; it has: " + known.joinIntoString (", ").toStdString());
    }

    return *found;
}

juce::String plainValueText (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getText (parameter.getValue(), 1024);
}

void setParameter (juce::AudioProcessor& processor, const std::string& key, const std::string& value)
{
    auto& parameter = findParameter (processor, key);
    const auto refuse = [&] (const juce::String& held)
    {
        throw HostError ("parameter '" + key + "' of " + processor.getName().toStdString() + ": asked for " + value
                         + ", it holds " + held.toStdString());
    };

    const auto set = [&parameter] (float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    };

    // The plug-in converts the text itself. A result that is not finite is refused before anything
    // is set.
    const float normalised = parameter.getValueForText (juce::String (value));

    if (! std::isfinite (normalised))
        refuse ("no value (the plug-in reads '" + juce::String (value) + "' as no number)");

    set (normalised);

    // Read it back: a value out of range or between the steps of the parameter lands elsewhere.
    const auto held = plainValueText (parameter);
    double wanted = 0.0;
    double got = 0.0;

    const bool number = parsePlain (value, wanted);
    // Only the first word of the held text is parsed, so a unit after a blank, as in "-20.0 dB",
    // does not stop the comparison.
    const bool heldNumber = parsePlain (held.trim().upToFirstOccurrenceOf (" ", false, false).toStdString(), got);

    if (number && heldNumber)
    {
        // The tolerance is the held text's resolution plus a relative 1e-4. Asking for -20 while
        // "-20.0 dB" is held allows 0.05 + 0.002, so a held -19.9 would be refused.
        if (std::abs (got - wanted) > textResolution (held) + 1.0e-4 * std::abs (wanted))
            refuse (held);

        return;
    }

    if (! number && held.trim().equalsIgnoreCase (juce::String (value).trim()))
        return;

    // A switch or a choice shows a label ("On", "Square"): a number names its step, 0 for the
    // first, and a label is one of the steps' texts. Some formats read either as another
    // value, so the step is then set directly.
    const int steps = parameter.getNumSteps();
    const bool switchOrChoice = (parameter.isBoolean() || parameter.isDiscrete()) && steps >= 2
                                && steps < juce::AudioProcessor::getDefaultNumParameterSteps();

    // A held number that missed, or a parameter without a small set of steps, is refused here
    // without trying a step.
    if (! switchOrChoice || heldNumber)
        refuse (held);

    // Steps are spread evenly over 0 to 1: with 3 steps they are 0, 0.5 and 1.
    const auto stepValue = [steps] (int step)
    { return (float) step / (float) (steps - 1); };
    int step = -1;

    // A number names a step only if it is whole and lies from 0 to steps - 1. With 3 steps, "1.5"
    // or "3" names none and is refused.
    if (number && std::floor (wanted) >= wanted && wanted >= 0.0 && wanted <= steps - 1)
        step = (int) wanted;

    // A label is compared with each step's text, trimmed and ignoring case, and the first step
    // that matches is used.
    for (int s = 0; ! number && step < 0 && s < steps; ++s)
        if (parameter.getText (stepValue (s), 1024).trim().equalsIgnoreCase (juce::String (value).trim()))
            step = s;

    if (step < 0)
        refuse (held);

    // On a step means within half a step's width of it: with 3 steps, within 0.25 of its
    // normalised value.
    const auto onStep = [&]
    { return std::abs (parameter.getValue() - stepValue (step)) < 0.5f / (float) (steps - 1); };

    // The step is set directly only when the text conversion left the parameter elsewhere, and it
    // is then checked once more.
    if (! onStep())
        set (stepValue (step));

    if (! onStep())
        refuse (plainValueText (parameter));
}
} // namespace measure
