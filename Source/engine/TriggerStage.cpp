// The MIDI stage of the audio callback: trigger modes, velocities and the
// sample-accurate loop retriggers.

#include "engine/TriggerStage.h"
#include "engine/Catalogue.h"

#include <limits>

namespace
{
    constexpr int64_t noBoundary = std::numeric_limits<int64_t>::max();

    // Loop retriggers always go out on channel 1.
    constexpr int retriggerChannel = 1;

    constexpr size_t maxHeldNotes = 128;

    /** Takes a note out of a held-note set without letting the set give back
        its storage (juce::Array shrinks on every removal, and would have to
        grow again on the next note: an allocation each way). */
    void removeNote (juce::SortedSet<int>& held, int note) noexcept
    {
        if (! held.contains (note))
            return;

        std::array<int, maxHeldNotes> kept;
        size_t numKept = 0;

        for (const auto n : held)
            if (n != note && numKept < kept.size())
                kept[numKept++] = n;

        held.clearQuick();

        for (size_t i = 0; i < numKept; ++i)
            held.add (kept[i]);
    }
}

//==============================================================================
TriggerStage::Branch TriggerStage::chooseBranch (const Inputs& inputs) noexcept
{
    if (inputs.stopRequested)   return Branch::stop;
    if (Catalogue::playsAsKit (inputs.kitNumber)) return Branch::kit;
    if (inputs.latchMode)       return Branch::latch;
    if (inputs.loopMode)        return Branch::loop;
    return Branch::plainLoop;
}

int TriggerStage::findFirstTrack (const Inputs& inputs, int note) noexcept
{
    for (int i = 0; i < numTracks; ++i)
        if (inputs.notes[(size_t) i] == note)
            return i;

    return -1;
}

int TriggerStage::clampPosition (int position, int numSamples) noexcept
{
    return juce::jlimit (0, numSamples - 1, position);
}

//==============================================================================
void TriggerStage::LoopClock::start (int counter, int loopLength) noexcept
{
    length = loopLength;
    counterAtStart = juce::jmax (0, counter);
    restarted = false;
    restartPosition = 0;

    if (length <= 0)
        nextBoundary = noBoundary;
    else if (counterAtStart == 0 || counterAtStart >= length)
        nextBoundary = 0; // due on the first sample (or overdue after the loop got shorter)
    else
        nextBoundary = length - counterAtStart;
}

void TriggerStage::LoopClock::restartAt (int position) noexcept
{
    restarted = true;
    restartPosition = position;

    if (length > 0)
        nextBoundary = position + length;
}

int TriggerStage::LoopClock::finish (int numSamples) const noexcept
{
    if (length > 0)
    {
        // Every boundary before numSamples has been passed, so the next one
        // lies at or after the end of the block.
        jassert (nextBoundary >= numSamples);
        const auto elapsed = length - (nextBoundary - numSamples);
        return (int) (elapsed % length);
    }

    // Without a loop length nothing is struck; keep counting (saturating) so
    // the number stays "samples since the last strike".
    const auto elapsed = restarted ? numSamples - restartPosition : counterAtStart + numSamples;
    return (int) juce::jmin (elapsed, (int64_t) std::numeric_limits<int>::max());
}

//==============================================================================
TriggerStage::Branch TriggerStage::process (const juce::MidiBuffer& in, int numSamples,
                                            const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    out.clear();
    const auto branch = chooseBranch (inputs);

    jassert (numSamples > 0);
    if (numSamples <= 0)
        return branch;

    switch (branch)
    {
        case Branch::stop:      runStop(); break;
        case Branch::kit:       runKit (in, numSamples, out); break;
        case Branch::plainLoop: runLoop (in, numSamples, inputs, false, out); break;
        case Branch::loop:      runLoop (in, numSamples, inputs, true, out); break;
        case Branch::latch:     runLatch (in, numSamples, inputs, out); break;
    }

    return branch;
}

void TriggerStage::runStop() noexcept
{
    // Latched loops are let go without a note-off, so the cycle that is
    // sounding plays out; notes held in LOOP mode stay held. The block's own
    // events are dropped.
    for (size_t i = 0; i < (size_t) numTracks; ++i)
    {
        if (bookkeeping.trackLatched[i])
        {
            bookkeeping.heldNotes[i].clearQuick();
            bookkeeping.trackLatched[i] = false;
        }
    }
}

void TriggerStage::runKit (const juce::MidiBuffer& in, int numSamples, juce::MidiBuffer& out) noexcept
{
    for (const auto metadata : in)
    {
        // A kit plays every note as struck: the velocity picks the stroke,
        // the track's fader sets its level in the mix.
        out.addEvent (metadata.getMessage(), clampPosition (metadata.samplePosition, numSamples));
    }
}

void TriggerStage::runLoop (const juce::MidiBuffer& in, int numSamples, const Inputs& inputs,
                            bool holdNotes, juce::MidiBuffer& out) noexcept
{
    LoopClock clock;
    clock.start (bookkeeping.loopCounter, inputs.loopLength);

    for (const auto metadata : in)
    {
        auto message = metadata.getMessage();
        const auto position = clampPosition (metadata.samplePosition, numSamples);

        // Boundaries before this event are struck first; one on the event's
        // own sample comes after it (a note-on there restarts the count).
        if (holdNotes)
            strikeHeldTracksBefore (position, inputs, clock, out);

        if (message.isNoteOn())
        {
            clock.restartAt (position);

            const auto note = message.getNoteNumber();
            const auto track = findFirstTrack (inputs, note);

            if (track >= 0)
            {
                message = juce::MidiMessage::noteOn (message.getChannel(), note, loopVelocity);

                if (holdNotes)
                    bookkeeping.heldNotes[(size_t) track].add (note);
            }
        }
        else if (message.isNoteOff())
        {
            const auto note = message.getNoteNumber();

            for (size_t i = 0; i < (size_t) numTracks; ++i)
                if (inputs.notes[i] == note)
                    removeNote (bookkeeping.heldNotes[i], note);
        }

        out.addEvent (message, position);
    }

    if (holdNotes)
    {
        strikeHeldTracksBefore (numSamples, inputs, clock, out);
        bookkeeping.loopCounter = clock.finish (numSamples);
    }
    else if (clock.restarted)
    {
        // Plain mode only restarts the count; it never advances it.
        bookkeeping.loopCounter = numSamples - (int) clock.restartPosition;
    }
}

void TriggerStage::runLatch (const juce::MidiBuffer& in, int numSamples, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    std::array<LoopClock, numTracks> clocks;

    for (size_t i = 0; i < (size_t) numTracks; ++i)
        clocks[i].start (bookkeeping.trackCounters[i], inputs.loopLength);

    for (const auto metadata : in)
    {
        auto message = metadata.getMessage();
        const auto position = clampPosition (metadata.samplePosition, numSamples);

        strikeLatchedTracksBefore (position, inputs, clocks, out);

        if (message.isNoteOn())
        {
            // Every track on this note toggles; the event carries the
            // outcome of the last of them.
            const auto note = message.getNoteNumber();
            const auto channel = message.getChannel();

            for (size_t i = 0; i < (size_t) numTracks; ++i)
            {
                if (inputs.notes[i] != note)
                    continue;

                if (bookkeeping.trackLatched[i])
                {
                    message = juce::MidiMessage::noteOff (channel, note);
                    bookkeeping.heldNotes[i].clearQuick();
                    bookkeeping.trackLatched[i] = false;
                }
                else
                {
                    message = juce::MidiMessage::noteOn (channel, note, loopVelocity);
                    bookkeeping.heldNotes[i].add (note);
                    bookkeeping.trackLatched[i] = true;
                    clocks[i].restartAt (position);
                }
            }
        }
        else if (message.isNoteOff())
        {
            // Releasing a key never stops a latched track: only its next
            // press does. The release is dropped, whatever note it names, so
            // that every track can latch, on any note.
            continue;
        }

        out.addEvent (message, position);
    }

    strikeLatchedTracksBefore (numSamples, inputs, clocks, out);

    for (size_t i = 0; i < (size_t) numTracks; ++i)
        bookkeeping.trackCounters[i] = clocks[i].finish (numSamples);
}

//==============================================================================
void TriggerStage::strikeHeldTracksBefore (int64_t position, const Inputs& inputs,
                                           LoopClock& clock, juce::MidiBuffer& out) noexcept
{
    for (; clock.nextBoundary < position; clock.nextBoundary += clock.length)
    {
        for (size_t i = 0; i < (size_t) numTracks; ++i)
        {
            if (bookkeeping.heldNotes[i].size() > 0)
                out.addEvent (juce::MidiMessage::noteOn (retriggerChannel, inputs.notes[i], loopVelocity),
                              (int) clock.nextBoundary);
        }
    }
}

void TriggerStage::strikeLatchedTracksBefore (int64_t position, const Inputs& inputs,
                                              std::array<LoopClock, numTracks>& clocks, juce::MidiBuffer& out) noexcept
{
    for (size_t i = 0; i < (size_t) numTracks; ++i)
    {
        auto& clock = clocks[i];

        for (; clock.nextBoundary < position; clock.nextBoundary += clock.length)
        {
            if (bookkeeping.trackLatched[i])
                out.addEvent (juce::MidiMessage::noteOn (retriggerChannel, inputs.notes[i], loopVelocity),
                              (int) clock.nextBoundary);
        }
    }
}
