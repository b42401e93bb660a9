#include <gtest/gtest.h>

#include "RenderOptions.h"

namespace
{
    std::optional<RenderOptions> parse (const juce::String& commandLine, juce::String& error)
    {
        return parseRenderOptions (juce::StringArray::fromTokens (commandLine, " ", "\""), error);
    }
}

TEST (RenderOptions, ReadsAFullGroove)
{
    juce::String error;
    const auto o = parse ("-o out.wav --latch 2,4,7 --bpm 110 --fx 4,5 --reverb 0.2 --highpass 300 --lowpass 5000 "
                          "--level 1.2 --volume 2=0.5,7=1 --rate 48000 --block 256 --seconds 17.5 --bits 24 "
                          "--hit 8@1.5:90,1", error);
    ASSERT_TRUE (o.has_value()) << error;

    EXPECT_EQ (o->output.getFileName(), "out.wav");
    EXPECT_EQ (o->entry, 2);
    EXPECT_EQ (o->latched, (std::vector<int> { 2, 4, 7 }));
    EXPECT_EQ (o->bpm, 110);
    EXPECT_EQ (o->fxTracks, (std::vector<int> { 4, 5 }));
    EXPECT_FLOAT_EQ (*o->reverb, 0.2f);
    EXPECT_FLOAT_EQ (*o->highpass, 300.0f);
    EXPECT_FLOAT_EQ (*o->lowpass, 5000.0f);
    EXPECT_FLOAT_EQ (*o->level, 1.2f);
    ASSERT_EQ (o->volumes.size(), 2u);
    EXPECT_EQ (o->volumes[1].first, 7);
    EXPECT_EQ (o->sampleRate, 48000.0);
    EXPECT_EQ (o->blockSize, 256);
    EXPECT_EQ (o->seconds, 17.5);
    EXPECT_EQ (o->bitDepth, 24);
    ASSERT_EQ (o->hits.size(), 2u);
    EXPECT_EQ (o->hits[0].track, 8);
    EXPECT_EQ (o->hits[0].seconds, 1.5);
    EXPECT_EQ (o->hits[0].velocity, 90);
    EXPECT_EQ (o->hits[1].seconds, 0.0);
    EXPECT_EQ (o->hits[1].velocity, 100);
}

TEST (RenderOptions, RejectsBadArgumentsWithAMessageNamingThem)
{
    struct Case { const char* commandLine; const char* mentions; };
    const Case cases[] = {
        { "--latch 1", "no output file" },
        { "-o a.wav --latch 9", "--latch" },
        { "-o a.wav --latch x", "--latch" },
        { "-o a.wav --entry kit --latch 1", "loop set" },
        { "-o a.wav --entry drums", "--entry" },
        { "-o a.wav --entry 0", "--entry" },
        { "-o a.wav --entry 61", "--entry" },
        { "-o a.wav --entry 19 --latch 1", "loop set" },
        { "-o a.wav --fx 2", "--fx" },
        { "-o a.wav --bpm fast", "--bpm" },
        { "-o a.wav --bpm 0", "--bpm" },
        { "-o a.wav --reverb 0.5", "--reverb" },
        { "-o a.wav --highpass 20", "--highpass" },
        { "-o a.wav --level -1", "--level" },
        { "-o a.wav --volume 3=2", "--volume" },
        { "-o a.wav --volume 0=0.5", "--volume" },
        { "-o a.wav --rate 100", "--rate" },
        { "-o a.wav --block 0", "--block" },
        { "-o a.wav --seconds 0", "--seconds" },
        { "-o a.wav --seconds nan", "--seconds" },
        { "-o a.wav --bits 8", "--bits" },
        { "-o a.wav --hit 9@1", "--hit" },
        { "-o a.wav --hit 1@-2", "--hit" },
        { "-o a.wav --hit 1@2:200", "--hit" },
        { "-o a.wav --hits-file /nonexistent/hits.txt", "hits file" },
        { "-o a.wav --frobnicate 1", "unknown option --frobnicate" },
        { "-o a.wav --frobnicate", "unknown option --frobnicate" },
        { "-o a.wav --frobnicate=1", "unknown option --frobnicate" },
        { "-o a.wav stray", "unexpected argument" },
        { "-o", "needs a value" },
        { "-o a.wav --seconds 1.2.3", "--seconds" },
        { "-o a.wav --seconds=1.2.3", "--seconds" },
        { "-o a.wav --latch 1-8", "--latch" },
        { "-o a.wav --bpm 110x", "--bpm" },
        { "-o a.wav --rate 48000Hz", "--rate" },
        { "-o a.wav --volume 3=0.5.1", "--volume" },
        { "-o a.wav --volume 3", "--volume" },
        { "-o a.wav --hit 1@1.5.2", "--hit" },
        { "-o a.wav --hit 1@2:64x", "--hit" },
        { "-o a.wav --quiet=yes", "--quiet takes no value" },
        { "-o a.wav -", "unexpected argument" },
        { "--export-midi g.mid", "recorded set has no score" },
        { "--export-midi g.mid --entry kit", "kit has no groove" },
        { "--export-midi g.mid --entry 3", "kit has no groove" },
        { "--export-midi g.mid --entry 36", "recorded set has no score" },
        { "--export-midi= --entry 31", "--export-midi needs a file name" },
        { "--export-midi - --entry 31", "--export-midi needs a file name" },
        { "-o g.mid --export-midi g.mid --entry 31", "the same file" },
        { "--entry 31", "no output file" },
        { "-o a.wav --entry 31 --feel 151", "--feel" },
        { "-o a.wav --entry 31 --feel -1", "--feel" },
        { "-o a.wav --entry 31 --feel lots", "--feel" },
    };

    for (auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (parse (c.commandLine, error).has_value()) << c.commandLine;
        EXPECT_TRUE (error.contains (c.mentions)) << c.commandLine << " gave: " << error;
    }
}

TEST (RenderOptions, EntryTakesAMenuIdOrOneOfTheTwoNames)
{
    struct Case { const char* value; int entry; };
    const Case cases[] = { { "kit", 1 }, { "loops", 2 }, { "1", 1 }, { "2", 102 }, { "19", 119 },
                           { "36", 2 }, { "25", 125 }, { "60", 160 } };

    for (auto& c : cases)
    {
        juce::String error;
        const auto o = parse ("-o a.wav --entry " + juce::String (c.value), error);
        ASSERT_TRUE (o.has_value()) << c.value << ": " << error;
        EXPECT_EQ (o->entry, c.entry) << c.value;
    }

    juce::String error;
    EXPECT_TRUE (parse ("-o a.wav --entry 31 --latch 1,2", error).has_value()) << error;
}

TEST (RenderOptions, AMidiFileOfAWrittenSetWithOrWithoutTheWav)
{
    struct Case { const char* commandLine; bool wav; int entry; std::optional<float> feel; };
    const Case cases[] = {
        { "--export-midi g.mid --entry 31", false, 131, std::nullopt },
        { "--export-midi=g.mid --entry 60 --bpm 96 --feel 40", false, 160, 40.0f },
        { "-o g.wav --export-midi g.mid --entry 25 --feel 150", true, 125, 150.0f },
    };

    for (auto& c : cases)
    {
        juce::String error;
        const auto o = parse (c.commandLine, error);
        ASSERT_TRUE (o.has_value()) << c.commandLine << ": " << error;
        EXPECT_EQ (o->midiOutput.getFileName(), "g.mid");
        EXPECT_EQ (o->output != juce::File(), c.wav) << c.commandLine;
        EXPECT_EQ (o->entry, c.entry);
        EXPECT_EQ (o->feel, c.feel);
        EXPECT_TRUE (o->warnings.isEmpty()) << o->warnings.joinIntoString ("; ");
    }

    // The feel of a kit or the recorded set is no error, but does nothing.
    juce::String error;
    const auto o = parse ("-o a.wav --entry kit --feel 50", error);
    ASSERT_TRUE (o.has_value()) << error;
    EXPECT_TRUE (o->warnings.joinIntoString ("; ").contains ("--feel does nothing"));
}

TEST (RenderOptions, ListNeedsNothingElse)
{
    juce::String error;
    const auto o = parse ("--list", error);
    ASSERT_TRUE (o.has_value()) << error;
    EXPECT_TRUE (o->listEntries);
}

TEST (RenderOptions, HelpNeedsNothingElseAndShowsAnExample)
{
    juce::String error;
    const auto o = parse ("--help", error);
    ASSERT_TRUE (o.has_value());
    EXPECT_TRUE (o->showHelp);
    EXPECT_TRUE (renderUsage().contains ("Example:"));
}

TEST (RenderOptions, HitsFileLinesAndTheirErrors)
{
    std::vector<RenderOptions::Hit> hits;
    juce::String error;

    EXPECT_TRUE (parseHitLines ("# groove\n0 1\n0.5 3 64  # tamborim\n\n1.25\t8\n", hits, error)) << error;
    ASSERT_EQ (hits.size(), 3u);
    EXPECT_EQ (hits[1].track, 3);
    EXPECT_EQ (hits[1].velocity, 64);
    EXPECT_EQ (hits[2].seconds, 1.25);

    for (auto* bad : { "1", "1 9", "x 1", "1 1 0", "1 1 64 2", "-1 2" })
    {
        std::vector<RenderOptions::Hit> ignored;
        EXPECT_FALSE (parseHitLines (bad, ignored, error)) << bad;
        EXPECT_TRUE (error.contains ("line 1")) << bad;
    }
}

TEST (RenderOptions, TakesOptionEqualsValueStandardOutputAndVersion)
{
    juce::String error;
    const auto o = parse ("--output=- --seconds=2.5 --latch=1,3 --hit=2@0.5:64", error);
    ASSERT_TRUE (o.has_value()) << error;
    EXPECT_TRUE (o->toStandardOutput);
    EXPECT_EQ (o->seconds, 2.5);
    EXPECT_EQ (o->latched, (std::vector<int> { 1, 3 }));
    ASSERT_EQ (o->hits.size(), 1u);
    EXPECT_EQ (o->hits[0].velocity, 64);

    const auto version = parse ("--version", error);
    ASSERT_TRUE (version.has_value());
    EXPECT_TRUE (version->showVersion);
}

TEST (RenderOptions, MessagesShortenWhatTheUserTyped)
{
    juce::String error;
    const auto huge = juce::String::repeatedString ("7", 100000);
    EXPECT_FALSE (parseRenderOptions ({ "-o", "a.wav", "--seconds", huge }, error).has_value());
    EXPECT_TRUE (error.contains ("--seconds"));
    EXPECT_LT (error.length(), 200);
}

TEST (RenderOptions, WarnsAboutEffectStagesWithoutAnEffectChain)
{
    struct Case { const char* commandLine; const char* warning; };
    const Case cases[] = {
        { "-o a.wav --reverb 0.2", "--reverb" },
        { "-o a.wav --highpass 300", "--highpass" },
        { "-o a.wav --lowpass 5000", "--lowpass" },
        { "-o a.wav --reverb 0.2 --fx 4", nullptr },
    };

    for (auto& c : cases)
    {
        juce::String error;
        const auto o = parse (c.commandLine, error);
        ASSERT_TRUE (o.has_value()) << c.commandLine << ": " << error;

        if (c.warning == nullptr)
        {
            EXPECT_TRUE (o->warnings.isEmpty()) << c.commandLine;
        }
        else
        {
            ASSERT_EQ (o->warnings.size(), 1) << c.commandLine;
            EXPECT_TRUE (o->warnings[0].startsWith (c.warning) && o->warnings[0].contains ("--fx")) << o->warnings[0];
        }
    }
}

namespace
{
    /** An endless stream of one byte pattern, as a device would give. */
    struct EndlessStream : juce::InputStream
    {
        explicit EndlessStream (juce::String patternToRepeat) : pattern (std::move (patternToRepeat)) {}

        int read (void* dest, int numBytes) override
        {
            auto* d = static_cast<char*> (dest);
            const auto* p = pattern.toRawUTF8();
            const auto length = (juce::int64) pattern.getNumBytesAsUTF8();

            for (int i = 0; i < numBytes; ++i)
                d[i] = length == 0 ? '\0' : p[(position + i) % length];

            position += numBytes;
            return numBytes;
        }

        juce::int64 getTotalLength() override { return -1; }
        bool isExhausted() override { return false; }
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64) override { return false; }

        juce::String pattern;
        juce::int64 position = 0;
    };
}

TEST (RenderOptions, HitsFilesThatAreNoTextEndInAnErrorNamingTheLine)
{
    struct Case { std::string bytes; const char* mentions; };
    const Case cases[] = {
        { std::string ("0 1\n0.5 2\n1 3\0 garbage\n", 25), "line 3 of the hits file contains a NUL byte" },
        { "0 1\n\xff\xfe 2\n", "line 2 of the hits file is not UTF-8" },
        { "0 1\n0.5 2 64\n" + std::string (20 * 1024 * 1024, 'x'), "line 3 of the hits file is longer than" },
        { "1.2.3 1\n", "line 1 of the hits file is not" },
    };

    for (auto& c : cases)
    {
        juce::MemoryInputStream input (c.bytes.data(), c.bytes.size(), false);
        std::vector<RenderOptions::Hit> hits;
        juce::String error;

        EXPECT_FALSE (readHitLines (input, hits, error));
        EXPECT_TRUE (error.startsWith (c.mentions)) << error;
        EXPECT_LT (error.length(), 200);
    }
}

TEST (RenderOptions, EndlessHitsInputsStopAtTheLimits)
{
    // /dev/zero gives NUL bytes; an endless file of comments gives text.
    EndlessStream zeros ({});
    EndlessStream comments ("#" + juce::String::repeatedString ("x", 1000) + "\n");

    std::vector<RenderOptions::Hit> hits;
    juce::String error;

    EXPECT_FALSE (readHitLines (zeros, hits, error));
    EXPECT_TRUE (error.contains ("NUL")) << error;

    EXPECT_FALSE (readHitLines (comments, hits, error));
    EXPECT_TRUE (error.contains ("larger than 256 MiB")) << error;
    EXPECT_LE (comments.position, HitsFileLimits::maxBytes + (1 << 16));
}

TEST (RenderOptions, HitsFileWithoutFinalNewlineOrWithCrLf)
{
    std::vector<RenderOptions::Hit> hits;
    juce::String error;

    EXPECT_TRUE (parseHitLines ("0 1\r\n0.5 2 90\r\n1 3", hits, error)) << error;
    ASSERT_EQ (hits.size(), 3u);
    EXPECT_EQ (hits[1].velocity, 90);
    EXPECT_EQ (hits[2].track, 3);
}
