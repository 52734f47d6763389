#include "EditorWindow.h"

#include "CurveReader.h"
#include "Options.h"
#include "PluginHost.h"
#include "X11Screen.h"

#include <iostream>

namespace measure
{
namespace
{
constexpr int paintWaitMs = 3000;
constexpr int maxEditorAttempts = 3;

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

// Holds the hosted editor as a top-level window at a fixed place on the screen.
class EditorWindow::Holder final : public juce::Component
{
public:
    Holder (std::unique_ptr<juce::AudioProcessorEditor> e, int width, int height)
        : editor (std::move (e))
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (width, height);
        setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~Holder() override { editor.reset(); }

    void resized() override { editor->setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    // A hosted VST3 editor takes its own size when it is attached; ask again once shown.
    void insistOnSize() { editor->setBounds (getLocalBounds()); }

    // One pixel less high and back: the editor's window gets events, its width stays.
    void nudge()
    {
        editor->setBounds (getLocalBounds().withTrimmedBottom (1));
        pump (50);
        editor->setBounds (getLocalBounds());
    }

    // Dispatches messages until the window shows the editor's background, for up to waitMs.
    bool waitForPaint (int waitMs, juce::Image& picture)
    {
        picture = grabWindow (*this);

        for (int waited = 0; ! showsEditorBackground (picture) && waited < waitMs; waited += 100)
        {
            // A hosted LV2 editor can sit on its first paint until its window gets another event;
            // a change of size by a pixel and back gives it one.
            if (waited % 500 == 400)
                nudge();

            pump (100);
            picture = grabWindow (*this);
        }

        return showsEditorBackground (picture);
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Now and then a hosted LV2 editor never paints its first frame, however long it is given; a
// new editor does.
EditorWindow::EditorWindow (juce::AudioProcessor& a, int w, int h)
    : analyzer (a), width (w), height (h)
{
    juce::Image picture;

    for (int attempt = 1;; ++attempt)
    {
        open();

        if (holder->waitForPaint (paintWaitMs, picture) || attempt == maxEditorAttempts)
            return;

        std::cerr << programName << ": the editor had not painted its window after "
                  << (300 + paintWaitMs) / 1000.0 << " s (attempt " << attempt << " of " << maxEditorAttempts << ")\n";
    }
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::open()
{
    holder.reset();
    std::unique_ptr<juce::AudioProcessorEditor> editor (analyzer.createEditorIfNeeded());

    if (editor == nullptr)
        throw HostError ("the analyzer instance has no editor");

    holder = std::make_unique<Holder> (std::move (editor), width, height);
    installErrorHandler();
    pump (300);
    holder->insistOnSize();
    installErrorHandler();
}

// A new editor draws the same capture, should this one stop painting.
juce::Image EditorWindow::picture (double paintSeconds)
{
    juce::Image picture;

    for (int attempt = 1; attempt <= maxEditorAttempts; ++attempt)
    {
        if (attempt > 1)
            open();

        holder->insistOnSize();
        pump ((int) (paintSeconds * 1000.0));

        if (holder->waitForPaint (paintWaitMs, picture))
            return picture;

        std::cerr << programName << ": the editor had not painted its window after "
                  << paintSeconds + paintWaitMs / 1000.0 << " s (attempt " << attempt << " of "
                  << maxEditorAttempts << ")\n";
    }

    std::cerr << programName << ": the picture may be empty\n";
    return picture;
}
} // namespace measure
