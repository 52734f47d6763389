#pragma once

#include "common/ZarnCommon.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Public and private sections alternate because the data members keep one fixed order:
// declaration order is initialisation order (the parameter tree, for one, must exist before
// the table of pointers into it is filled).
class Stelvane : public juce::AudioProcessor
{
public:
    static constexpr int captureSize = 3000;
    static constexpr int maxWindow = 64;

    Stelvane();
    ~Stelvane() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Current plain value of a parameter (0..9 only), one sequentially consistent load.
    float getFloatKnobValue (ParameterNames parameter) const;
    void updatePeakMeter (const float* samples, int numSamples);

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Generator mode.
    void processGeneratorMode (juce::AudioBuffer<float>& buffer, int numSamples, float* channel0, float* channel1);
    // False when the stored sample rate is unusable (not finite or below 1 Hz): the
    // generator then leaves its increment and lengths as they were and plays silence.
    bool updateParameters (int highMilliseconds, int lowMilliseconds);
    float generateWaveform (float phaseValue, float unused, int waveformNumber);
    float updatePhaseAndDuration();
    // Truncates toward zero, with NaN as 0 and values beyond int's range clamped to it.
    static int saturatingTruncate (double value) noexcept;
    // A duration in whole milliseconds: truncated, except that a value within a thousandth
    // of a millisecond of a whole number counts as that number.
    static int wholeMilliseconds (float value) noexcept;

    // Reference channel between instances: one per process, shared by every instance.
    //
    // A small pool of slots, each a tone buffer (2 channels), a marks buffer (1 channel)
    // and its sample count, handed from thread to thread whole by atomic operations, so
    // no thread ever reads memory another may be writing or freeing, and none waits.
    // A generator claims a free slot (only it can see that slot, so it may grow the
    // memory there), fills it, and publishes it with one exchange into the mailbox
    // `publishedSlot`; a block that the exchange replaced goes back to the pool. An
    // analyzer whose block size matches the mailbox takes the slot out with a
    // compare-exchange, copies it, and returns it to the pool. No free slot, or memory
    // that cannot grow, means that block is not published (and a waiting, older block
    // is withdrawn so it is not taken a cycle late).
    static constexpr int referenceSlotCount = 8;
    using ReferenceSlots = std::array<juce::AudioBuffer<float>, referenceSlotCount>;

    void readFromSharedBuffer (juce::AudioBuffer<float>& reference, ReferenceSlots& source,
                               juce::AudioBuffer<float>& trigger, ReferenceSlots& triggerSource,
                               int numSamples);

    // Generator side. beginPublishing stores the size, claims a slot and makes it hold
    // numSamples samples; it returns the slot, or -1 when this block cannot be published.
    // finishPublishing hands a filled slot over to the analyzers.
    static int beginPublishing (int numSamples);
    static void finishPublishing (int slot, int numSamples);
    // Publishes a whole block from plain arrays; false when it could not be published.
    static bool publishToSharedBuffer (const float* tone0, const float* tone1, const float* marks, int numSamples);
    // Brings the channel back to its state at load time, memory included. Only for
    // moments when no audio thread is inside the channel (between tests).
    static void resetReferenceChannel();

    // Analyzer mode.
    void processAnalyzerMode (juce::AudioBuffer<float>& buffer, int numSamples, float* channel0, float* channel1);
    void processAudioAnalysis (int numSamples, const float* input0, const float* input1,
                               const float* reference0, const float* reference1, const float* trigger, int window);
    void processAccumulatedSamples (int window, int length);
    // Lays the latest `window` ratios into the window slots: the newest in slot 0, the
    // older ones in slots 1.. oldest first.
    void gatherWindow (int window) noexcept;

    // Published to the editor: written by the audio thread, read by the window.
    std::array<std::atomic<float>, captureSize> leftCapture;
    std::array<std::atomic<float>, captureSize> rightCapture;

private:
    friend class StelvaneTestAccess;

    std::size_t captureIndex = 0;
    std::array<float, maxWindow + 1> leftWindow;
    std::array<float, maxWindow + 1> rightWindow;
    bool capturing = false;
    // The latest ratios of the stream, the newest at (ratioCount - 1) mod maxWindow, formed
    // whether or not a capture records, so a window never holds a ratio older than itself.
    std::array<float, maxWindow> leftRatios {};
    std::array<float, maxWindow> rightRatios {};
    std::uint32_t ratioCount = 0;
    // The slot the next sample takes; it counts on across blocks, so points fall every
    // `window` samples of the stream however the host cuts it. 0 is a point.
    int windowSlot = 0;
    // The window of the block before (0 before the first); a new one restarts the slots.
    int lastWindow = 0;

public:
    // 0 until the host prepares: the engine and the window treat a non-positive or
    // non-finite rate as "no rate yet".
    std::atomic<double> currentSampleRate { 0.0 };
    std::atomic<float> peakLevel { 0.0f };
    // The default window width, so a capture made before the window first opens fills it.
    std::atomic<int> captureLength { 1600 };

    juce::AudioProcessorValueTreeState valueTreeState;

private:
    std::vector<juce::RangedAudioParameter*> parameterPointers;

public:
    // Written by the editor on close and by a state restore, read when saving and when an
    // editor opens. Host threads and the message thread may touch them at once, hence atomics.
    std::atomic<int> editorWidth { 0 };
    std::atomic<int> editorHeight { 0 };

private:
    double phase = 0.0;
    double phaseIncrement = 0.0;
    int highDurationSamples = 0;
    int lowDurationSamples = 0;
    int samplesInSegment = 0;
    bool isHighSegment = true;

public:
    // The reference channel (see readFromSharedBuffer). The tone and the marks of the block
    // published last are in the slot that `publishedSlot` names; each slot's buffers are
    // touched only by the thread that owns the slot at that moment.
    static ReferenceSlots sharedBuffer;
    static ReferenceSlots sharedTriggerBuffer;
    // A published block is waiting, and the size of the block a generator began last.
    // Kept for what they tell a reader of the channel (and the tests); the mailbox alone
    // decides what an analyzer takes. The flag follows it exactly whenever the instances
    // run one after another, and may lag behind it for a moment while two audio threads overlap.
    static std::atomic<bool> freshDataReadyToBeUsed;
    static std::atomic<int> expectedBufferSize;
    // Mailbox: 0 when empty, else (slot + 1) << 32 | block size.
    static std::atomic<std::uint64_t> publishedSlot;
    // Bit s set: slot s is free for a generator to claim.
    static std::atomic<std::uint32_t> freeSlots;
    // Makes that many coming allocations of the engine fail as if memory ran out (tests).
    static std::atomic<int> allocationFailuresToSimulate;
    static bool takeSimulatedAllocationFailure() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stelvane)
};

static_assert (std::atomic<float>::is_always_lock_free);
static_assert (std::atomic<double>::is_always_lock_free);
static_assert (std::atomic<int>::is_always_lock_free);
static_assert (std::atomic<bool>::is_always_lock_free);
static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
