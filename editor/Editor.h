#pragma once

#include "processor/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The plug-in window: the controls of both modes, the read-outs, the level meter, the captured
// curves and the credits panel. It polls the processor from a 33 ms timer; the engine never calls it.
class Editor : public juce::AudioProcessorEditor,
               private juce::Timer
{
public:
    Editor (Stelvane& processor, std::atomic<int>& captureLength);
    ~Editor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    friend class EditorTestAccess;

    using SliderList = std::vector<std::pair<std::string, std::reference_wrapper<juce::Slider>>>;
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void timerCallback() override;

    bool isGeneratorMode() const;
    void paintGeneratorReadouts (juce::Graphics& g, int width, int height);
    void paintAnalyzerTexts (juce::Graphics& g, int height, const std::optional<int>& lengthMs);
    void paintCurves (juce::Graphics& g, int height);

    Stelvane& processorRef;
    juce::TextEditor aboutBox;
    bool aboutBoxVisible = false;
    int displayWidth;
    int infoTop = 90;
    juce::Font font;
    std::atomic<int>* publishedWidth;
    int timerIntervalMs = 33;

    juce::Slider xZoomFactorSlider;
    juce::Slider yZoomFactorSlider;
    juce::Slider yOffsetSlider;
    juce::Slider genModeSlider;
    juce::Slider outputGainHighSlider;
    juce::Slider outputGainLowSlider;
    juce::Slider durationHighSlider;
    juce::Slider durationLowSlider;
    juce::Slider frequencySlider;
    juce::Slider waveformSlider;

    const SliderList analyzerSliders;
    const SliderList generatorSliders;
    const SliderList modeSliders;

    // Declared after the sliders so each is destroyed before the slider it is bound to.
    std::unique_ptr<Attachment> xZoomFactorAttachment;
    std::unique_ptr<Attachment> yZoomFactorAttachment;
    std::unique_ptr<Attachment> yOffsetAttachment;
    std::unique_ptr<Attachment> genModeAttachment;
    std::unique_ptr<Attachment> outputGainHighAttachment;
    std::unique_ptr<Attachment> outputGainLowAttachment;
    std::unique_ptr<Attachment> durationHighAttachment;
    std::unique_ptr<Attachment> durationLowAttachment;
    std::unique_ptr<Attachment> frequencyAttachment;
    std::unique_ptr<Attachment> waveformAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
