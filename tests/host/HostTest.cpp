// End to end: stelvane-measure loads the real bundles twice into one process, runs
// generator -> processor under test -> analyzer and reads the curve off the analyzer's window.

#include "HostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace
{
constexpr int width = 1600;
constexpr int height = 800;
constexpr int window = 8; // default xZoomFactor: samples per captured point
constexpr double sampleRate = 48000.0;

// y of a gain ratio with the default yOffset 10 and yZoomFactor 0.8.
double rowOf (double ratio, int h = height)
{
    return (11.0 - 10.0 - 0.8 * ratio) * h;
}

double ratioOf (double row, int h = height)
{
    return (1.0 - row / h) / 0.8;
}

std::string joined (const std::vector<std::string>& arguments)
{
    std::string out;

    for (const auto& argument : arguments)
        out += (out.empty() ? "" : " ") + argument;

    return out;
}

std::string describe (const HostRun& run)
{
    return "exit " + std::to_string (run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// The host's check of its picture against the audio: columns compared and columns off.
struct PictureCheck
{
    int largestDistance = -1;
    int off = -1;
    int columns = -1;
};

PictureCheck pictureCheck (const HostRun& run)
{
    std::smatch found;
    PictureCheck check;

    if (std::regex_search (run.out, found, std::regex ("largest distance (\\d+) px, (\\d+) of (\\d+) columns")))
        check = { std::stoi (found[1]), std::stoi (found[2]), std::stoi (found[3]) };

    return check;
}

class HostFormat : public ::testing::TestWithParam<std::string>
{
protected:
    // Every measurement here must also agree with the host's own computation from the audio.
    std::vector<CurvePixel> measure (const std::string& name, std::vector<std::string> arguments)
    {
        const auto csv = outputPath (name + "-" + GetParam() + ".csv");
        arguments.insert (arguments.end(), { "--format", GetParam(), "--csv", csv, "--png",
                                             outputPath (name + "-" + GetParam() + ".png") });
        const auto run = runHost (arguments);
        EXPECT_EQ (run.exitCode, 0) << joined (arguments) << "\n"
                                    << describe (run);
        const auto check = pictureCheck (run);
        EXPECT_EQ (check.off, 0) << joined (arguments) << "\n"
                                 << describe (run);
        EXPECT_GT (check.columns, 0) << joined (arguments) << "\n"
                                     << describe (run);
        return readCurveCsv (csv);
    }
};

TEST_P (HostFormat, MinusSixDecibelsBetweenTheInstancesDrawsAHalfAcrossTheWindow)
{
    // The window is open while the tone runs, so B captures a point for each of its columns,
    // up to the 3000 its capture holds (x 12 to 3011).
    for (const auto& [w, h] : { std::pair { width, height }, std::pair { 1000, 600 }, std::pair { 2400, 1000 },
                                std::pair { 4000, 800 } })
    {
        const auto curve = measure ("gain-" + std::to_string (w),
                                    { "--put", "gain", "--put-param", "gain=-6", "--width", std::to_string (w),
                                      "--height", std::to_string (h) });

        ASSERT_EQ ((int) curve.size(), w - 12 - 7) << "columns from x 12 up to the level meter";

        for (const auto& pixel : curve)
        {
            if (pixel.x >= 12 + 3000 - 1)
                break;

            ASSERT_TRUE (pixel.y().has_value()) << "no curve at x " << pixel.x;
            EXPECT_NEAR (*pixel.y(), rowOf (0.5, h), 2.0) << "x " << pixel.x << ", window " << w << "x" << h;
        }
    }
}

TEST_P (HostFormat, BlockSizesThatChangeEveryCycleAndABypassedAnalyzerKeepTheCurve)
{
    // Sizes from 1 to 512 (a 1-sample block is cleared and publishes nothing); every 7th
    // cycle the host bypasses B, which then captures nothing.
    const auto curve = measure ("varying", { "--vary-block-size", "--bypass-analyzer-every", "7", "--put", "gain",
                                             "--put-param", "gain=-6" });
    ASSERT_EQ ((int) curve.size(), width - 12 - 7);

    for (const auto& pixel : curve)
    {
        ASSERT_TRUE (pixel.y().has_value()) << "no curve at x " << pixel.x;
        EXPECT_NEAR (*pixel.y(), rowOf (0.5), 2.0) << "x " << pixel.x;
    }
}

TEST_P (HostFormat, ABypassedAnalyzerCapturesNothing)
{
    // B measures only in the cycles it is not bypassed in. The host's own computation leaves
    // the bypassed ones out, so with a compressor, whose curve changes in every block, it
    // agrees with the picture only when B really skipped them.
    measure ("bypassed-compressor", { "--bypass-analyzer-every", "4", "--put", "compressor" });

    // Bypassed in every cycle, by the host or by its own switch, B never records a point:
    // the curve stays on the 0 it starts with, drawn at the window's bottom limit.
    for (const auto& bypass : { std::vector<std::string> { "--bypass-analyzer-every", "1" },
                                std::vector<std::string> { "--ana", "Bypass=1" } })
    {
        auto arguments = bypass;
        arguments.insert (arguments.end(), { "--put", "gain", "--put-param", "gain=-6" });
        const auto curve = measure ("bypassed-" + bypass[0].substr (2), arguments);
        ASSERT_EQ ((int) curve.size(), width - 12 - 7);

        for (const auto& pixel : curve)
        {
            ASSERT_TRUE (pixel.y().has_value()) << "no curve at x " << pixel.x;
            ASSERT_NEAR (*pixel.y(), height - 3.0, 2.0) << joined (bypass) << ": x " << pixel.x;
        }
    }
}

// The reference compressor's documented law, fed with the generator's square tone: its
// magnitude is the segment's level, so the analyzer's ratio is the compressor's gain.
std::vector<double> referenceCompressorGains (int samples, int highLength, int lowLength)
{
    const double levelHigh = (float) std::pow (10.0, -6.0 / 20.0);
    const double levelLow = (float) std::pow (10.0, -20.0 / 20.0);
    const double threshold = -20.0;
    const double slope = 1.0 - 1.0 / 4.0;
    const double attack = std::exp (-1.0 / (0.010 * sampleRate));
    const double release = std::exp (-1.0 / (0.100 * sampleRate));

    std::vector<double> gains;
    double envelope = 0.0;

    for (int n = 0; n < samples; ++n)
    {
        const bool high = n % (highLength + lowLength) < highLength;
        const double level = 20.0 * std::log10 (high ? levelHigh : levelLow);
        const double target = level > threshold ? (threshold - level) * slope : 0.0;
        const double a = target < envelope ? attack : release;
        envelope = target + a * (envelope - target);
        gains.push_back (std::pow (10.0, envelope / 20.0));
    }

    return gains;
}

TEST_P (HostFormat, ReferenceCompressorSettlesOnItsStaticGainWithItsAttackTime)
{
    const int highLength = 11520; // 240 ms
    const int lowLength = 48000;  // 1000 ms
    const int step = highLength + lowLength;
    const auto gains = referenceCompressorGains (step + 30000, highLength, lowLength);

    // Point k is the upper median of the window of ratios that ends at the step + window k.
    const auto point = [&] (int k)
    {
        const int end = step + window * k;
        std::vector<double> ratios (gains.begin() + end - window + 1, gains.begin() + end + 1);
        std::sort (ratios.begin(), ratios.end());
        return ratios[window / 2];
    };

    for (const int w : { width, 2400 })
    {
        // A long low segment lets the compressor recover fully, so the curve starts near 1.
        const auto curve = measure ("compressor-" + std::to_string (w),
                                    { "--put", "compressor", "--put-param", "threshold=-20", "--put-param", "ratio=4",
                                      "--put-param", "attack=10", "--put-param", "release=100", "--gen",
                                      "durationLow=1000", "--width", std::to_string (w) });
        ASSERT_EQ ((int) curve.size(), w - 12 - 7);

        const auto at = [&] (int k)
        { return *curve[(std::size_t) k].y(); };

        for (const int k : { 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 256, 512, 1000, 1400, 2300 })
        {
            if (k >= w - 12 - 7)
                break;

            ASSERT_TRUE (curve[(std::size_t) k].y().has_value()) << "no curve at point " << k;

            // Within one window of samples either way, and 2 px.
            const double lowest = std::min ({ rowOf (point (k - 1)), rowOf (point (k)), rowOf (point (k + 1)) });
            const double highest = std::max ({ rowOf (point (k - 1)), rowOf (point (k)), rowOf (point (k + 1)) });
            EXPECT_GE (at (k), lowest - 2.0) << "point " << k << ": ratio " << ratioOf (at (k)) << ", expected " << point (k);
            EXPECT_LE (at (k), highest + 2.0) << "point " << k << ": ratio " << ratioOf (at (k)) << ", expected " << point (k);
        }

        const double staticGain = std::pow (10.0, (-20.0 - -6.0) * 0.75 / 20.0);
        EXPECT_GT (ratioOf (at (0)), 0.9) << "the curve starts near 1 after the step";
        EXPECT_NEAR (at (1000), rowOf (staticGain), 2.0) << "settled on the static gain";
    }
}

// However the host cuts its cycles, the compressor's curve is the one that 512-sample blocks
// draw: the analyzer's windows run on across the block seams.
TEST_P (HostFormat, CompressorCurveIsTheSameAtAnyBlockSize)
{
    const auto reference = measure ("compressor-512", { "--put", "compressor" });
    ASSERT_EQ ((int) reference.size(), width - 12 - 7);

    for (const auto& cut : { std::vector<std::string> { "--block-size", "5" },
                             std::vector<std::string> { "--block-size", "17" },
                             std::vector<std::string> { "--block-size", "100" },
                             std::vector<std::string> { "--vary-block-size" } })
    {
        auto arguments = cut;
        arguments.insert (arguments.end(), { "--put", "compressor" });
        const auto curve = measure ("compressor-cut-" + cut.back(), arguments);
        ASSERT_EQ (curve.size(), reference.size()) << joined (cut);

        for (std::size_t k = 0; k < curve.size(); ++k)
        {
            ASSERT_TRUE (curve[k].y().has_value() && reference[k].y().has_value()) << joined (cut) << ": x " << curve[k].x;
            ASSERT_NEAR (*curve[k].y(), *reference[k].y(), 1.0) << joined (cut) << ": x " << curve[k].x;
        }
    }
}

TEST_P (HostFormat, WithoutAProcessorTheRatioIsOne)
{
    for (const int w : { width, 2400 })
    {
        const auto curve = measure ("none-" + std::to_string (w), { "--put", "none", "--width", std::to_string (w) });
        ASSERT_EQ ((int) curve.size(), w - 12 - 7);

        for (const auto& pixel : curve)
        {
            ASSERT_TRUE (pixel.y().has_value()) << "no curve at x " << pixel.x;
            EXPECT_NEAR (*pixel.y(), rowOf (1.0), 2.0) << "x " << pixel.x << ", window " << w;
        }
    }
}

TEST_P (HostFormat, ThirdPartyLv2CompressorShowsGainReductionAfterTheStep)
{
    // From the lsp-plugins-lv2 package, between instances of either format; parameters set by
    // symbol and by name.
    for (const int w : { width, 2400 })
    {
        const auto curve = measure ("lsp-" + std::to_string (w),
                                    { "--put", "http://lsp-plug.in/plugins/lv2/compressor_stereo", "--put-param",
                                      "Attack threshold=0.1", "--put-param", "at=10", "--put-param", "cr=4", "--gen",
                                      "durationLow=1000", "--width", std::to_string (w) });
        ASSERT_EQ ((int) curve.size(), w - 12 - 7);

        ASSERT_TRUE (curve[4].y().has_value() && curve[512].y().has_value()) << "no curve drawn";
        const double early = ratioOf (*curve[4].y());
        const double later = ratioOf (*curve[512].y());
        EXPECT_GT (early, 0.7) << "just after the step the compressor has not yet reacted";
        EXPECT_LT (later, 0.5) << "the compressor reduces the gain of the high segment";
        EXPECT_GT (early - later, 0.3);
    }
}

TEST_P (HostFormat, SeesTheTenParametersNamedByTheirIdentifiers)
{
    const auto run = runHost ({ "--list-parameters", "--format", GetParam() });
    ASSERT_EQ (run.exitCode, 0) << describe (run);

    std::vector<std::string> expected { "xZoomFactor", "yZoomFactor", "yOffset", "outputGainHigh", "outputGainLow",
                                        "durationHigh", "durationLow", "frequency", "genMode", "waveform" };

    if (GetParam() == "lv2") // LV2 hosting lists them sorted by URI
        std::sort (expected.begin(), expected.end());

    EXPECT_EQ (jsonValues (run.out, "identifier"), expected);
    EXPECT_EQ (jsonValues (run.out, "name"), expected);
}

TEST_P (HostFormat, SavedStateRestoresIntoANewInstance)
{
    const auto run = runHost ({ "--state-check", "--format", GetParam(), "--gen", "frequency=15000", "--gen",
                                "durationHigh=145", "--gen", "waveform=0", "--gen", "outputGainLow=-30", "--ana",
                                "xZoomFactor=16", "--ana", "yOffset=9.5" });
    ASSERT_EQ (run.exitCode, 0) << describe (run);

    const auto restored = jsonObject (run.out, "restored");
    ASSERT_EQ (restored.size(), 10u) << run.out;

    const std::vector<std::pair<std::string, double>> expected { { "frequency", 15000.0 }, { "durationHigh", 145.0 }, { "waveform", 0.0 }, { "outputGainLow", -30.0 }, { "xZoomFactor", 16.0 }, { "yOffset", 9.5 }, { "genMode", 1.0 } };

    for (const auto& [identifier, value] : expected)
        EXPECT_NEAR (std::stod (restored.at (identifier)), value, 1.0e-3) << identifier;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostFormat, ::testing::Values ("vst3", "lv2"),
                          [] (const auto& info)
{ return info.param; });

TEST (Host, TwoAudioThreadsAtOnceDeliverWholeBlocksOrSilenceAndTheCheckSaysWhenTheyAreWrong)
{
    // B runs on its own thread at the same time as A. The channel holds one block, so how
    // many blocks B receives depends on the scheduling; but each B block gets a whole
    // published block or silence. With a square tone through -6 dB every captured ratio is
    // then 0.5 (its own block), 0 (silence), or 0.1 or 2.5 (a block of the other segment).
    // Anything but 0.5 does not match the audio, and the host must say so. Whether a run goes
    // wrong is up to the scheduler, so three runs.
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        const auto csv = outputPath ("threads-" + std::to_string (attempt) + ".csv");
        const auto run = runHost ({ "--threads", "2", "--put", "gain", "--put-param", "gain=-6", "--csv", csv, "--png",
                                    outputPath ("threads-" + std::to_string (attempt) + ".png") });
        ASSERT_TRUE (run.exitCode == 0 || run.exitCode == 3) << describe (run);

        const auto curve = readCurveCsv (csv);
        ASSERT_EQ ((int) curve.size(), width - 12 - 7);

        const double top = 3.0;             // 2.5 lies above the window: drawn at its limit
        const double bottom = height - 3.0; // 0 likewise at the bottom
        const auto near = [] (const CurvePixel& pixel, double row)
        { return std::abs (*pixel.y() - row) <= 2.0; };

        long onHalf = 0;
        long onAllowed = 0;

        for (const auto& pixel : curve)
        {
            ASSERT_TRUE (pixel.y().has_value()) << "no curve at x " << pixel.x;
            onHalf += near (pixel, rowOf (0.5)) ? 1 : 0;
            onAllowed += near (pixel, rowOf (0.5)) || near (pixel, bottom) || near (pixel, rowOf (0.1)) || near (pixel, top)
                             ? 1
                             : 0;
        }

        // Columns where the curve jumps between levels lie in between.
        EXPECT_GT (onAllowed * 100, (long) curve.size() * 85) << onAllowed << " of " << curve.size() << " columns on a level";
        EXPECT_GT (onHalf * 100, (long) curve.size() * 15) << onHalf << " of " << curve.size() << " columns at 0.5";

        const auto check = pictureCheck (run);
        const bool wrong = onHalf < (long) curve.size();

        if (wrong)
        {
            EXPECT_EQ (run.exitCode, 3) << describe (run);
            EXPECT_GT (check.off, 0) << describe (run);
            EXPECT_NE (run.err.find ("the picture does not match the audio"), std::string::npos) << describe (run);
        }
        else
        {
            EXPECT_EQ (run.exitCode, 0) << describe (run);
            EXPECT_EQ (check.off, 0) << describe (run);
        }
    }
}

TEST (Host, RefusesWhatItCannotDoWithAClearMessage)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };

    const std::vector<Case> cases {
        { { "--plugin", "/nonexistent/Stelvane.vst3" }, 1, "does not exist" },
        { { "--put", "/nonexistent/thing.lv2" }, 1, "does not exist" },
        { { "--put", "urn:nobody:nothing" }, 1, "no LV2 plug-in found" },
        { { "--gen", "loudness=3" }, 1, "unknown parameter 'loudness'" },
        { { "--put", "compressor", "--put-param", "knee=3" }, 1, "unknown parameter 'knee'" },
        { { "--gen", "frequency=50000" }, 1, "asked for 50000" },
        { { "--ana", "xZoomFactor=8.5" }, 1, "asked for 8.5" },
        { { "--ana", "Bypass=2" }, 1, "asked for 2" },
        { { "--gen", "frequency=nan" }, 2, "not a finite number" },
        { { "--gen", "outputGainHigh=nan" }, 2, "not a finite number" },
        { { "--ana", "yZoomFactor=nan" }, 2, "not a finite number" },
        { { "--ana", "yOffset=-inf" }, 2, "not a finite number" },
        { { "--put", "gain", "--put-param", "gain=nan" }, 2, "not a finite number" },
        { { "--put", "compressor", "--put-param", "attack=nan" }, 2, "not a finite number" },
        { { "--put", "compressor", "--put-param", "ratio=NaN" }, 2, "not a finite number" },
        { { "--put", "compressor", "--put-param", "threshold=nan dB" }, 2, "not a finite number" },
        { { "--put", "compressor", "--put-param", "release=1e999" }, 2, "not a finite number" },
        { { "--put", "" }, 2, "--put needs a value" },
        { { "--plugin", "" }, 2, "--plugin needs a value" },
        { { "--csv", "" }, 2, "--csv needs a value" },
        { { "--block-size", "0" }, 2, "--block-size" },
        { { "--block-size", "1" }, 2, "from 2 to 8192" },
        { { "--sample-rate", "fast" }, 2, "not a number" },
        { { "--format", "au" }, 2, "not a plug-in format" },
        { { "--gen", "frequency" }, 2, "name=value" },
        { { "--threads", "3" }, 2, "--threads" },
        { { "--frobnicate" }, 2, "unknown option" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.insert (arguments.end(), { "--seconds", "0.1", "--png", outputPath ("refused.png") });
        const auto run = runHost (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << joined (c.arguments) << "\n"
                                             << describe (run);
        EXPECT_NE (run.err.find (c.message), std::string::npos) << joined (c.arguments) << "\n"
                                                                << describe (run);
    }
}

TEST (Host, HelpGivesTheRangesThatOptionsAreCheckedAgainst)
{
    const auto help = runHost ({ "--help" });
    ASSERT_EQ (help.exitCode, 0) << describe (help);

    for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--block-size", "1" },
                                                       { "--width", "99" },
                                                       { "--height", "1201" },
                                                       { "--sample-rate", "100" } })
    {
        const auto run = runHost (arguments);
        std::smatch range;
        ASSERT_TRUE (std::regex_search (run.err, range, std::regex ("from (\\S+) to (\\S+)"))) << describe (run);
        EXPECT_NE (help.out.find (range[1].str() + " to " + range[2].str()), std::string::npos)
            << joined (arguments) << " is refused (" << range[0] << "), and --help does not give that range:\n"
            << help.out;
    }
}
} // namespace
