/*
 * Turns the command line of the measuring host into an Options value and supplies its help text.
 * parseOptions walks the arguments once, left to right. Each option that takes a value consumes
 * the next argument and checks it with a small parser for plain numbers, whole numbers in a range,
 * name=value settings or a plug-in format. Any bad or unknown option ends parsing with an
 * OptionError whose message names it. A repeated scalar option replaces the earlier value, while
 * --gen, --ana and --put-param collect their settings in order.
 */
#include "Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace measure
{
namespace
{
// Reads the whole text as one finite double or throws. errno is cleared first so that an ERANGE
// left by an earlier call cannot be taken for this one's. The end pointer must reach the text's
// end, so "12abc" fails. "1e999" overflows and is caught by errno or by isfinite.
double parseNumber (const std::string& option, const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);

    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || ! std::isfinite (value))
        throw OptionError (option + ": '" + text + "' is not a number");

    return value;
}

// A number that must also be whole and lie from minimum to maximum inclusive. The range is checked
// on the double before the cast, so the cast cannot overflow. "512.5" fails the floor test, while
// "1e3" passes as 1000 because parseNumber accepts exponents.
int parseWhole (const std::string& option, const std::string& text, int minimum, int maximum)
{
    const double value = parseNumber (option, text);

    if (std::floor (value) < value || value < minimum || value > maximum)
        throw OptionError (option + ": '" + text + "' must be a whole number from "
                           + std::to_string (minimum) + " to " + std::to_string (maximum));

    return (int) value;
}

// True when the value's first word reads whole as a number that is not finite ("nan", "-inf",
// "1e999", "nan dB"): a plug-in takes such a value without a word and draws nonsense.
bool namesNonFiniteNumber (const std::string& value)
{
    // An empty or all-blank value holds no word, so it names no number.
    const auto start = value.find_first_not_of (" \t");

    if (start == std::string::npos)
        return false;

    // When no blank follows the word, find_first_of returns npos and substr clamps the count, so
    // the word runs to the end. "-inf dB" gives "-inf" and "nan" gives "nan".
    const auto word = value.substr (start, value.find_first_of (" \t", start) - start);
    char* end = nullptr;
    // The word must be consumed whole. For "information" strtod reads only "inf", so it is not
    // flagged and passes on as a value text. errno is not needed here, because an overflow such as
    // "1e999" already shows up as infinity.
    const double number = std::strtod (word.c_str(), &end);
    return end == word.c_str() + word.size() && ! std::isfinite (number);
}

// Splits at the first '=', so "mode=a=b" gives the name "mode" and the value "a=b". Both sides
// must be non-empty. The value may be a number or a value text, and only a number that is not
// finite is refused.
std::pair<std::string, std::string> parseSetting (const std::string& option, const std::string& text)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        throw OptionError (option + ": '" + text + "' is not of the form name=value");

    const auto value = text.substr (equals + 1);

    if (namesNonFiniteNumber (value))
        throw OptionError (option + ": '" + value + "' is not a finite number");

    return { text.substr (0, equals), value };
}

Format parseFormat (const std::string& option, const std::string& text)
{
    // Only the all-lower or all-upper spelling is accepted, so "Vst3" ends in the error below.
    if (text == "vst3" || text == "VST3")
        return Format::vst3;

    if (text == "lv2" || text == "LV2")
        return Format::lv2;

    throw OptionError (option + ": '" + text + "' is not a plug-in format (vst3 or lv2)");
}
} // namespace

Options parseOptions (const std::vector<std::string>& arguments)
{
    Options options;

    // The loop's ++i steps past an option, and value() steps past the option's argument as well,
    // so each argument is read exactly once.
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& option = arguments[i];

        // An empty value is never meant: "--put ''" would load the current folder as a bundle.
        const auto value = [&]() -> const std::string&
        {
            // A missing or empty next argument is refused before i moves, so the message names the
            // option itself.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                throw OptionError (option + " needs a value");

            // The returned reference points into arguments, which outlives every use of it in this
            // pass of the loop.
            return arguments[++i];
        };

        // Mode options only set the mode and parsing goes on. A bad option after --help therefore
        // still throws, and the last mode given wins.
        if (option == "--help" || option == "-h")
            options.mode = Options::Mode::help;
        else if (option == "--list-parameters")
            options.mode = Options::Mode::listParameters;
        else if (option == "--state-check")
            options.mode = Options::Mode::stateCheck;
        else if (option == "--format")
            options.format = parseFormat (option, value());
        else if (option == "--plugin")
            options.pluginPath = value();
        else if (option == "--sample-rate")
        {
            options.chain.sampleRate = parseNumber (option, value());

            // The range is checked after parsing: "96000" passes, while "4000" throws with a
            // message that gives the bounds instead of echoing the text.
            if (options.chain.sampleRate < 8000.0 || options.chain.sampleRate > 768000.0)
                throw OptionError ("--sample-rate must lie from 8000 to 768000 Hz");
        }
        else if (option == "--block-size")
            options.chain.blockSize = parseWhole (option, value(), 2, 8192);
        else if (option == "--seconds")
        {
            options.chain.seconds = parseNumber (option, value());

            // Zero and negative lengths are refused, and 600 seconds is the longest run accepted.
            if (options.chain.seconds <= 0.0 || options.chain.seconds > 600.0)
                throw OptionError ("--seconds must lie above 0 and at most 600");
        }
        else if (option == "--threads")
            options.chain.threads = parseWhole (option, value(), 1, 2);
        else if (option == "--vary-block-size")
            options.chain.varyBlockSize = true;
        else if (option == "--bypass-analyzer-every")
            options.chain.bypassEvery = parseWhole (option, value(), 1, 1000000);
        else if (option == "--gen")
            options.generator.push_back (parseSetting (option, value()));
        else if (option == "--ana")
            options.analyzer.push_back (parseSetting (option, value()));
        else if (option == "--put")
            options.processorUnderTest = value();
        else if (option == "--put-format")
            options.processorFormat = parseFormat (option, value());
        else if (option == "--put-param")
            options.processorParameters.push_back (parseSetting (option, value()));
        else if (option == "--width")
            options.width = parseWhole (option, value(), 100, 4000);
        else if (option == "--height")
            options.height = parseWhole (option, value(), 100, 1200);
        else if (option == "--paint-seconds")
        {
            options.paintSeconds = parseNumber (option, value());

            if (options.paintSeconds < 0.1 || options.paintSeconds > 60.0)
                throw OptionError ("--paint-seconds must lie from 0.1 to 60");
        }
        else if (option == "--png")
            options.pngPath = value();
        else if (option == "--csv")
            options.csvPath = value();
        else if (option == "--own-x-server")
            options.ownXServer = true;
        else
            throw OptionError ("unknown option '" + option + "' (see --help)");
    }

    return options;
}

const char* usageText()
{
    // The raw literal has static storage, so the returned pointer stays valid for the whole run
    // and must not be freed.
    return R"(usage: stelvane-measure [options]

Loads the Stelvane plug-in twice into this process, like a DAW: instance A as generator
(genMode 1), then the processor under test, then instance B as analyzer (genMode 0).
Opens B's window (B captures one point per column of it), runs the chain, writes the
window as a PNG and reads the curves back. Then it checks the picture: from the tone A
played and the audio B received it computes the capture B should hold, draws it as B's
window does, and compares the rows each curve covers, column by column.

  --format vst3|lv2        which Stelvane binary to load (default vst3)
  --plugin PATH            Stelvane bundle to load (default: the one this build made)
  --sample-rate HZ         8000 to 768000 (default 48000)
  --block-size N           samples per block, 2 to 8192 (default 512)
  --seconds S              how long the chain runs (default 3)
  --threads 1|2            1: A, processor under test and B one after another on one
                           audio thread; 2: A and B on two threads at once, B's input
                           from a short queue, so B can divide a block by the tone of
                           another block or by none, which the check then reports
                           (default 1)
  --vary-block-size        each cycle another block size from 1 to --block-size (the same
                           for all three), as some hosts deliver them
  --bypass-analyzer-every N  run B bypassed in every Nth cycle, as a host's bypass does
                           (over LV2 through B's bypass switch, over VST3 by JUCE)
  --gen ID=VALUE           set a parameter of A by identifier, plain value (repeatable)
  --ana ID=VALUE           set a parameter of B (repeatable)
  --put none|gain|compressor|PATH|URI
                           processor under test: nothing, the built-in gain, the built-in
                           reference compressor, or an LV2/VST3 plug-in (default none)
  --put-format vst3|lv2    format of a PATH or URI (default: guessed from it)
  --put-param NAME=VALUE   parameter of the processor under test, by identifier or name;
                           gain: gain (dB, default 0); compressor: threshold (dBFS, -20),
                           ratio (4), attack (ms, 10), release (ms, 100)
  --width W --height H     analyzer window size, W 100 to 4000, H 100 to 1200 (default
                           1600 x 800)
  --paint-seconds S        time the window runs after the chain before it is read
                           (default 1.5)
  --png FILE               picture of the analyzer window (default measurement.png)
  --csv FILE               curve pixels per column: x, then centre, top and bottom row
                           of the left (cyan) and the right (lime) curve
  --list-parameters        print the parameters the host sees as JSON and exit
  --state-check            save A's state (after --gen settings), restore it into a new
                           instance, print both as JSON; exit 1 when they differ

  --own-x-server           start a private Xvfb even when DISPLAY is set, so that no
                           other window can cover the analyzer's (used by the tests)

Values must be finite numbers or value texts; a switch or a choice also takes the number
of its step (Bypass=1). Without DISPLAY it starts its own Xvfb (4096x1200x24).

Exit status:
  0  done, and the picture matches the audio
  1  a plug-in, parameter or display problem
  2  a bad option
  3  the picture does not match the audio: in some columns a curve lies farther from
     the computed one than the stroke's width (see the "curves computed from the audio"
     line and the message on stderr)
)";
}
} // namespace measure
