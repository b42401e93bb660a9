#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

//==============================================================================
/** The MIDI stage of the audio callback: turns the keys played, the panel's
    commands and the host's MIDI into the strikes and releases of the eight
    tracks, and adds the loop retriggers that fall due inside the block.

    Each track's trigger state is explicit and lives here, audio thread only:
    how many of its keys are down, whether its loop is held (LOOP) or latched
    (LATCH), a start or stop waiting for the quantise grid, the channel it was
    last struck on and a clock of the samples since its last strike. The
    trigger modes live here too: the panel's LATCH, LOOP and STOP reach the
    stage as commands in the same ordered queue as the key presses, so a key
    pressed just after STOP is never swallowed by it, and a mode change acts
    on the loops that are playing (LATCH off lets them go, LOOP off stops
    their repeats).

    It renders nothing, so every rule can be driven event by event: give it
    the live events, the host's events, the block length and the few values
    it reads from the engine, and look at the events it writes and at the
    state it leaves behind. Nothing here allocates as long as the output
    buffer has room for the events written (the owner reserves it).

    Each track's clock counts the samples since its last strike, modulo the
    loop length, at the start of the next block; 0 means a boundary falls on
    the first sample of the next block. A strike restarts it at its own
    sample, and each retrigger is placed on the exact sample where the count
    reaches the loop length, so loops keep time to the sample whatever the
    block size. In LOOP mode any note-on restarts the clocks of every held
    track, so all held loops are struck again in step.
*/
class TriggerStage
{
public:
    static constexpr int numTracks = 8;

    //==============================================================================
    /** Three bytes of a live event: a MIDI note message from the keyboards,
        or one of the panel's commands. */
    using Bytes = std::array<juce::uint8, 3>;

    /** The first byte of a command: a status MIDI leaves undefined, so no
        note a keyboard or host sends is ever taken for one. */
    static constexpr juce::uint8 commandStatus = 0xf4;

    enum class Command : juce::uint8
    {
        setModes = 1,   // argument: bit 0 LOOP, bit 1 LATCH (LATCH implies LOOP)
        stop = 2,       // argument: 1 at once, 0 at the quantise grid
        strike = 3      // the panel strikes a track: argument byte 1 the track, byte 2 the velocity
    };

    static Bytes setModesCommand (bool loop, bool latch) noexcept;
    static Bytes stopCommand (bool atOnce) noexcept;
    static Bytes strikeCommand (int track, juce::uint8 velocity) noexcept;
    static bool isCommand (const juce::uint8* data, int numBytes) noexcept;
    /** Whether a live event starts something (a note-on or a strike): the
        kind a stale queue may drop. */
    static bool isPress (const juce::uint8* data, int numBytes) noexcept;

    //==============================================================================
    /** The values the stage reads from the engine for one block. */
    struct Inputs
    {
        int kitNumber = 2;              // a catalogue entry number; Catalogue::playsAsKit decides the kind
        int loopLength = 0;             // samples; 0 or less turns retriggers off
        /** The tempo ratio the loops play at (loopLength follows it). When it
            changes, every count since a strike is scaled with it, so that a
            loop playing on through a tempo change, or a ramp, is struck again
            where its sound ends and a waiting start stays on its grid point. */
        double tempoRatio = 1.0;
        /** Cells of the quantise grid in one loop (its bars or its beats);
            0: latched loops start and stop at once, as does STOP. */
        int gridCells = 0;
        std::array<int, numTracks> notes {};
    };

    /** What one track's triggers are doing, for the panel's lights. */
    enum class Activity : juce::uint8
    {
        idle,       // nothing repeats it (a one-shot or a loop's last pass may still sound)
        held,       // LOOP: repeats while its key is held (or the panel struck it)
        latched,    // LATCH: repeats until pressed again or stopped
        starting,   // latched, waiting for the grid to start
        stopping    // repeating until the grid, then stopped
    };

    struct TrackState
    {
        int keysDown = 0;           // presses of its note not yet released
        bool held = false;          // LOOP: repeats until released, LOOP off or STOP
        bool latched = false;
        enum class Pending : juce::uint8 { none, start, stop } pending = Pending::none;
        int64_t pendingIn = 0;      // samples from the next block's start
        int channel = 1;            // where its last strike went: releases go there
        int counter = 0;            // samples since its last strike, modulo the loop length
        int note = -1;              // the note it answered to in the last block
    };

    TriggerStage() = default;

    /** Rewrites one block of numSamples samples into `out` (cleared first):
        first the live events, in their order on the block's first sample,
        then the host's events `in`. Host events outside the block count as
        on its first or last sample. */
    void process (const Bytes* live, int numLive, const juce::MidiBuffer& in, int numSamples,
                  const Inputs& inputs, juce::MidiBuffer& out) noexcept;

    bool isLoopMode() const noexcept     { return loopMode; }
    bool isLatchMode() const noexcept    { return latchMode; }
    Activity getActivity (int index) const noexcept;

    /** Velocity byte of a track's strike in the loop-set modes: a loop plays
        as recorded, whatever the key's velocity; its fader sets its level in
        the mix. */
    static constexpr juce::uint8 loopVelocity = 127;

    /** Samples from a loop position `elapsed` (0 to loopLength) to the next
        point of a grid of `cells` equal cells, 0 when it lies on one. */
    static int64_t toNextGridPoint (int64_t elapsed, int64_t loopLength, int cells) noexcept;

private:
    /** One block's view of a track's clock: where its next boundary falls
        relative to the block's first sample. */
    struct Clock
    {
        int64_t length = 0;
        int64_t nextBoundary = 0;

        void start (int counter, int loopLength) noexcept;
        void restartAt (int64_t position) noexcept;
        int64_t elapsedAt (int64_t position) const noexcept;
        int finish (int numSamples) const noexcept;
    };

    void handleLive (const juce::uint8* data, int numBytes, const Inputs&, juce::MidiBuffer& out) noexcept;
    void handleMidi (const juce::MidiMessage&, int position, const Inputs&, juce::MidiBuffer& out) noexcept;
    void handleCommand (Command, juce::uint8 a, juce::uint8 b, const Inputs&, juce::MidiBuffer& out) noexcept;

    void pressLatched (size_t track, int channel, int position, const Inputs&, juce::MidiBuffer& out) noexcept;
    void strikeHeld (size_t track, int channel, int velocity, int position, const Inputs&, juce::MidiBuffer& out) noexcept;
    void setModes (bool loop, bool latch, const Inputs&, juce::MidiBuffer& out) noexcept;
    void stopAll (bool atOnce, int position, const Inputs&, juce::MidiBuffer& out) noexcept;

    void startNow (size_t track, int channel, int position, const Inputs&, juce::MidiBuffer& out) noexcept;
    void stopNow (size_t track, int position, const Inputs&, juce::MidiBuffer& out) noexcept;
    /** Stops a repeating track at its next grid point, or at once without a grid. */
    void stopOnGrid (size_t track, int position, const Inputs&, juce::MidiBuffer& out) noexcept;
    void restartHeldClocks (int position) noexcept;

    bool repeats (size_t track) const noexcept;
    int findLeader() const noexcept;
    void releaseKey (size_t track) noexcept;

    /** Strikes every boundary and fires every waiting start or stop that
        falls before `position`. */
    void advanceTo (int64_t position, const Inputs&, juce::MidiBuffer& out) noexcept;

    std::array<TrackState, numTracks> tracks;
    std::array<Clock, numTracks> clocks;
    bool loopMode = false;
    bool latchMode = false;
    bool inKit = false;
    double lastTempoRatio = 1.0;
};
