// libFuzzer target: the checks a saved state passes before any of it reaches
// the engine (SavedStateChecks), on their own. No engine is built, so a run
// tries thousands of inputs a second where the state fuzzer tries hundreds.
//
// Each input is checked twice: as the whole blob, and as the text of a blob
// whose header (magic number and length) is made right, so that mutations are
// not spent on finding the header. Besides the sanitizers' findings, an input
// counts as a crash when
// - JUCE asserts anywhere on the way,
// - a blob the checks accept is one JUCE's reader cannot parse, or nests
//   deeper than the checks allow,
// - a parameter value left in place by prepareForValueTree is not a finite
//   number within a float's range,
// - the blob JUCE writes back for an accepted state (through ValueTree, as
//   the engine saves) is refused by the checks,
// - parseNumber gives a non-finite value, or a value whose own text (as JUCE
//   writes doubles) it refuses; parseInteger gives a value that does not come
//   back from its own text.

#include "state/SavedStateChecks.h"
#include "FuzzSupport.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdint>

const char* const fuzz::targetName = "blob fuzzer";

namespace
{
    constexpr juce::uint32 xmlMagic = 0x21324356;

    using fuzz::require;
    using fuzz::AssertionsAbort;

    /** Some of the ids the checks are told are parameters: the engine's own
        kinds of names, plus one that a mutation of "id" finds quickly. */
    bool isParameterId (const juce::String& id)
    {
        return id.isNotEmpty() && (id.startsWith ("vol") || id.startsWith ("ef") || id == "level" || id == "x");
    }

    /** The same reading as AudioProcessor::getXmlFromBinary. */
    std::unique_ptr<juce::XmlElement> parseAsJuceDoes (const juce::uint8* data, int size)
    {
        if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlMagic)
            return {};

        const auto stringLength = (int) juce::ByteOrder::littleEndianInt (data + 4);

        if (stringLength <= 0)
            return {};

        return juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (data) + 8,
                                                        juce::jmin (size - 8, stringLength)));
    }

    /** The same writing as AudioProcessor::copyXmlToBinary. */
    juce::MemoryBlock writeAsJuceDoes (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;

        {
            juce::MemoryOutputStream out (block, false);
            out.writeInt ((int) xmlMagic);
            out.writeInt (0);
            xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
            out.writeByte (0);
        }

        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() - 9);
        block.copyFrom (&length, 4, 4);
        return block;
    }

    int depthOf (const juce::XmlElement& element)
    {
        // Bounded by the checks' own limit, which is what is being verified:
        // stop counting just past it.
        int deepest = 0;

        for (auto* child : element.getChildIterator())
        {
            deepest = juce::jmax (deepest, depthOf (*child));

            if (deepest > SavedStateChecks::maxDepth)
                break;
        }

        return deepest + 1;
    }

    void checkParameterValues (const juce::XmlElement& root)
    {
        for (auto* child : root.getChildIterator())
        {
            if (! child->hasAttribute ("value") || ! isParameterId (child->getStringAttribute ("id")))
                continue;

            const auto value = SavedStateChecks::parseNumber (child->getStringAttribute ("value"));
            require (value.has_value() && std::abs (*value) <= 1.0e30, "unusable parameter value kept");
        }
    }

    void checkBlob (const juce::uint8* data, int size)
    {
        if (! SavedStateChecks::isReadableBlob (data, size))
            return;

        auto xml = parseAsJuceDoes (data, size);
        require (xml != nullptr, "accepted blob that JUCE cannot parse");
        require (depthOf (*xml) <= SavedStateChecks::maxDepth + 1, "accepted blob nested too deep");

        SavedStateChecks::prepareForValueTree (*xml, isParameterId);
        checkParameterValues (*xml);

        const auto tree = juce::ValueTree::fromXml (*xml);
        require (tree.isValid(), "accepted blob gives no tree");

        const auto saved = tree.createXml();
        require (saved != nullptr, "tree writes no XML");

        const auto blob = writeAsJuceDoes (*saved);
        require (SavedStateChecks::isReadableBlob (blob.getData(), (int) blob.getSize()),
                 "what JUCE writes back for an accepted state is refused");
    }

    void checkNumbers (const juce::String& text)
    {
        if (const auto number = SavedStateChecks::parseNumber (text))
        {
            require (std::isfinite (*number), "non-finite number");
            require (SavedStateChecks::parseNumber (juce::String (*number)).has_value(),
                     "a number's own text is refused");
        }

        if (const auto integer = SavedStateChecks::parseInteger (text))
            require (SavedStateChecks::parseInteger (juce::String (*integer)) == integer,
                     "an integer does not come back from its own text");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static AssertionsAbort logger;
    juce::Logger::setCurrentLogger (&logger);

    // Registered after the logger was built, so it runs before the logger
    // goes: JUCE asserts when the current logger is destroyed.
    std::atexit ([] { juce::Logger::setCurrentLogger (nullptr); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Far beyond the checks' own limit on the text; longer inputs say nothing new.
    if (size > (size_t) SavedStateChecks::maxTextBytes + 1024)
        return 0;

    const auto length = (int) size;
    checkBlob (data, length);

    // The same bytes as the text of a blob with a correct header.
    juce::HeapBlock<juce::uint8> wrapped ((size_t) length + 8);
    const auto magic = juce::ByteOrder::swapIfBigEndian (xmlMagic);
    const auto textLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
    std::memcpy (wrapped.get(), &magic, 4);
    std::memcpy (wrapped.get() + 4, &textLength, 4);

    if (length > 0)
        std::memcpy (wrapped.get() + 8, data, size);

    checkBlob (wrapped.get(), length + 8);

    // Short inputs double as the text of a number attribute, which is valid
    // UTF-8 by the time it is read (the blob checks see to that).
    if (size <= 64 && juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), length))
        checkNumbers (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), length));

    return 0;
}
