#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

//==============================================================================
/** The MIDI stage of the audio callback: rewrites one block's incoming MIDI
    according to the playing mode and adds the loop retriggers that fall due
    inside the block.

    It renders nothing, so every branch can be driven event by event: give it
    the incoming events, the block length and the handful of values it reads
    from the engine, and look at the events it writes and at the bookkeeping
    it leaves behind.

    The bookkeeping (held and latched tracks, the loop counters) persists from
    block to block; the stage works on references to wherever the owner keeps
    it. Nothing here allocates as long as the output buffer has room for the
    events written (the owner reserves it) and each held-note set has room for
    128 notes; the sets are only ever emptied with clearQuick() and never
    shrunk.

    Counters: loopCounter (LOOP mode, shared by all held tracks) and
    trackCounters (LATCH mode, one per track) hold the number of samples since
    the last strike (a note-on or a boundary) at the start of the next block,
    modulo the loop length. A value of 0 means a boundary falls on the first
    sample of the next block. A note-on restarts the count at its own sample,
    and each retrigger is placed on the exact sample where the count reaches
    the loop length, so that loops keep time to the sample whatever the block
    size; with a loop shorter than a block every boundary inside it is struck.
*/
class TriggerStage
{
public:
    static constexpr int numTracks = 8;

    /** The values the stage reads from the engine for one block. */
    struct Inputs
    {
        bool stopRequested = false;
        int kitNumber = 2;              // a catalogue entry number; Catalogue::playsAsKit decides the kind
        bool loopMode = false;
        bool latchMode = false;
        int loopLength = 0;             // samples; 0 or less turns retriggers off
        std::array<int, numTracks> notes {};
    };

    /** Where the owner keeps the state that lives from block to block. */
    struct Bookkeeping
    {
        std::array<bool, numTracks>& trackLatched;
        std::array<juce::SortedSet<int>, numTracks>& heldNotes;
        int& loopCounter;
        std::array<int, numTracks>& trackCounters;
    };

    enum class Branch { stop, kit, plainLoop, loop, latch };

    explicit TriggerStage (Bookkeeping state) noexcept : bookkeeping (state) {}

    /** Which branch a block with these inputs takes. */
    static Branch chooseBranch (const Inputs& inputs) noexcept;

    /** Rewrites the events of one block of numSamples samples from `in` into
        `out` (which is cleared first) and updates the bookkeeping. Events
        outside the block are treated as if on its first or last sample.
        Returns the branch taken. */
    Branch process (const juce::MidiBuffer& in, int numSamples, const Inputs& inputs, juce::MidiBuffer& out) noexcept;

    /** Velocity byte of a track's trigger in the loop-set modes: a loop
        plays as recorded, whatever the key's velocity; its fader sets its
        level in the mix. */
    static constexpr juce::uint8 loopVelocity = 127;

private:
    /** Counts samples since the last strike for one loop and yields the
        sample positions, within the block, at which it is due again. */
    struct LoopClock
    {
        void start (int counter, int loopLength) noexcept;
        void restartAt (int position) noexcept;
        int finish (int numSamples) const noexcept;

        int64_t length = 0;
        int64_t nextBoundary = 0;    // relative to the block's first sample
        int64_t counterAtStart = 0;
        bool restarted = false;
        int64_t restartPosition = 0;
    };

    void runStop() noexcept;
    void runKit (const juce::MidiBuffer& in, int numSamples, juce::MidiBuffer& out) noexcept;
    void runLoop (const juce::MidiBuffer& in, int numSamples, const Inputs& inputs, bool holdNotes, juce::MidiBuffer& out) noexcept;
    void runLatch (const juce::MidiBuffer& in, int numSamples, const Inputs& inputs, juce::MidiBuffer& out) noexcept;

    void strikeHeldTracksBefore (int64_t position, const Inputs& inputs, LoopClock& clock, juce::MidiBuffer& out) noexcept;
    void strikeLatchedTracksBefore (int64_t position, const Inputs& inputs,
                                    std::array<LoopClock, numTracks>& clocks, juce::MidiBuffer& out) noexcept;

    static int findFirstTrack (const Inputs& inputs, int note) noexcept;
    static int clampPosition (int position, int numSamples) noexcept;

    Bookkeeping bookkeeping;
};
