#include "EditorTestSupport.h"

#include <cmath>

// Writes pictures of the window into the build tree for a person to look at.
class EditorPicture : public EditorFixture
{
protected:
    void SetUp() override
    {
        processor.currentSampleRate = 48000.0;
        open();

        // A gain ratio as a fast compressor might leave it: unity at the step, settling to about -6 dB.
        for (std::size_t k = 0; k < processor.leftCapture.size(); ++k)
        {
            const auto t = static_cast<double> (k);
            processor.leftCapture[k] = static_cast<float> (0.5 + 0.5 * std::exp (-t / 60.0) + 0.004 * std::sin (t / 9.0));
            processor.rightCapture[k] = static_cast<float> (0.53 + 0.47 * std::exp (-t / 85.0) + 0.004 * std::cos (t / 11.0));
        }
    }

    void write (const juce::Image& image, const char* name)
    {
        const juce::File file = juce::File (STELVANE_EDITOR_PICTURE_DIR).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, stream));
    }
};

TEST_F (EditorPicture, AnalyzerMode)
{
    settle();
    processor.peakLevel = 0.62f;
    write (render(), "editor-analyzer.png");
}

TEST_F (EditorPicture, GeneratorMode)
{
    setGeneratorMode (true);
    settle();
    processor.peakLevel = 0.5f;
    write (render(), "editor-generator.png");
}

TEST_F (EditorPicture, CreditsPanelOpen)
{
    settle();
    press (20.0f, 20.0f);
    write (render(), "editor-credits.png");
}
