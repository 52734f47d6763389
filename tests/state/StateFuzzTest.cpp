// Deterministic randomized restores of mutated real states: no crash, no sanitizer report,
// and a state that is not accepted changes nothing.
#include "StateFuzzCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace statetest;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Copies a block's bytes into a vector so they can be mutated and sorted.
Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

// Loads every .bin file in the corpus. Sorting makes the pool's order, and so the mutation
// sequence for a given seed, independent of the order in which the directory is listed.
std::vector<Bytes> seeds()
{
    std::vector<Bytes> result;

    for (const auto& file : juce::File (STELVANE_STATE_CORPUS).findChildFiles (juce::File::findFiles, false, "*.bin"))
    {
        juce::MemoryBlock block;
        if (file.loadFileAsData (block))
            result.push_back (bytesOf (block));
    }

    std::sort (result.begin(), result.end());
    return result;
}

// Pieces that steer mutations into the XML reader's corners.
const std::vector<std::string> tokens {
    "<",
    ">",
    "/>",
    "</",
    "</PARAM>",
    "</PARAMETERS>",
    "\"",
    "'",
    "=",
    " ",
    "&",
    "&amp;",
    "&#",
    "&#x",
    ";",
    "<!--",
    "-->",
    "<?xml",
    "?>",
    "<![CDATA[",
    "<!DOCTYPE",
    "<PARAM id=\"frequency\" value=\"",
    "<a>",
    "<a/>",
    "nan",
    "inf",
    "1e300",
    "-",
    "2147483648",
    "editorWidth=\"",
    "parameters",
    "base64:",
    "\xC3",
    "\xE2\x82",
    "\xF4\x90\x80\x80",
    "\xED\xA0\x80",
    std::string (1, '\0'),
    "genMode",
    "value=\"abc\"",
};

class Mutator
{
public:
    explicit Mutator (unsigned seed) : random (seed) {}

    // Starts from a random seed state. One time in 50 it returns up to 63 random bytes instead;
    // otherwise it applies one to four mutations.
    Bytes mutate (const std::vector<Bytes>& pool)
    {
        auto bytes = pool[below (pool.size())];

        if (below (50) == 0)
            return randomBytes (below (64));

        for (std::size_t n = 1 + below (4); n > 0; --n)
            mutateOnce (bytes, pool);

        // Often make the framing's length agree, so the text reaches the reader.
        if (bytes.size() > 8 && below (2) == 0)
            writeLength (bytes, static_cast<std::uint32_t> (bytes.size() - 8));

        return bytes;
    }

private:
    std::mt19937 random;

    // Uniform over 0 to n-1. For n of 0 it returns 0, which avoids building a distribution with an
    // empty range.
    std::size_t below (std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t> (0, n - 1) (random); }
    std::uint8_t anyByte() { return static_cast<std::uint8_t> (below (256)); }

    Bytes randomBytes (std::size_t n)
    {
        Bytes b (n);
        for (auto& x : b)
            x = anyByte();
        return b;
    }

    // Little-endian into bytes 4 to 7. The caller guarantees that more than 8 bytes exist.
    static void writeLength (Bytes& bytes, std::uint32_t length)
    {
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (length >> (8 * i));
    }

    void mutateOnce (Bytes& bytes, const std::vector<Bytes>& pool)
    {
        // The position ranges over 0 to size, so insertions and splices may go at the very end.
        const auto at = below (bytes.size() + 1);

        switch (below (7))
        {
            case 0: // bit flip
                if (! bytes.empty())
                    bytes[below (bytes.size())] ^= static_cast<std::uint8_t> (1u << below (8));
                break;
            case 1: // byte set
                if (! bytes.empty())
                    bytes[below (bytes.size())] = anyByte();
                break;
            case 2: // truncation
                // Cuts to any length from 0 up to the full size.
                bytes.resize (below (bytes.size() + 1));
                break;
            case 3: // random insertion
            {
                const auto inserted = randomBytes (1 + below (8));
                bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (at), inserted.begin(), inserted.end());
                break;
            }
            case 4: // token insertion
            {
                const auto& token = tokens[below (tokens.size())];
                bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (at), token.begin(), token.end());
                break;
            }
            case 5: // splice: this one's head, another's tail
            {
                const auto& other = pool[below (pool.size())];
                const auto from = below (other.size() + 1);
                // Keeps this state's first at bytes, then appends the other state's bytes from
                // position from onward.
                bytes.resize (at);
                bytes.insert (bytes.end(), other.begin() + static_cast<std::ptrdiff_t> (from), other.end());
                break;
            }
            default: // removal of a range
            {
                // The length ranges over 0 to size - at, so the erased range never passes the end.
                const auto length = below (bytes.size() - at + 1);
                bytes.erase (bytes.begin() + static_cast<std::ptrdiff_t> (at),
                             bytes.begin() + static_cast<std::ptrdiff_t> (at + length));
                break;
            }
        }
    }
};
} // namespace

TEST (StateFuzz, MutatedStatesAreTakenWholeOrNotAtAll)
{
    const auto pool = seeds();
    ASSERT_GE (pool.size(), 5u);

    Stelvane processor;
    Mutator mutator (20240611u);
    std::mt19937 settings (7u);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);

    // Stops after 30000 iterations or 3 seconds, whichever comes first, so the iteration count
    // varies with the machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    int accepted = 0, iterations = 0;
    bool wasAccepted = false;

    for (; iterations < 30000 && std::chrono::steady_clock::now() < deadline; ++iterations)
    {
        // Fresh, unlikely values each time, so a partly taken state cannot hide.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (normalised (settings));
        // Sizes between 0 and 4999 change every time, so a restore that takes only part of a state
        // shows up as a difference.
        processor.editorWidth.store (static_cast<int> (settings() % 5000));
        processor.editorHeight.store (static_cast<int> (settings() % 5000));

        const auto input = mutator.mutate (pool);
        const auto problem = checkRestore (processor, input.data(), input.size(), &wasAccepted);
        // Prints the iteration and the input in hex, so a failing state can be replayed.
        ASSERT_EQ (problem, "") << "iteration " << iterations << ": "
                                << juce::String::toHexString (input.data(), static_cast<int> (input.size()));

        accepted += wasAccepted ? 1 : 0;
    }

    // Both sides of the gate were exercised.
    std::cout << iterations << " restores, " << accepted << " accepted\n";
    // More than 10 accepted and more than 10 rejected states show that both outcomes were checked.
    EXPECT_GT (accepted, 10);
    EXPECT_GT (iterations - accepted, 10);
}
