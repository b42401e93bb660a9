// Checks applied to a saved-state blob before any of it reaches the engine.

#include "state/SavedStateChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
    // JUCE's binary XML wrapper: magic number, text length, text, zero byte.
    constexpr juce::uint32 xmlMagic = 0x21324356;
    constexpr int headerBytes = 8;


    /** Walks the text the way JUCE's XmlDocument would, accepting only the
        plain subset described at isReadableBlob(). It never recurses, so a
        deeply nested blob costs it nothing. The text is valid UTF-8 by the
        time it gets here, so every structural character is a single byte. */
    class XmlSubsetScanner
    {
    public:
        explicit XmlSubsetScanner (std::string_view textToScan) : text (textToScan) {}

        bool scan()
        {
            skipWhitespace();

            // The prolog: JUCE skips processing instructions such as the
            // "<?xml ...?>" declaration it writes itself.
            while (startsWith ("<?"))
            {
                const auto end = text.find ("?>", pos + 2);

                if (end == std::string_view::npos)
                    return false;

                pos = end + 2;
                skipWhitespace();
            }

            if (! scanElements())
                return false;

            skipWhitespace();
            return pos == text.size();
        }

    private:
        std::string_view text;
        size_t pos = 0;
        std::vector<std::string_view> openElements;
        std::vector<std::string_view> attributeKeys;

        char peek (size_t offset = 0) const noexcept
        {
            return pos + offset < text.size() ? text[pos + offset] : '\0';
        }

        bool startsWith (std::string_view prefix) const noexcept
        {
            return text.substr (pos, prefix.size()) == prefix;
        }

        void skipWhitespace() noexcept
        {
            // Only ASCII whitespace: JUCE's own test for whitespace depends on
            // the locale beyond ASCII.
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
                ++pos;
        }

        static bool isNameStart (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        }

        static bool isNameBody (char c) noexcept
        {
            return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }

        /** An ASCII XML name. The character after it must not be a name
            character of any kind, which keeps JUCE's idea of where the name
            ends (it also takes letters beyond ASCII) the same as ours. */
        std::string_view readName (std::string_view allowedAfter)
        {
            const auto start = pos;

            if (! isNameStart (peek()))
                return {};

            while (isNameBody (peek()))
                ++pos;

            if (allowedAfter.find (peek()) == std::string_view::npos || peek() == '\0')
                return {};

            return text.substr (start, pos - start);
        }

        static bool isCharacter (juce::uint32 codePoint) noexcept
        {
            return codePoint >= 1 && codePoint <= 0x10ffff && ! (codePoint >= 0xd800 && codePoint <= 0xdfff);
        }

        /** At '&': the five named entities or a numeric reference to a real
            character. JUCE resolves anything else through a DTD, or turns an
            out-of-range number into a broken string. */
        bool skipEntity()
        {
            for (std::string_view named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            {
                if (startsWith (named))
                {
                    pos += named.size();
                    return true;
                }
            }

            if (peek (1) != '#')
                return false;

            const bool hex = peek (2) == 'x';
            pos += hex ? 3 : 2;

            const size_t maxDigits = hex ? 6 : 7;
            size_t digits = 0;
            juce::uint32 codePoint = 0;

            for (;; ++pos, ++digits)
            {
                const auto c = peek();
                int value = -1;

                if (c >= '0' && c <= '9')           value = c - '0';
                else if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;

                if (value < 0)
                    break;

                if (digits == maxDigits)
                    return false;

                codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32) value;
            }

            if (digits == 0 || peek() != ';' || ! isCharacter (codePoint))
                return false;

            ++pos;
            return true;
        }

        bool skipQuotedValue()
        {
            const auto quote = peek();

            if (quote != '"' && quote != '\'')
                return false;

            ++pos;

            for (;;)
            {
                const auto c = peek();

                if (c == '\0')
                    return false;

                if (c == quote)
                {
                    ++pos;
                    return true;
                }

                if (c == '&')
                {
                    if (! skipEntity())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }
        }

        static std::string_view keyOf (std::string_view attributeName) noexcept
        {
            // ValueTree files "base64:x" under the property "x": the two
            // would be one property twice over.
            constexpr std::string_view binaryPrefix ("base64:");

            if (attributeName.substr (0, binaryPrefix.size()) == binaryPrefix)
                attributeName.remove_prefix (binaryPrefix.size());

            return attributeName;
        }

        /** At '<' of a start tag: the name and attributes up to '>' or '/>'. */
        bool scanStartTag()
        {
            ++pos;
            const auto name = readName (" \t\r\n/>");

            if (name.empty())
                return false;

            attributeKeys.clear();

            for (;;)
            {
                skipWhitespace();

                if (startsWith ("/>"))
                {
                    pos += 2;
                    break;
                }

                if (peek() == '>')
                {
                    ++pos;
                    openElements.push_back (name);
                    break;
                }

                const auto attributeName = readName (" \t\r\n=");

                if (attributeName.empty())
                    return false;

                // "base64:" alone names a property with no name, which JUCE's
                // ValueTree cannot hold.
                if (keyOf (attributeName).empty())
                    return false;

                attributeKeys.push_back (keyOf (attributeName));

                skipWhitespace();

                if (peek() != '=')
                    return false;

                ++pos;
                skipWhitespace();

                if (! skipQuotedValue())
                    return false;
            }

            // One name twice would be two same-named properties in the tree.
            std::sort (attributeKeys.begin(), attributeKeys.end());
            return std::adjacent_find (attributeKeys.begin(), attributeKeys.end()) == attributeKeys.end()
                && (int) openElements.size() <= SavedStateChecks::maxDepth;
        }

        /** At '<' of the root: everything up to and including its end tag. */
        bool scanElements()
        {
            if (peek() != '<' || ! scanStartTag())
                return false;

            while (! openElements.empty())
            {
                // Between elements only whitespace: ValueTree has no place for text.
                skipWhitespace();

                if (peek() != '<')
                    return false;

                if (peek (1) == '/')
                {
                    pos += 2;
                    const auto name = readName (" \t\r\n>");

                    if (name.empty() || name != openElements.back())
                        return false;

                    skipWhitespace();

                    if (peek() != '>')
                        return false;

                    ++pos;
                    openElements.pop_back();
                }
                else if (! scanStartTag()) // also refuses "<!" and "<?" here
                {
                    return false;
                }
            }

            return true;
        }
    };

    bool isDigits (const juce::String& text, int maxDigits)
    {
        return text.isNotEmpty() && text.length() <= maxDigits && text.containsOnly ("0123456789");
    }

    /** What juce::MemoryBlock::fromBase64Encoding would allocate is covered
        by the characters that follow; text without a '.' is not decoded. */
    bool isSoundBinaryValue (const juce::String& value)
    {
        const auto dot = value.indexOfChar ('.');

        if (dot < 0)
            return true;

        const auto count = value.substring (0, dot);

        if (! isDigits (count, 9))
            return false;

        const auto encodedChars = (juce::int64) (value.length() - dot - 1);
        return count.getLargeIntValue() * 8 <= encodedChars * 6;
    }

    void dropUnsoundBinaryAttributes (juce::XmlElement& element)
    {
        juce::StringArray unsound;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (element.getAttributeName (i).startsWith ("base64:") && ! isSoundBinaryValue (element.getAttributeValue (i)))
                unsound.add (element.getAttributeName (i));

        for (auto& name : unsound)
            element.removeAttribute (name);

        for (auto* child : element.getChildIterator())
            dropUnsoundBinaryAttributes (*child);
    }
}

//==============================================================================
bool SavedStateChecks::isReadableBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlMagic)
        return false;

    // JUCE reads the stated length, or up to the end of the blob if that is
    // shorter. A length that does not fit an int makes it read nothing.
    const auto statedLength = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (statedLength == 0 || statedLength > (juce::uint32) std::numeric_limits<int>::max())
        return false;

    const auto length = juce::jmin (sizeInBytes - headerBytes, (int) statedLength);

    if (length > maxTextBytes)
        return false;

    const auto* text = bytes + headerBytes;

    if (! isStrictUtf8WithoutZeros (text, (size_t) length))
        return false;

    return XmlSubsetScanner (std::string_view (reinterpret_cast<const char*> (text), (size_t) length)).scan();
}

int SavedStateChecks::utf8CharLength (const juce::uint8* text, size_t available) noexcept
{
    if (available == 0)
        return 0;

    const auto lead = text[0];

    if (lead < 0x80)
        return 1;

    size_t extra = 0;
    juce::uint32 codePoint = 0, smallest = 0;

    if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1fu; smallest = 0x80; }
    else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; smallest = 0x800; }
    else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; smallest = 0x10000; }
    else                            return 0;

    if (available <= extra)
        return 0; // a character cut off by the end of the text

    for (size_t k = 1; k <= extra; ++k)
    {
        const auto next = text[k];

        if ((next & 0xc0) != 0x80)
            return 0;

        codePoint = (codePoint << 6) | (next & 0x3fu);
    }

    // Overlong forms, UTF-16 surrogates and values past Unicode's end are not
    // characters.
    if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;

    return (int) extra + 1;
}

bool SavedStateChecks::isStrictUtf8WithoutZeros (const juce::uint8* text, size_t size) noexcept
{
    for (size_t i = 0; i < size;)
    {
        const auto length = utf8CharLength (text + i, size - i);

        if (length == 0 || text[i] == 0)
            return false;

        i += (size_t) length;
    }

    return true;
}

std::optional<juce::int64> SavedStateChecks::parseInteger (const juce::String& text)
{
    auto digits = text.trim();
    const bool negative = digits.startsWithChar ('-');

    if (negative)
        digits = digits.substring (1);

    // 18 digits always fit a 64-bit integer.
    if (! isDigits (digits, 18))
        return std::nullopt;

    const auto magnitude = digits.getLargeIntValue();
    return negative ? -magnitude : magnitude;
}

std::optional<double> SavedStateChecks::parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    // ASCII digits only: JUCE's digit test also takes other scripts' digits,
    // which its parser then misreads.
    const auto isAsciiDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };

    int mantissaDigits = 0;
    bool point = false;

    for (;; ++p)
    {
        if (isAsciiDigit (*p))
            ++mantissaDigits;
        else if (*p == '.' && ! point)
            point = true;
        else
            break;
    }

    if (mantissaDigits == 0 || mantissaDigits > 40)
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        // JUCE accumulates the exponent in an int: a long one would overflow.
        int exponentDigits = 0;

        for (; isAsciiDigit (*p); ++p)
            ++exponentDigits;

        if (exponentDigits == 0 || exponentDigits > 4)
            return std::nullopt;
    }

    if (! p.isEmpty())
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::optional<juce::String> SavedStateChecks::parseName (const juce::String& text, int maxLength)
{
    const auto name = text.trim();

    if (name.isEmpty() || name.length() > maxLength)
        return std::nullopt;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || (*p >= 0x7f && *p < 0xa0))
            return std::nullopt;

    return name;
}

bool SavedStateChecks::isPlayableRatio (double ratio, double nativeBpm, double minBpm, double maxBpm) noexcept
{
    if (! std::isfinite (ratio) || ratio <= 0.0)
        return false;

    const auto bpm = nativeBpm / ratio;

    // A ratio saved at exactly the slowest or fastest tempo comes back a hair
    // off it after the division.
    constexpr double tolerance = 1.0e-9;

    return std::isfinite (bpm) && bpm >= minBpm * (1.0 - tolerance) && bpm <= maxBpm * (1.0 + tolerance);
}

void SavedStateChecks::prepareForValueTree (juce::XmlElement& root, const std::function<bool (const juce::String&)>& isParameterId)
{
    dropUnsoundBinaryAttributes (root);

    // The parameter tree turns "value" into a float: NaN would reach the audio
    // callback, and a double beyond a float's range is undefined to convert.
    constexpr double largestValue = 1.0e30;

    for (auto* child : root.getChildIterator())
    {
        if (! child->hasAttribute ("value") || ! isParameterId (child->getStringAttribute ("id")))
            continue;

        const auto value = parseNumber (child->getStringAttribute ("value"));

        if (! value.has_value() || std::abs (*value) > largestValue)
            child->removeAttribute ("value");
    }
}
