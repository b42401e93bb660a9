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
    std::vector<Hit> hits;        // single strikes
    std::optional<int> bpm;       // playing tempo; the recorded tempo when absent
    std::vector<int> fxTracks;    // tracks (3 to 6) whose effect chain is on
    std::optional<float> highpass, lowpass, reverb;
    std::optional<float> level;
    std::vector<std::pair<int, float>> volumes;
    double sampleRate = 44100.0;
    int blockSize = 512;
    double seconds = 10.0;
    int bitDepth = 16;
    juce::File output;
    bool showHelp = false;
    bool listEntries = false;     // print the catalogue instead of rendering
    bool quiet = false;
};

/** Parses the arguments (without the program name). On a bad argument,
    returns nothing and puts a one-line explanation into error. */
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

/** Reads hits from text lines "SECONDS TRACK [VELOCITY]" ('#' starts a comment). */
bool parseHitLines (const juce::String& text, std::vector<RenderOptions::Hit>& hits, juce::String& error);

juce::String renderUsage();
