#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Access = StelvaneTestAccess;

namespace
{
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();

// Feeds processAudioAnalysis directly: reference 1 throughout, so each ratio is |input|.
class Analyzer : public ::testing::Test
{
protected:
    void SetUp() override { processor.captureLength.store (1600); }

    // One block; ratios[i] on both channels (the right one doubled, to tell them apart).
    void block (const std::vector<float>& ratios, int window, const std::vector<int>& marks = {})
    {
        const auto n = ratios.size();
        std::vector<float> right (n), reference (n, 1.0f), trigger (n, 0.0f);
        for (std::size_t i = 0; i < n; ++i)
            right[i] = 2.0f * ratios[i];
        for (const int m : marks)
            trigger[static_cast<std::size_t> (m)] = 1.0f;
        processor.processAudioAnalysis (static_cast<int> (n), ratios.data(), right.data(), reference.data(),
                                        reference.data(), trigger.data(), window);
    }

    void silentBlocks (int count, int n, int window, const std::vector<int>& marks = {})
    {
        for (int b = 0; b < count; ++b)
            block (std::vector<float> (static_cast<std::size_t> (n), 0.0f), window, marks);
    }

    float left (std::size_t k) const { return processor.leftCapture[k].load(); }
    float right (std::size_t k) const { return processor.rightCapture[k].load(); }
    std::size_t index() { return Access::captureIndex (processor); }
    bool capturing() { return Access::capturing (processor); }

    static std::vector<float> ramp (int n, float start)
    {
        std::vector<float> v (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t> (i)] = start + static_cast<float> (i);
        return v;
    }

    Stelvane processor;
};
} // namespace

TEST_F (Analyzer, WindowsReduceToTheirUpperMedian)
{
    struct Case
    {
        int window;
        int n;
    };
    const Case cases[] = { { 1, 512 }, { 2, 512 }, { 8, 512 }, { 64, 512 } };

    for (const auto& c : cases)
    {
        Stelvane fresh;
        fresh.captureLength.store (3000);
        // Scrambled ratios, so sorting matters: value of sample g is (g * 37) % 101.
        for (int b = 0; b < 2; ++b)
        {
            std::vector<float> in (static_cast<std::size_t> (c.n)), right (in.size()), reference (in.size(), 1.0f),
                trigger (in.size(), 0.0f);
            for (int i = 0; i < c.n; ++i)
                in[static_cast<std::size_t> (i)] = static_cast<float> (((b * c.n + i) * 37) % 101);
            right = in;
            fresh.processAudioAnalysis (c.n, in.data(), right.data(), reference.data(), reference.data(),
                                        trigger.data(), c.window);
        }

        const int perBlock = (c.n + c.window - 1) / c.window;
        ASSERT_EQ (Access::captureIndex (fresh), static_cast<std::size_t> (2 * perBlock)) << c.window;

        // Point k sits at global sample k * window and holds the window ending there.
        for (int k = 1; k < 2 * perBlock; ++k)
        {
            std::vector<float> window;
            for (int g = k * c.window - c.window + 1; g <= k * c.window; ++g)
                window.push_back (static_cast<float> ((g * 37) % 101));
            std::sort (window.begin(), window.end());
            const float expected = window[static_cast<std::size_t> (c.window / 2)];
            ASSERT_EQ (fresh.leftCapture[static_cast<std::size_t> (k)].load(), expected) << "window " << c.window << " point " << k;
        }
    }
}

TEST_F (Analyzer, WindowOfThreeAcrossABlockSeam)
{
    // Block 1: ratios 100..611, points at samples 0, 3, ..., 510.
    block (ramp (512, 100.0f), 3);
    EXPECT_EQ (index(), 171u);
    EXPECT_EQ (left (170), 609.0f);

    // The windows run on: the next point falls on stream sample 513 (block 2's sample 1)
    // and takes { 611, 5, 6 }, the last ratio of block 1 and the first two of block 2.
    block (ramp (512, 5.0f), 3);
    EXPECT_EQ (left (171), 6.0f);
    EXPECT_EQ (right (171), 12.0f);
    EXPECT_EQ (left (172), 8.0f); // samples 2..4 of block 2: 7, 8, 9
    EXPECT_EQ (index(), 342u);    // 1024 samples of the stream: points at 0, 3, ..., 1023
}

// However the host cuts the stream into blocks, the same ratios and marks give the same
// capture, point for point: the window counts on across block seams.
TEST_F (Analyzer, CurveDoesNotDependOnTheBlockSize)
{
    constexpr int total = 6000;
    // A scrambled stream of ratios with marks at a few places, some of them while recording.
    std::vector<float> ratios (total), doubled (total), reference (total, 1.0f), marks (total, 0.0f);
    for (int g = 0; g < total; ++g)
    {
        ratios[static_cast<std::size_t> (g)] = static_cast<float> ((g * 37) % 101) + 0.25f * static_cast<float> (g % 7);
        doubled[static_cast<std::size_t> (g)] = 2.0f * ratios[static_cast<std::size_t> (g)];
    }
    for (const int m : { 13, 1500, 3333, 5003 })
        marks[static_cast<std::size_t> (m)] = 1.0f;

    const auto run = [&] (int window, int blockSize)
    {
        auto analyzer = std::make_unique<Stelvane>();
        analyzer->captureLength.store (150);
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            const auto at = static_cast<std::size_t> (start);
            analyzer->processAudioAnalysis (n, ratios.data() + at, doubled.data() + at, reference.data() + at,
                                            reference.data() + at, marks.data() + at, window);
        }
        std::vector<float> capture;
        for (std::size_t k = 0; k < Stelvane::captureSize; ++k)
        {
            capture.push_back (analyzer->leftCapture[k].load());
            capture.push_back (analyzer->rightCapture[k].load());
        }
        return std::make_pair (capture, Access::captureIndex (*analyzer));
    };

    for (const int window : { 1, 2, 3, 7, 8, 10, 16, 48, 64 })
    {
        const auto whole = run (window, total);
        for (const int blockSize : { 1, 4, 5, 17, 100, 511, 512, 1024 })
        {
            const auto cut = run (window, blockSize);
            EXPECT_EQ (cut.second, whole.second) << "window " << window << ", blocks of " << blockSize;
            EXPECT_TRUE (cut.first == whole.first) << "window " << window << ", blocks of " << blockSize;
        }
    }
}

TEST_F (Analyzer, ThresholdOnTheReference)
{
    const float input[] = { 0.5f, 0.5f, 0.5f, 0.5f };
    const float reference0[] = { 0.01f, 0.0099f, -0.01f, 0.0f };
    const float reference1[] = { 1.0f, 1.0f, 1.0f, 1.0f };
    const float trigger[] = { 0.0f, 0.0f, 0.0f, 0.0f };
    processor.processAudioAnalysis (4, input, input, reference0, reference1, trigger, 1);
    EXPECT_EQ (left (0), 0.5f / 0.01f);
    EXPECT_EQ (left (1), 0.0f);
    EXPECT_EQ (left (2), 0.5f / 0.01f);
    EXPECT_EQ (left (3), 0.0f);
    EXPECT_EQ (right (0), 0.5f);
}

TEST_F (Analyzer, RecordsFromConstructionUntilTheLength)
{
    processor.captureLength.store (1600);
    silentBlocks (25, 512, 8); // 1600 points exactly
    EXPECT_EQ (index(), 1600u);
    EXPECT_FALSE (capturing());

    block (std::vector<float> (512, 3.0f), 8);
    EXPECT_EQ (index(), 1600u); // waiting: nothing recorded without a mark
    EXPECT_EQ (left (0), 0.0f);

    block (std::vector<float> (512, 3.0f), 8, { 16 });
    EXPECT_TRUE (capturing());
    EXPECT_EQ (index(), (512u - 16u) / 8u);
    EXPECT_EQ (left (0), 3.0f); // the ratios of the samples before the mark, formed while waiting
    EXPECT_EQ (left (1), 3.0f);
}

TEST_F (Analyzer, MarksAreIgnoredWhileCapturing)
{
    silentBlocks (25, 512, 8);
    block (std::vector<float> (512, 1.0f), 8, { 0 });
    const auto afterFirst = index();
    EXPECT_EQ (afterFirst, 64u);
    block (std::vector<float> (512, 1.0f), 8, { 0, 100 });
    EXPECT_EQ (index(), 128u); // not restarted
    EXPECT_TRUE (capturing());

    // The capture spans 1600 x 8 samples; the first mark after it ends starts the next.
    silentBlocks (23, 512, 8, { 0 });
    EXPECT_EQ (index(), 1600u);
    EXPECT_FALSE (capturing());
    block (std::vector<float> (512, 2.0f), 8, { 7 });
    EXPECT_EQ (index(), 63u);   // first point at sample 8, the first multiple after the mark
    EXPECT_EQ (left (0), 2.0f); // samples 1..8: the latest ratios, from before the mark too
    EXPECT_EQ (left (1), 2.0f);
}

TEST_F (Analyzer, MarkPositionAgainstTheWindow)
{
    // A mark on a multiple of the window writes point 0 on that very sample.
    silentBlocks (25, 512, 8);
    block (ramp (24, 1.0f), 8, { 8 });
    EXPECT_EQ (index(), 2u);
    EXPECT_EQ (left (0), 6.0f);  // samples 1..8 -> 2..9, element 4 of the sorted 8
    EXPECT_EQ (left (1), 14.0f); // samples 9..16 -> 10..17, element 4 of the sorted 8

    // A mark one sample later: point 0 comes window - 1 samples later, at sample 16.
    Stelvane later;
    later.captureLength.store (10);
    std::vector<float> in = ramp (24, 1.0f), ref (24, 1.0f), trig (24, 0.0f);
    trig[9] = 1.0f;
    later.processAudioAnalysis (24, in.data(), in.data(), ref.data(), ref.data(), trig.data(), 8);
    // Index was 0 and recording: points at 0, 8 (mark at 9 restarts), then 16 as point 0.
    EXPECT_EQ (Access::captureIndex (later), 1u);
    EXPECT_EQ (later.leftCapture[0].load(), 14.0f); // samples 9..16 -> 10..17, element 4
}

TEST_F (Analyzer, CaptureLengthTransitions)
{
    // Length 0: nothing recorded; a mark sets and clears the capture on the same sample.
    processor.captureLength.store (0);
    block (std::vector<float> (64, 1.0f), 1, { 10 });
    EXPECT_EQ (index(), 0u);
    EXPECT_FALSE (capturing());
    EXPECT_EQ (left (0), 0.0f);

    // Raised from 0 to 800: records without a mark and stops at 800.
    processor.captureLength.store (800);
    block (std::vector<float> (1000, 1.0f), 1);
    EXPECT_EQ (index(), 800u);

    // Raised from 800 to 1600 after the end: resumes at 800 without a mark.
    processor.captureLength.store (1600);
    block (std::vector<float> (100, 5.0f), 1);
    EXPECT_EQ (index(), 900u);
    EXPECT_EQ (left (800), 5.0f);
    EXPECT_EQ (left (799), 1.0f);

    // A mark restarts it at 0 and closes it to marks; a drop below the index during the
    // capture ends it at the next block's first sample.
    block (std::vector<float> (100, 6.0f), 1, { 0, 50 });
    EXPECT_EQ (index(), 100u);
    EXPECT_TRUE (capturing());
    processor.captureLength.store (40);
    block (std::vector<float> (10, 7.0f), 1);
    EXPECT_EQ (index(), 100u);
    EXPECT_FALSE (capturing());
    EXPECT_EQ (left (99), 6.0f);
}

TEST_F (Analyzer, ALengthOfThreeThousandOrMoreStopsAtTheArraysEnd)
{
    // A window 3000 px wide or wider: the capture stops after 3000 points and the next mark
    // starts the next one.
    for (const int length : { 3000, 5000, -1 })
    {
        Stelvane wide;
        wide.captureLength.store (length);
        std::vector<float> in (3100, 1.0f), ref (3100, 1.0f), trig (3100, 0.0f);
        trig[0] = 1.0f;
        for (int i = 3000; i < 3100; ++i)
            in[static_cast<std::size_t> (i)] = 4.0f;
        trig[3050] = 1.0f;
        wide.processAudioAnalysis (3100, in.data(), in.data(), ref.data(), ref.data(), trig.data(), 1);
        EXPECT_TRUE (Access::capturing (wide)) << length;
        EXPECT_EQ (Access::captureIndex (wide), 50u) << length; // restarted at sample 3050
        EXPECT_EQ (wide.leftCapture[0].load(), 4.0f) << length;
        EXPECT_EQ (wide.leftCapture[49].load(), 4.0f) << length;
        EXPECT_EQ (wide.leftCapture[50].load(), 1.0f) << length; // the first capture's points beyond
        EXPECT_EQ (wide.leftCapture[2999].load(), 1.0f) << length;
    }
}

TEST_F (Analyzer, NewWindowStartsFreshOnTheLatestRatios)
{
    processor.captureLength.store (3000);
    block (ramp (512, 0.0f), 16); // an earlier, wider window
    block (ramp (509, 1000.0f), 8);
    EXPECT_EQ (index(), 32u + 64u);

    // Raised to 16 after a block that ended mid-window: a fresh window starts on the next
    // block's first sample, and its point takes the latest 16 ratios, none older.
    block (std::vector<float> (17, 1.0f), 16);
    EXPECT_EQ (index(), 32u + 64u + 2u);
    EXPECT_EQ (left (96), 1501.0f); // { 1494..1508, 1 }: element 8
    EXPECT_EQ (left (97), 1.0f);    // stream samples 2..17 of that block
}

TEST_F (Analyzer, NaNAndInfinityInTheWindow)
{
    processor.captureLength.store (3000);
    struct Case
    {
        int window;
        std::vector<float> ratios;
        float point;
        bool isNaN;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // NaN sorts above every number: the point is NaN only when NaN fills the upper half.
    const Case cases[] = {
        { 3, { qnan, 1.0f, 2.0f }, 2.0f, false },
        { 3, { 1.0f, qnan, qnan }, 0.0f, true },
        { 8, { qnan, qnan, qnan, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f }, 5.0f, false },
        { 8, { qnan, qnan, qnan, qnan, 2.0f, 3.0f, 4.0f, 5.0f }, 0.0f, true },
        { 8, { qnan, inf, 1.0f, 2.0f, 3.0f, 4.0f, qnan, 0.0f }, 4.0f, false },
        { 2, { qnan, 1.0f }, 0.0f, true },
        { 2, { 1.0f, qnan }, 1.0f, false },
        { 1, { inf }, inf, false },
    };

    for (const auto& c : cases)
    {
        Stelvane fresh;
        fresh.captureLength.store (3000);
        // The second point's window: the ratios listed, the first of them the newest.
        const auto n = c.ratios.size() + 1;
        std::vector<float> in (n, 0.0f), ref (n, 1.0f), trig (n, qnan);
        for (std::size_t s = 1; s < c.ratios.size(); ++s)
            in[s] = c.ratios[s];
        in[n - 1] = c.ratios[0];
        fresh.processAudioAnalysis (static_cast<int> (n), in.data(), in.data(), ref.data(), ref.data(), trig.data(), c.window);
        const float point = fresh.leftCapture[1].load();
        EXPECT_FALSE (Access::capturing (fresh)); // a NaN is no mark
        if (c.isNaN)
            EXPECT_TRUE (std::isnan (point)) << c.window;
        else
            EXPECT_EQ (point, c.point) << c.window;
    }

    // NaN and infinite audio and references run through a whole block without harm.
    std::vector<float> in (512), ref (512), trig (512, 0.0f);
    for (std::size_t i = 0; i < 512; ++i)
    {
        in[i] = i % 3 == 0 ? qnan : (i % 3 == 1 ? inf : 0.5f);
        ref[i] = i % 5 == 0 ? qnan : (i % 5 == 1 ? -inf : 1.0f);
    }
    for (const int window : { 1, 2, 3, 8, 64 })
        processor.processAudioAnalysis (512, in.data(), in.data(), ref.data(), ref.data(), trig.data(), window);
}

TEST_F (Analyzer, SortedWindowsMatchAComparisonSortWithNaNLast)
{
    // The slots keep their sorted order for the next block's seam, so the whole order counts,
    // not just the median: ties, signed zeros, infinities and NaN included.
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = { 0.0f, -0.0f, 0.5f, 0.5f, 1.0f, 2.0f, inf, -inf, qnan, 1.0e-30f, 3.0e38f };
    const auto nanLast = [] (float a, float b)
    { return ! std::isnan (a) && (std::isnan (b) || a < b); };
    juce::Random random (1234);

    for (int trial = 0; trial < 2000; ++trial)
    {
        const int window = 3 + random.nextInt (Stelvane::maxWindow - 2);
        auto& slots = Access::leftWindow (processor);
        // Odd trials: distinct numbers, which a wrong step in a sorting network cannot hide among ties.
        for (int s = 0; s < window; ++s)
            slots[static_cast<std::size_t> (s)] = trial % 2 == 0 ? values[random.nextInt (static_cast<int> (std::size (values)))]
                                                                 : random.nextFloat() * 4.0f;
        Access::rightWindow (processor) = slots;

        std::vector<float> expected (slots.begin(), slots.begin() + window);
        std::sort (expected.begin(), expected.end(), nanLast);

        processor.processAccumulatedSamples (window, 3000);

        for (int s = 0; s < window; ++s)
        {
            const float got = slots[static_cast<std::size_t> (s)];
            const float want = expected[static_cast<std::size_t> (s)];
            ASSERT_TRUE (juce::exactlyEqual (got, want) || (std::isnan (got) && std::isnan (want)))
                << "window " << window << " slot " << s << ": " << got << " vs " << want;
        }
    }
}

TEST_F (Analyzer, GeneratorBlocksLeaveTheAnalyzerAsItWas)
{
    auto processor2 = testsupport::makeProcessor (false);
    Stelvane::resetReferenceChannel();
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    enginetest::process (*processor2, block);
    const auto before = Access::captureIndex (*processor2);
    const auto slots = Access::leftWindow (*processor2);

    testsupport::setPlain (*processor2, "genMode", 1.0f);
    enginetest::process (*processor2, block);
    enginetest::process (*processor2, block);
    EXPECT_EQ (Access::captureIndex (*processor2), before);
    EXPECT_EQ (Access::leftWindow (*processor2), slots);
    Stelvane::resetReferenceChannel();
}
