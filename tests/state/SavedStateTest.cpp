/*
 * Checks the processor's saved-state format and its restore rules. A save is the parameter
 * document framed as a magic number, the text length, the text and a zero byte. A restore takes
 * editor sizes and values only from a readable document whose root tag matches, and leaves
 * everything as it was otherwise. Each test gets a new default-constructed processor from the
 * fixture, and setNonDefaults moves every value off its default so that a restore which resets
 * instead of reading shows up. documentWith builds a framed document from a root tag, its
 * attributes and its records.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace statetest;

namespace
{
// Note JUCE's single-line form: a space after the header. Two defaults come back from
// JUCE's normalised storage a hair off (240.0000152587891, -19.99999809265137).
const std::string freshDocument =
    R"(<?xml version="1.0" encoding="UTF-8"?> )"
    R"(<PARAMETERS editorWidth="0" editorHeight="0">)"
    R"(<PARAM id="durationHigh" value="240.0000152587891"/>)"
    R"(<PARAM id="durationLow" value="240.0"/>)"
    R"(<PARAM id="frequency" value="10000.0"/>)"
    R"(<PARAM id="genMode" value="0.0"/>)"
    R"(<PARAM id="outputGainHigh" value="-6.0"/>)"
    R"(<PARAM id="outputGainLow" value="-19.99999809265137"/>)"
    R"(<PARAM id="waveform" value="1.0"/>)"
    R"(<PARAM id="xZoomFactor" value="8.0"/>)"
    R"(<PARAM id="yOffset" value="10.0"/>)"
    R"(<PARAM id="yZoomFactor" value="0.800000011920929"/>)"
    R"(</PARAMETERS>)";

// A document with the given root tag, root attributes and records, framed for a restore.
juce::MemoryBlock documentWith (const std::string& tag, const std::string& attributes, const std::string& records)
{
    // The attributes are pasted straight after the tag, so they must start with a space;
    // documentWith ("PARAMETERS", R"( extra="kept")", "") frames the header followed by
    // <PARAMETERS extra="kept"></PARAMETERS>.
    return frame (R"(<?xml version="1.0" encoding="UTF-8"?> <)" + tag + attributes + ">" + records + "</" + tag + ">");
}

class SavedStateTest : public ::testing::Test
{
protected:
    // Default-constructed, so before any change it saves exactly freshDocument.
    Stelvane processor;

    // Moves every parameter away from its default, so a restore that wrongly resets shows.
    void setNonDefaults (Stelvane& p)
    {
        setPlain (p, "xZoomFactor", 3.0f);
        setPlain (p, "yZoomFactor", 2.5f);
        setPlain (p, "yOffset", 4.0f);
        setPlain (p, "genMode", 1.0f);
        setPlain (p, "outputGainHigh", -3.0f);
        setPlain (p, "outputGainLow", -33.0f);
        setPlain (p, "durationHigh", 1000.0f);
        setPlain (p, "durationLow", 2000.0f);
        setPlain (p, "frequency", 440.0f);
        setPlain (p, "waveform", 2.0f);
    }
};
} // namespace

TEST_F (SavedStateTest, FreshSaveIsExactlyCopyXmlToBinaryOfTheParameterDocument)
{
    const auto bytes = save (processor);

    // Framing: magic, length of the text, the text, a terminating zero; nothing more.
    ASSERT_EQ (bytes.getSize(), 8 + freshDocument.size() + 1);
    // The first four bytes are a fixed magic number read little-endian and the next four hold the
    // text length. The size is therefore 8 + length + 1, with the 1 for the trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes.getData()), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4), freshDocument.size());
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()) + 8, freshDocument.size()), freshDocument);
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[bytes.getSize() - 1], 0);

    // Parsing the saved text and framing it again gives the same bytes, so frame writes exactly
    // what a save does.
    EXPECT_EQ (bytes, frame (*document (bytes)));
}

// Zero sizes in the document are stored as they are read. They are not replaced by the 1600x800
// that a document without size attributes gives.
TEST_F (SavedStateTest, FreshStateRestoredKeepsSizesAtZeroSoTheEditorOpensAtItsDefault)
{
    setNonDefaults (processor);
    restore (processor, frame (freshDocument));

    EXPECT_EQ (processor.editorWidth.load(), 0);
    EXPECT_EQ (processor.editorHeight.load(), 0);
    EXPECT_EQ (value (processor, "frequency"), 10000.0f);
    EXPECT_EQ (value (processor, "genMode"), 0.0f);
    // The stored 0.800000011920929 is the float nearest 0.8, so an exact comparison with 0.8f
    // holds.
    EXPECT_EQ (value (processor, "yZoomFactor"), 0.8f);
}

TEST_F (SavedStateTest, EditorSizeAndValuesRoundTripIntoANewInstance)
{
    setNonDefaults (processor);
    processor.editorWidth.store (1200);
    processor.editorHeight.store (700);

    Stelvane other;
    restore (other, save (processor));

    EXPECT_EQ (other.editorWidth.load(), 1200);
    EXPECT_EQ (other.editorHeight.load(), 700);
    // Compares every parameter; the streamed id names the one that differs.
    for (const auto* id : parameterIds)
        EXPECT_EQ (value (other, id), value (processor, id)) << id;

    // And the new instance saves the same document.
    EXPECT_EQ (text (save (other)), text (save (processor)));
}

TEST_F (SavedStateTest, SaveHoldsAChangeMadeJustBeforeIt)
{
    // No message loop runs here, so only a flush on saving gets the new value into the tree.
    setPlain (processor, "frequency", 1234.0f);
    Stelvane other;
    restore (other, save (processor));
    EXPECT_EQ (value (other, "frequency"), 1234.0f);
}

// When the root has no size attributes, the save appends them after the attributes it already has.
// When they are present, they are updated in place: the second document keeps the order height,
// extra, width, with the restored values 11 and 22.
TEST_F (SavedStateTest, SizesAreWrittenAfterOtherRootAttributesAndKeepTheirPlaceOnLaterSaves)
{
    restore (processor, documentWith ("PARAMETERS", R"( extra="kept")", ""));
    processor.editorWidth.store (900);
    processor.editorHeight.store (500);
    EXPECT_NE (text (save (processor)).find (R"(<PARAMETERS extra="kept" editorWidth="900" editorHeight="500">)"), std::string::npos);

    restore (processor, documentWith ("PARAMETERS", R"( editorHeight="11" extra="x" editorWidth="22")", ""));
    EXPECT_NE (text (save (processor)).find (R"(<PARAMETERS editorHeight="11" extra="x" editorWidth="22">)"), std::string::npos);
}

// The root tag matches ignoring case. The tree then takes the lower-case type, and later saves
// write it.
TEST_F (SavedStateTest, LowerCaseRootTagIsAcceptedAndBecomesTheTreeType)
{
    restore (processor, documentWith ("parameters", R"( editorWidth="640" editorHeight="480")",
                                      R"(<PARAM id="frequency" value="500.0"/>)"));

    EXPECT_EQ (value (processor, "frequency"), 500.0f);
    EXPECT_EQ (processor.editorWidth.load(), 640);
    EXPECT_EQ (processor.valueTreeState.copyState().getType().toString(), "parameters");

    const auto later = text (save (processor));
    // rfind from position 0 returns 0 only when the saved text starts with this header and
    // lower-case tag.
    EXPECT_EQ (later.rfind (R"(<?xml version="1.0" encoding="UTF-8"?> <parameters )", 0), 0u) << later;

    // The upper-case tag still matches the tree's type, ignoring case.
    restore (processor, frame (freshDocument));
    EXPECT_EQ (value (processor, "frequency"), 10000.0f);
}

// With no frequency record, frequency keeps 440 from setNonDefaults. Every other value comes from
// the document.
TEST_F (SavedStateTest, MissingRecordKeepsItsCurrentValueAndTheOthersTakeTheStoredOnes)
{
    setNonDefaults (processor);
    auto xml = document (frame (freshDocument));
    xml->removeChildElement (xml->getChildByAttribute ("id", "frequency"), true);

    restore (processor, frame (*xml));

    EXPECT_EQ (value (processor, "frequency"), 440.0f);
    // A float comparison is needed because the stored 240.0000152587891 is not exactly 240.
    EXPECT_FLOAT_EQ (value (processor, "durationHigh"), 240.0f);
    EXPECT_EQ (value (processor, "genMode"), 0.0f);

    // The kept value is saved from now on.
    Stelvane other;
    restore (other, save (processor));
    EXPECT_EQ (value (other, "frequency"), 440.0f);
}

TEST_F (SavedStateTest, RecordWithoutValueGivesTheDefault)
{
    setNonDefaults (processor);
    // The document holds only a frequency record without a value. Frequency falls back to its
    // default, 10000, while durationHigh has no record and keeps 1000.
    restore (processor, documentWith ("PARAMETERS", "", R"(<PARAM id="frequency"/>)"));
    EXPECT_EQ (value (processor, "frequency"), 10000.0f);
    EXPECT_FLOAT_EQ (value (processor, "durationHigh"), 1000.0f);
}

// The cases show a frequency range of 20 to 20000. NaN of either sign gives the default, an
// infinity or overflow gives the nearer end, a numeric prefix is read ("2.5e3xyz" gives 2500), and
// text with no number reads as 0, which clamps to 20.
TEST_F (SavedStateTest, ValuesThatAreNotNumbersStayDefinedAndInRange)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        { "nan", 10000.0f }, // not a number: the default
        { "-NaN", 10000.0f },
        { "1e300", 20000.0f }, // beyond float: the end of the range
        { "-inf", 20.0f },
        { "letters", 20.0f }, // reads as 0, clamped into the range
        { "2.5e3xyz", 2500.0f },
        { "3e3009998090", 20000.0f }, // an exponent too long for an int: still infinite
        { "-3e+0003009998090", 20.0f },
        { "3e-3009998090", 20.0f },       // still 0
        { "1.5e0000000000003", 1500.0f }, // leading zeros do not count
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Resets to 440 before each case, so no case starts from the value the previous one left.
        setPlain (processor, "frequency", 440.0f);
        restore (processor, documentWith ("PARAMETERS", "", std::string (R"(<PARAM id="frequency" value=")") + c.text + R"("/>)"));
        EXPECT_EQ (value (processor, "frequency"), c.expected);
        // The value the processor reads through getFloatKnobValue must agree with the parameter's
        // value.
        EXPECT_EQ (processor.getFloatKnobValue (frequency), c.expected);
    }
}

// Sizes keep a leading integer (" 1024px" gives 1024, "12.9" gives 12), read letters or an empty
// string as 0, and keep negative values down to the int minimum. Anything above 8192 is bounded to
// 8192, including 99999999999. An absent attribute gives 1600 for width or 800 for height.
TEST_F (SavedStateTest, EditorSizeConversion)
{
    struct Case
    {
        const char* attributes;
        int width, height;
    };
    const Case cases[] = {
        { R"( editorWidth="abc" editorHeight="700")", 0, 700 }, // letters: 0
        { "", 1600, 800 },                                      // absent: the default size
        { R"( editorHeight="300")", 1600, 300 },
        { R"( editorWidth=" 1024px" editorHeight="-5")", 1024, -5 }, // a leading integer is read
        { R"( editorWidth="" editorHeight="12.9")", 0, 12 },
        { R"( editorWidth="-2147483648" editorHeight="99999999999")", std::numeric_limits<int>::min(), 8192 },
        // Beyond what a window can open at: bounded, while the limit itself is kept.
        { R"( editorWidth="25000" editorHeight="25000")", 8192, 8192 },
        { R"( editorWidth="8192" editorHeight="8193")", 8192, 8192 },
        { R"( editorWidth="2147483647" editorHeight="700")", 8192, 700 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // Starting from 1 shows that the absent cases yield the default size rather than the
        // previous value.
        processor.editorWidth.store (1);
        processor.editorHeight.store (1);
        restore (processor, documentWith ("PARAMETERS", c.attributes, ""));
        EXPECT_EQ (processor.editorWidth.load(), c.width);
        EXPECT_EQ (processor.editorHeight.load(), c.height);
    }
}

TEST_F (SavedStateTest, UnreadableStatesChangeNothing)
{
    const auto valid = save (processor);
    const auto validBytes = std::vector<std::uint8_t> (static_cast<const std::uint8_t*> (valid.getData()),
                                                       static_cast<const std::uint8_t*> (valid.getData()) + valid.getSize());
    // Copies the valid save, pads it to at least 8 bytes, and writes the length little-endian into
    // bytes 4 to 7. For example, 0x80000000 sets byte 7 to 0x80, which is a negative length when
    // read as a signed 32-bit value.
    auto withLengthField = [&validBytes] (std::uint32_t length)
    {
        auto bytes = validBytes;
        bytes.resize (std::max<std::size_t> (bytes.size(), 8));
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (length >> (8 * i));
        return bytes;
    };
    auto asBytes = [] (const juce::MemoryBlock& block)
    {
        return std::vector<std::uint8_t> (static_cast<const std::uint8_t*> (block.getData()),
                                          static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
    };
    // 100000 nested, never closed elements.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "magic only", std::vector<std::uint8_t> (validBytes.begin(), validBytes.begin() + 8) },
        { "garbage", { 'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e', '!' } },
        { "other root tag", asBytes (documentWith ("SETTINGS", R"( editorWidth="5")", R"(<PARAM id="frequency" value="50"/>)")) },
        { "tag that only starts alike", asBytes (documentWith ("PARAMETERSX", "", R"(<PARAM id="frequency" value="50"/>)")) },
        { "length zero", withLengthField (0) },
        { "negative length", withLengthField (0x80000000u) },
        { "truncated text", std::vector<std::uint8_t> (validBytes.begin(), validBytes.begin() + 60) },
        { "not XML", asBytes (frame ("editorWidth=1200")) },
        { "unclosed root", asBytes (frame (R"(<PARAMETERS editorWidth="5"><PARAM id="frequency" value="50"/>)")) },
        { "deep nesting", asBytes (frame ("<PARAMETERS>" + deep)) },
        { "entity from a DTD", asBytes (frame (R"(<!DOCTYPE PARAMETERS [<!ENTITY e "&xe;">]><PARAMETERS editorWidth="&e;"/>)")) },
        { "comment", asBytes (frame (R"(<PARAMETERS editorWidth="5"><!-- x --></PARAMETERS>)")) },
        { "text content", asBytes (frame (R"(<PARAMETERS editorWidth="5">text</PARAMETERS>)")) },
        { "UTF-8 cut at the end", asBytes (frame ("<PARAMETERS editorWidth=\"5\"/>\xE2\x82")) },
        { "invalid UTF-8", asBytes (frame ("<PARAMETERS editorWidth=\"\xC3\x41\"/>")) },
        { "unknown entity", asBytes (frame (R"(<PARAMETERS editorWidth="&x;5"/>)")) },
        { "repeated attribute", asBytes (documentWith ("PARAMETERS", "", R"(<PARAM id="frequency" value="50" value="60"/>)")) },
        { "binary attribute", asBytes (documentWith ("PARAMETERS", R"( base64:editorWidth="AAAA")", "")) },
    };

    // Moves values and sizes away from their defaults, so any partial or resetting restore differs
    // from the snapshot.
    setNonDefaults (processor);
    processor.editorWidth.store (1234);
    processor.editorHeight.store (567);
    const auto before = observe (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restore (processor, c.bytes);
        EXPECT_TRUE (observe (processor) == before);
    }

    // Null data with a nonzero size must also leave the processor unchanged.
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (observe (processor) == before);
}

TEST_F (SavedStateTest, TrailingBytesAfterTheRootAreIgnoredAsJuceDoes)
{
    // Bytes after the closing root tag are ignored. The restore applies freshDocument's frequency
    // of 10000 over the 440 set by setNonDefaults.
    auto bytes = frame (freshDocument + "<trailing");
    setNonDefaults (processor);
    restore (processor, bytes);
    EXPECT_EQ (value (processor, "frequency"), 10000.0f);
}

TEST_F (SavedStateTest, ForeignChildrenAndCharacterReferencesSurviveASaveAndAreReadBack)
{
    restore (processor, documentWith ("PARAMETERS", R"( note="a&amp;b &#233; &lt;&#x10FFFF;")",
                                      R"(<GROUP><ITEM x='1'/></GROUP><PARAM id="yOffset" value="5"/>)"));
    EXPECT_EQ (value (processor, "yOffset"), 5.0f);

    // Whatever a restore takes in, the next save writes in a form the restore reads again.
    const auto saved = save (processor);
    Stelvane other;
    restore (other, saved);
    EXPECT_EQ (text (save (other)), text (saved));
    // The stored property holds the references decoded to their characters, written here as UTF-8:
    // &amp; to an ampersand, &#233; and &#x10FFFF; to their code points, and &lt; to a less-than
    // sign.
    EXPECT_EQ (other.valueTreeState.copyState().getProperty ("note").toString(),
               juce::String::fromUTF8 ("a&b \xC3\xA9 <\xF4\x8F\xBF\xBF"));
}
