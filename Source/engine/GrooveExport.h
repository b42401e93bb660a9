#pragma once

#include "engine/CatalogueContent.h"
#include "engine/LoopSetRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** A written loop set taken out to a DAW: as a Standard MIDI File of its
    strokes, or as WAV audio of a number of bars (the mix, or one stem per
    part). Both come from the one stroke schedule the loops are rendered
    from (LoopSetRenderer::schedule), so a stroke lands in the MIDI file on
    the frame its sound starts on in the audio, lead-in included.

    At a tempo other than the score's, both files play the score re-timed:
    rendered at the playing tempo, with the feel its style has at that tempo,
    rather than the loops time-stretched as the engine plays them. A stretch
    smears the attacks and cannot give a file of a whole number of frames
    per cycle, so it would neither loop exactly nor keep its strokes on the
    MIDI file's grid; the re-timed rendering does both, and its strokes lie
    where players would put them at that tempo. At the score's own tempo the
    audio is the engine's loops to the bit.

    Nothing here needs a window or the engine: give it the score, the
    tempo, the feel amount and the notes of the eight tracks. */
namespace GrooveExport
{
    constexpr int ticksPerQuarter = 960;

    /** The strokes go out on the percussion channel, where a DAW's drum
        editors expect them; the tracks answer to any channel. */
    constexpr int midiChannel = 10;

    /** The most bars a WAV export writes: at the slowest tempo, sixty-four
        bars are over six minutes. */
    constexpr int maxBars = 64;

    /** What is taken out: a score, how it plays now, and the note each of
        the eight tracks answers to (part p plays on track p + 2). */
    struct Groove
    {
        Catalogue::GrooveScore score;
        double bpm = 120.0;
        double feelAmount = LoopSetRenderer::fullFeel;
        std::array<int, Catalogue::numTracks> trackNotes { 36, 38, 40, 41, 43, 45, 47, 48 };
    };

    /** The score both exports play: the given one at the groove's tempo. */
    Catalogue::GrooveScore playedScore (const Groove&);

    /** One note of the MIDI file. Strokes of one part that land on the same
        tick are one note (the part is one track, and a note cannot be struck
        twice at once): the louder stroke's. A note lasts until the part's
        next note starts, as the stroke rings on in the loop until then (on
        Ritmolux's own kit the next stroke of the track stops it anyway); the
        last one until the end of the written cycles. */
    struct Note
    {
        int part = 0;
        int note = 0;
        int velocity = 0;
        juce::int64 tick = 0;
        juce::int64 lengthTicks = 0;
    };

    /** Every note of `cycles` cycles (1 to maxBars), part by part, each
        part's in time order. */
    std::vector<Note> notesOf (const Groove&, int cycles = 1);

    /** The velocity (1 to 127) of a stroke of this level: the level itself,
        kept within the band Catalogue::dynamicOf gives that level, so that a
        kit plays the stroke's dynamic from its velocity, and louder strokes
        of one dynamic stay louder. */
    int velocityOf (float level) noexcept;

    /** Type 1, ticksPerQuarter: a first track with the tempo, 4/4 and the
        set's name, then one track per part named after it. */
    juce::MidiFile midiFileOf (const Groove&, int cycles = 1);

    /** Writes midiFileOf() to `file`, replacing it only once the new file is
        complete. False, with the reason, when it cannot be written. */
    bool writeMidiFile (const Groove&, const juce::File& file, juce::String& error, int cycles = 1);

    /** The whole cycles a WAV of `bars` bars holds: at least as many bars,
        so that the file loops (a four-bar set written as two bars would
        come round in the middle of its phrase). */
    int cyclesFor (const Groove&, int bars) noexcept;

    /** The frames of one cycle at the playing tempo. */
    int cycleFramesOf (const Groove&);

    /** WAV files (16-bit stereo at LoopSetRenderer::sampleRate) of
        cyclesFor (bars) cycles, which loop: the mix, or each part's stem.
        The stems add up to the mix sample for sample. False, with the
        reason, when a file cannot be written; the files written before
        stay. */
    bool writeWavMix (const Groove&, int bars, const juce::File& file, juce::String& error);
    bool writeWavStems (const Groove&, int bars, const juce::File& baseFile, juce::String& error);

    /** The files writeWavStems() writes for a chosen file name, one per part
        in part order: "<name> - <part's track name>.wav" beside it. */
    juce::Array<juce::File> stemFilesFor (const Groove&, const juce::File& baseFile);

    /** A file name for the groove at its tempo, with the given extension
        (".mid", ".wav"). */
    juce::String suggestedFileName (const Groove&, const juce::String& extension);
}
