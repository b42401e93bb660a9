#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** Checks applied to a saved-state blob before any of it reaches the engine.

    A state comes from files the user picks, so it is untrusted. JUCE's XML
    reader, ValueTree and number parsing were written for data the program
    wrote itself: some malformed input makes them read past a buffer, recurse
    without bound, allocate gigabytes or overflow an int. These functions
    decide what is safe to hand to them and read our own attributes without
    relying on JUCE's lenient number parsing.
*/
namespace SavedStateChecks
{
    /** The longest XML text accepted. Our own states are about 2 KB. */
    constexpr int maxTextBytes = 1 << 20;

    /** The deepest element nesting accepted. Our states are two levels deep;
        the limit keeps JUCE's recursive XML and ValueTree code far from the
        end of the stack. */
    constexpr int maxDepth = 32;

    /** True when the blob is JUCE's binary XML wrapper (magic number, length,
        text) around a document in the plain XML that JUCE writes: valid UTF-8
        without zero bytes, an optional prolog of processing instructions, one
        root element with ASCII names, quoted attributes whose entities are the
        five named ones or numeric references to real characters, nothing but
        whitespace between elements, no comments, CDATA or DTD, at most
        maxDepth levels and maxTextBytes bytes.

        Every blob that getStateInformation() writes passes. Anything else is
        treated like a blob that does not parse: it is ignored completely.
    */
    bool isReadableBlob (const void* data, int sizeInBytes);

    /** The bytes of the UTF-8 character at the start of `text` (1 to 4), or
        0 where none starts: a stray or cut-off byte, an overlong form, a
        UTF-16 surrogate or a value past Unicode's end. */
    int utf8CharLength (const juce::uint8* text, size_t available) noexcept;

    /** True when the whole text is such characters, none of them a zero byte. */
    bool isStrictUtf8WithoutZeros (const juce::uint8* text, size_t size) noexcept;

    /** An integer written as an optional minus sign and 1 to 18 decimal
        digits (surrounding spaces allowed); nothing for any other text. */
    std::optional<juce::int64> parseInteger (const juce::String& text);

    /** A finite decimal number as JUCE writes doubles: optional sign, digits
        with at most one decimal point (at most 40 digits), optional exponent
        of at most 4 digits. Nothing for any other text, and nothing for values
        that overflow to infinity. */
    std::optional<double> parseNumber (const juce::String& text);

    /** A name as a saved state or a kit file gives one (a kit's, a style's,
        a sound's): the text without surrounding spaces, 1 to maxLength
        characters, none of them a control character; nothing for any other
        text. */
    std::optional<juce::String> parseName (const juce::String& text, int maxLength);

    /** True when a tempo ratio can be played: positive, finite, and the tempo
        it gives (nativeBpm / ratio) lies within [minBpm, maxBpm], allowing for
        the rounding of a ratio that was computed from a tempo at either end. */
    bool isPlayableRatio (double ratio, double nativeBpm, double minBpm, double maxBpm) noexcept;

    /** Makes a parsed state safe for juce::ValueTree::fromXml and the
        parameter tree:
        - drops binary attributes ("base64:" names) whose byte count does not
          match their data, which JUCE would otherwise allocate blindly;
        - removes the "value" of every child whose "id" names one of our
          parameters when it is not a finite number of a float's range, so
          that parameter takes its default instead of NaN or an overflowing
          conversion.
        Everything else, including unknown attributes and children, is kept. */
    void prepareForValueTree (juce::XmlElement& root, const std::function<bool (const juce::String&)>& isParameterId);
}
