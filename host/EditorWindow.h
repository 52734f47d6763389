#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The analyzer's editor, shown as a user sees it in a top-level window at the screen's top left
// corner, and its picture as the X server shows it.
namespace measure
{
class EditorWindow
{
public:
    // Opens the editor at the asked size and waits for its first paint, as a user sees the
    // window before starting the tone. The editor publishes its width to the analyzer, which
    // captures one point per column. Throws HostError when the analyzer has no editor.
    EditorWindow (juce::AudioProcessor& analyzer, int width, int height);
    ~EditorWindow();

    // Lets the open window draw what the analyzer captured for paintSeconds and reads it back.
    juce::Image picture (double paintSeconds);

private:
    class Holder;

    juce::AudioProcessor& analyzer;
    const int width;
    const int height;
    std::unique_ptr<Holder> holder;

    void open();
};
} // namespace measure
