/*
 * Turns the render tool's command line into a RenderOptions value, and reads hit lists from hits
 * files or from text in memory. parseRenderOptions walks the arguments once. It maps each name
 * through the optionNames table to its long form, then checks and stores each value, with numbers
 * going through the strict SavedStateChecks readers via parseNumber and parseInteger. A
 * --hits-file is read during parsing by readHitLines, which streams the file in chunks, splits it
 * into lines, hands each line to parseHitLine and stops at the first bad line with a message
 * naming it. After the last argument, cross-option checks reject impossible combinations and add
 * warnings for options that would have no effect.
 */
#include "RenderOptions.h"
#include "state/SavedStateChecks.h"

#include <cstring>
#include <string_view>

#include "engine/Catalogue.h"
#include "engine/CatalogueContent.h"

namespace
{
    // Numbers are read strictly, as the saved-state reader does: "1.2.3" or
    // "1-8" is a mistake to report, not 1.2 or 1.
    bool parseNumber (const juce::String& text, double& value)
    {
        // Returns false on anything the saved-state reader rejects and leaves value untouched
        // then, so a caller's default survives a failed parse.
        const auto number = SavedStateChecks::parseNumber (text);

        if (! number.has_value())
            return false;

        value = *number;
        return true;
    }

    bool parseInteger (const juce::String& text, int& value)
    {
        const auto number = SavedStateChecks::parseInteger (text);

        // The range test makes a value beyond int, such as 3000000000, fail instead of being cut
        // down by the cast below.
        if (! number.has_value() || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
            return false;

        value = (int) *number;
        return true;
    }

    bool parseTrackList (const juce::String& text, int lowest, int highest, std::vector<int>& tracks)
    {
        // Appends to tracks, so a repeated --latch or --fx adds to the tracks already given. A
        // duplicate is kept once, and any item outside lowest..highest fails the whole list;
        // "2,4,2" with 1..8 gives {2, 4}.
        for (auto& item : juce::StringArray::fromTokens (text, ",", ""))
        {
            int track = 0;

            if (! parseInteger (item, track) || track < lowest || track > highest)
                return false;

            if (std::find (tracks.begin(), tracks.end(), track) == tracks.end())
                tracks.push_back (track);
        }

        // An empty result counts as failure, so a list with no items is rejected unless an earlier
        // option already filled tracks.
        return ! tracks.empty();
    }

    // Tracks are numbered 1 to 8 and velocities 1 to 127; both the --hit form and hits-file lines
    // use these bounds.
    bool isTrack (int track)       { return track >= 1 && track <= 8; }
    bool isVelocity (int velocity) { return velocity >= 1 && velocity <= 127; }

    bool parseHit (const juce::String& text, RenderOptions::Hit& hit)
    {
        // TRACK[@SECONDS[:VELOCITY]]
        const auto trackText = text.upToFirstOccurrenceOf ("@", false, false);
        // rest is empty when there is no '@', so the time part is read only under the contains
        // test below; a plain "3" keeps the Hit defaults of 0 seconds and velocity 100.
        const auto rest = text.fromFirstOccurrenceOf ("@", false, false);

        // On failure hit may already be partly written; every caller discards it then.
        if (! parseInteger (trackText, hit.track) || ! isTrack (hit.track))
            return false;

        if (text.contains ("@"))
        {
            const auto timeText = rest.upToFirstOccurrenceOf (":", false, false);

            if (! parseNumber (timeText, hit.seconds) || hit.seconds < 0.0)
                return false;

            if (rest.contains (":"))
                if (! parseInteger (rest.fromFirstOccurrenceOf (":", false, false), hit.velocity) || ! isVelocity (hit.velocity))
                    return false;
        }

        return true;
    }

    /** One line of a hits file, comment and line end already cut off. */
    bool parseHitLine (std::string_view line, RenderOptions::Hit& hit)
    {
        // The count check before each store rejects a fifth field without writing past the four
        // slots; a fourth field is stored only to fail the two-or-three test below.
        juce::String fields[4];
        int numFields = 0;
        size_t pos = 0;

        for (;;)
        {
            // Spaces and tabs separate fields; a run of them counts as one, and leading or
            // trailing ones add no empty field.
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
                ++pos;

            if (pos == line.size())
                break;

            const auto start = pos;

            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
                ++pos;

            if (numFields == 4)
                return false;

            fields[numFields++] = juce::String::fromUTF8 (line.data() + start, (int) (pos - start));
        }

        // Field order is SECONDS TRACK [VELOCITY], the reverse of the --hit form: "1.5 3 90" gives
        // track 3 at 1.5 s with velocity 90, and "1.5 3" keeps velocity 100.
        return (numFields == 2 || numFields == 3)
            && parseNumber (fields[0], hit.seconds) && hit.seconds >= 0.0
            && parseInteger (fields[1], hit.track) && isTrack (hit.track)
            && (numFields == 2 || (parseInteger (fields[2], hit.velocity) && isVelocity (hit.velocity)));
    }

    // True when the first character other than a space or tab is '#', or when there is none: "  #
    // x" and "" are skipped, " 1 2 # x" is not.
    bool isBlankOrComment (std::string_view line)
    {
        for (auto c : line)
        {
            if (c == '#')
                return true;

            if (c != ' ' && c != '\t')
                return false;
        }

        return true;
    }

    /** The options, each with the long name the code goes by. The short
        forms are spelled out here, and nowhere else. */
    struct OptionName { const char* shortName; const char* longName; bool takesValue; };

    // takesValue decides whether parseRenderOptions consumes a value after the name; an empty
    // shortName means the option has no short form.
    constexpr OptionName optionNames[] = {
        { "-o", "--output",    true },
        { "",   "--entry",     true },
        { "",   "--groove",    true },
        { "",   "--export-groove", true },
        { "",   "--latch",     true },
        { "",   "--hit",       true },
        { "",   "--hits-file", true },
        { "",   "--bpm",       true },
        { "",   "--fx",        true },
        { "",   "--highpass",  true },
        { "",   "--lowpass",   true },
        { "",   "--reverb",    true },
        { "",   "--volume",    true },
        { "",   "--level",     true },
        { "",   "--rate",      true },
        { "",   "--block",     true },
        { "",   "--seconds",   true },
        { "",   "--bits",      true },
        { "",   "--export-midi", true },
        { "",   "--feel",      true },
        { "-q", "--quiet",     false },
        { "-h", "--help",      false },
        { "",   "--version",   false },
        { "",   "--list",      false },
    };

    // Matches the long name, or the short one only when it is not empty, so an empty short form
    // never matches; the pointer returned is into the static table.
    const OptionName* findOption (const juce::String& name)
    {
        for (auto& option : optionNames)
            if (name == option.longName || (*option.shortName != 0 && name == option.shortName))
                return &option;

        return nullptr;
    }
}

// "abcdef" with maxChars 3 gives "abc..."; text of at most maxChars characters comes back
// unchanged.
juce::String abbreviated (const juce::String& text, int maxChars)
{
    return text.length() <= maxChars ? text : text.substring (0, maxChars) + "...";
}

bool readHitLines (juce::InputStream& input, std::vector<RenderOptions::Hit>& hits, juce::String& error)
{
    // The stream is read in 64 KiB chunks; a line may span several chunks, so its bytes collect in
    // line until a '\n' ends it.
    constexpr int chunkBytes = 1 << 16;
    juce::HeapBlock<char> chunk (chunkBytes);
    std::string line;
    // lineNumber starts at 1 and only finishLine advances it, so errors found while a line is
    // still being collected name that line.
    juce::int64 lineNumber = 1, totalBytes = 0;

    auto lineError = [&] (const juce::String& what)
    {
        error = "line " + juce::String (lineNumber) + " of the hits file " + what;
        return false;
    };

    // Turns the bytes collected in line into at most one hit, then empties line for the next one;
    // returns false with error set on the first bad line.
    auto finishLine = [&]() -> bool
    {
        std::string_view text (line);

        // A trailing '\r' is dropped, so lines ending in CRLF parse like lines ending in LF.
        if (! text.empty() && text.back() == '\r')
            text.remove_suffix (1);

        if (! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()))
            return lineError ("is not UTF-8 text");

        if (! isBlankOrComment (text))
        {
            // Everything from the first '#' on is a comment; with no '#', find returns npos and
            // substr keeps the whole line.
            const auto content = text.substr (0, text.find ('#'));
            RenderOptions::Hit hit;

            if (! parseHitLine (content, hit))
                return lineError ("is not \"SECONDS TRACK [VELOCITY]\": "
                                  + abbreviated (juce::String::fromUTF8 (content.data(), (int) content.size()).trim()));

            // The count includes hits already in the vector, such as ones from --hit or an earlier
            // --hits-file, so the limit caps the total, not just this file.
            if (hits.size() >= HitsFileLimits::maxHits)
                return lineError ("is one hit too many: at most " + juce::String ((juce::int64) HitsFileLimits::maxHits)
                                  + " hits can be rendered");

            hits.push_back (hit);
        }

        line.clear();
        ++lineNumber;
        return true;
    };

    for (;;)
    {
        // A read of zero or fewer bytes ends the stream.
        const auto numRead = input.read (chunk.get(), chunkBytes);

        if (numRead <= 0)
            break;

        totalBytes += numRead;

        // The size test runs on each chunk before its lines are parsed, so an oversized file fails
        // as soon as the running total passes 256 MiB.
        if (totalBytes > HitsFileLimits::maxBytes)
        {
            error = "the hits file is larger than " + juce::String (HitsFileLimits::maxBytes >> 20) + " MiB";
            return false;
        }

        // i walks the chunk piece by piece, each piece ending at a newline or at the chunk's end.
        for (int i = 0; i < numRead;)
        {
            const auto* start = chunk.get() + i;
            const auto* newline = static_cast<const char*> (std::memchr (start, '\n', (size_t) (numRead - i)));
            // Without a newline the rest of the chunk is taken, and it stays in line for the next
            // chunk or for the end of the stream.
            const auto length = newline != nullptr ? (int) (newline - start) : numRead - i;

            // Before the length: /dev/zero is no text, whatever its lines.
            if (std::memchr (start, '\0', (size_t) length) != nullptr)
                return lineError ("contains a NUL byte: it is not a text file");

            // The limit covers the whole line, including bytes carried over from earlier chunks:
            // 4000 bytes at the end of one chunk plus 200 at the start of the next fail as 4200 >
            // 4096.
            if ((int) line.size() + length > HitsFileLimits::maxLineBytes)
                return lineError ("is longer than " + juce::String (HitsFileLimits::maxLineBytes) + " bytes: it is not a hits file");

            line.append (start, (size_t) length);
            i += length;

            if (newline != nullptr)
            {
                // Steps past the '\n' itself, which is never stored in line.
                ++i;

                if (! finishLine())
                    return false;
            }
        }
    }

    // A last line without a final newline is still parsed; an empty line here means the text ended
    // on a newline or was empty.
    return line.empty() || finishLine();
}

bool parseHitLines (const juce::String& text, std::vector<RenderOptions::Hit>& hits, juce::String& error)
{
    // The stream reads the string's own UTF-8 bytes without a copy, which works because text
    // outlives the call.
    juce::MemoryInputStream input (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    return readHitLines (input, hits, error);
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    bool outputGiven = false;

    // Sets the message and yields an empty result, so each check can return fail (...) directly.
    auto fail = [&error] (const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return std::nullopt;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        // --name=value is --name value.
        auto name = args[i];
        std::optional<juce::String> inlineValue;

        // Only long options split at '=', so "-o=x" stays whole and is reported as unknown. The
        // value is everything after the first '=', so "--output=a=b" names the file "a=b".
        if (name.startsWith ("--") && name.containsChar ('='))
        {
            inlineValue = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
        }

        // A lone "-" or a word without a dash is no option; "-" only has a meaning as the value of
        // --output.
        if (! name.startsWith ("-") || name == "-")
            return fail ("unexpected argument \"" + abbreviated (name) + "\" (options start with --; see --help)");

        const auto* option = findOption (name);

        if (option == nullptr)
            return fail ("unknown option " + abbreviated (name) + " (see --help)");

        // From here each option is handled by its long name, so -o and --output take the same
        // branch.
        const juce::String arg (option->longName);

        if (! option->takesValue)
        {
            if (inlineValue.has_value())
                return fail (arg + " takes no value");

            // Help, version and list end parsing at once, skipping the arguments after them and
            // the output checks at the end.
            if (arg == "--help")    { options.showHelp = true;    return options; }
            if (arg == "--version") { options.showVersion = true; return options; }
            if (arg == "--list")    { options.listEntries = true; return options; }
            if (arg == "--quiet")   options.quiet = true;

            continue;
        }

        // The next argument is taken as the value even when it starts with a dash, which is how
        // "-o -" reaches standard output.
        if (! inlineValue.has_value() && i + 1 >= args.size())
            return fail (arg + " needs a value (see --help)");

        // ++i consumes the value so the loop does not read it again as an option.
        const auto value = inlineValue.has_value() ? *inlineValue : args[++i];
        const auto shown = "\"" + abbreviated (value) + "\"";
        double number = 0.0;
        int integer = 0;

        if (arg == "--output")
        {
            if (value.isEmpty())
                return fail ("--output needs a file name (or - for standard output)");

            outputGiven = true;
            // For standard output, output stays an unset File and toStandardOutput alone carries
            // the choice.
            options.toStandardOutput = value == "-";
            // getChildFile resolves a relative name against the working directory at the time of
            // parsing.
            options.output = options.toStandardOutput ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--entry")
        {
            // menuId is read strictly, and a result of 0 from entryForMenuId is taken as no such
            // entry.
            int menuId = 0;

            if (value == "kit")
                options.entry = Catalogue::kitEntry;
            else if (value == "loops")
                options.entry = Catalogue::loopSetEntry;
            else if (parseInteger (value, menuId) && Catalogue::entryForMenuId (menuId) != 0)
                options.entry = Catalogue::entryForMenuId (menuId);
            else
                return fail ("--entry must be \"kit\", \"loops\" or a menu id 1-60 (see --list), not " + shown);
        }
        else if (arg == "--groove" || arg == "--export-groove")
        {
            if (value.isEmpty())
                return fail (arg + " needs a file name");

            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

            if (arg == "--groove")
            {
                options.grooveFile = file;
                // A groove file selects the user-groove entry; whichever of --groove and --entry
                // comes last sets options.entry.
                options.entry = Catalogue::userGrooveEntry;
            }
            else
            {
                options.exportGroove = file;
            }
        }
        else if (arg == "--latch")
        {
            if (! parseTrackList (value, 1, 8, options.latched))
                return fail ("--latch takes track numbers 1 to 8 separated by commas, not " + shown);
        }
        else if (arg == "--hit")
        {
            for (auto& item : juce::StringArray::fromTokens (value, ",", ""))
            {
                RenderOptions::Hit hit;

                if (! parseHit (item.trim(), hit))
                    return fail ("--hit takes TRACK[@SECONDS[:VELOCITY]] items separated by commas, not \"" + abbreviated (item) + "\"");

                options.hits.push_back (hit);
            }
        }
        else if (arg == "--hits-file")
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

            // A folder gets its own message before any attempt to open it.
            if (file.isDirectory())
                return fail ("the hits file " + file.getFullPathName() + " is a folder");

            juce::FileInputStream input (file);

            if (! input.openedOk())
                return fail ("cannot read the hits file " + file.getFullPathName());

            // readHitLines has already set error, so the empty result is returned without fail.
            if (! readHitLines (input, options.hits, error))
                return std::nullopt;

            // With several --hits-file options all their hits are kept, but only the last file is
            // recorded here.
            options.hitsFile = file;
        }
        else if (arg == "--bpm")
        {
            // Only a lower bound is checked for the tempo.
            if (! parseInteger (value, integer) || integer < 1)
                return fail ("--bpm takes a whole tempo in BPM, not " + shown);

            options.bpm = integer;
        }
        else if (arg == "--fx")
        {
            if (! parseTrackList (value, 3, 6, options.fxTracks))
                return fail ("--fx takes effect tracks 3 to 6 separated by commas, not " + shown);
        }
        else if (arg == "--highpass" || arg == "--lowpass" || arg == "--reverb" || arg == "--level")
        {
            // target points into options, so the matching row stores straight into its field.
            struct Limits { const char* name; float lo, hi; std::optional<float>* target; };
            const Limits limits[] = { { "--highpass", 50.0f, 22000.0f, &options.highpass },
                                      { "--lowpass", 10.0f, 10000.0f, &options.lowpass },
                                      { "--reverb", 0.0f, 0.3f, &options.reverb },
                                      { "--level", 0.0f, 1.5f, &options.level } };

            // Exactly one row matches, since only these four names reach this branch; "--reverb
            // 0.2" lies within 0 to 0.3 and is stored as 0.2f.
            for (auto& l : limits)
            {
                if (arg != l.name)
                    continue;

                if (! parseNumber (value, number) || number < l.lo || number > l.hi)
                    return fail (arg + " takes a number from " + juce::String (l.lo) + " to " + juce::String (l.hi)
                                 + ", not " + shown);

                *l.target = (float) number;
            }
        }
        else if (arg == "--volume")
        {
            // TRACK=VALUE[,TRACK=VALUE...]
            for (auto& item : juce::StringArray::fromTokens (value, ",", ""))
            {
                // "4=0.5" sets track 4 to 0.5; entries are appended in order, and a repeated track
                // is not merged with the earlier one.
                int track = 0;

                if (! item.containsChar ('=')
                    || ! parseInteger (item.upToFirstOccurrenceOf ("=", false, false), track) || ! isTrack (track)
                    || ! parseNumber (item.fromFirstOccurrenceOf ("=", false, false), number)
                    || number < 0.0 || number > 1.0)
                    return fail ("--volume takes TRACK=VALUE items (track 1 to 8, value 0 to 1), not \"" + abbreviated (item) + "\"");

                options.volumes.emplace_back (track, (float) number);
            }
        }
        else if (arg == "--rate")
        {
            if (! parseNumber (value, number) || number < 8000.0 || number > 384000.0)
                return fail ("--rate takes a sample rate from 8000 to 384000 Hz, not " + shown);

            options.sampleRate = number;
        }
        else if (arg == "--block")
        {
            if (! parseInteger (value, integer) || integer < 1 || integer > 65536)
                return fail ("--block takes a block size from 1 to 65536 samples, not " + shown);

            options.blockSize = integer;
        }
        else if (arg == "--seconds")
        {
            if (! parseNumber (value, number) || number <= 0.0 || number > 3600.0)
                return fail ("--seconds takes a duration above 0 and up to 3600, not " + shown);

            options.seconds = number;
        }
        else if (arg == "--export-midi")
        {
            // Unlike -o, "-" is rejected, so the MIDI file always goes to a named file.
            if (value.isEmpty() || value == "-")
                return fail ("--export-midi needs a file name");

            options.midiOutput = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--feel")
        {
            if (! parseNumber (value, number) || number < 0.0 || number > 150.0)
                return fail ("--feel takes a feel amount from 0 to 150 (percent), not " + shown);

            options.feel = (float) number;
        }
        else if (arg == "--bits")
        {
            // The text is compared as written, so "016" or "16.0" fail even though they read as
            // 16.
            if (value != "16" && value != "24")
                return fail ("--bits must be 16 or 24, not " + shown);

            options.bitDepth = value.getIntValue();
        }
    }

    // writesWav is true only when -o was given, so a run with only --export-midi or
    // --export-groove writes no WAV.
    options.writesWav = outputGiven;
    const auto midiWanted = options.midiOutput != juce::File();

    // At least one of the three outputs must be asked for.
    if (! outputGiven && ! midiWanted && options.exportGroove == juce::File())
        return fail ("no output file given: add -o FILE.wav, or -o - for standard output (see --help)");

    // Only a written loop set (or a groove file) has strokes to write down.
    const auto written = options.grooveFile != juce::File()
                      || Catalogue::findGroove (Catalogue::menuIdForEntry (options.entry)) != nullptr;

    // The kit test comes first, so a kit gets its own message rather than the one about the
    // recorded set below.
    if (midiWanted && Catalogue::playsAsKit (options.entry))
        return fail ("--export-midi needs a written loop set (--entry 25-60, not 36): a kit has no groove to write");

    if (midiWanted && ! written)
        return fail ("--export-midi needs a written loop set (--entry 25-60, not 36): the recorded set has no score to write");

    // With -o - the output file is unset, so it never equals the MIDI file, which is always set on
    // this path.
    if (midiWanted && outputGiven && options.midiOutput == options.output)
        return fail ("--export-midi and -o name the same file");

    // Only a warning: the render still runs, with the feel value having no effect.
    if (options.feel.has_value() && ! written)
        options.warnings.add ("--feel does nothing here: only the written loop sets (25-60, not 36) have a feel to scale");

    if (! options.latched.empty() && Catalogue::playsAsKit (options.entry))
        return fail ("--latch needs a loop set (--entry loops, or a loop-set id 25-60): kit sounds are one-shots");

    // Each of highpass, lowpass and reverb given without any --fx track adds its own warning;
    // --level is not checked here.
    if (options.fxTracks.empty())
        for (auto [given, name] : { std::pair { options.highpass.has_value(), "--highpass" },
                                    std::pair { options.lowpass.has_value(), "--lowpass" },
                                    std::pair { options.reverb.has_value(), "--reverb" } })
            if (given)
                options.warnings.add (juce::String (name) + " does nothing without --fx: "
                                      "the stages act on the effect chains of tracks 3 to 6, which are off");

    return options;
}

// The text describes the options in optionNames and the limits checked above, so a change to
// either should be mirrored here.
juce::String renderUsage()
{
    return R"(ritmolux-render - renders a Ritmolux groove to a WAV file, no audio device needed

Usage: ritmolux-render -o FILE.wav [options]
       ritmolux-render --export-midi FILE.mid --entry ID [options]
       ritmolux-render --export-groove FILE.groove --entry ID

  -o, --output FILE       WAV file to write (required unless only a MIDI or groove file is
                          written); - writes to standard output
  --entry ID              catalogue entry: a menu id 1-60 (kits 1-24, loop sets 25-60),
                          "kit" (Samba 1) or "loops" (Muz 103, the default)
  --groove FILE           render a groove file (a loop set of your own) instead of an entry
  --export-groove FILE    write the loop set (--entry or --groove) as a groove file to start
                          from; -o is then optional
  --list                  print the catalogue, one entry a line, and exit
  --latch T[,T...]        loop-set tracks (1-8) latched from the start, repeating in step
  --hit T[@S[:V]][,...]   strike track T at S seconds (default 0) with velocity V (default 100:
                          below 51 a soft stroke, from 102 a hard one; a loop set plays its
                          loops as recorded, whatever V)
  --hits-file FILE        more hits, one "SECONDS TRACK [VELOCITY]" per line, '#' comments
  --bpm N                 playing tempo in BPM (default: the entry's own), pitch kept
  --feel PERCENT          how much of its style's feel a written loop set plays, 0-150 (default 100)
  --export-midi FILE      write the written loop set's groove as a Standard MIDI File too: one cycle
                          at the playing tempo and feel, a track per part on the tracks' notes;
                          without -o, only the MIDI file
  --fx T[,T...]           switch on the effect chain of tracks 3-6
  --highpass HZ           high-pass stage on, cut-off 50-22000 Hz (needs --fx)
  --lowpass HZ            low-pass stage on, cut-off 10-10000 Hz (needs --fx)
  --reverb AMOUNT         reverb stage on, wet level 0-0.3 (needs --fx)
  --volume T=V[,...]      track volume 0-1 (default 0.8)
  --level X               master level 0-1.5 (default 0.75)
  --rate HZ               sample rate (default 44100)
  --block N               processing block size (default 512)
  --seconds S             duration (default 10)
  --bits 16|24            sample format (default 16)
  -q, --quiet             no progress bar and no summary (warnings and errors still show)
  -h, --help              this text
  --version               the program's version

Every option that takes a value also takes it as --option=value.
An existing FILE is replaced only once the whole WAV is written; a device or
named pipe is written to directly. Exit status: 0 done, 1 rendering or writing
failed, 2 bad arguments, 130 interrupted (Ctrl-C), 143 terminated.

Example: eight bars of the loop set at 110 BPM, surdo, caixa and hi-hat latched, reverb on the caixa:
  ritmolux-render -o groove.wav --latch 2,4,7 --bpm 110 --fx 4 --reverb 0.2 --seconds 17.5
The groove of loop set 31 at 96 BPM, for a DAW's MIDI track:
  ritmolux-render --export-midi groove.mid --entry 31 --bpm 96
)";
}
