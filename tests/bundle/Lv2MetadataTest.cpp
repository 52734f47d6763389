#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string readBundleFile (const char* name)
{
    std::ifstream in (std::string (STELVANE_LV2_BUNDLE) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// An empty IRI resolves against the file itself, so a host would show the bundle's own
// path as the maker's homepage or mail address.
TEST (Lv2Metadata, NamesTheMakerWithoutEmptyAddresses)
{
    for (const char* name : { "manifest.ttl", "dsp.ttl" })
    {
        const auto text = readBundleFile (name);
        ASSERT_FALSE (text.empty()) << name;
        EXPECT_EQ (text.find ("<>"), std::string::npos) << name;
    }

    const auto dsp = readBundleFile ("dsp.ttl");
    EXPECT_NE (dsp.find ("doap:maintainer"), std::string::npos);
    EXPECT_NE (dsp.find ("foaf:name \"Corvell\""), std::string::npos);
}
