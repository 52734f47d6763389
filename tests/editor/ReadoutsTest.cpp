/*
 * Table tests for the readout helpers. They check the window length in milliseconds, the time-mark
 * text derived from it, the sample rate text and the waveform names, including non-finite and
 * out-of-range input.
 */
#include "editor/Readouts.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

TEST (Readouts, WindowLengthAndTimeMarksForUsableRates)
{
    struct Case
    {
        double rate, samplesPerPoint;
        int width, length;
        const char* marks[3];
    };
    const std::vector<Case> cases {
        { 48000.0, 8.0, 1600, 266, { "66ms", "133ms", "199ms" } },
        { 44100.0, 8.0, 1600, 290, { "72ms", "145ms", "217ms" } },
        { 48000.0, 1.0, 450, 9, { "2ms", "4ms", "6ms" } },
        { 1e300, 8.0, 1600, 0, { "0ms", "0ms", "0ms" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto length = windowLengthMs (c.rate, c.samplesPerPoint, c.width);
        ASSERT_EQ (length, std::optional<int> (c.length));
        EXPECT_EQ (timeMarkText (length, 0.25), c.marks[0]);
        EXPECT_EQ (timeMarkText (length, 0.5), c.marks[1]);
        EXPECT_EQ (timeMarkText (length, 0.75), c.marks[2]);
        // The full-width mark is the length itself.
        EXPECT_EQ (timeMarkText (length, 1.0), std::to_string (c.length) + "ms");
    }
}

// No rate yet, a broken one, or one so small the length overflows: the marks show dashes.
TEST (Readouts, NoWindowLengthWithoutAPositiveFiniteRate)
{
    // Negative zero counts as not positive, along with 0, negative rates and NaN.
    for (const double rate : { 0.0, -0.0, -48000.0, nan, inf, -inf, 1e-300 })
    {
        SCOPED_TRACE (rate);
        const auto length = windowLengthMs (rate, 8.0, 1600);
        EXPECT_EQ (length, std::nullopt);
        EXPECT_EQ (timeMarkText (length, 0.5), "--");
    }
}

TEST (Readouts, SampleRateShowsTheTruncatedValueWhenItFitsAnInt)
{
    // Values truncate toward zero, so -1.5 shows -1. 2147483647.5 truncates to the int maximum,
    // while 2147483648.0 is past it and shows dashes.
    const std::vector<std::pair<double, std::string>> cases {
        { 44100.0, "44100" },
        { 48000.9, "48000" },
        { 0.0, "0" },
        { -1.5, "-1" },
        { nan, "--" },
        { inf, "--" },
        { -inf, "--" },
        { 1e300, "--" },
        { 2147483647.5, "2147483647" },
        { 2147483648.0, "--" },
    };

    for (const auto& [rate, text] : cases)
        EXPECT_EQ (sampleRateText (rate), text) << rate;
}

TEST (Readouts, WaveformNames)
{
    EXPECT_EQ (waveformName (0.0), "SINE");
    EXPECT_EQ (waveformName (1.0), "SQUARE");
    EXPECT_EQ (waveformName (2.0), "SAW");
    // NaN gives the same name as 2.0.
    EXPECT_EQ (waveformName (nan), "SAW");
}
