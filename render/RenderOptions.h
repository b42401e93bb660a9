#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What ritmolux-render was asked to do, parsed from its command line. */
struct RenderOptions
{
    struct Hit
    {
        double seconds = 0.0;
        int track = 1;            // 1 to 8
        int velocity = 100;       // 1 to 127; in a loop set the track volume decides instead
    };

    int entry = 2;                // a catalogue entry number (1 = the first kit, 2 = Muz 103)
    std::vector<int> latched;     // loop-set tracks latched from the start (LATCH mode)
    std::vector<Hit> hits;        // single strikes, in the order given
    std::optional<int> bpm;       // playing tempo; the recorded tempo when absent
    std::vector<int> fxTracks;    // tracks (3 to 6) whose effect chain is on
    std::optional<float> highpass, lowpass, reverb;
    std::optional<float> level;
    std::vector<std::pair<int, float>> volumes;
    double sampleRate = 44100.0;
    int blockSize = 512;
    double seconds = 10.0;
    int bitDepth = 16;
    juce::File output;            // unset when the WAV goes to standard output
    bool toStandardOutput = false; // -o -
    juce::File hitsFile;          // unset without --hits-file
    juce::File grooveFile;        // --groove: a groove file to render instead of an entry
    juce::File exportGroove;      // --export-groove: where to write the loop set as a groove file
    bool writesWav = true;        // false when only a groove file is exported (no -o)
    juce::File midiOutput;        // unset without --export-midi
    std::optional<float> feel;    // feel amount of a written loop set, in percent
    bool showHelp = false;
    bool listEntries = false;     // print the catalogue instead of rendering
    bool showVersion = false;
    bool quiet = false;
    juce::StringArray warnings;   // things that will not do what the user may think, said before rendering
};

/** Limits on what a hits file may hold, so that a wrong file (a device, a
    huge log) ends in an error instead of filling the memory. */
namespace HitsFileLimits
{
    constexpr juce::int64 maxBytes = 256 * 1024 * 1024;
    constexpr int maxLineBytes = 4096;
    constexpr size_t maxHits = 10'000'000;
}

/** Parses the arguments (without the program name); --hits-file is read here.
    On a bad argument, returns nothing and puts a one-line explanation into
    error. */
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

/** Reads hits from text lines "SECONDS TRACK [VELOCITY]" ('#' starts a
    comment) up to the end of the stream, within HitsFileLimits. Bytes that
    are not UTF-8 text (a NUL byte, say) are an error naming their line. */
bool readHitLines (juce::InputStream& input, std::vector<RenderOptions::Hit>& hits, juce::String& error);

/** readHitLines() on a text in memory. */
bool parseHitLines (const juce::String& text, std::vector<RenderOptions::Hit>& hits, juce::String& error);

/** A piece of the user's input for a message: at most maxChars characters,
    with "..." when it was longer. */
juce::String abbreviated (const juce::String& text, int maxChars = 60);

juce::String renderUsage();
