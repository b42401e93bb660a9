// The audio callback: keyboard merge, MIDI control, host tempo, the MIDI
// stage, the mix of the eight tracks, pitch correction and the master level.

#include "engine/MultiOutSynth.h"

namespace
{
    // Track indices: 3 to 6 go through their effect chains, 1, 2, 7 and 8
    // straight to the mix.
    constexpr int effectTrackIndices[] = { 2, 3, 4, 5 };
    constexpr int dryTrackIndices[] = { 0, 1, 6, 7 };
}

void MultiOutSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    buffer.clear();

    // Nothing to render into (a zero-length block, or a block before
    // prepareToPlay): the host's events of this block are dropped, the
    // keyboard's wait for the next one.
    if (numSamples <= 0 || preparedBlockSize <= 0)
    {
        midiMessages.clear();
        return;
    }

    // Our own buffer is reserved; the host's may have no room for the
    // keyboard's events.
    // Events a host places before the block's start count as on its first
    // sample (addEvents would skip them). The host's notes light the
    // on-screen keys as well.
    incomingMidi.clear();

    for (const auto metadata : midiMessages)
    {
        // Program changes and the controllers assigned to controls are for
        // the message thread; they never reach the tracks.
        if (midiControl.take (metadata.data, metadata.numBytes))
            continue;

        incomingMidi.addEvent (metadata.data, metadata.numBytes, juce::jmax (0, metadata.samplePosition));
        keyboardBridge.showHostMessage (metadata.data, metadata.numBytes);
    }

    // What the keyboards pressed and the panel asked for since the last
    // block, in order, at its start.
    const auto now = KeyboardBridge::nowMs();
    lastBlockMs = now;
    numLiveEvents = keyboardBridge.takeLiveEvents (liveEvents.data(), KeyboardBridge::keyCapacity, now);

    // A command that found the queue full: the modes the panel shows, and a
    // lost STOP, are taken now, after everything that did get through.
    if (resyncTriggerModes.exchange (false))
    {
        if (stopLost.exchange (false))
            liveEvents[(size_t) numLiveEvents++] = TriggerStage::stopCommand (true);

        liveEvents[(size_t) numLiveEvents++] = TriggerStage::setModesCommand (loopMode.load(), latchMode.load());
    }

    refreshHostTempo();
    takeHostTempoInThisBlock();

    // Our scratch buffers hold preparedBlockSize samples: a longer host block
    // is processed in slices, each with its share of the events.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        const auto isLastSlice = start + length >= numSamples;

        sliceMidi.clear();

        for (auto it = incomingMidi.findNextSamplePosition (start); it != incomingMidi.cend(); ++it)
        {
            const auto metadata = *it;

            if (metadata.samplePosition >= start + length && ! isLastSlice)
                break;

            // Events a host places beyond the block count as on its last sample.
            const auto position = juce::jmin (metadata.samplePosition, numSamples - 1);
            sliceMidi.addEvent (metadata.data, metadata.numBytes, position - start);
        }

        processSlice (buffer, start, length, start == 0);
    }

    midiMessages.clear();
}

void MultiOutSynth::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    midiMessages.clear();
}

namespace
{
    /** Whether every sample of the first numSamples of both channels is 0.
        A sounding track has a sample other than 0 within its first few, so
        the search mostly stops there instead of measuring the whole slice. */
    bool isSilent (const juce::AudioBuffer<float>& audio, int numSamples) noexcept
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* samples = audio.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
                if (samples[i] != 0.0f)
                    return false;
        }

        return true;
    }
}

void MultiOutSynth::processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool firstSlice)
{
    TriggerStage::Inputs inputs;
    inputs.kitNumber = kitNumber.load();
    inputs.loopLength = loopLength.load();

    // A ratio that is no ratio at all plays as recorded.
    auto ratio = stretchRatio.load();

    if (! (ratio > 0.0 && std::isfinite (ratio)))
        ratio = 1.0;

    inputs.tempoRatio = ratio;

    const auto bars = loopBars.load();

    switch ((Quantise) quantise.load())
    {
        case Quantise::beat: inputs.gridCells = bars * 4; break;   // the loops are written in 4/4
        case Quantise::bar:  inputs.gridCells = bars; break;
        case Quantise::off:  break;
    }

    for (size_t i = 0; i < (size_t) numTracks; ++i)
        inputs.notes[i] = currentNote[i].load();

    triggerStage.process (liveEvents.data(), firstSlice ? numLiveEvents : 0, sliceMidi, numSamples, inputs, triggerMidi);

    for (size_t i = 0; i < (size_t) numTracks; ++i)
        trackActivity[i] = (juce::uint8) triggerStage.getActivity ((int) i);

    // A new tempo ratio takes effect from this slice on, with the loop length
    // read above: the sounding voices go on at its rate (a ramp plays on
    // without a break), strikes in this slice start at it, and the pitch
    // corrector below follows it.
    const auto playbackRate = sampleRate.load() * ratio;

    for (auto& synth : synths)
        synth.followPlaybackRate (playbackRate);

    // The mix is built in channels 0 and 1 of the output, or, when the output
    // has fewer channels, in mixBuffer first.
    const auto stereoOut = buffer.getNumChannels() >= 2;

    if (! stereoOut)
        mixBuffer.clear (0, numSamples);

    // Whatever the host passed in is discarded, and so is anything left in
    // the track buffer (its memory starts out uninitialised).
    trackBuffer.clear (0, numSamples);

    juce::AudioBuffer<float> mix (stereoOut ? buffer.getArrayOfWritePointers() : mixBuffer.getArrayOfWritePointers(),
                                  2, stereoOut ? startSample : 0, numSamples);

    // Each track joins the mix at its fader's level, after its effects as on
    // a mixing desk's channel, so a fader moves the sound that is playing and
    // never what a stroke sounds like (the velocity chose that). While the
    // track sounds (its voices or its reverb's tail), the level glides from
    // the last slice's over this one, so a moving fader does not click; a
    // track that was silent takes the fader's level at once, so a level set
    // before playing (a host restoring its session) is its first stroke's.
    // Mute and solo only set that level to 0: the track goes on playing
    // underneath, so a latched loop comes back in its place.
    const auto anySoloed = isAnyTrackSoloed();

    const auto renderTrack = [&] (int index)
    {
        const auto target = mixLevel (index, anySoloed);

        if (trackSilent[(size_t) index])
            trackGains[(size_t) index] = target;

        synths[(size_t) index].renderTrack (trackBuffer, triggerMidi, 0, numSamples);
        return target;
    };

    const auto mixTrack = [&] (int index, float target, bool throughEffects)
    {
        auto& gain = trackGains[(size_t) index];

        // A dry track none of whose voices played left its buffer silent:
        // nothing to mix, measure or clear (most tracks, most of the time).
        if (! throughEffects && ! synths[(size_t) index].renderedAnyVoice())
        {
            gain = target;
            trackSilent[(size_t) index] = true;
            trackSounding[(size_t) index] = false;
            return;
        }

        mix.addFromWithRamp (0, 0, trackBuffer.getReadPointer (0), numSamples, gain, target);
        mix.addFromWithRamp (1, 0, trackBuffer.getReadPointer (1), numSamples, gain, target);
        gain = target;
        trackSilent[(size_t) index] = isSilent (trackBuffer, numSamples);
        trackSounding[(size_t) index] = ! trackSilent[(size_t) index];
        trackBuffer.clear (0, numSamples);
    };

    for (const auto index : effectTrackIndices)
    {
        const auto level = renderTrack (index);
        processEffectChain (index + 1, trackBuffer, numSamples);
        mixTrack (index, level, true);
    }

    for (const auto index : dryTrackIndices)
        mixTrack (index, renderTrack (index), false);

    // Under SYNC the corrector keeps running at the recorded tempo too: a
    // host's ramp through it must not switch it off and on (a gap each time).
    pitchCorrector.process (mix.getWritePointer (0), mix.getWritePointer (1), numSamples, ratio, isFollowingHost());

    if (buffer.getNumChannels() == 1)
    {
        buffer.addFrom (0, startSample, mix, 0, 0, numSamples, 0.5f);
        buffer.addFrom (0, startSample, mix, 1, 0, numSamples, 0.5f);
    }

    buffer.applyGain (startSample, numSamples, parameters.level.load());
    triggerMidi.clear();
}

bool MultiOutSynth::isAnyTrackSoloed() const noexcept
{
    for (auto& soloed : parameters.solo)
        if (soloed.load())
            return true;

    return false;
}

float MultiOutSynth::mixLevel (int track, bool anySoloed) const noexcept
{
    const auto t = (size_t) track;

    // A muted track stays silent when it is soloed as well.
    if (parameters.mute[t].load() || (anySoloed && ! parameters.solo[t].load()))
        return 0.0f;

    return parameters.vol[t].load();
}

void MultiOutSynth::refreshHostTempo()
{
    if (wrapperType == wrapperType_Standalone)
        return;

    // Written once per block, so that syncOn never sees the fallback while a
    // host tempo is being reported.
    //
    // A block whose play head reports no tempo keeps the one reported last;
    // 120 stands only until a host has reported one. LV2 hosts send a time
    // position only when the transport changes (and a JACK transport whose
    // timebase master missed a cycle can send one without a tempo), and
    // JUCE's LV2 wrapper forgets it after the block it came in: falling back
    // to 120 in every other block made SYNC in such a host get 120 almost
    // always.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto reported = position->getBpm())
                if (*reported > 0.0 && std::isfinite (*reported))
                {
                    lastReportedHostBpm = *reported;
                    hostTempoReported = true;
                }

    hostBpm = lastReportedHostBpm;
}
