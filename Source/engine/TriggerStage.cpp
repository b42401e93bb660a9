// The MIDI stage of the audio callback: the trigger modes, each track's
// trigger state, the quantise grid and the sample-accurate loop retriggers.

#include "engine/TriggerStage.h"
#include "engine/Catalogue.h"

#include <limits>

namespace
{
    // Loop retriggers and the panel's strikes go out on channel 1.
    constexpr int retriggerChannel = 1;

    constexpr int numMidiChannels = 16;

    constexpr juce::uint8 lowNibble = 0x0f;
}

//==============================================================================
TriggerStage::Bytes TriggerStage::setModesCommand (bool loop, bool latch) noexcept
{
    return { commandStatus, (juce::uint8) Command::setModes, (juce::uint8) ((loop ? 1 : 0) | (latch ? 2 : 0)) };
}

TriggerStage::Bytes TriggerStage::stopCommand (bool atOnce) noexcept
{
    return { commandStatus, (juce::uint8) Command::stop, (juce::uint8) (atOnce ? 1 : 0) };
}

TriggerStage::Bytes TriggerStage::strikeCommand (int track, juce::uint8 velocity) noexcept
{
    jassert (juce::isPositiveAndBelow (track, numTracks));
    return { commandStatus, (juce::uint8) ((int) Command::strike | ((track & 7) << 4)), velocity };
}

bool TriggerStage::isCommand (const juce::uint8* data, int numBytes) noexcept
{
    return data != nullptr && numBytes == 3 && data[0] == commandStatus;
}

bool TriggerStage::isPress (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes != 3)
        return false;

    if (isCommand (data, numBytes))
        return (data[1] & lowNibble) == (juce::uint8) Command::strike;

    return (data[0] & 0xf0) == 0x90 && data[2] != 0;
}

int64_t TriggerStage::toNextGridPoint (int64_t elapsed, int64_t loopLength, int cells) noexcept
{
    if (loopLength <= 0 || cells <= 0)
        return 0;

    const auto position = ((elapsed % loopLength) + loopLength) % loopLength;

    // Cell k starts at floor (k * length / cells): the grid never drifts from
    // the loop's own boundary, whatever the rounding.
    auto k = (position * cells) / loopLength;

    while ((k * loopLength) / cells < position)
        ++k;

    return (k * loopLength) / cells - position;
}

//==============================================================================
void TriggerStage::Clock::start (int counter, int loopLength) noexcept
{
    length = loopLength;

    // A count of 0 (or one the loop has grown past after it got shorter)
    // puts the boundary on the block's first sample.
    if (length > 0 && (counter <= 0 || counter >= length))
        nextBoundary = 0;
    else
        nextBoundary = (int64_t) length - counter;

    if (length <= 0)
        nextBoundary = -(int64_t) juce::jmax (0, counter);   // only counts; see elapsedAt
}

void TriggerStage::Clock::restartAt (int64_t position) noexcept
{
    nextBoundary = position + juce::jmax ((int64_t) 0, length);
}

int64_t TriggerStage::Clock::elapsedAt (int64_t position) const noexcept
{
    return position - (nextBoundary - juce::jmax ((int64_t) 0, length));
}

int TriggerStage::Clock::finish (int numSamples) const noexcept
{
    const auto elapsed = elapsedAt (numSamples);

    if (length > 0)
        return (int) (((elapsed % length) + length) % length);

    // Without a loop length nothing is struck; keep counting (saturating) so
    // the number stays "samples since the last strike".
    return (int) juce::jlimit ((int64_t) 0, (int64_t) std::numeric_limits<int>::max(), elapsed);
}

//==============================================================================
TriggerStage::Activity TriggerStage::getActivity (int index) const noexcept
{
    const auto& t = tracks[(size_t) index];

    switch (t.pending)
    {
        case TrackState::Pending::start: return Activity::starting;
        case TrackState::Pending::stop:  return Activity::stopping;
        case TrackState::Pending::none:  break;
    }

    if (t.latched) return Activity::latched;
    if (t.held)    return Activity::held;
    return Activity::idle;
}

bool TriggerStage::repeats (size_t track) const noexcept
{
    const auto& t = tracks[track];
    return t.latched || t.held || t.pending == TrackState::Pending::stop;
}

int TriggerStage::findLeader() const noexcept
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (repeats (i) && tracks[i].pending != TrackState::Pending::start)
            return (int) i;

    return -1;
}

void TriggerStage::releaseKey (size_t track) noexcept
{
    auto& t = tracks[track];

    if (t.keysDown <= 0)
        return;

    if (--t.keysDown == 0)
        t.held = false;
}

//==============================================================================
void TriggerStage::process (const Bytes* live, int numLive, const juce::MidiBuffer& in, int numSamples,
                            const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    out.clear();

    jassert (numSamples > 0);
    if (numSamples <= 0)
        return;

    inKit = Catalogue::playsAsKit (inputs.kitNumber);

    // The tracks' voices went on at the new rate from where they were: the
    // counts keep their place in the loop, not their number of samples.
    const auto tempoScale = inputs.tempoRatio > 0.0 && lastTempoRatio > 0.0 && inputs.tempoRatio != lastTempoRatio
                                ? inputs.tempoRatio / lastTempoRatio : 1.0;
    lastTempoRatio = inputs.tempoRatio;

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        auto& t = tracks[i];

        if (tempoScale != 1.0)
        {
            t.counter = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), std::round (t.counter * tempoScale));
            t.pendingIn = (int64_t) std::round ((double) t.pendingIn * tempoScale);
        }

        // A track moved to another note forgets the keys that held it: their
        // releases will name the old note and would never come.
        if (t.note != inputs.notes[i])
        {
            if (t.note >= 0)
            {
                t.keysDown = 0;
                t.held = false;
            }

            t.note = inputs.notes[i];
        }

        clocks[i].start (t.counter, inputs.loopLength);
    }

    for (int i = 0; i < numLive; ++i)
        handleLive (live[i].data(), (int) live[i].size(), inputs, out);

    for (const auto metadata : in)
    {
        const auto position = juce::jlimit (0, numSamples - 1, metadata.samplePosition);

        // Boundaries before this event are struck first; one on the event's
        // own sample comes after it (a strike there restarts the count).
        advanceTo (position, inputs, out);
        handleMidi (metadata.getMessage(), position, inputs, out);
    }

    advanceTo (numSamples, inputs, out);

    // A kit plays no loops: the loops' clocks and waiting starts stand still
    // until a loop set is back.
    if (inKit)
        return;

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        tracks[i].counter = clocks[i].finish (numSamples);

        if (tracks[i].pending != TrackState::Pending::none)
            tracks[i].pendingIn -= numSamples;
    }
}

void TriggerStage::handleLive (const juce::uint8* data, int numBytes, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    if (isCommand (data, numBytes))
        handleCommand ((Command) (data[1] & lowNibble), data[1], data[2], inputs, out);
    else
        handleMidi (juce::MidiMessage (data, numBytes), 0, inputs, out);
}

void TriggerStage::handleMidi (const juce::MidiMessage& message, int position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    if (message.isNoteOn())
    {
        const auto note = message.getNoteNumber();
        const auto channel = message.getChannel();
        int first = -1;

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            if (inputs.notes[i] != note)
                continue;

            tracks[i].keysDown = juce::jmin (tracks[i].keysDown + 1, 127);

            if (first < 0)
                first = (int) i;
        }

        if (inKit || first < 0)
        {
            // A kit plays every note as struck: the velocity picks the
            // stroke, the track's fader sets its level in the mix. A note
            // of no track passes as it is.
            out.addEvent (message, position);

            if (! inKit && loopMode && ! latchMode)
                restartHeldClocks (position);

            return;
        }

        if (latchMode)
        {
            // Every track on this note toggles.
            for (size_t i = 0; i < tracks.size(); ++i)
                if (inputs.notes[i] == note)
                    pressLatched (i, channel, position, inputs, out);

            return;
        }

        strikeHeld ((size_t) first, channel, loopVelocity, position, inputs, out);
    }
    else if (message.isNoteOff())
    {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (inputs.notes[i] == message.getNoteNumber())
                releaseKey (i);

        // Releasing a key never stops a latched track: only its next press
        // does. So in LATCH no release reaches the tracks, whatever note it
        // names, and every track can latch on any note.
        if (inKit || ! latchMode)
            out.addEvent (message, position);
    }
    else
    {
        // A host's all-notes-off lets go of every key it held down.
        if (message.isAllNotesOff() || message.isAllSoundOff())
            for (auto& t : tracks)
            {
                t.keysDown = 0;
                t.held = false;
            }

        out.addEvent (message, position);
    }
}

void TriggerStage::handleCommand (Command command, juce::uint8 a, juce::uint8 b, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    switch (command)
    {
        case Command::setModes:
            setModes ((b & 1) != 0, (b & 2) != 0, inputs, out);
            break;

        case Command::stop:
            stopAll (b != 0, 0, inputs, out);
            break;

        case Command::strike:
        {
            const auto track = (size_t) ((a >> 4) & 7);

            if (inKit)
                out.addEvent (juce::MidiMessage::noteOn (retriggerChannel, inputs.notes[track], b), 0);
            else if (latchMode)
                pressLatched (track, retriggerChannel, 0, inputs, out);
            else
                strikeHeld (track, retriggerChannel, loopVelocity, 0, inputs, out);

            break;
        }
    }
}

//==============================================================================
void TriggerStage::strikeHeld (size_t track, int channel, int velocity, int position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    auto& t = tracks[track];
    out.addEvent (juce::MidiMessage::noteOn (channel, inputs.notes[track], (juce::uint8) velocity), position);
    t.channel = channel;
    clocks[track].restartAt (position);

    // LOOP repeats the track until it is released; without LOOP it plays
    // once, for as long as its key is held.
    if (loopMode)
    {
        t.held = true;
        restartHeldClocks (position);
    }
}

void TriggerStage::restartHeldClocks (int position) noexcept
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].held)
            clocks[i].restartAt (position);
}

void TriggerStage::pressLatched (size_t track, int channel, int position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    auto& t = tracks[track];

    // A press while a start or stop waits for the grid takes it back.
    if (t.pending != TrackState::Pending::none)
    {
        t.pending = TrackState::Pending::none;
        return;
    }

    if (t.latched)
    {
        stopOnGrid (track, position, inputs, out);
        return;
    }

    // A start joins the loops that play on their grid.
    if (inputs.gridCells > 0 && inputs.loopLength > 0)
    {
        const auto leader = findLeader();

        if (leader >= 0)
        {
            const auto wait = toNextGridPoint (clocks[(size_t) leader].elapsedAt (position),
                                               inputs.loopLength, inputs.gridCells);

            if (wait > 0)
            {
                t.pending = TrackState::Pending::start;
                t.pendingIn = position + wait;
                t.channel = channel;
                return;
            }
        }
    }

    startNow (track, channel, position, inputs, out);
}

void TriggerStage::startNow (size_t track, int channel, int position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    auto& t = tracks[track];
    out.addEvent (juce::MidiMessage::noteOn (channel, inputs.notes[track], loopVelocity), position);
    t.latched = true;
    t.pending = TrackState::Pending::none;
    t.channel = channel;
    clocks[track].restartAt (position);
}

void TriggerStage::stopNow (size_t track, int position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    auto& t = tracks[track];

    // The release goes where the sounding pass was struck.
    out.addEvent (juce::MidiMessage::noteOff (t.channel, inputs.notes[track]), position);
    t.latched = false;
    t.held = false;
    t.pending = TrackState::Pending::none;
}

void TriggerStage::stopOnGrid (size_t track, int position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    // A kit's clocks stand still: nothing would ever reach the grid point.
    const auto wait = inKit ? 0 : toNextGridPoint (clocks[track].elapsedAt (position), inputs.loopLength, inputs.gridCells);

    if (wait > 0)
    {
        tracks[track].pending = TrackState::Pending::stop;
        tracks[track].pendingIn = position + wait;
        return;
    }

    stopNow (track, position, inputs, out);
}

void TriggerStage::setModes (bool loop, bool latch, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    loop = loop || latch;

    if (latch && ! latchMode)
    {
        // Loops held in LOOP stay, latched: as a sustain pedal catches the
        // keys that are down.
        for (auto& t : tracks)
            if (t.held)
            {
                t.held = false;
                t.latched = true;
            }
    }
    else if (! latch && latchMode)
    {
        // Without LATCH a loop repeats only while its key is held: the
        // others stop (on the grid, when there is one), and starts waiting
        // for the grid are called off.
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            auto& t = tracks[i];

            if (t.pending == TrackState::Pending::start)
                t.pending = TrackState::Pending::none;

            if (! t.latched || t.pending == TrackState::Pending::stop)
                continue;

            if (loop && t.keysDown > 0)
            {
                t.latched = false;
                t.held = true;
            }
            else
            {
                stopOnGrid (i, 0, inputs, out);
            }
        }
    }

    // Without LOOP nothing repeats: each loop plays its pass out (or until
    // its key is released).
    if (! loop)
        for (auto& t : tracks)
            t.held = false;

    loopMode = loop;
    latchMode = latch;
}

void TriggerStage::stopAll (bool atOnce, int position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    bool stopping = false;

    for (auto& t : tracks)
        stopping = stopping || t.pending == TrackState::Pending::stop;

    // A second STOP before the first one's grid point stops at once.
    if (atOnce || stopping || inKit || inputs.gridCells <= 0 || inputs.loopLength <= 0)
    {
        // Everything, one-shots included, fades out with its release.
        for (int channel = 1; channel <= numMidiChannels; ++channel)
            out.addEvent (juce::MidiMessage::allSoundOff (channel), position);

        for (auto& t : tracks)
        {
            t.latched = false;
            t.held = false;
            t.keysDown = 0;
            t.pending = TrackState::Pending::none;
        }

        return;
    }

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        auto& t = tracks[i];
        t.keysDown = 0;

        if (t.pending == TrackState::Pending::start)
            t.pending = TrackState::Pending::none;
        else if (repeats (i))
            stopOnGrid (i, position, inputs, out);
    }
}

//==============================================================================
void TriggerStage::advanceTo (int64_t position, const Inputs& inputs, juce::MidiBuffer& out) noexcept
{
    if (inKit)
        return;

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        auto& t = tracks[i];
        auto& clock = clocks[i];

        const auto strikeBefore = [&] (int64_t limit)
        {
            if (clock.length <= 0)
                return;

            for (; repeats (i) && clock.nextBoundary < limit; clock.nextBoundary += clock.length)
            {
                out.addEvent (juce::MidiMessage::noteOn (retriggerChannel, inputs.notes[i], loopVelocity),
                              (int) clock.nextBoundary);
                t.channel = retriggerChannel;
            }
        };

        if (t.pending != TrackState::Pending::none && t.pendingIn < position)
        {
            const auto at = (int) t.pendingIn;
            strikeBefore (at);

            if (t.pending == TrackState::Pending::start)
                startNow (i, t.channel, at, inputs, out);
            else
                stopNow (i, at, inputs, out);
        }

        strikeBefore (position);
    }
}
