/*
 * Decides from the raw bytes alone whether a saved-state block may be handed to JUCE's XML reader.
 * isReadable checks the copyXmlToBinary framing (a fixed first word, then a signed little-endian
 * length) and cuts the text at that length or at the first zero byte. It then requires strict
 * UTF-8 before passing the range to a Scanner. The Scanner walks the text once with a single
 * cursor, tracks nesting as a counter instead of recursing, and refuses anything outside the plain
 * element subset or the header's limits. Nothing is built from the text; the answer is only true
 * or false.
 */
#include "StateReaderGate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
using Byte = unsigned char;

// The first word of copyXmlToBinary's framing.
constexpr std::uint32_t xmlBlockMagic = 0x21324356;

// Assembles the bytes low first, so the result does not depend on the host's byte order; the
// caller must ensure four bytes are readable.
std::uint32_t readLittleEndian (const Byte* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

// Strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF), so that no
// multi-byte sequence can run past the end of the text.
bool isValidUtf8 (const Byte* p, const Byte* end)
{
    while (p < end)
    {
        const Byte lead = *p++;

        if (lead < 0x80)
            continue;

        // Leads C0, C1 and F5 to FF reach the final else and are refused; C0 and C1 could only
        // start overlong forms of ASCII.
        int extra = 0;
        Byte low = 0x80, high = 0xbf;

        // clang-format off
        if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
        else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
        else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else                                   return false;
        // clang-format on

        if (end - p < extra)
            return false;

        // Only the first continuation byte gets the narrowed range, e.g. after lead E0 it must lie
        // in A0..9F's complement A0..BF, excluding overlong three-byte forms, and after ED at most
        // 9F, excluding surrogates; the loop below then checks every continuation byte for the
        // 10xxxxxx pattern.
        if (*p < low || *p > high)
            return false;

        for (int i = 0; i < extra; ++i, ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }

    return true;
}

// clang-format off
bool isSpace (Byte c)            { return c == ' ' || (c >= 9 && c <= 13); }
// Any byte at or above 0x80 ends a name, so element and attribute names must be plain ASCII.
bool isNameChar (Byte c)         { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                          || c == '_' || c == '-' || c == ':' || c == '.'; }
int hexDigit (Byte c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// clang-format on

// Walks the XML text the way JUCE's reader would, without recursion, accepting only the
// plain subset described in the header.
class Scanner
{
public:
    // p is the only moving cursor; each method compares it with end before reading a byte.
    Scanner (const Byte* begin, const Byte* endIn) : p (begin), end (endIn) {}

    bool document()
    {
        skipSpace();

        // The header's contents are skipped unread up to "?>"; a header that never closes makes
        // the whole block unreadable.
        if (startsWith ("<?xml"))
        {
            p += 5;

            while (! startsWith ("?>"))
                if (p++ >= end)
                    return false;

            p += 2;
            skipSpace();
        }

        // Text after the root element is never read.
        return elements();
    }

private:
    const Byte* p;
    const Byte* end;

    bool startsWith (const char* text) const
    {
        const auto length = std::strlen (text);
        return (std::size_t) (end - p) >= length && std::memcmp (p, text, length) == 0;
    }

    bool startsWithIgnoringCase (const char* text) const
    {
        const auto length = std::strlen (text);

        if ((std::size_t) (end - p) < length)
            return false;

        // Byte is unsigned char, so std::tolower gets a valid argument; the patterns passed in are
        // lowercase, so "&AMP;" matches as well as "&amp;".
        for (std::size_t i = 0; i < length; ++i)
            if (std::tolower (p[i]) != text[i])
                return false;

        return true;
    }

    void skipSpace()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    bool name()
    {
        const auto* start = p;

        while (p < end && isNameChar (*p))
            ++p;

        return p != start;
    }

    bool characterReference()
    {
        ++p; // '&'

        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (named))
            {
                p += std::strlen (named);
                return true;
            }
        }

        // Any other reference, such as a named one outside the five, is refused here.
        if (p >= end || *p != '#')
            return false;

        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        p += hex ? 1 : 0;

        std::uint32_t code = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p)
        {
            const int digit = hex ? hexDigit (*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            // The digit caps (6 hex, 7 decimal) keep code within 32 bits; "&#1114111;" is 0x10FFFF
            // and passes the final test, while "&#1114112;" and "&#0;" fail it.
            if (digit < 0 || ++digits > (hex ? 6 : 7))
                return false;

            code = code * (hex ? 16u : 10u) + (std::uint32_t) digit;
        }

        if (p >= end || digits == 0)
            return false;

        ++p; // ';'
        return code >= 1 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    bool quotedValue()
    {
        // Callers enter only with p on a quote character; only '&' is inspected inside, and a
        // value that reaches end unclosed is refused.
        const Byte quote = *p++;

        while (p < end)
        {
            if (*p == quote)
            {
                ++p;
                return true;
            }

            if (*p == '&')
            {
                if (! characterReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        return false;
    }

    // The start tag after '<': name and attributes. Sets `closed` for an empty element.
    bool startTag (bool& closed)
    {
        if (! name())
            return false;

        // Names seen so far: a repeated one would be two properties under one name.
        std::array<std::pair<const Byte*, std::size_t>, StateReaderGate::maxAttributesPerElement> seen {};

        // The loop leaves only through a "/>" or ">" return or a refusal; attributes counts the
        // names already stored in seen.
        for (std::size_t attributes = 0;; ++attributes)
        {
            skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                closed = true;
                return true;
            }

            if (startsWith (">"))
            {
                ++p;
                closed = false;
                return true;
            }

            const auto* nameStart = p;

            // The count test comes before name(), so seen is never written past its end; a 65th
            // attribute refuses the element.
            if (attributes >= seen.size() || ! name())
                return false;

            const auto nameLength = static_cast<std::size_t> (p - nameStart);

            // JUCE reads "base64:" names as binary properties, which this state never holds.
            if (nameLength >= 7 && std::memcmp (nameStart, "base64:", 7) == 0)
                return false;

            // Names are compared byte for byte, so names differing only in case count as distinct.
            for (std::size_t i = 0; i < attributes; ++i)
                if (seen[i].second == nameLength && std::memcmp (seen[i].first, nameStart, nameLength) == 0)
                    return false;

            seen[attributes] = { nameStart, nameLength };

            skipSpace();

            if (! startsWith ("="))
                return false;

            ++p;
            skipSpace();

            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            if (! quotedValue())
                return false;
        }
    }

    // depth counts open elements and the loop stops once the root closes. For "<a><b/></a>", a
    // raises depth to 1, the empty b leaves it at 1, and "</a>" drops it to 0; a lone "<a/>"
    // finishes after one pass. Closing names are not matched against opening ones.
    bool elements()
    {
        int depth = 0;
        int count = 0;

        do
        {
            skipSpace();

            if (startsWith ("</"))
            {
                p += 2;

                // At depth 0 there is no open element for the tag to close.
                if (depth == 0 || ! name())
                    return false;

                skipSpace();

                if (! startsWith (">"))
                    return false;

                ++p;
                --depth;
                continue;
            }

            // Comments, CDATA, declarations, processing instructions and text are refused.
            if (! startsWith ("<") || startsWith ("<!") || startsWith ("<?"))
                return false;

            ++p;

            // count includes empty elements, and depth is tested before it grows, so the root sits
            // at depth 1 and the deepest accepted element at maxDepth.
            if (++count > StateReaderGate::maxElements || depth + 1 > StateReaderGate::maxDepth)
                return false;

            bool closed = false;

            if (! startTag (closed))
                return false;

            if (! closed)
                ++depth;
        } while (depth > 0);

        return true;
    }
};
} // namespace

// A block of 8 bytes holds only the framing, so at least one text byte must follow it.
bool StateReaderGate::isReadable (const void* data, int sizeInBytes)
{
    // The same framing test as getXmlFromBinary.
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const Byte*> (data);

    if (readLittleEndian (bytes) != xmlBlockMagic)
        return false;

    // The length word is read as signed 32 bits, so a word with its top bit set is negative and
    // refused.
    const auto declaredLength = (std::int64_t) (std::int32_t) readLittleEndian (bytes + 4);

    if (declaredLength <= 0)
        return false;

    const auto* text = bytes + 8;
    // A 100-byte block that declares 500 bytes has 92 bytes scanned; one that declares 10 has 10.
    const auto length = (std::size_t) std::min<std::int64_t> (sizeInBytes - 8, declaredLength);

    // JUCE's string ends at the first zero byte.
    const auto* nul = static_cast<const Byte*> (std::memchr (text, 0, length));
    const auto* end = nul != nullptr ? nul : text + length;

    return isValidUtf8 (text, end) && Scanner (text, end).document();
}
