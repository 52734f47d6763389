// A generator and an analyzer instance in one process, with a processor under test between
// them, run block by block through processBlock as a host would.
#include "EngineTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

using Access = StelvaneTestAccess;

namespace
{
constexpr int blockSize = 512;
// Defaults at 48 kHz: segments of 11520 samples, the first mark three samples before the
// second high segment (sample 23037); the capture's point 0 falls on the next multiple of
// the window (8), sample 23040, and its 1600 points span 12800 samples.
constexpr int firstMark = 2 * 11520 - 3;
constexpr int firstPoint = 2 * 11520;
constexpr int blocksThroughFirstCapture = (firstPoint + 1600 * 8) / blockSize;

class InstancePair : public enginetest::ChannelTest
{
protected:
    // gain(g) is what the processor under test does to global sample g.
    void run (int blocks, const std::function<float (int)>& gain, int size = blockSize)
    {
        juce::AudioBuffer<float> buffer (2, size), passed (2, size);
        for (int b = 0; b < blocks; ++b)
        {
            enginetest::process (*generator, buffer);
            for (int i = 0; i < size; ++i)
            {
                const float g = gain (b * size + i);
                buffer.setSample (0, i, buffer.getSample (0, i) * g);
                buffer.setSample (1, i, buffer.getSample (1, i) * g);
            }
            passed.makeCopyOf (buffer);
            enginetest::process (*analyzer, buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), passed.getSample (c, i)) << "analyzer changed its audio";

            // The block with the mark: the capture restarted, with the points after it so far.
            const int end = (b + 1) * size;
            if (b * size <= firstMark && firstMark < end)
            {
                EXPECT_TRUE (Access::capturing (*analyzer));
                const int points = end > firstPoint ? (end - 1 - firstPoint) / 8 + 1 : 0;
                EXPECT_EQ (Access::captureIndex (*analyzer), static_cast<std::size_t> (points));
            }
        }
    }

    std::vector<float> captured() const
    {
        std::vector<float> points;
        for (std::size_t k = 0; k < 1600; ++k)
        {
            points.push_back (analyzer->leftCapture[k].load());
            points.push_back (analyzer->rightCapture[k].load());
        }
        return points;
    }

    void expectCapture (const std::function<float (int)>& point)
    {
        for (int k = 0; k < 1600; ++k)
        {
            const auto i = static_cast<std::size_t> (k);
            ASSERT_EQ (analyzer->leftCapture[i].load(), point (k)) << "point " << k;
            ASSERT_EQ (analyzer->rightCapture[i].load(), point (k)) << "point " << k;
        }
        EXPECT_EQ (Access::captureIndex (*analyzer), 1600u);
        EXPECT_FALSE (Access::capturing (*analyzer));
    }

    std::unique_ptr<Stelvane> generator = testsupport::makeProcessor (true);
    std::unique_ptr<Stelvane> analyzer = testsupport::makeProcessor (false);
};
} // namespace

TEST_F (InstancePair, HalvedLevelGivesPointsOfOneHalf)
{
    run (blocksThroughFirstCapture + 2, [] (int)
    { return 0.5f; }); // -6 dB
    expectCapture ([] (int)
    { return 0.5f; });
}

TEST_F (InstancePair, NothingBetweenGivesOne)
{
    run (blocksThroughFirstCapture + 2, [] (int)
    { return 1.0f; });
    expectCapture ([] (int)
    { return 1.0f; });
}

TEST_F (InstancePair, GainStepLandsOnTheExpectedPoint)
{
    // Point k holds the upper median of samples firstPoint + 8k - 7 .. firstPoint + 8k: it
    // turns to the new gain once five of those eight lie at or after the step, so a step at
    // firstPoint + 804 shows first at point 101.
    constexpr int step = firstPoint + 8 * 100 + 4;
    run (blocksThroughFirstCapture + 2, [] (int g)
    { return g < step ? 1.0f : 0.25f; });
    expectCapture ([] (int k)
    { return k < 101 ? 1.0f : 0.25f; });
}

TEST_F (InstancePair, StepOneSampleLaterShowsOnePointLater)
{
    constexpr int step = firstPoint + 8 * 100 + 5;
    run (blocksThroughFirstCapture + 2, [] (int g)
    { return g < step ? 1.0f : 0.25f; });
    expectCapture ([] (int k)
    { return k < 102 ? 1.0f : 0.25f; });
}

// A host may cut the stream into blocks of any size (or split its cycles): the pair still
// draws the curve that 512-sample blocks give, point for point.
TEST_F (InstancePair, AnyBlockSizeGivesTheSameCurve)
{
    // A gain that falls like a compressor's after the step, sample by sample.
    const auto gain = [] (int g)
    {
        return g < firstPoint ? 0.9f : 0.3f + 0.6f * std::exp (-static_cast<float> (g - firstPoint) / 480.0f);
    };
    const int samples = firstPoint + 1600 * 8 + 1024;
    run (samples / blockSize + 1, gain);
    const auto expected = captured();
    EXPECT_GT (expected[0], 0.89f);
    EXPECT_LT (expected[2 * 1500], 0.31f);

    for (const int size : { 2, 3, 5, 17, 100, 511, 1024 })
    {
        Stelvane::resetReferenceChannel(); // each pair starts from a channel as at load time
        generator = testsupport::makeProcessor (true);
        analyzer = testsupport::makeProcessor (false);
        run (samples / size + 1, gain, size);
        EXPECT_TRUE (captured() == expected) << "blocks of " << size;
        EXPECT_EQ (Access::captureIndex (*analyzer), 1600u) << "blocks of " << size;
    }
}
