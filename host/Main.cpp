// stelvane-measure: loads the built plug-in twice into one process, like a DAW, with a
// processor under test between the generator and the analyzer, and writes the analyzer's
// window as a PNG. See --help.

#include "CurveReader.h"
#include "EditorWindow.h"
#include "InstanceReports.h"
#include "MeasurementChain.h"
#include "Options.h"
#include "PictureCheck.h"
#include "PluginHost.h"
#include "ReferenceProcessors.h"
#include "StelvaneInstance.h"
#include "X11Screen.h"

#include "editor/CurveGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace measure
{
namespace
{
// Kept apart from 1 (errors thrown while running) and 2 (bad options), so a caller can tell a
// wrong picture from a failed run.
constexpr int pictureMismatchStatus = 3;

// A value text for people: numbers to six significant digits (VST3 texts carry float noise).
std::string tidy (const juce::String& text)
{
    char* end = nullptr;
    const auto utf8 = text.trim().toStdString();
    // strtod reads the longest leading number; end marks where it stopped, so a text such as "12
    // ms" leaves end short of the string's end.
    const double value = std::strtod (utf8.c_str(), &end);

    // Empty text or text that is not all number, such as "12 ms" or "On", comes back trimmed but
    // otherwise unchanged.
    if (utf8.empty() || end != utf8.c_str() + utf8.size())
        return utf8;

    char buffer[32];
    // Six significant digits: "0.30000001" becomes "0.3", "11520" stays "11520", and 1234567
    // becomes "1.23457e+06". 32 bytes hold any double in this format.
    std::snprintf (buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string parameterSummary (juce::AudioProcessor& processor)
{
    std::string out;

    // Each parameter adds " identifier=value", the leading space separating it from the label
    // printed before it.
    for (auto* parameter : ownParameters (processor))
        out += " " + parameterIdentifier (*parameter).toStdString() + "=" + tidy (plainValueText (*parameter));

    return out;
}

double plainValue (juce::AudioProcessor& processor, const std::string& identifier)
{
    return plainValueText (findParameter (processor, identifier)).getDoubleValue();
}

std::unique_ptr<juce::AudioProcessor> makeProcessorUnderTest (PluginHost& host, const Options& options)
{
    // "none", "gain" and "compressor" pick the built-in choices; any other value is taken as a
    // plug-in to load.
    const auto& which = options.processorUnderTest;

    if (which == "none")
        return {};

    if (which == "gain")
        return std::make_unique<PlainGain>();

    if (which == "compressor")
        return std::make_unique<ReferenceCompressor>();

    // The format comes from the options when one is given, else it is guessed from the name;
    // value_or still evaluates the guess either way.
    const auto format = options.processorFormat.value_or (PluginHost::guessFormat (which));
    return host.load (which, format, options.chain.sampleRate, options.chain.blockSize);
}

int measureChain (const Options& options)
{
    const auto& chain = options.chain;
    PluginHost host;
    // Two instances of the same plug-in: A plays the tone and B analyses it; each gets its own
    // settings below.
    auto generator = loadStelvane (host, options);
    auto analyzer = loadStelvane (host, options);
    auto underTest = makeProcessorUnderTest (host, options);

    // Prepared in the chain's order, generator first and analyzer last, all at the same sample
    // rate and block size.
    generator->prepareToPlay (chain.sampleRate, chain.blockSize);

    if (underTest != nullptr)
        underTest->prepareToPlay (chain.sampleRate, chain.blockSize);

    analyzer->prepareToPlay (chain.sampleRate, chain.blockSize);

    // After preparing: JUCE's LV2 hosting re-instantiates the plug-in there.
    setParameter (*generator, "genMode", "1");
    // genMode is set first, so a genMode given in the command-line settings overrides it.
    applySettings (*generator, options.generator);
    setParameter (*analyzer, "genMode", "0");
    applySettings (*analyzer, options.analyzer);

    if (underTest != nullptr)
        applySettings (*underTest, options.processorParameters);
    else if (! options.processorParameters.empty())
        throw HostError ("--put-param given without a processor under test (--put)");

    std::cout << "Stelvane " << generator->getPluginDescription().pluginFormatName << ": "
              << stelvanePath (options) << "\n"
              << "A generator:" << parameterSummary (*generator) << "\n"
              << "processor under test: "
              << (underTest != nullptr ? underTest->getName().toStdString() + ":" + parameterSummary (*underTest)
                                       : std::string ("none"))
              << "\n"
              << "B analyzer:" << parameterSummary (*analyzer) << "\n";

    // Open B's window before the tone runs, as a user does: the analyzer captures as many
    // points as its window is wide, so a window opened later would show a shorter capture.
    auto editorWindow = std::make_unique<EditorWindow> (*analyzer, options.width, options.height);

    // What B should capture from the audio this host hands it, to check B's picture against.
    ExpectedCapture::Settings expectedSettings;
    // The segment lengths come from the values the generator itself reports, so the expected
    // capture counts as it does: 240 ms at 48000 Hz gives 11520 samples.
    expectedSettings.highSamples = ExpectedCapture::segmentSamples (plainValue (*generator, "durationHigh"), chain.sampleRate);
    expectedSettings.lowSamples = ExpectedCapture::segmentSamples (plainValue (*generator, "durationLow"), chain.sampleRate);
    // The cast truncates a fractional zoom; ExpectedCapture clamps it to 1..64.
    expectedSettings.window = (int) plainValue (*analyzer, "xZoomFactor");
    // One capture point per pixel column, so the expected capture is as long as the window is
    // wide.
    expectedSettings.captureLength = options.width;
    auto expected = std::make_unique<ExpectedCapture> (expectedSettings);

    // runChain feeds expected block by block from the audio thread; it must not be read until
    // runChain returns.
    const auto result = runChain (*generator, underTest.get(), *analyzer, chain, expected.get());

    std::cout << "chain: " << chain.sampleRate << " Hz, " << chain.blockSize
              << (chain.varyBlockSize ? "-sample blocks at most (sizes vary), " : "-sample blocks, ")
              << (chain.bypassEvery > 0 ? "B bypassed every " + std::to_string (chain.bypassEvery) + " blocks, "
                                        : std::string())
              << result.blocks << " blocks (" << (double) result.samples / chain.sampleRate << " s of audio, "
              << juce::String (result.wallSeconds, 2) << " s to run), "
              << (chain.threads == 1 ? "A, processor under test and B one after another on one audio thread"
                                     : "A and B on two audio threads at once")
              << "\n";

    // Closing the editor here, before releaseResources, keeps it from painting while the instances
    // wind down.
    const auto picture = editorWindow->picture (options.paintSeconds);
    editorWindow.reset();

    const auto pngFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.pngPath));
    // A FileOutputStream on an existing file writes after its end, so the old file is deleted
    // first to keep a fresh PNG.
    pngFile.deleteFile();
    {
        // The inner scope closes the stream before its path is printed.
        juce::FileOutputStream stream (pngFile);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
            throw HostError ("cannot write " + pngFile.getFullPathName().toStdString());
    }

    std::cout << "analyzer window " << picture.getWidth() << "x" << picture.getHeight() << " written to "
              << pngFile.getFullPathName() << "\n";

    // curves[k] is the k-th column that readCurves returns, counted from x 12, so k is also the
    // capture point the column starts at.
    const auto curves = readCurves (picture);

    if (! options.csvPath.empty())
    {
        const auto csvFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.csvPath));

        if (! csvFile.replaceWithText (curvesAsCsv (curves)))
            throw HostError ("cannot write " + csvFile.getFullPathName().toStdString());

        std::cout << "curve pixels written to " << csvFile.getFullPathName() << "\n";
    }

    const double yOffset = plainValue (*analyzer, "yOffset");
    const double yZoom = plainValue (*analyzer, "yZoomFactor");
    const double window = plainValue (*analyzer, "xZoomFactor");

    std::cout << "gain ratio read from the picture (right channel, lime curve), by time after the trigger mark:\n";

    // Columns at doubling distances from the trigger mark; the loop ends early when the picture
    // has fewer columns.
    for (const int k : { 0, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048 })
    {
        if ((std::size_t) k >= curves.size())
            break;

        const auto& column = curves[(std::size_t) k];
        // The right curve is drawn over the left, so it is read first; the left stands in where
        // the right is not found.
        const auto& rows = column.right ? column.right : column.left;
        // Each capture point spans window samples: with window 8 at 48000 Hz, k = 64 lies 64 × 8 /
        // 48000 s = 10.7 ms after the mark.
        std::cout << "  x " << juce::String (column.x).paddedLeft (' ', 4) << "  "
                  << juce::String (k * window / chain.sampleRate * 1000.0, 1).paddedLeft (' ', 7) << " ms  ";

        // The row's weighted centre is turned back into a gain ratio with the analyzer's own
        // vertical offset and zoom.
        if (rows)
            std::cout << juce::String (CurveGeometry::ratioAtRow (rows->centre, picture.getHeight(), yOffset, yZoom), 3) << "\n";
        else
            std::cout << "no curve\n";
    }

    // The expected captures are drawn at the picture's size and the analyzer's scale, then
    // compared column by column.
    const auto check = compareCurves (picture, drawCurves (expected->left(), expected->right(), picture.getWidth(),
                                                           picture.getHeight(), yOffset, yZoom));
    std::cout << "curves computed from the audio (the tone and B's input) against the picture: largest distance "
              << check.largestDistance << " px, " << check.off << " of " << check.columns
              << " columns farther than the stroke allows (" << PictureCheck::allowance << " px)\n";

    generator->releaseResources();

    if (underTest != nullptr)
        underTest->releaseResources();

    analyzer->releaseResources();

    // Any column outside the stroke's allowance makes the run fail.
    if (check.off == 0)
        return 0;

    std::cerr << programName << ": the picture does not match the audio: in " << check.off << " of " << check.columns
              << " columns, the first at x " << check.firstOff << ", B's curves lie elsewhere than the gain ratio of"
              << " the audio it was given"
              << (check.oneSided > 0 ? " (in " + std::to_string (check.oneSided) + " of them only one of the two shows a curve)"
                                     : std::string())
              << "\n";
    return pictureMismatchStatus;
}

int run (const Options& options)
{
    switch (options.mode)
    {
        case Options::Mode::listParameters: return listParameters (options);
        case Options::Mode::stateCheck:     return stateCheck (options);
        case Options::Mode::measure:        return measureChain (options);
        // Help is handled in main before run is called; this case only completes the switch.
        case Options::Mode::help:           break;
    }

    return 0;
}
} // namespace
} // namespace measure

int main (int argc, char* argv[])
{
    using namespace measure;

    Options options;

    try
    {
        // The arguments after the program name; an OptionError exits with 2 before any X server or
        // JUCE is started.
        options = parseOptions (std::vector<std::string> (argv + 1, argv + argc));
    }
    catch (const OptionError& e)
    {
        std::cerr << programName << ": " << e.what() << "\n";
        return 2;
    }

    if (options.mode == Options::Mode::help)
    {
        // Help needs no display, so it is printed before any X server starts.
        std::cout << usageText();
        return 0;
    }

    try
    {
        OwnXServer xServer;

        // A private X server starts when one is asked for or when DISPLAY is unset or empty.
        if (const char* display = std::getenv ("DISPLAY"); options.ownXServer || display == nullptr || *display == '\0')
            xServer.start();

        prepareDisplay();

        int status = 0;
        {
            // JUCE's GUI lives in this inner scope, so it is shut down before xServer is destroyed
            // on leaving the try block.
            juce::ScopedJuceInitialiser_GUI juce;
            status = run (options);
        }
        return status;
    }
    catch (const std::exception& e)
    {
        // Any std::exception that escapes a mode, a HostError included, ends the program with
        // status 1.
        std::cerr << programName << ": " << e.what() << "\n";
        return 1;
    }
}
