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
        { "-o a.wav stray", "unexpected argument" },
        { "-o", "needs a value" },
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
