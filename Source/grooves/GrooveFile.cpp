// Reading and writing groove files.

#include "grooves/GrooveFile.h"
#include "engine/GrooveFeel.h"
#include "state/SavedStateChecks.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
    using Catalogue::Feel;
    using GrooveFile::Error;

    // Pairs a feel with the exact word that follows "feel" in a groove file; the same pairing
    // serves both reading and writing.
    struct FeelName
    {
        Feel feel;
        const char* name;
    };

    // Every feel lookup walks this table in order, whether by value (nameOfFeel) or by name
    // (feelNamed), so each name must be unique. The first entry is the fallback name for a feel
    // the table lacks.
    const FeelName feelTable[] = {
        { Feel::samba, "samba" },
        { Feel::sambaReggae, "samba-reggae" },
        { Feel::bossa, "bossa" },
        { Feel::ijexa, "ijexa" },
        { Feel::baiao, "baiao" },
        { Feel::maracatu, "maracatu" },
        { Feel::capoeiraLilt, "capoeira-lilt" },
        { Feel::capoeiraDriving, "capoeira-driving" },
        { Feel::cuban, "cuban" },
        { Feel::funk, "funk" },
        { Feel::sixEight, "six-eight" },
    };

    //==========================================================================
    /** A word of a line, or a quoted text, and the column it starts at. */
    struct Token
    {
        // The word without its quotes; a quoted text may hold spaces and '#', but never a '"',
        // since there is no escape.
        juce::String text;
        // 1-based and counted in characters, not bytes, so error messages point where an editor
        // shows the character.
        int column = 0;
        // Set for quoted texts so that keywords, instruments and patterns can refuse them even
        // when the text itself matches.
        bool quoted = false;
    };

    struct Line
    {
        // 1-based number of the line in the file, used in every error raised while reading it.
        int number = 0;
        std::vector<Token> tokens;
    };

    /** Where the first character that is not text sits, or nothing. Any
        valid UTF-8 is text except the control characters (tab, line feed
        and carriage return aside). */
    std::optional<Error> findNonText (const juce::uint8* bytes, size_t size)
    {
        // Both counts are 1-based. A multi-byte UTF-8 character moves i by its full length but
        // column by one, so columns match the characters an editor shows.
        int line = 1, column = 1;

        for (size_t i = 0; i < size;)
        {
            const auto b = bytes[i];
            size_t length = 1;

            if (b >= 0x80)
            {
                // A length of 0 is taken as an invalid sequence at this byte, and the whole file
                // is refused.
                length = (size_t) SavedStateChecks::utf8CharLength (bytes + i, size - i);

                if (length == 0)
                    return Error { line, column, "the file is not UTF-8 text (byte 0x"
                                                     + juce::String::toHexString ((int) b).toUpperCase() + ")" };
            }
            else if (b == '\n')
            {
                ++line;
                // Set to 0, not 1, because the ++column at the bottom of the loop runs for the
                // line feed too and brings it to 1 for the next line's first character.
                column = 0;
            }
            else if (b == '\r' && (i + 1 == size || bytes[i + 1] != '\n'))
            {
                // Lines end in a line feed (a carriage return before it is
                // dropped); a lone one would make editors and this reader
                // count lines differently.
                return Error { line, column, "the file has a carriage return without a line feed: save it with Unix or Windows line ends" };
            }
            else if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7f)
            {
                // Control characters other than tab and CR are refused; a CR reaching this branch
                // is always followed by a line feed, so CRLF files pass.
                return Error { line, column, "the file is not text: it holds the control character 0x"
                                                 + juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase() };
            }

            // Steps over the whole UTF-8 sequence, so continuation bytes are never looked at on
            // their own.
            i += length;
            ++column;
        }

        return std::nullopt;
    }

    /** Splits a line into words and quoted texts; '#' outside quotes starts
        a comment. */
    std::optional<Error> tokenise (const juce::String& text, Line& line)
    {
        // Walks characters, not bytes, so token columns agree with the columns findNonText
        // reports. A tab counts as one column, like a space.
        auto p = text.getCharPointer();
        int column = 1;

        while (! p.isEmpty())
        {
            const auto c = *p;

            if (c == ' ' || c == '\t')
            {
                ++p;
                ++column;
                continue;
            }

            // Only a '#' at the start of a token begins a comment; inside a word ("a#b") or inside
            // quotes it stays text.
            if (c == '#')
                break;

            Token token;
            token.column = column;

            if (c == '"')
            {
                token.quoted = true;
                ++p;
                ++column;

                // Everything up to the next '"' is taken as is, spaces and '#' included. Example:
                // name "Samba # 2" gives the token Samba # 2 with quoted set.
                while (! p.isEmpty() && *p != '"')
                {
                    token.text += juce::String::charToString (*p);
                    ++p;
                    ++column;
                }

                // The error points at the opening quote, since the text ran to the end of the
                // line.
                if (p.isEmpty())
                    return Error { line.number, token.column, "this quoted text has no closing \"" };

                ++p;
                ++column;
            }
            else
            {
                // A '"' ends a bare word without needing a space, so abc"d e" yields two tokens:
                // abc, then the quoted d e.
                while (! p.isEmpty() && *p != ' ' && *p != '\t' && *p != '"')
                {
                    token.text += juce::String::charToString (*p);
                    ++p;
                    ++column;
                }
            }

            // Every pass that reaches here has consumed at least one character, so the loop always
            // advances.
            line.tokens.push_back (token);
        }

        return std::nullopt;
    }

    /** A plain decimal number ("-4", "0.25"), read the same way in every
        locale: the saved state's strict reading, without its exponents and
        spaces, which nobody writes in a groove ("1e2" is refused). */
    std::optional<double> parseDecimal (const juce::String& text)
    {
        // Exponents and blanks are refused before the shared parser sees them. Example: "1e2" and
        // " 4" give nothing, while "-4" and "0.25" go on to parseNumber.
        if (text.containsAnyOf ("eE \t"))
            return std::nullopt;

        const auto value = SavedStateChecks::parseNumber (text);

        // "-0" is zero, written back as "0".
        if (value.has_value() && *value == 0.0)
            return 0.0;

        return value;
    }

    /** The shortest decimal text that reads back as exactly this value. */
    template <typename Number>
    juce::String shortestText (Number value)
    {
        // Zero is handled here so that -0.0 also writes as "0".
        if (value == 0)
            return "0";

        // Tries more and more decimals and keeps the first text that, read back and cast to
        // Number, equals the value. A float is compared as a float, so it stops at the first text
        // that rounds to it, not at the double's full expansion.
        for (int decimals = 0; decimals < 17; ++decimals)
        {
            const auto text = juce::String ((double) value, decimals);

            if ((Number) text.getDoubleValue() == value)
                return text;
        }

        // Reached only if no shorter text reads back exactly; 17 decimals is the last try.
        return juce::String ((double) value, 17);
    }

    juce::String quoted (const juce::String& text)
    {
        // The reader has no escape inside quotes, so a '"' in a name is written as '\''. A name
        // holding '"' therefore reads back with an apostrophe in its place.
        return "\"" + text.replaceCharacter ('"', '\'') + "\"";
    }

    // Suggests a catalogue name only when the given name differs from it in letter case alone; any
    // other misspelling gets the pointer to the guide.
    juce::String instrumentHint (const juce::String& name)
    {
        for (int i = 0; i < Catalogue::getNumInstruments(); ++i)
        {
            const auto known = Catalogue::instrumentName (i);

            if (known.equalsIgnoreCase (name))
                return " (did you mean \"" + known + "\"?)";
        }

        return " (the user's guide lists the instruments)";
    }

    //==========================================================================
    /** A player as read, kept with where its pattern stands so that the
        checks made once the whole file is read can point into it. */
    struct PendingPlayer
    {
        // Line of the player, kept for errors about the pattern as a whole (bar count, stroke
        // limit).
        int line = 0;
        // Column of the first pattern token, used when an error has no single symbol to point at.
        int patternColumn = 0;
        // Every pattern character, across all pattern tokens, each with its own column so that a
        // bad step is pointed at exactly.
        std::vector<std::pair<juce::juce_wchar, int>> symbols;   // with their columns
    };

    // Builds one GrooveScore from the text, one line at a time; take and its helpers add to the
    // shared state as they go, and finish checks the whole once every line is in. A Reader keeps
    // its state, so it serves a single read call.
    class Reader
    {
    public:
        // The first error stops reading and is returned with no score. A score comes back only
        // when every line and every whole-file check passes.
        GrooveFile::Result read (const juce::String& text, int variation)
        {
            GrooveFile::Result result;
            // The default variation; a "variation" line, if present, replaces it.
            score.variation = variation;
            // Default mix name, kept unless a "mix" line gives another.
            score.mixName = "Mix";

            // Split on line feeds alone, as the checks counted them.
            juce::StringArray lines;
            // Lines are split on line feeds only; blank lines stay in the array, so line numbers
            // keep their place.
            lines.addTokens (text, "\n", {});

            for (auto& line : lines)
                if (line.endsWithChar ('\r'))
                    line = line.dropLastCharacters (1);


            for (int i = 0; i < lines.size(); ++i)
            {
                Line line;
                line.number = i + 1;
                const auto& lineText = lines[i];

                // The length is in characters. The error column is the first character past the
                // limit.
                if (lineText.length() > GrooveFile::maxLineChars)
                    return failed ({ line.number, GrooveFile::maxLineChars + 1,
                                     "the line is longer than " + juce::String (GrooveFile::maxLineChars) + " characters" });

                if (auto error = tokenise (lineText, line))
                    return failed (*error);

                // Blank and comment-only lines carry no tokens and are skipped, even before the
                // version line.
                if (line.tokens.empty())
                    continue;

                if (auto error = take (line))
                    return failed (*error);
            }

            // Whole-file rules are checked here: required lines, the last part's players, loop
            // length, bars, grid and stroke count.
            if (auto error = finish())
                return failed (*error);

            // The score is moved out, so the Reader holds no usable score afterwards.
            result.score = std::move (score);
            return result;
        }

    private:
        static GrooveFile::Result failed (Error error)
        {
            GrooveFile::Result result;
            result.error = std::move (error);
            return result;
        }

        // Dispatches a line on its first token. The first line with tokens must be the version
        // line; after it come header words, each at most once and all before the first part, then
        // part and player lines.
        std::optional<Error> take (const Line& line)
        {
            const auto& word = line.tokens[0];
            const auto at = [&line] (const Token& token, const juce::String& message)
            {
                return Error { line.number, token.column, message };
            };

            // Until the version line is seen, any other first line is refused, so a header word
            // before it never counts.
            if (! sawVersion)
            {
                if (word.text != "ritmolux-groove" || word.quoted)
                    return at (word, "a groove file starts with the line \"ritmolux-groove "
                                         + juce::String (GrooveFile::formatVersion) + "\"");

                if (line.tokens.size() != 2)
                    return at (word, "the first line is \"ritmolux-groove\" and the format's number");

                const auto version = parseDecimal (line.tokens[1].text);

                // Only whole numbers from 1 up are accepted ("1" and "1.0" both pass). Lower
                // versions than formatVersion are read the same way as the current one.
                if (! version.has_value() || *version != std::floor (*version) || *version < 1)
                    return at (line.tokens[1], "\"" + line.tokens[1].text + "\" is not a format number");

                if (*version > GrooveFile::formatVersion)
                    return at (line.tokens[1], "this groove was written in format " + line.tokens[1].text
                                                   + " by a newer Ritmolux; this one reads format "
                                                   + juce::String (GrooveFile::formatVersion));

                sawVersion = true;
                return std::nullopt;
            }

            // A quoted first token is refused even when its text is a keyword.
            if (word.quoted)
                return at (word, "a line starts with a word, not a quoted text");

            const auto key = word.text;

            if (key == "part")
                return takePart (line);

            if (key == "player")
                return takePlayer (line);

            static const juce::StringArray headerWords { "name", "style", "tempo", "bars", "feel", "half-time",
                                                         "variation", "mix", "one-shot" };

            if (! headerWords.contains (key))
                return at (word, "unknown word \"" + juce::String (key).substring (0, 40)
                                     + "\": a line starts with one of " + headerWords.joinIntoString (", ")
                                     + ", part or player");

            // Once a part exists, a header word is refused, so every setting is known before any
            // player is read.
            if (! score.parts.empty())
                return at (word, "\"" + key + "\" belongs before the first part");

            // seenOn keeps the line of the first use, for this duplicate message and for finish's
            // check of required lines.
            if (seenOn.count (key) > 0)
                return at (word, "\"" + key + "\" is given twice (first on line " + juce::String (seenOn[key]) + ")");

            seenOn[key] = line.number;
            // one-shot takes an instrument and an optional display name; every other header word
            // takes exactly one value.
            const auto expected = key == "one-shot" ? 3 : 2;

            if ((int) line.tokens.size() < 2)
                return at (word, "\"" + key + "\" needs a value");

            // The error points at the first surplus token, e.g. the "120" in "tempo 100 120".
            if ((int) line.tokens.size() > expected)
                return at (line.tokens[(size_t) expected], "unexpected \"" + line.tokens[(size_t) expected].text.substring (0, 40)
                                                              + "\" after the value of \"" + key + "\"");

            const auto& value = line.tokens[1];

            // The value may be a bare word or a quoted text; quotes are only needed for spaces or
            // '#'.
            if (key == "name" || key == "style" || key == "mix")
            {
                if (auto error = checkName (line, value))
                    return error;

                (key == "name" ? score.name : key == "style" ? score.style : score.mixName) = value.text;
            }
            else if (key == "tempo")
            {
                const auto bpm = parseDecimal (value.text);

                if (! bpm.has_value())
                    return at (value, "the tempo \"" + value.text.substring (0, 40) + "\" is not a number of BPM");

                // Both ends of the range are allowed.
                if (*bpm < GrooveFile::minTempo || *bpm > GrooveFile::maxTempo)
                    return at (value, "the tempo " + value.text + " is out of range: " + juce::String ((int) GrooveFile::minTempo)
                                          + " to " + juce::String ((int) GrooveFile::maxTempo) + " BPM");

                score.bpm = *bpm;
                // Kept so that finish can point at the tempo when the loop is too long, even
                // though bars share the blame.
                tempoPlace = { line.number, value.column };
            }
            else if (key == "bars")
            {
                // The texts are compared exactly before the number is used, so "01", "2.0" and
                // "+4" are refused even though they read as numbers.
                const auto bars = value.text.getIntValue();

                if (! (value.text == "1" || value.text == "2" || value.text == "4"))
                    return at (value, "bars must be 1, 2 or 4, not \"" + value.text.substring (0, 40) + "\"");

                score.bars = bars;
                barsLine = line.number;
            }
            else if (key == "feel")
            {
                // Matched exactly, letter case included.
                const auto feel = GrooveFile::feelNamed (value.text);

                if (! feel.has_value())
                    return at (value, "unknown feel \"" + value.text.substring (0, 40) + "\": one of "
                                          + GrooveFile::feelNames().joinIntoString (", "));

                score.feel = *feel;
            }
            else if (key == "half-time")
            {
                // Only the exact words yes and no are accepted; without this line halfTime keeps
                // the score's own default.
                if (value.text != "yes" && value.text != "no")
                    return at (value, "half-time is yes or no");

                score.halfTime = value.text == "yes";
            }
            else if (key == "variation")
            {
                const auto number = parseDecimal (value.text);

                // The upper bound is the largest int, so the cast below cannot overflow; "3.0"
                // passes as 3, while "3.5" and "-1" are refused.
                if (! number.has_value() || *number != std::floor (*number) || *number < 0 || *number > 2147483647.0)
                    return at (value, "the variation is a whole number from 0 to 2147483647");

                score.variation = (int) *number;
            }
            else if (key == "one-shot")
            {
                if (auto error = checkInstrument (line, value))
                    return error;

                // The display name starts as the instrument's own name and is replaced only when a
                // third token gives one.
                score.oneShot = value.text;
                score.oneShotName = value.text;

                if (line.tokens.size() == 3)
                {
                    if (auto error = checkName (line, line.tokens[2]))
                        return error;

                    score.oneShotName = line.tokens[2].text;
                }
            }

            return std::nullopt;
        }

        // Opens a new part. The part limit is checked first; then the previous part must have at
        // least one player. The options come in pairs, and a repeated pocket keeps the last value.
        std::optional<Error> takePart (const Line& line)
        {
            const auto& word = line.tokens[0];

            if ((int) score.parts.size() == GrooveFile::maxParts)
                return Error { line.number, word.column, "a groove has at most " + juce::String (GrooveFile::maxParts)
                                                             + " parts (tracks 2 to 7)" };

            // The part being closed is checked here, because only now is it known that no more
            // players follow it.
            if (auto error = finishPart())
                return error;

            if (line.tokens.size() < 2)
                return Error { line.number, word.column, "a part needs a name: part NAME [pocket MS]" };

            if (auto error = checkName (line, line.tokens[1]))
                return error;

            Catalogue::PartScore part;
            part.trackName = line.tokens[1].text;

            // Tokens after the name are read two at a time, so an odd one left over is a "pocket"
            // without a number.
            for (size_t i = 2; i < line.tokens.size(); i += 2)
            {
                const auto& option = line.tokens[i];

                if (option.text != "pocket" || option.quoted)
                    return Error { line.number, option.column, "unexpected \"" + option.text.substring (0, 40)
                                                                   + "\": a part line is part NAME [pocket MS]" };

                if (i + 1 >= line.tokens.size())
                    return Error { line.number, option.column, "pocket needs a number of milliseconds" };

                const auto ms = parseDecimal (line.tokens[i + 1].text);

                if (! ms.has_value() || std::abs (*ms) > GrooveFile::maxPocketMs)
                    return Error { line.number, line.tokens[i + 1].column,
                                   "the pocket is a number of milliseconds from -50 to 50" };

                // Stored as float; the range check was made on the double value.
                part.pocketMs = (float) *ms;
            }

            // Each part gets an empty list in players at the same moment, so players[p] always
            // lines up with score.parts[p].
            score.parts.push_back (std::move (part));
            partLine = line.number;
            players.emplace_back();
            return std::nullopt;
        }

        // Adds a player to the newest part. Its level and pan options are read first; the pattern
        // is kept as raw symbols for finish, since the bar count may come later.
        std::optional<Error> takePlayer (const Line& line)
        {
            const auto& word = line.tokens[0];

            if (score.parts.empty())
                return Error { line.number, word.column, "a player belongs to a part: write a \"part\" line first" };

            auto& part = score.parts.back();

            if ((int) part.voices.size() == GrooveFile::maxPlayersPerPart)
                return Error { line.number, word.column, "a part has at most " + juce::String (GrooveFile::maxPlayersPerPart)
                                                             + " players" };

            if (line.tokens.size() < 2)
                return Error { line.number, word.column, "player INSTRUMENT [level DB] [pan P] PATTERN" };

            if (auto error = checkInstrument (line, line.tokens[1]))
                return error;

            Catalogue::VoiceScore voice;
            voice.instrument = line.tokens[1].text;
            size_t i = 2;

            // Options are taken while a pair remains and the token is level or pan; each one can
            // repeat, and the last one wins. A lone trailing "level" is left for the pattern,
            // where finish refuses it as a step.
            for (; i + 1 < line.tokens.size() && (line.tokens[i].text == "level" || line.tokens[i].text == "pan"); i += 2)
            {
                const auto& option = line.tokens[i];
                const auto number = parseDecimal (line.tokens[i + 1].text);

                if (option.text == "level")
                {
                    if (! number.has_value() || *number < GrooveFile::minLevelDb || *number > GrooveFile::maxLevelDb)
                        return Error { line.number, line.tokens[i + 1].column, "the level is a number of dB from -60 to 12" };

                    voice.gainDb = (float) *number;
                }
                else
                {
                    if (! number.has_value() || std::abs (*number) > 1.0)
                        return Error { line.number, line.tokens[i + 1].column, "the pan is a number from -1 (left) to 1 (right)" };

                    voice.pan = (float) *number;
                }
            }

            // The error points at the last token, the place where the pattern should have
            // followed.
            if (i >= line.tokens.size())
                return Error { line.number, (int) line.tokens.back().column, "the player has no pattern" };

            PendingPlayer pending;
            pending.line = line.number;
            pending.patternColumn = line.tokens[i].column;

            // All remaining tokens are joined into one pattern, so "x... x... |" may be spaced
            // freely, and each symbol keeps the column where it stands.
            for (; i < line.tokens.size(); ++i)
            {
                const auto& token = line.tokens[i];

                if (token.quoted)
                    return Error { line.number, token.column, "a pattern is written without quotes" };

                for (int k = 0; k < token.text.length(); ++k)
                    pending.symbols.emplace_back (token.text[k], token.column + k);
            }

            // The voice and its pending symbols are pushed together, so finish can pair
            // players[p][v] with score.parts[p].voices[v].
            part.voices.push_back (std::move (voice));
            players.back().push_back (std::move (pending));
            return std::nullopt;
        }

        std::optional<Error> finishPart()
        {
            // Column 1 is used because the error concerns the part line as a whole.
            if (! score.parts.empty() && score.parts.back().voices.empty())
                return Error { partLine, 1, "the part \"" + score.parts.back().trackName + "\" has no players" };

            return std::nullopt;
        }

        // Runs once every line is read. It checks that the file was not empty, that the required
        // lines are there, the loop length, each pattern's bars and grid, and the total strokes,
        // then fills in the patterns.
        std::optional<Error> finish()
        {
            if (! sawVersion)
                return Error { 0, 0, "the file is empty: a groove file starts with the line \"ritmolux-groove "
                                         + juce::String (GrooveFile::formatVersion) + "\"" };

            // style, half-time, variation and mix are optional; these five are not.
            for (auto* required : { "name", "tempo", "bars", "feel", "one-shot" })
                if (seenOn.count (required) == 0)
                    return Error { 0, 0, "the file has no \"" + juce::String (required) + "\" line" };

            if (score.parts.empty())
                return Error { 0, 0, "the file has no parts: a groove needs at least one part with a player" };

            if (auto error = finishPart())
                return error;

            // A missing style becomes "User"; checkName keeps a given one from being blank.
            if (score.style.isEmpty())
                score.style = "User";

            // Four beats a bar: 4 bars at 80 BPM give 16 × 60 / 80 = 12 s, and 2 bars at 40 BPM
            // give 8 × 60 / 40 = 12 s.
            const auto seconds = score.bars * 4 * 60.0 / score.bpm;

            // The small tolerance keeps a loop exactly at the limit from failing on rounding.
            if (seconds > GrooveFile::maxCycleSeconds + 1.0e-9)
                return Error { tempoPlace.first, tempoPlace.second,
                               juce::String (score.bars) + (score.bars == 1 ? " bar" : " bars") + " at this tempo make a loop of "
                                   + juce::String (seconds, 1) + " s; a loop lasts at most "
                                   + juce::String ((int) GrooveFile::maxCycleSeconds) + " s (4 bars from 80 BPM, 2 bars from 40)" };

            // Every player's pattern: its bars, their steps, its symbols, all
            // on one grid.
            int grid = 0, gridLine = 0, strokes = 0;

            // Goes over every part, then every player in it, in file order, so the first bar read
            // fixes the grid for the whole groove.
            for (size_t p = 0; p < players.size(); ++p)
            {
                for (size_t v = 0; v < players[p].size(); ++v)
                {
                    const auto& pending = players[p][v];
                    juce::String pattern;
                    std::vector<std::pair<int, int>> bars;   // steps, column of the bar's start
                    // A copy, so trimming the frame bar lines leaves pending as read.
                    auto symbols = pending.symbols;

                    // A bar line before the first bar or after the last is
                    // only a frame.
                    if (! symbols.empty() && symbols.front().first == '|')
                        symbols.erase (symbols.begin());

                    if (! symbols.empty() && symbols.back().first == '|')
                        symbols.pop_back();

                    // One bar is open from the start; every inner '|' opens another whose column
                    // is the character after it. Example: "|x...|x...|" loses its frame and
                    // becomes two bars of 4 steps.
                    bars.push_back ({ 0, symbols.empty() ? pending.patternColumn : symbols.front().second });

                    for (auto& [symbol, column] : symbols)
                    {
                        if (symbol == '|')
                        {
                            // Bar lines next to each other ("||") open a bar with 0 steps, which
                            // the step check below refuses.
                            bars.push_back ({ 0, column + 1 });
                        }
                        else if (! GrooveFeel::isSymbol ((char) symbol) || symbol > 127)
                        {
                            return Error { pending.line, column, "\"" + juce::String::charToString (symbol)
                                                                     + "\" is not a step: X accent, x stroke, o soft, g ghost, . rest, | bar line" };
                        }
                        else
                        {
                            ++bars.back().first;
                        }

                        // The stored pattern keeps the inner bar lines but not the frame.
                        pattern += juce::String::charToString (symbol);
                    }

                    // The error points at the pattern's start and names the line of the "bars"
                    // setting it disagrees with.
                    if ((int) bars.size() != score.bars)
                        return Error { pending.line, pending.patternColumn,
                                       "the pattern has " + juce::String ((int) bars.size()) + (bars.size() == 1 ? " bar" : " bars")
                                           + " and the groove " + juce::String (score.bars) + " (line " + juce::String (barsLine)
                                           + "); bars are separated by |" };

                    for (size_t b = 0; b < bars.size(); ++b)
                    {
                        const auto steps = bars[b].first;

                        // Each bar must have 16 or 12 steps.
                        if (steps != 16 && steps != 12)
                            return Error { pending.line, bars[b].second,
                                           "bar " + juce::String ((int) b + 1) + " has " + juce::String (steps)
                                               + " steps: a bar has 16 (sixteenths) or 12 (a triplet grid)" };

                        // The first bar of the first player sets the grid; every later bar in any
                        // player must have the same count.
                        if (grid == 0)
                        {
                            grid = steps;
                            gridLine = pending.line;
                        }
                        else if (steps != grid)
                        {
                            return Error { pending.line, bars[b].second,
                                           "bar " + juce::String ((int) b + 1) + " has " + juce::String (steps)
                                               + " steps, but the groove is on a grid of " + juce::String (grid)
                                               + " (line " + juce::String (gridLine) + ")" };
                        }
                    }

                    // Written only once the pattern passes every check.
                    score.parts[p].voices[v].pattern = pattern;
                    // The stroke count runs across all players; every symbol except rests and bar
                    // lines counts.
                    strokes += (int) std::count_if (symbols.begin(), symbols.end(), [] (const auto& s)
                                                    { return s.first != '|' && s.first != '.'; });

                    // The error names the player whose strokes pass the limit, with the running
                    // total.
                    if (strokes > GrooveFile::maxStrokes)
                        return Error { pending.line, pending.patternColumn,
                                       "the groove has more than " + juce::String (GrooveFile::maxStrokes)
                                           + " strokes a cycle (with this player's, " + juce::String (strokes) + ")" };
                }
            }

            return std::nullopt;
        }

        std::optional<Error> checkName (const Line& line, const Token& token) const
        {
            // A name of only spaces counts as empty.
            if (token.text.trim().isEmpty())
                return Error { line.number, token.column, "the name is empty" };

            // Counted in characters after tokenising, quotes excluded.
            if (token.text.length() > GrooveFile::maxNameChars)
                return Error { line.number, token.column, "the name is longer than " + juce::String (GrooveFile::maxNameChars)
                                                              + " characters" };

            return std::nullopt;
        }

        static std::optional<Error> checkInstrument (const Line& line, const Token& token)
        {
            // A quoted instrument is refused even when its text is a known name.
            if (token.quoted || ! Catalogue::isInstrument (token.text))
                return Error { line.number, token.column, "unknown instrument \"" + token.text.substring (0, 40) + "\""
                                                              + instrumentHint (token.text) };

            return std::nullopt;
        }

        // The score built up line by line; parts and voices are added as they are read, and
        // patterns are filled in by finish.
        Catalogue::GrooveScore score;
        // One list of pending players per part, in the same order as score.parts and their voices.
        std::vector<std::vector<PendingPlayer>> players;
        // Header word to the line of its first use.
        std::map<juce::String, int> seenOn;
        bool sawVersion = false;
        // Kept for messages that point back to the bars line or to a part with no players.
        int barsLine = 0, partLine = 0;
        // Line and column of the tempo value.
        std::pair<int, int> tempoPlace;
    };
}

namespace GrooveFile
{
    // A line of 0 or less marks an error about the whole file and prints no place. Examples:
    // "groove.txt: the file has no parts…" and "groove.txt:3:7: unknown feel…".
    juce::String Error::describe (const juce::String& source) const
    {
        if (line <= 0)
            return source + ": " + message;

        return source + ":" + juce::String (line) + ":" + juce::String (column) + ": " + message;
    }

    // A fixed function of the bytes, so the same file always gives the same default variation; any
    // byte change (a comment, a byte-order mark) gives another.
    int variationOfContent (const void* data, size_t size) noexcept
    {
        // FNV-1a, folded to a non-negative int.
        juce::uint32 hash = 2166136261u;
        const auto* bytes = static_cast<const juce::uint8*> (data);

        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 16777619u;

        // Clearing the top bit keeps the result within 0 to 2147483647, the same range a
        // "variation" line allows.
        return (int) (hash & 0x7fffffffu);
    }

    Result parse (const void* data, size_t size)
    {
        Result result;

        // The size is checked before any byte is looked at, so an oversized buffer is never
        // scanned.
        if (size > (size_t) maxBytes)
        {
            result.error = { 0, 0, "the file is " + juce::String ((juce::int64) size) + " bytes; a groove file holds at most "
                                       + juce::String (maxBytes / 1024) + " KiB" };
            return result;
        }

        const auto* bytes = static_cast<const juce::uint8*> (data);

        // The text checks run on the raw bytes, before any conversion to a String.
        if (auto error = findNonText (bytes, size))
        {
            result.error = *error;
            return result;
        }

        // A byte-order mark is not part of the first line.
        const auto bom = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? 3u : 0u;
        // The byte-order mark is left out of the text but still counts in the hash below, which
        // sees all the bytes.
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes) + bom, (int) (size - bom));

        return Reader().read (text, variationOfContent (data, size));
    }

    // sizeInBytes includes the terminating null, so one is taken off to hash and check the text
    // alone.
    Result parse (const juce::String& text)
    {
        const auto utf8 = text.toUTF8();
        return parse (utf8.getAddress(), utf8.sizeInBytes() - 1);
    }

    Result read (const juce::File& file)
    {
        Result result;
        // Read before the existence check; the size is only used once the file is known to exist.
        const auto size = file.getSize();

        if (! file.existsAsFile())
        {
            result.error = { 0, 0, "the file cannot be read" };
            return result;
        }

        if (size > maxBytes)
        {
            result.error = { 0, 0, "the file is " + juce::String (size) + " bytes; a groove file holds at most "
                                       + juce::String (maxBytes / 1024) + " KiB" };
            return result;
        }

        // Read with a limit all the same: the file may have grown since.
        juce::FileInputStream in (file);

        if (in.failedToOpen())
        {
            result.error = { 0, 0, "the file cannot be read" };
            return result;
        }

        juce::MemoryBlock bytes;
        // Reading maxBytes + 1 at most lets parse notice a file that grew past the limit, while
        // never loading more than that.
        in.readIntoMemoryBlock (bytes, maxBytes + 1);
        return parse (bytes.getData(), bytes.getSize());
    }

    // Writes text that parse reads back to the same score, apart from a '"' inside a name. The
    // variation is always written, so a reread keeps it instead of hashing the new text.
    juce::String write (const Catalogue::GrooveScore& score)
    {
        juce::String out;
        const auto newLine = "\n";

        out << "# A Ritmolux groove: one loop set, written as a percussion section reads it." << newLine
            << "# Each player: an instrument, its level (dB) and pan (-1 left to 1 right), then its" << newLine
            << "# pattern, one symbol a step, bars separated by |:" << newLine
            << "#   X accent   x stroke   o soft stroke   g ghost stroke   . rest" << newLine
            << "ritmolux-groove " << formatVersion << newLine
            << "name " << quoted (score.name) << newLine
            << "style " << quoted (score.style) << newLine
            << "tempo " << shortestText (score.bpm) << newLine
            << "bars " << score.bars << newLine
            << "feel " << nameOfFeel (score.feel) << newLine;

        // Written only when set; when the line is absent, the reader leaves halfTime at the
        // score's default.
        if (score.halfTime)
            out << "half-time yes" << newLine;

        out << "variation " << score.variation << newLine
            << "mix " << quoted (score.mixName) << newLine
            << "one-shot " << score.oneShot << " " << quoted (score.oneShotName) << newLine;

        for (auto& part : score.parts)
        {
            out << newLine << "part " << quoted (part.trackName);

            // Omitted when zero, which the reader treats the same as no pocket.
            if (part.pocketMs != 0.0f)
                out << " pocket " << shortestText (part.pocketMs);

            out << newLine;

            // The padding only lines the columns up; the reader splits on spaces, so it reads the
            // same. Spaces are taken out of the pattern so it stays one token.
            for (auto& voice : part.voices)
                out << "player " << voice.instrument.paddedRight (' ', 8)
                    << " level " << shortestText (voice.gainDb).paddedRight (' ', 5)
                    << " pan " << shortestText (voice.pan).paddedRight (' ', 5) << " "
                    << voice.pattern.removeCharacters (" ") << newLine;
        }

        return out;
    }

    juce::String nameOfFeel (Catalogue::Feel feel)
    {
        for (auto& entry : feelTable)
            if (entry.feel == feel)
                return entry.name;

        // A feel missing from the table is written with the first entry's name.
        return feelTable[0].name;
    }

    std::optional<Catalogue::Feel> feelNamed (const juce::String& name)
    {
        // Compared exactly, letter case included; the first match wins.
        for (auto& entry : feelTable)
            if (name == entry.name)
                return entry.feel;

        return std::nullopt;
    }

    juce::StringArray feelNames()
    {
        juce::StringArray names;

        // In table order, which is the order listed in the unknown-feel error message.
        for (auto& entry : feelTable)
            names.add (entry.name);

        return names;
    }
}
