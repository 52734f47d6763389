// Generators and analyzers on their own threads at the same time, with block sizes that
// change so the shared memory grows and shrinks. Every block an analyzer receives must be
// zeros or exactly one published block, whole.
#include "EngineTestSupport.h"

#include <algorithm>
#include <bitset>
#include <set>
#include <thread>

using Access = StelvaneTestAccess;
using enginetest::ChannelTest;
using enginetest::fingerprint;

namespace
{
// The largest entry, 4096, is also the length of every generator's scratch vectors below, so no
// entry here may exceed it.
const std::vector<int> sizes { 64, 4096, 512, 2048, 128, 1024, 32 };

// Small deterministic generator for the analyzers' choice of block size.
struct Lcg
{
    // Each analyzer is constructed with its own seed, so each thread follows a fixed sequence of
    // sizes of its own.
    std::uint32_t state;
    int pick (int count)
    {
        // A wrapping 32-bit multiply-add. The low bits of such a step repeat with short periods,
        // so pick drops the bottom 8 bits before the modulo. With count 7 the result is always in
        // 0..6, a valid index into sizes.
        state = state * 1664525u + 1013904223u;
        return static_cast<int> ((state >> 8) % static_cast<std::uint32_t> (count));
    }
};

// One block size's worth of the analyzer's buffers, allocated before the threads start.
struct Buffers
{
    // The reference has two channels for the two tone arrays and the trigger has one for the
    // marks, matching the three arrays writePattern fills.
    explicit Buffers (int n) : reference (2, n), trigger (1, n) {}
    juce::AudioBuffer<float> reference, trigger;
};

// buffers[i] is built from sizes[i], so indexing both with the same value always gives room for
// exactly that many samples.
std::vector<Buffers> buffersForEverySize()
{
    std::vector<Buffers> all;
    for (const int n : sizes)
        all.emplace_back (n);
    return all;
}

// A read counts as empty only when all three channels are zero; patternId maps this case to id 0.
bool zeros (const Buffers& b) { return testsupport::allZero (b.reference) && testsupport::allZero (b.trigger); }

// Start line, so the threads really overlap.
struct StartLine
{
    // Busy-waits until the main thread sets go, which it does only after every thread is created.
    void wait() const
    {
        while (! go.load())
            std::this_thread::yield();
    }
    std::atomic<bool> go { false };
};

// Pattern of block id k (k >= 1) and n samples: tone 0 = k, tone 1 = i, marks = k xor i.
void writePattern (int k, int n, float* tone0, float* tone1, float* marks)
{
    // Every value is an integer below 2^24. Here k is at most 12001, i is below 4096 and k xor i
    // is below 16384, so each float is exact and patternId can compare with exactlyEqual.
    for (int i = 0; i < n; ++i)
    {
        tone0[i] = static_cast<float> (k);
        tone1[i] = static_cast<float> (i);
        marks[i] = static_cast<float> (k ^ i);
    }
}

// The id of a whole pattern block of n samples, 0 for zeros, -1 for anything else.
int patternId (const Buffers& b, int n, const std::vector<int>& sizeOfId)
{
    if (zeros (b))
        return 0;
    const float* tone0 = b.reference.getReadPointer (0);
    const float* tone1 = b.reference.getReadPointer (1);
    const float* marks = b.trigger.getReadPointer (0);
    // The id comes from the first tone sample. It must be a known id published with exactly n
    // samples. For example, id 7 was published with 64 samples, so a 4096-sample read holding it
    // gives -1 even if its first 64 samples match.
    const int k = static_cast<int> (tone0[0]);
    if (k < 1 || k >= static_cast<int> (sizeOfId.size()) || sizeOfId[static_cast<std::size_t> (k)] != n)
        return -1;
    // A read that mixes two blocks, or joins one block's head to zeros or old data, differs on
    // some channel at some index and returns -1.
    for (int i = 0; i < n; ++i)
        if (! juce::exactlyEqual (tone0[i], static_cast<float> (k)) || ! juce::exactlyEqual (tone1[i], static_cast<float> (i))
            || ! juce::exactlyEqual (marks[i], static_cast<float> (k ^ i)))
            return -1;
    return k;
}

struct PatternAnalyzer
{
    explicit PatternAnalyzer (std::uint32_t seed) : random { seed } {}

    void run (const StartLine& start, const std::atomic<bool>& stop, const std::vector<int>& sizeOfId)
    {
        // Each thread has its own instance, but sharedBuffer and sharedTriggerBuffer are reached
        // through the class, so all threads contend for the same channel.
        Stelvane analyzer;
        auto buffers = buffersForEverySize();
        start.wait();
        while (! stop.load())
        {
            // Sizes are picked independently of the generator. Because broken must stay 0, a read
            // whose n differs from the size of the block being taken has to come back as all
            // zeros.
            const int which = random.pick (static_cast<int> (sizes.size()));
            auto& b = buffers[static_cast<std::size_t> (which)];
            const int n = sizes[static_cast<std::size_t> (which)];
            analyzer.readFromSharedBuffer (b.reference, Stelvane::sharedBuffer, b.trigger, Stelvane::sharedTriggerBuffer, n);
            const int id = patternId (b, n, sizeOfId);
            // Broken reads are only counted, and empty reads are dropped. Ids go into received in
            // reading order, which the first test requires to be ascending.
            if (id < 0)
                ++broken;
            else if (id > 0)
                received.push_back (id);
        }
    }

    Lcg random;
    std::vector<int> received;
    int broken = 0;
};

// No slot may be lost: every slot is free or waiting in the mailbox.
void expectEverySlotAccountedFor()
{
    // freeSlots is read as a bitmask with one bit per free slot, and a nonzero publishedSlot
    // counts as one slot held by the mailbox. After all threads have joined, the two together must
    // equal referenceSlotCount.
    const auto free = std::bitset<32> (Stelvane::freeSlots.load()).count();
    const auto waiting = Stelvane::publishedSlot.load() != 0 ? 1u : 0u;
    EXPECT_EQ (free + waiting, static_cast<std::size_t> (Stelvane::referenceSlotCount));
}

class ChannelStress : public ChannelTest
{
};

// Merges all logs, sorts them and looks for equal neighbours, so an id found twice fails whether
// the copies sit in one log or in two.
void expectEachIdAtMostOnce (const std::vector<const std::vector<int>*>& logs)
{
    std::vector<int> all;
    for (const auto* log : logs)
        all.insert (all.end(), log->begin(), log->end());
    std::sort (all.begin(), all.end());
    EXPECT_EQ (std::adjacent_find (all.begin(), all.end()), all.end()) << "a block reached two analyzers";
}
} // namespace

TEST_F (ChannelStress, OneGeneratorTwoAnalyzersWithPatternBlocks)
{
    constexpr int blocks = 12000;
    // sizeOfId[k] is the size id k is published with, and index 0 is never used. For example, k =
    // 7 gives sizes[0] = 64 and k = 8 gives sizes[1] = 4096.
    std::vector<int> sizeOfId (blocks + 1, 0);
    for (int k = 1; k <= blocks; ++k)
        sizeOfId[static_cast<std::size_t> (k)] = sizes[static_cast<std::size_t> (k) % sizes.size()];

    StartLine start;
    std::atomic<bool> stop { false };
    PatternAnalyzer first { 1 }, second { 2 };
    // Written only by the generator thread and read after join, so a plain int is enough.
    int unpublished = 0;

    std::thread generator ([&]
    {
        std::vector<float> tone0 (4096), tone1 (4096), marks (4096);
        start.wait();
        for (int k = 1; k <= blocks; ++k)
        {
            const int n = sizeOfId[static_cast<std::size_t> (k)];
            writePattern (k, n, tone0.data(), tone1.data(), marks.data());
            // A false return means the block went out unpublished; with a single generator the
            // test expects this never to happen.
            if (! Stelvane::publishToSharedBuffer (tone0.data(), tone1.data(), marks.data(), n))
                ++unpublished;
        }
        // stop is set only after the last publish, so the analyzers read until the end. The last
        // block may stay unread in the mailbox, and the slot check allows for that.
        stop.store (true);
    });
    std::thread a ([&]
    { first.run (start, stop, sizeOfId); });
    std::thread b ([&]
    { second.run (start, stop, sizeOfId); });
    start.go.store (true);
    generator.join();
    a.join();
    b.join();

    EXPECT_EQ (first.broken, 0);
    EXPECT_EQ (second.broken, 0);
    EXPECT_EQ (unpublished, 0);
    // Only requires that some block got through; which analyzer takes which block depends on
    // scheduling.
    EXPECT_GT (first.received.size() + second.received.size(), 0u);
    // Each analyzer sees blocks in publishing order, and no block twice.
    EXPECT_TRUE (std::is_sorted (first.received.begin(), first.received.end()));
    EXPECT_TRUE (std::is_sorted (second.received.begin(), second.received.end()));
    expectEachIdAtMostOnce ({ &first.received, &second.received });
    expectEverySlotAccountedFor();
}

TEST_F (ChannelStress, TwoGeneratorsPublishingAtOnce)
{
    constexpr int blocksEach = 6000;
    // Generator 0 publishes the even ids, generator 1 the odd ones.
    std::vector<int> sizeOfId (2 * blocksEach + 2, 0);
    // Generator 0 publishes ids 2, 4, …, 12000 and generator 1 publishes 3, 5, …, 12001, so index
    // 1 stays unused. Dividing by 2 gives ids 2j and 2j+1 the same size, so both generators
    // publish the same size at each step j.
    for (std::size_t k = 1; k < sizeOfId.size(); ++k)
        sizeOfId[k] = sizes[(k / 2) % sizes.size()];

    StartLine start;
    std::atomic<bool> stop { false };
    // Counts the generators still running. The one whose fetch_sub returns 1 finished last and
    // sets stop.
    std::atomic<int> running { 2 };
    PatternAnalyzer first { 3 }, second { 4 };

    auto publisher = [&] (int parity)
    {
        std::vector<float> tone0 (4096), tone1 (4096), marks (4096);
        start.wait();
        for (int j = 1; j <= blocksEach; ++j)
        {
            const int k = 2 * j + parity;
            const int n = sizeOfId[static_cast<std::size_t> (k)];
            writePattern (k, n, tone0.data(), tone1.data(), marks.data());
            // The result is ignored here, so a block that two racing publishers leave unpublished
            // does not fail the test.
            Stelvane::publishToSharedBuffer (tone0.data(), tone1.data(), marks.data(), n);
        }
        if (running.fetch_sub (1) == 1)
            stop.store (true);
    };

    std::thread g0 (publisher, 0), g1 (publisher, 1);
    std::thread a ([&]
    { first.run (start, stop, sizeOfId); });
    std::thread b ([&]
    { second.run (start, stop, sizeOfId); });
    start.go.store (true);
    g0.join();
    g1.join();
    a.join();
    b.join();

    EXPECT_EQ (first.broken, 0);
    EXPECT_EQ (second.broken, 0);
    EXPECT_GT (first.received.size() + second.received.size(), 0u);
    // There is no ordering check, because the two generators' ids arrive interleaved in any order.
    expectEachIdAtMostOnce ({ &first.received, &second.received });
    expectEverySlotAccountedFor();
}

namespace
{
struct PublishedBlock
{
    int n;
    std::uint64_t print;
    // Orders by size and then by print so that std::set can hold these blocks; two entries are
    // equal only when both fields match.
    bool operator< (const PublishedBlock& o) const { return n != o.n ? n < o.n : print < o.print; }
};

std::uint64_t printOf (const float* tone, const float* marks, int n)
{
    // The tone's hash seeds the marks' hash, so a single value covers both arrays in order.
    return fingerprint (marks, n, fingerprint (tone, n));
}

// A generator instance run through processBlock; it logs each block it published by the
// tone it played and the marks a shadow copy of its state yields for the same samples.
struct LoggingGenerator
{
    void run (const StartLine& start, int blocks, int firstSize)
    {
        std::vector<juce::AudioBuffer<float>> buffers;
        for (const int n : sizes)
            buffers.emplace_back (2, n);
        std::vector<float> marks (4096);
        start.wait();

        for (int b = 0; b < blocks; ++b)
        {
            // firstSize shifts the cycle, so generators started at different offsets publish
            // different sizes at the same step.
            const auto which = static_cast<std::size_t> (b + firstSize) % sizes.size();
            auto& buffer = buffers[which];
            const int n = sizes[which];

            // Phase, segment position and segment state are copied before processBlock, and the
            // increment and durations after it, because the block's run sets those from the
            // parameters. Replaying updatePhaseAndDuration n times on shadow then gives the marks
            // this block should carry.
            Access::phase (shadow) = Access::phase (*processor);
            Access::samplesInSegment (shadow) = Access::samplesInSegment (*processor);
            Access::isHighSegment (shadow) = Access::isHighSegment (*processor);
            enginetest::process (*processor, buffer);
            Access::phaseIncrement (shadow) = Access::phaseIncrement (*processor);
            Access::highDurationSamples (shadow) = Access::highDurationSamples (*processor);
            Access::lowDurationSamples (shadow) = Access::lowDurationSamples (*processor);
            for (int i = 0; i < n; ++i)
                marks[static_cast<std::size_t> (i)] = shadow.updatePhaseAndDuration();

            // Only channel 0 is logged, because CheckingAnalyzer counts any reference whose two
            // channels differ as broken.
            published.push_back ({ n, printOf (buffer.getReadPointer (0), marks.data(), n) });
        }
    }

    std::unique_ptr<Stelvane> processor = makeGenerator();
    Stelvane shadow;
    std::vector<PublishedBlock> published;

    static std::unique_ptr<Stelvane> makeGenerator()
    {
        // 400-sample segments at 8 kHz, so marks come often; the sine makes every block distinct.
        auto p = testsupport::makeProcessor (true, 8000.0);
        // Waveform 0 is the sine. 50 ms at 8 kHz is 400 samples per segment.
        testsupport::setPlain (*p, "waveform", 0.0f);
        testsupport::setPlain (*p, "durationHigh", 50.0f);
        testsupport::setPlain (*p, "durationLow", 50.0f);
        return p;
    }
};

// An analyzer instance that takes references itself (to check them) and also runs whole
// analyzer blocks through processBlock, all while the generators run.
struct CheckingAnalyzer
{
    explicit CheckingAnalyzer (std::uint32_t seed) : random { seed } {}

    void run (const StartLine& start, const std::atomic<bool>& stop)
    {
        auto buffers = buffersForEverySize();
        std::vector<juce::AudioBuffer<float>> audio;
        for (const int n : sizes)
            audio.emplace_back (2, n);
        start.wait();

        // Even rounds run a cleared block through the analyzer's processBlock. Odd rounds take a
        // reference directly with the same instance and check it.
        for (int round = 0; ! stop.load(); ++round)
        {
            const auto which = static_cast<std::size_t> (random.pick (static_cast<int> (sizes.size())));
            const int n = sizes[which];
            if (round % 2 == 0)
            {
                audio[which].clear();
                enginetest::process (*processor, audio[which]);
                continue;
            }

            auto& b = buffers[which];
            processor->readFromSharedBuffer (b.reference, Stelvane::sharedBuffer, b.trigger, Stelvane::sharedTriggerBuffer, n);
            if (zeros (b))
                continue;
            // The two reference channels must match sample for sample.
            if (! std::equal (b.reference.getReadPointer (0), b.reference.getReadPointer (0) + n, b.reference.getReadPointer (1)))
                ++broken;
            // Every non-empty read is logged, broken ones included, so unknownBlocks can also
            // catch a cut or mixed block.
            received.push_back ({ n, printOf (b.reference.getReadPointer (0), b.trigger.getReadPointer (0), n) });
        }
    }

    // Builds one set from all the generator logs and counts the received entries missing from it.
    // A block read at the wrong size, cut short or mixed has a different size or print, so it is
    // counted.
    int unknownBlocks (const std::vector<const std::vector<PublishedBlock>*>& logs) const
    {
        std::set<PublishedBlock> all;
        for (const auto* log : logs)
            all.insert (log->begin(), log->end());
        return static_cast<int> (std::count_if (received.begin(), received.end(), [&] (const PublishedBlock& r)
        { return all.count (r) == 0; }));
    }

    Lcg random;
    // The first argument is false here, while every generator instance is made with true.
    std::unique_ptr<Stelvane> processor = testsupport::makeProcessor (false, 8000.0);
    std::vector<PublishedBlock> received;
    int broken = 0;
};
} // namespace

TEST_F (ChannelStress, GeneratorAndTwoAnalyzerInstancesOnThreeThreads)
{
    StartLine start;
    std::atomic<bool> stop { false };
    LoggingGenerator generator;
    CheckingAnalyzer first { 5 }, second { 6 };

    std::thread g ([&]
    { generator.run (start, 6000, 0); stop.store (true); });
    std::thread a ([&]
    { first.run (start, stop); });
    std::thread b ([&]
    { second.run (start, stop); });
    start.go.store (true);
    g.join();
    a.join();
    b.join();

    EXPECT_EQ (first.broken + second.broken, 0);
    EXPECT_GT (first.received.size() + second.received.size(), 0u);
    EXPECT_EQ (first.unknownBlocks ({ &generator.published }), 0);
    EXPECT_EQ (second.unknownBlocks ({ &generator.published }), 0);
    expectEverySlotAccountedFor();
}

TEST_F (ChannelStress, TwoGeneratorInstancesAndAnAnalyzerOnThreeThreads)
{
    StartLine start;
    std::atomic<bool> stop { false };
    std::atomic<int> running { 2 };
    LoggingGenerator one, two;
    CheckingAnalyzer analyzer { 7 };

    auto generate = [&] (LoggingGenerator& generator, int firstSize)
    {
        generator.run (start, 4000, firstSize);
        if (running.fetch_sub (1) == 1)
            stop.store (true);
    };
    // Offsets 0 and 3 make the generators publish different sizes at each step, for example 64 and
    // 2048 at step 0.
    std::thread g1 (generate, std::ref (one), 0), g2 (generate, std::ref (two), 3);
    std::thread a ([&]
    { analyzer.run (start, stop); });
    start.go.store (true);
    g1.join();
    g2.join();
    a.join();

    EXPECT_EQ (analyzer.broken, 0);
    EXPECT_GT (analyzer.received.size(), 0u);
    // A block logged by either generator is accepted; only a block that neither logged counts.
    EXPECT_EQ (analyzer.unknownBlocks ({ &one.published, &two.published }), 0);
    expectEverySlotAccountedFor();
}
