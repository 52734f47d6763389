#pragma once

#include "common/ZarnCommon.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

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
    void updateParameters (int highMilliseconds, int lowMilliseconds);
    float generateWaveform (float phaseValue, float unused, int waveformNumber);
    float updatePhaseAndDuration();

    // Reference channel between instances.
    void readFromSharedBuffer (juce::AudioBuffer<float>& reference, juce::AudioBuffer<float>& source,
                               juce::AudioBuffer<float>& trigger, juce::AudioBuffer<float>& triggerSource,
                               int numSamples);

    // Analyzer mode.
    void processAnalyzerMode (juce::AudioBuffer<float>& buffer, int numSamples, float* channel0, float* channel1);
    void processAudioAnalysis (int numSamples, const float* input0, const float* input1,
                               const float* reference0, const float* reference1, const float* trigger, int window);
    void processAccumulatedSamples (int window, int length);

    // Published to the editor: written by the audio thread, read by the window.
    std::array<std::atomic<float>, captureSize> leftCapture;
    std::array<std::atomic<float>, captureSize> rightCapture;

private:
    friend class StelvaneTestAccess;

    std::size_t captureIndex = 0;
    std::array<float, maxWindow + 1> leftWindow;
    std::array<float, maxWindow + 1> rightWindow;
    bool capturing = false;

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
    // The reference channel: one per process, shared by every instance.
    static juce::AudioBuffer<float> sharedBuffer;
    static juce::AudioBuffer<float> sharedTriggerBuffer;
    static std::atomic<bool> freshDataReadyToBeUsed;
    static std::atomic<int> expectedBufferSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stelvane)
};

static_assert (std::atomic<float>::is_always_lock_free);
static_assert (std::atomic<double>::is_always_lock_free);
static_assert (std::atomic<int>::is_always_lock_free);
static_assert (std::atomic<bool>::is_always_lock_free);
