#pragma once

#include "engine/CatalogueContent.h"

#include <juce_core/juce_core.h>

/** Turns a loop-set score into the WAV data of tracks 1 to 7: 16-bit stereo
    at 44.1 kHz, the layout of the recorded loop sets, so that the track
    loader and the loop arithmetic treat both alike.

    Each file holds one cycle of the groove with its ringing tails folded
    back onto the start. The engine takes a loop's length from track 1's
    byte count over 4; a file of exactly one cycle's bytes (header included)
    therefore loops on the beat, and its audio stops 11 frames (the header's
    share) before the restart: the last frames fade to silence and the
    folded tails fade in at the start, so the join has no step.

    Tracks 2 to 7 are the parts; track 1 is their sum, sample for sample.
    Rendering is deterministic: the same score gives the same bytes. */
namespace LoopSetRenderer
{
    constexpr double sampleRate = Catalogue::soundRate;
    constexpr int headerBytes = 44;
    constexpr int numLoopTracks = 7;

    /** The frames of one cycle of a groove: its bars of four beats at its
        tempo, rounded to the nearest frame. */
    int cycleFrames (const Catalogue::GrooveScore&) noexcept;

    /** Steps in one bar of a pattern (16 for sixteenths, 12 for a triplet
        grid), or 0 when the pattern does not hold `bars` bars of one valid
        length or uses a symbol outside the legend. */
    int stepsPerBar (const juce::String& pattern, int bars);

    /** One stroke of a groove as the players place it: where it falls (in
        frames from the start of the cycle's grid, before the few
        milliseconds every stroke is moved in by, so a stroke pulled early
        on the downbeat may be negative), its part and player, how hard it
        is struck (its level before the player's gain), and what it sounds:
        the instrument's recording of the dynamic its level asks for (a
        Catalogue::Dynamic, and which of that dynamic's recordings), played
        as one of three takes (the recording itself, or rendered a hair
        higher or lower). No stroke sounds exactly as the player's stroke
        before it, round the loop's join too. */
    struct Stroke
    {
        double frame = 0.0;
        int part = 0;
        int voice = 0;
        float level = 0.0f;
        int dynamic = Catalogue::hard;
        int recording = 0;
        int take = 0;
    };

    /** The takes a recording is rendered as. */
    constexpr int numTakes = 3;

    /** How much of the style's feel a groove is played with: 0 plays the
        written grid dead straight (no swing, no placement, no drift of touch
        or timing from stroke to stroke), 1 the feel as GrooveFeel has it,
        1.5 half as much again. It scales every stroke's offset from its grid
        point (the style's, the part's pocket and the stroke's own drift) and
        the spread of its touch; the written accents stay. */
    constexpr double fullFeel = 1.0;
    constexpr double maxFeel = 1.5;

    /** Every stroke of a groove's cycle, part by part and player by player
        in score order. */
    std::vector<Stroke> schedule (const Catalogue::GrooveScore&, double feelAmount = fullFeel);

    /** How far the rendering moves a schedule's grid in, in frames: a few
        milliseconds, and as much again as its earliest stroke is pulled
        before the downbeat, so that no attack straddles the join. */
    double leadInFrames (const std::vector<Stroke>&) noexcept;

    /** The frame on which a stroke's sound starts, given the schedule's
        lead-in: its place rounded to a frame, stroke by stroke, so the grid
        never drifts. A stroke pushed late at the end of the cycle may start
        past it: the loop then plays it from the start of the cycle, at this
        frame modulo cycleFrames(). */
    int startFrame (const Stroke&, double leadIn) noexcept;

    /** The instruments' recordings decoded, and the takes and colours
        rendered from them, kept from one render to the next: the next loop
        set mostly plays the same instruments, and a change of the feel
        amount all of them. A render keeps only what it used itself, so the
        cache never holds more than one set's sounds. Not thread-safe: one
        owner renders with it (the engine, on the message thread). */
    class SoundCache
    {
    public:
        SoundCache();
        ~SoundCache();

        /** How many instruments it holds now. */
        int getNumInstruments() const noexcept;

        struct Instruments;
        std::unique_ptr<Instruments> instruments;

        JUCE_DECLARE_NON_COPYABLE (SoundCache)
    };

    /** The WAV data of tracks 1 to 7 (index 0 is the mix). A player whose
        instrument the table does not know stays silent. Blocks passed as
        storage are resized and written over instead of allocating anew; a
        cache given takes the sounds of earlier renders, which gives the same
        bytes as decoding them afresh. */
    std::array<juce::MemoryBlock, numLoopTracks> render (const Catalogue::GrooveScore&,
                                                        std::array<juce::MemoryBlock, numLoopTracks> storage = {},
                                                        double feelAmount = fullFeel,
                                                        SoundCache* cache = nullptr);
}
