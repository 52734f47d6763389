/*
 * Tests the shared helpers: queryParameter's lookup by enumerator or identifier and the exception
 * it throws, the square-law mapping linearToExponential, the decibel and gain conversions with
 * their floors and caps, and fixed-point float formatting. The identifiers table follows the
 * enumerator order, which differs from the creation order checked in ParametersTest (genMode is
 * fourth here, ninth there).
 */
#include "common/ZarnCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Indexed by enumerator value, so this order must match the ParameterNames enumeration.
const char* const identifiers[] = { "xZoomFactor", "yZoomFactor", "yOffset", "genMode", "outputGainHigh",
                                    "outputGainLow", "durationHigh", "durationLow", "frequency", "waveform" };

// Fails when nothing is thrown and when the message differs. An exception of any other type
// escapes the catch and fails the test through gtest.
void expectQueryThrows (ParameterNames parameter, const std::string& identifier)
{
    try
    {
        queryParameter (parameter, identifier);
        FAIL() << "no exception for '" << identifier << "'";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "Both enum and string queries failed for parameter for queryParameter");
    }
}
} // namespace

TEST (QueryParameter, EveryEnumeratorGivesItsIdentifierTwice)
{
    for (int p = 0; p < numParameters; ++p)
    {
        // An empty identifier shows that the enumerator alone is enough whenever it names a
        // parameter.
        const auto query = queryParameter (static_cast<ParameterNames> (p), {});
        EXPECT_EQ (query.identifier, identifiers[p]);
        EXPECT_EQ (query.displayName, identifiers[p]);
        EXPECT_EQ (query.parameter, p);
    }
}

TEST (QueryParameter, IdentifierIsUsedOnlyWhenTheEnumeratorNamesNoParameter)
{
    // The enumerator wins whenever it lies in 0 to numParameters - 1, even against a different
    // identifier. numParameters, 11 and -1 all fall back to the identifier.
    EXPECT_EQ (queryParameter (numParameters, "durationLow").parameter, durationLow);
    EXPECT_EQ (queryParameter (numParameters, "durationLow").identifier, "durationLow");
    EXPECT_EQ (queryParameter (xZoomFactor, "waveform").parameter, xZoomFactor);
    EXPECT_EQ (queryParameter (static_cast<ParameterNames> (11), "genMode").parameter, genMode);
    EXPECT_EQ (queryParameter (static_cast<ParameterNames> (-1), "genMode").parameter, genMode);
}

TEST (QueryParameter, FailedLookupsThrowWithTheExactMessage)
{
    // Matching is exact: an empty string, a different case and a trailing space all fail.
    for (const auto* text : { "", "XZoomFactor", "frequency " })
        expectQueryThrows (numParameters, text);

    expectQueryThrows (static_cast<ParameterNames> (11), "");
    expectQueryThrows (static_cast<ParameterNames> (-1), "");
}

TEST (QueryParameter, ReturnedRecordIsTheCallersOwnCopy)
{
    // Changing the returned identifier must not change what later calls return.
    auto query = queryParameter (frequency, {});
    query.identifier = "changed";
    EXPECT_EQ (queryParameter (frequency, {}).identifier, "frequency");
}

TEST (QueryParameter, ConcurrentFirstCallsAgree)
{
    // Eight threads query at the same time, and each must read back "yOffset".
    std::vector<std::thread> threads;
    std::vector<std::string> results (8);
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back ([&results, t]
        { results[t] = queryParameter (numParameters, "yOffset").identifier; });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ (result, "yOffset");
}

TEST (LinearToExponential, SquareLawWithClamping)
{
    struct Case
    {
        double value, expected;
    };
    // Worked case: 10010 is the middle of 20 to 20000, so its fraction 0.5 squared is 0.25, and 20
    // + 0.25 * 19980 = 5015. Inputs outside the range clamp to its ends.
    for (const auto& c : { Case { 20.0, 20.0 }, Case { 20000.0, 20000.0 }, Case { 10010.0, 5015.0 },
                           Case { -5.0, 20.0 }, Case { 1.0e9, 20000.0 } })
        EXPECT_DOUBLE_EQ (linearToExponential (c.value, 20.0, 20000.0), c.expected) << c.value;

    // NaN is passed through rather than clamped.
    EXPECT_TRUE (std::isnan (linearToExponential (std::numeric_limits<double>::quiet_NaN(), 20.0, 20000.0)));
}

TEST (LinearToExponential, DoubleApplicationWithNarrowingGivesTheToneFrequency)
{
    // The tone frequency applies the mapping twice and narrows to float after each pass. That
    // float rounding is part of the exact values expected below.
    const auto tone = [] (double control)
    {
        const auto f1 = static_cast<float> (linearToExponential (control, 20.0, 20000.0));
        return static_cast<float> (linearToExponential (f1, 20.0, 20000.0));
    };
    EXPECT_EQ (tone (20.0), 20.0f);
    EXPECT_EQ (tone (20000.0), 20000.0f);
    EXPECT_EQ (tone (15000.0), 6333.36328125f);

    // Worked case: 10000 has the fraction 9980 / 19980, about 0.4995. Squared that is about
    // 0.2495, which gives roughly 5005.005 after one pass. Feeding that back gives about 1263.76,
    // which shows as 1264 with no decimals.
    const auto f1 = static_cast<float> (linearToExponential (10000.0, 20.0, 20000.0));
    EXPECT_EQ (f1, 5005.0049f);
    EXPECT_EQ (tone (10000.0), 1263.7574462890625f);
    EXPECT_EQ (floatToStringWithXDecimalPlaces (tone (10000.0), 0), "1264");
}

TEST (DecibelConversions, FloorsCapsAndNaN)
{
    // -1000 dB is the floor and maps to exactly 0, while -999 dB still gives a tiny positive gain
    // near 1.12e-50. Gain is capped at 1e50, reached at +1000 dB and held above it.
    EXPECT_EQ (decibelsToGain (-1000.0), 0.0);
    EXPECT_GT (decibelsToGain (-999.0), 0.0);
    EXPECT_NEAR (decibelsToGain (-999.0) / 1.12e-50, 1.0, 0.01);
    EXPECT_DOUBLE_EQ (decibelsToGain (0.0), 1.0);
    EXPECT_DOUBLE_EQ (decibelsToGain (-20.0), 0.1);
    EXPECT_NEAR (decibelsToGain (-6.0), 0.501187, 1e-6);
    EXPECT_DOUBLE_EQ (decibelsToGain (1000.0), 1e50);
    EXPECT_DOUBLE_EQ (decibelsToGain (5000.0), 1e50);
    EXPECT_TRUE (std::isnan (decibelsToGain (std::numeric_limits<double>::quiet_NaN())));

    // Zero and negative gains give -1000. The top is 60 dB, reached at gain 1000. 1e-60 gives 20 *
    // log10(1e-60) = -1200, below the value returned for zero.
    EXPECT_EQ (gainToDecibels (0.0), -1000.0);
    EXPECT_EQ (gainToDecibels (-3.0), -1000.0);
    EXPECT_DOUBLE_EQ (gainToDecibels (1.0), 0.0);
    EXPECT_NEAR (gainToDecibels (0.5), -6.0206, 1e-4);
    EXPECT_DOUBLE_EQ (gainToDecibels (1000.0), 60.0);
    EXPECT_DOUBLE_EQ (gainToDecibels (1.0e6), 60.0);
    EXPECT_DOUBLE_EQ (gainToDecibels (1.0e-60), -1200.0);
    EXPECT_TRUE (std::isnan (gainToDecibels (std::numeric_limits<double>::quiet_NaN())));
}

TEST (Formatting, FixedPointTexts)
{
    struct Case
    {
        float value;
        int places;
        const char* text;
    };
    // -0.01 rounds to zero at one place and keeps its minus sign.
    for (const auto& c : { Case { -6.0f, 1, "-6.0" }, Case { -20.0f, 1, "-20.0" }, Case { -0.01f, 1, "-0.0" },
                           Case { 1263.7574f, 0, "1264" }, Case { 240.0f, 0, "240" }, Case { 0.0f, 1, "0.0" } })
        EXPECT_EQ (floatToStringWithXDecimalPlaces (c.value, c.places), c.text) << c.value;

    EXPECT_EQ (floatToStringWithTwoDecimalPlaces (0.8f), "0.80");
}
