// Tempo steps and host sync.
//
// The tempo changes the rate at which every track plays (duration and pitch
// together); the pitch corrector then restores the pitch of the mix. Every
// tempo change goes through applyTempo(), which builds the new ratio's
// shifter on the message thread before the audio thread can see the ratio,
// and keeps the label, the step offset and the loop length with it.

#include "MultiOutSynth.h"
#include "SavedStateChecks.h"

namespace
{
    bool isPlayableTempo (double bpm) noexcept
    {
        return bpm >= MultiOutSynth::minBpm && bpm <= MultiOutSynth::maxBpm;
    }

    // Host tempos closer than this to the one playing are taken as the same:
    // a host's rounding must not rebuild the shifter and cut the loops.
    constexpr double hostTempoTolerance = 1.0e-3;
}

void MultiOutSynth::applyTempo (double bpm, int stepOffset)
{
    const auto ratio = bpm == nativeBpm ? 1.0 : nativeBpm / bpm;

    {
        // A host may be preparing us for another rate at this moment.
        const juce::ScopedLock sl (rateAndTempoLock);

        pitchCorrector.requestRatio (ratio);
        stretchRatio = ratio;
        setLatencySamples (pitchCorrector.getLatencyFor (ratio));

        loopSourceBytes = sampleSize[0];
        loopLength = computeLoopLength (loopSourceBytes.load(), ratio, sampleRateRatio.load());
    }

    playingBpm = bpm;
    bpmOffset = stepOffset;
    currentBpm = (int) (nativeBpm + stepOffset);
    bpmLabel.setText (juce::String (bpm), juce::dontSendNotification);
}

void MultiOutSynth::applyTempoRatio (double ratio)
{
    if (! SavedStateChecks::isPlayableRatio (ratio, nativeBpm, minBpm, maxBpm))
        ratio = 1.0;

    const auto bpm = nativeBpm / ratio;
    applyTempo (bpm, (int) std::lround (bpm - nativeBpm));
}

void MultiOutSynth::applyRecordedTempo()
{
    if (isFollowingHost())
        applyTempo (hostTempoToFollow(), 0);
    else
        applyTempo (nativeBpm, 0);
}

void MultiOutSynth::bpmUp()
{
    stepTempo (1);
}

void MultiOutSynth::bpmDown()
{
    stepTempo (-1);
}

void MultiOutSynth::stepTempo (int steps)
{
    // The tempo stays between minBpm and maxBpm: below, the ratio heads for
    // infinity at 0 BPM and the corrector would have to shift the pitch by
    // ever more octaves; a step past a bound does nothing.
    const auto nextBpm = (int) (nativeBpm + (bpmOffset + steps));

    if (! isPlayableTempo (nextBpm))
        return;

    applyTempo (nextBpm, bpmOffset + steps);
}

bool MultiOutSynth::isFollowingHost() const
{
    return syncEnabled.load() && wrapperType != wrapperType_Standalone;
}

double MultiOutSynth::hostTempoToFollow() const
{
    const auto reported = hostBpm.load();

    if (! (reported > 0.0 && std::isfinite (reported)))
        return playingBpm;

    // A host tempo outside our range is followed as closely as we can play.
    return juce::jlimit (minBpm, maxBpm, reported);
}

void MultiOutSynth::syncOn()
{
    if (wrapperType == wrapperType_Standalone)
        return;

    syncEnabled = true;
    applyTempo (hostTempoToFollow(), bpmOffset);
}

void MultiOutSynth::syncOff()
{
    if (wrapperType == wrapperType_Standalone)
        return;

    syncEnabled = false;
    applyTempo (nativeBpm, 0);
}

void MultiOutSynth::followHostTempo()
{
    // The audio thread reads the host's tempo at every block; the new ratio
    // reaches it at the start of a block, with its shifter ready.
    if (! isFollowingHost() || ! hostTempoReported.load())
        return;

    const auto bpm = hostTempoToFollow();

    if (std::abs (bpm - playingBpm) > hostTempoTolerance)
        applyTempo (bpm, bpmOffset);
}
