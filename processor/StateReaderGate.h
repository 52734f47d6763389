#pragma once

// The byte-level gate in front of JUCE's XML reader for a saved state: only bytes that
// pass it are parsed at all.
namespace StateReaderGate
{
// Limits on a document the restore takes; the plug-in itself writes depth 2 and 11 elements.
constexpr int maxDepth = 16;
constexpr int maxElements = 4096;
constexpr int maxAttributesPerElement = 64;

// True when the bytes are a block in copyXmlToBinary's framing whose text is valid UTF-8
// and a plain element tree (optional XML header; no DTD, comments, processing
// instructions, CDATA or text; only predefined or numeric character references; no
// repeated or "base64:" attribute names) within the limits above. Only such bytes are
// handed to getXmlFromBinary, whose parser would otherwise recurse without bound, expand
// DTD entities and read past the end of truncated UTF-8.
bool isReadable (const void* data, int sizeInBytes);
} // namespace StateReaderGate
