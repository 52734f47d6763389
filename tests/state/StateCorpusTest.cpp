// The committed corpus is what this processor writes; it seeds the fuzz tests.
// Set STELVANE_WRITE_STATE_CORPUS=1 to write it anew after a deliberate format change.
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace statetest;

namespace
{
// The path comes from the build through STELVANE_STATE_CORPUS.
juce::File corpusDirectory() { return juce::File (STELVANE_STATE_CORPUS); }

// Frequency and genMode moved off their defaults, plus a stored editor size of 1200x700.
juce::MemoryBlock afterEditorClosed()
{
    Stelvane processor;
    setPlain (processor, "frequency", 440.0f);
    setPlain (processor, "genMode", 1.0f);
    // What the editor's destructor leaves behind.
    processor.editorWidth.store (1200);
    processor.editorHeight.store (700);
    return save (processor);
}

// Parses the saved state, applies the edit to the root element, and frames it again. It
// dereferences the parsed document, so it expects a readable save.
juce::MemoryBlock edited (juce::MemoryBlock saved, const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = document (saved);
    edit (*xml);
    return frame (*xml);
}

// A corpus file, how to make it, and the width, height and frequency expected after a restore into
// a processor with frequency 123 and width 5.
struct Entry
{
    const char* file;
    std::function<juce::MemoryBlock()> make;
    int width, height;
    float frequency;
};

const Entry corpus[] = {
    { "fresh.bin", []
{ Stelvane p; return save (p); }, 0, 0, 10000.0f },
    { "editor-closed-1200x700.bin", afterEditorClosed, 1200, 700, 440.0f },
    { "lower-case-root.bin",
      []
{ Stelvane p; return edited (save (p), [] (juce::XmlElement& x) { x.setTagName ("parameters"); }); },
      0, 0, 10000.0f },
    { "missing-frequency-record.bin",
      []
{ Stelvane p; return edited (save (p), [] (juce::XmlElement& x) { x.removeChildElement (x.getChildByAttribute ("id", "frequency"), true); }); },
      0, 0, 123.0f },
    { "letters-as-width.bin",
      []
{ return edited (afterEditorClosed(), [] (juce::XmlElement& x)
  { x.setAttribute ("editorWidth", "wide"); }); },
      0, 700, 440.0f },
};
} // namespace

// When the variable is set, each file is first overwritten with what the processor makes. It is
// then read back and compared in either case, so writing also checks.
TEST (StateCorpus, FilesAreWhatTheProcessorWrites)
{
    const bool write = std::getenv ("STELVANE_WRITE_STATE_CORPUS") != nullptr;

    for (const auto& entry : corpus)
    {
        SCOPED_TRACE (entry.file);
        const auto file = corpusDirectory().getChildFile (entry.file);
        const auto made = entry.make();

        if (write)
        {
            ASSERT_TRUE (file.replaceWithData (made.getData(), made.getSize()));
        }

        juce::MemoryBlock stored;
        ASSERT_TRUE (file.loadFileAsData (stored));
        EXPECT_EQ (stored, made);
    }
}

TEST (StateCorpus, EachFileRestoresAsExpected)
{
    for (const auto& entry : corpus)
    {
        SCOPED_TRACE (entry.file);
        juce::MemoryBlock stored;
        ASSERT_TRUE (corpusDirectory().getChildFile (entry.file).loadFileAsData (stored));

        Stelvane processor;
        setPlain (processor, "frequency", 123.0f);
        processor.editorWidth.store (5);
        restore (processor, stored);

        EXPECT_EQ (processor.editorWidth.load(), entry.width);
        EXPECT_EQ (processor.editorHeight.load(), entry.height);
        EXPECT_EQ (value (processor, "frequency"), entry.frequency);
    }
}
