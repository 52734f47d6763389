#pragma once

#include "ChainSettings.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Command-line options of stelvane-measure.
namespace measure
{
constexpr const char* programName = "stelvane-measure";

enum class Format
{
    vst3,
    lv2
};

using ParameterSettings = std::vector<std::pair<std::string, std::string>>;

struct Options
{
    enum class Mode
    {
        measure,
        listParameters,
        stateCheck,
        help
    };

    Mode mode = Mode::measure;
    Format format = Format::vst3; // which Stelvane binary
    std::string pluginPath;       // empty: the one this build made

    ChainSettings chain; // how A, PUT and B run

    ParameterSettings generator; // --gen id=value, set on instance A
    ParameterSettings analyzer;  // --ana id=value, set on instance B

    std::string processorUnderTest = "none"; // none, gain, compressor, or an LV2/VST3 path or URI
    std::optional<Format> processorFormat;   // of a path or URI; none: guessed from it
    ParameterSettings processorParameters;   // --put-param name=value

    int width = 1600;
    int height = 800;
    double paintSeconds = 1.5; // how long the editor runs before its window is read
    std::string pngPath = "measurement.png";
    std::string csvPath;     // curve pixels per column, empty: none
    bool ownXServer = false; // start a private Xvfb even when DISPLAY is set
};

struct OptionError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Throws OptionError with a message naming the bad option.
Options parseOptions (const std::vector<std::string>& arguments);

const char* usageText();
} // namespace measure
