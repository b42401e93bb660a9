#include "RenderOptions.h"

#include "Catalogue.h"

namespace
{
    bool parseNumber (const juce::String& text, double& value)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
            return false;

        value = trimmed.getDoubleValue();
        return std::isfinite (value);
    }

    bool parseInteger (const juce::String& text, int& value)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789-+") || trimmed.length() > 9)
            return false;

        value = trimmed.getIntValue();
        return true;
    }

    bool parseTrackList (const juce::String& text, int lowest, int highest, std::vector<int>& tracks)
    {
        for (auto& item : juce::StringArray::fromTokens (text, ",", ""))
        {
            int track = 0;

            if (! parseInteger (item, track) || track < lowest || track > highest)
                return false;

            if (std::find (tracks.begin(), tracks.end(), track) == tracks.end())
                tracks.push_back (track);
        }

        return ! tracks.empty();
    }

    bool parseHit (const juce::String& text, RenderOptions::Hit& hit)
    {
        // TRACK[@SECONDS[:VELOCITY]]
        const auto trackText = text.upToFirstOccurrenceOf ("@", false, false);
        const auto rest = text.fromFirstOccurrenceOf ("@", false, false);

        if (! parseInteger (trackText, hit.track) || hit.track < 1 || hit.track > 8)
            return false;

        if (text.contains ("@"))
        {
            const auto timeText = rest.upToFirstOccurrenceOf (":", false, false);

            if (! parseNumber (timeText, hit.seconds) || hit.seconds < 0.0)
                return false;

            if (rest.contains (":"))
                if (! parseInteger (rest.fromFirstOccurrenceOf (":", false, false), hit.velocity)
                    || hit.velocity < 1 || hit.velocity > 127)
                    return false;
        }

        return true;
    }
}

bool parseHitLines (const juce::String& text, std::vector<RenderOptions::Hit>& hits, juce::String& error)
{
    auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].upToFirstOccurrenceOf ("#", false, false).trim();

        if (line.isEmpty())
            continue;

        auto fields = juce::StringArray::fromTokens (line, " \t", "");
        fields.removeEmptyStrings();

        RenderOptions::Hit hit;

        if (fields.size() < 2 || fields.size() > 3
            || ! parseNumber (fields[0], hit.seconds) || hit.seconds < 0.0
            || ! parseInteger (fields[1], hit.track) || hit.track < 1 || hit.track > 8
            || (fields.size() == 3 && (! parseInteger (fields[2], hit.velocity) || hit.velocity < 1 || hit.velocity > 127)))
        {
            error = "line " + juce::String (i + 1) + " of the hits file is not \"SECONDS TRACK [VELOCITY]\": " + line;
            return false;
        }

        hits.push_back (hit);
    }

    return true;
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;

    auto fail = [&error] (const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return std::nullopt;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
            return options;
        }

        if (arg == "--list")
        {
            options.listEntries = true;
            return options;
        }

        if (arg == "-q" || arg == "--quiet")
        {
            options.quiet = true;
            continue;
        }

        if (! arg.startsWith ("-"))
            return fail ("unexpected argument \"" + arg + "\" (options start with --; see --help)");

        if (i + 1 >= args.size())
            return fail (arg + " needs a value (see --help)");

        const auto value = args[++i];
        double number = 0.0;
        int integer = 0;

        if (arg == "-o" || arg == "--output")
        {
            if (value.isEmpty())
                return fail ("--output needs a file name");

            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--entry")
        {
            int menuId = 0;

            if (value == "kit")
                options.entry = Catalogue::kitEntry;
            else if (value == "loops")
                options.entry = Catalogue::loopSetEntry;
            else if (parseInteger (value, menuId) && Catalogue::entryForMenuId (menuId) != 0)
                options.entry = Catalogue::entryForMenuId (menuId);
            else
                return fail ("--entry must be \"kit\", \"loops\" or a menu id 1-60 (see --list), not \"" + value + "\"");
        }
        else if (arg == "--latch")
        {
            if (! parseTrackList (value, 1, 8, options.latched))
                return fail ("--latch takes track numbers 1 to 8 separated by commas, not \"" + value + "\"");
        }
        else if (arg == "--hit")
        {
            for (auto& item : juce::StringArray::fromTokens (value, ",", ""))
            {
                RenderOptions::Hit hit;

                if (! parseHit (item.trim(), hit))
                    return fail ("--hit takes TRACK[@SECONDS[:VELOCITY]] items separated by commas, not \"" + item + "\"");

                options.hits.push_back (hit);
            }
        }
        else if (arg == "--hits-file")
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

            if (! file.existsAsFile())
                return fail ("cannot read the hits file " + file.getFullPathName());

            if (! parseHitLines (file.loadFileAsString(), options.hits, error))
                return std::nullopt;
        }
        else if (arg == "--bpm")
        {
            if (! parseInteger (value, integer) || integer < 1)
                return fail ("--bpm takes a whole tempo in BPM, not \"" + value + "\"");

            options.bpm = integer;
        }
        else if (arg == "--fx")
        {
            if (! parseTrackList (value, 3, 6, options.fxTracks))
                return fail ("--fx takes effect tracks 3 to 6 separated by commas, not \"" + value + "\"");
        }
        else if (arg == "--highpass" || arg == "--lowpass" || arg == "--reverb" || arg == "--level")
        {
            struct Limits { const char* name; float lo, hi; std::optional<float>* target; };
            const Limits limits[] = { { "--highpass", 50.0f, 22000.0f, &options.highpass },
                                      { "--lowpass", 10.0f, 10000.0f, &options.lowpass },
                                      { "--reverb", 0.0f, 0.3f, &options.reverb },
                                      { "--level", 0.0f, 1.5f, &options.level } };

            for (auto& l : limits)
            {
                if (arg != l.name)
                    continue;

                if (! parseNumber (value, number) || number < l.lo || number > l.hi)
                    return fail (arg + " takes a number from " + juce::String (l.lo) + " to " + juce::String (l.hi)
                                 + ", not \"" + value + "\"");

                *l.target = (float) number;
            }
        }
        else if (arg == "--volume")
        {
            // TRACK=VALUE[,TRACK=VALUE...]
            for (auto& item : juce::StringArray::fromTokens (value, ",", ""))
            {
                int track = 0;

                if (! parseInteger (item.upToFirstOccurrenceOf ("=", false, false), track) || track < 1 || track > 8
                    || ! parseNumber (item.fromFirstOccurrenceOf ("=", false, false), number)
                    || number < 0.0 || number > 1.0)
                    return fail ("--volume takes TRACK=VALUE items (track 1 to 8, value 0 to 1), not \"" + item + "\"");

                options.volumes.emplace_back (track, (float) number);
            }
        }
        else if (arg == "--rate")
        {
            if (! parseNumber (value, number) || number < 8000.0 || number > 384000.0)
                return fail ("--rate takes a sample rate from 8000 to 384000 Hz, not \"" + value + "\"");

            options.sampleRate = number;
        }
        else if (arg == "--block")
        {
            if (! parseInteger (value, integer) || integer < 1 || integer > 65536)
                return fail ("--block takes a block size from 1 to 65536 samples, not \"" + value + "\"");

            options.blockSize = integer;
        }
        else if (arg == "--seconds")
        {
            if (! parseNumber (value, number) || number <= 0.0 || number > 3600.0)
                return fail ("--seconds takes a duration above 0 and up to 3600, not \"" + value + "\"");

            options.seconds = number;
        }
        else if (arg == "--bits")
        {
            if (value != "16" && value != "24")
                return fail ("--bits must be 16 or 24, not \"" + value + "\"");

            options.bitDepth = value.getIntValue();
        }
        else
        {
            return fail ("unknown option " + arg + " (see --help)");
        }
    }

    if (options.output == juce::File())
        return fail ("no output file given: add -o FILE.wav (see --help)");

    if (! options.latched.empty() && Catalogue::playsAsKit (options.entry))
        return fail ("--latch needs a loop set (--entry loops, or a loop-set id 25-60): kit sounds are one-shots");

    return options;
}

juce::String renderUsage()
{
    return R"(ritmolux-render - renders a Ritmolux groove to a WAV file, no audio device needed

Usage: ritmolux-render -o FILE.wav [options]

  -o, --output FILE       WAV file to write (required)
  --entry ID              catalogue entry: a menu id 1-60 (kits 1-24, loop sets 25-60),
                          "kit" (Samba 1) or "loops" (Muz 103, the default)
  --list                  print the catalogue, one entry a line, and exit
  --latch T[,T...]        loop-set tracks (1-8) latched from the start, repeating in step
  --hit T[@S[:V]][,...]   strike track T at S seconds (default 0) with velocity V (default 100;
                          a loop set plays at the track's volume instead)
  --hits-file FILE        more hits, one "SECONDS TRACK [VELOCITY]" per line, '#' comments
  --bpm N                 playing tempo in BPM (default: the entry's own), pitch kept
  --fx T[,T...]           switch on the effect chain of tracks 3-6
  --highpass HZ           high-pass stage on, cut-off 50-22000 Hz
  --lowpass HZ            low-pass stage on, cut-off 10-10000 Hz
  --reverb AMOUNT         reverb stage on, wet level 0-0.3
  --volume T=V[,...]      track volume 0-1 (default 0.8)
  --level X               master level 0-1.5 (default 0.75)
  --rate HZ               sample rate (default 44100)
  --block N               processing block size (default 512)
  --seconds S             duration (default 10)
  --bits 16|24            sample format (default 16)
  -q, --quiet             no progress bar
  -h, --help              this text

Example: eight bars of the loop set at 110 BPM, surdo, caixa and hi-hat latched, reverb on the caixa:
  ritmolux-render -o groove.wav --latch 2,4,7 --bpm 110 --fx 4 --reverb 0.2 --seconds 17.5
)";
}
