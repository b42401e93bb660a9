// Tempo steps and host sync.
//
// The tempo changes the rate at which every track plays (duration and pitch
// together); the pitch corrector then restores the pitch of the mix. Every
// tempo change goes through applyTempo(), which builds the new ratio's
// shifter on the message thread before the audio thread can see the ratio,
// and keeps the label, the step offset and the loop length with it.
//
// The one exception is a host tempo that SYNC follows in a render that is not
// real-time (an export): there the audio thread may take its time, so it
// sets the new ratio, loop length and shifter itself at the start of the
// first block that reports the tempo, instead of playing on at the old one
// until the message thread comes round (an export runs far faster than the
// message thread's timer). The message thread then shows the tempo and tells
// the host the new latency.

#include "engine/MultiOutSynth.h"
#include "state/SavedStateChecks.h"

namespace
{
    bool isPlayableTempo (double bpm) noexcept
    {
        return bpm >= MultiOutSynth::minBpm && bpm <= MultiOutSynth::maxBpm;
    }

    // Host tempos closer than this to the one playing are taken as the same:
    // a host's rounding must not rebuild the shifter and cut the loops.
    constexpr double hostTempoTolerance = 1.0e-3;

    double ratioForTempo (double nativeBpm, double bpm) noexcept
    {
        return bpm == nativeBpm ? 1.0 : nativeBpm / bpm;
    }
}

void MultiOutSynth::applyTempo (double bpm, int stepOffset)
{
    const auto ratio = ratioForTempo (nativeBpm.load(), bpm);

    {
        // A host may be preparing us for another rate at this moment, or
        // (not in real time) the audio thread taking a host tempo.
        const juce::ScopedLock sl (rateAndTempoLock);

        pitchCorrector.requestRatio (ratio);
        stretchRatio = ratio;
        setLatencySamples (pitchCorrector.getLatencyFor (ratio));

        loopSourceBytes = loopCycleBytes();
        loopLength = computeLoopLength (loopSourceBytes.load(), ratio, sampleRateRatio.load());
        playingBpm = bpm;
    }

    bpmOffset = stepOffset;
    currentBpm = (int) (nativeBpm + stepOffset);
    bpmLabel.setText (juce::String (bpm), juce::dontSendNotification);
    showEntryName();
}

void MultiOutSynth::applyTempoRatio (double ratio)
{
    if (! SavedStateChecks::isPlayableRatio (ratio, nativeBpm, minBpm, maxBpm))
        ratio = 1.0;

    const auto bpm = nativeBpm / ratio;
    applyTempo (bpm, (int) std::lround (bpm - nativeBpm.load()));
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

bool MultiOutSynth::setTempoBpm (double bpm)
{
    if (isFollowingHost() || Catalogue::playsAsKit (kitNumber.load()) || ! std::isfinite (bpm))
        return false;

    const auto wholeBpm = (double) std::lround (juce::jlimit (minBpm, maxBpm, bpm));
    applyTempo (wholeBpm, (int) std::lround (wholeBpm - nativeBpm.load()));
    return true;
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
        return playingBpm.load();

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

bool MultiOutSynth::hostTempoDiffersFromPlaying() const
{
    return isFollowingHost() && hostTempoReported.load()
            && std::abs (hostTempoToFollow() - playingBpm.load()) > hostTempoTolerance;
}

void MultiOutSynth::followHostTempo()
{
    if (tempoToShow.exchange (false))
        showTempoTakenByAudioThread();

    // The audio thread reads the host's tempo at every block; the new ratio
    // reaches it at the start of a block, with its shifter ready.
    if (! hostTempoDiffersFromPlaying())
        return;

    // Decided again under the lock: in a render that is not real-time the
    // audio thread may just have taken this tempo, or a newer one, itself.
    const juce::ScopedLock sl (rateAndTempoLock);

    if (hostTempoDiffersFromPlaying())
        applyTempo (hostTempoToFollow(), bpmOffset);
}

void MultiOutSynth::showTempoTakenByAudioThread()
{
    double bpm = 0.0;

    {
        const juce::ScopedLock sl (rateAndTempoLock);
        bpm = playingBpm.load();
        setLatencySamples (pitchCorrector.getLatencyFor (stretchRatio.load()));
    }

    bpmLabel.setText (juce::String (bpm), juce::dontSendNotification);
}

void MultiOutSynth::takeHostTempoInThisBlock()
{
    // In real time the audio thread must not build a shifter (SoundTouch
    // allocates); the message thread's timer takes the tempo there.
    if (! isNonRealtime() || ! hostTempoDiffersFromPlaying())
        return;

    // Never waits. Whoever holds the lock is setting a tempo or preparing us
    // right now: this block plays at the tempo it finds, the next one looks
    // again.
    const juce::ScopedTryLock sl (rateAndTempoLock);

    if (! sl.isLocked())
        return;

    // SYNC may have been switched off, or the tempo set, since the look above.
    if (hostTempoDiffersFromPlaying())
    {
        const auto bpm = hostTempoToFollow();
        const auto ratio = ratioForTempo (nativeBpm.load(), bpm);

        // The ratio is stored before its shifter is asked for: the pitch
        // corrector's own timer builds for the ratio it reads, so it must not
        // be able to read the old one once the new one's shifter exists.
        stretchRatio = ratio;
        loopLength = computeLoopLength (loopSourceBytes.load(), ratio, sampleRateRatio.load());
        playingBpm = bpm;
    }

    // The shifter for the ratio this block plays at is in place before the
    // block plays (the corrector's timer may be building it: this waits).
    pitchCorrector.requestRatioHere (stretchRatio.load());
    tempoToShow = true;
}
