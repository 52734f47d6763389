// A generator and an analyzer instance in one process, with a processor under test between
// them, run block by block through processBlock as a host would.
#include "EngineTestSupport.h"

#include <functional>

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
    void run (int blocks, const std::function<float (int)>& gain)
    {
        juce::AudioBuffer<float> buffer (2, blockSize), passed (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            enginetest::process (*generator, buffer);
            for (int i = 0; i < blockSize; ++i)
            {
                const float g = gain (b * blockSize + i);
                buffer.setSample (0, i, buffer.getSample (0, i) * g);
                buffer.setSample (1, i, buffer.getSample (1, i) * g);
            }
            passed.makeCopyOf (buffer);
            enginetest::process (*analyzer, buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), passed.getSample (c, i)) << "analyzer changed its audio";

            if (b * blockSize <= firstMark && firstMark < (b + 1) * blockSize)
            {
                EXPECT_TRUE (Access::capturing (*analyzer));
                EXPECT_EQ (Access::captureIndex (*analyzer), 0u);
            }
        }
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

    std::unique_ptr<Stelvane> generator = enginetest::makeProcessor (true);
    std::unique_ptr<Stelvane> analyzer = enginetest::makeProcessor (false);
};
} // namespace

TEST_F (InstancePair, HalvedLevelGivesPointsOfOneHalf)
{
    run (blocksThroughFirstCapture + 2, [] (int) { return 0.5f; }); // -6 dB
    expectCapture ([] (int) { return 0.5f; });
}

TEST_F (InstancePair, NothingBetweenGivesOne)
{
    run (blocksThroughFirstCapture + 2, [] (int) { return 1.0f; });
    expectCapture ([] (int) { return 1.0f; });
}

TEST_F (InstancePair, GainStepLandsOnTheExpectedPoint)
{
    // Point k holds the upper median of samples firstPoint + 8k - 7 .. firstPoint + 8k: it
    // turns to the new gain once five of those eight lie at or after the step, so a step at
    // firstPoint + 804 shows first at point 101.
    constexpr int step = firstPoint + 8 * 100 + 4;
    run (blocksThroughFirstCapture + 2, [] (int g) { return g < step ? 1.0f : 0.25f; });
    expectCapture ([] (int k) { return k < 101 ? 1.0f : 0.25f; });
}

TEST_F (InstancePair, StepOneSampleLaterShowsOnePointLater)
{
    constexpr int step = firstPoint + 8 * 100 + 5;
    run (blocksThroughFirstCapture + 2, [] (int g) { return g < step ? 1.0f : 0.25f; });
    expectCapture ([] (int k) { return k < 102 ? 1.0f : 0.25f; });
}
