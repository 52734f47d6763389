// One paint of the editor in analyzer mode with full captures, next to the least that such a
// paint has to draw: the background and the two curves stroked 3 pixels wide.
#include "BenchSupport.h"

#include "editor/CurveGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
constexpr int height = 800;

// A capture that uses every point: a level that drops after a step and recovers.
void fillCaptures (Stelvane& processor)
{
    for (int k = 0; k < Stelvane::captureSize; ++k)
    {
        const auto t = static_cast<float> (k);
        const auto left = 0.35f + 0.6f * std::exp (-t / 40.0f) + 0.25f * (1.0f - std::exp (-t / 900.0f));
        processor.leftCapture[static_cast<std::size_t> (k)].store (left);
        processor.rightCapture[static_cast<std::size_t> (k)].store (left * 0.97f + 0.002f * std::sin (t));
    }
}

juce::Image makeImage (int width)
{
    return juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
}

// A prepared analyzer with full captures and its editor open at the benchmark's width.
struct OpenEditor
{
    explicit OpenEditor (int widthIn) : width (widthIn), image (makeImage (widthIn))
    {
        processor->prepareToPlay (bench::sampleRate, 512);
        processor->editorWidth.store (width);
        processor->editorHeight.store (height);
        fillCaptures (*processor);
        editor.reset (processor->createEditorIfNeeded());
        if (editor != nullptr)
            editor->setSize (width, height);
    }

    void paint()
    {
        juce::Graphics g (image);
        editor->paint (g);
        // Keeps the meter's line drawn: paint decays the peak, a block would raise it again.
        processor->peakLevel.store (0.8f, std::memory_order_relaxed);
    }

    int width;
    juce::Image image;
    std::unique_ptr<Stelvane> processor = bench::makeProcessor (false, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

void editorPaint (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    if (open.editor == nullptr)
    {
        state.SkipWithError ("the processor has no editor yet");
        return;
    }

    for (auto _ : state)
        open.paint();
    state.counters["width"] = open.width;
}

// The curves as the editor places them with its default zoom (0.8) and offset (10).
juce::Path curve (const std::array<std::atomic<float>, Stelvane::captureSize>& points, int width)
{
    const auto displayWidth = static_cast<float> (std::max (width, CurveGeometry::minimumDisplayWidth));
    const auto h = static_cast<float> (height);
    const auto offset = CurveGeometry::offsetOf (10.0);
    const auto inner = CurveGeometry::innerMargin;
    const auto y = [&] (std::size_t k, float lowest, float highest)
    { return CurveGeometry::rowOf (points[k].load (std::memory_order_relaxed), offset, 0.8f, h, lowest, highest); };

    juce::Path path;
    path.startNewSubPath (CurveGeometry::left, y (0, 0.0f, h));
    for (int k = 1; displayWidth - CurveGeometry::left > static_cast<float> (k) && k < Stelvane::captureSize; ++k)
        path.lineTo (CurveGeometry::left + static_cast<float> (k), y (static_cast<std::size_t> (k), inner, h - inner));
    return path;
}

void drawFloor (juce::Image& image, const Stelvane& processor, int width)
{
    juce::Graphics g (image);
    g.fillAll (juce::Colour (CurveGeometry::background));
    const auto left = curve (processor.leftCapture, width);
    const auto right = curve (processor.rightCapture, width);
    g.setColour (juce::Colour (CurveGeometry::leftCurve));
    g.strokePath (left, juce::PathStrokeType (CurveGeometry::strokeWidth), juce::AffineTransform());
    g.setColour (juce::Colour (CurveGeometry::rightCurve));
    g.strokePath (right, juce::PathStrokeType (CurveGeometry::strokeWidth), juce::AffineTransform());
}

void paintFloor (benchmark::State& state)
{
    const auto width = static_cast<int> (state.range (0));
    auto processor = bench::makeProcessor (false, 512);
    fillCaptures (*processor);
    auto image = makeImage (width);

    for (auto _ : state)
        drawFloor (image, *processor, width);
    state.counters["width"] = width;
}

// The paint and its floor taken in turns within one loop, so both meet the same clock speed,
// caches and neighbours: the ratio the target is judged on.
void paintOverFloor (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    if (open.editor == nullptr)
    {
        state.SkipWithError ("the processor has no editor yet");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration painting {}, floor {};
    for (auto _ : state)
    {
        const auto start = Clock::now();
        open.paint();
        const auto painted = Clock::now();
        drawFloor (open.image, *open.processor, open.width);
        floor += Clock::now() - painted;
        painting += painted - start;
    }
    state.counters["ratio"] = std::chrono::duration<double> (painting).count()
                              / std::max (1e-12, std::chrono::duration<double> (floor).count());
    state.counters["width"] = open.width;
}
} // namespace

BENCHMARK (editorPaint)->ArgName ("width")->Arg (1600)->Arg (4000)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (paintFloor)->ArgName ("width")->Arg (1600)->Arg (4000)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (paintOverFloor)->ArgName ("width")->Arg (1600)->Arg (4000)->UseRealTime()->Unit (benchmark::kMicrosecond);
