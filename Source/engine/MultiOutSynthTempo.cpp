// Tempo steps and host sync.
//
// The tempo changes the rate at which every track plays (duration and pitch
// together); the pitch corrector then restores the pitch of the mix. Both
// follow a new ratio from one block to the next: the sounding voices carry
// on at the new rate and the corrector only changes SoundTouch's tempo, so
// a tempo change never cuts the loops, and a host's tempo ramp plays on
// smoothly. Every tempo the message thread sets goes through applyTempo(),
// which keeps the label, the step offset, the loop length and the latency
// together.
//
// Under SYNC the audio thread takes the host's tempo itself, at the start
// of the block that reports it (live or in an export alike); the message
// thread then only shows it.

#include "engine/MultiOutSynth.h"
#include "state/SavedStateChecks.h"

namespace
{
    bool isPlayableTempo (double bpm) noexcept
    {
        return bpm >= MultiOutSynth::minBpm && bpm <= MultiOutSynth::maxBpm;
    }

    // Host tempos closer than this to the one playing are taken as the same:
    // a host's rounding noise is no tempo change to show or to save.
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

        stretchRatio = ratio;
        setLatencySamples (pitchCorrector.getLatencyFor (ratio, isFollowingHost()));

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

bool MultiOutSynth::isFollowingHost() const noexcept
{
    return syncEnabled.load() && wrapperType != wrapperType_Standalone;
}

double MultiOutSynth::hostTempoToFollow() const noexcept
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

void MultiOutSynth::followHostTempo()
{
    // The audio thread took a host tempo: the panel shows it.
    if (tempoToShow.exchange (false))
        showTempoTakenByAudioThread();
}

void MultiOutSynth::showTempoTakenByAudioThread()
{
    bpmLabel.setText (juce::String (playingBpm.load()), juce::dontSendNotification);

    // A name that ends in its recorded tempo carries the one playing.
    showEntryName();
}

void MultiOutSynth::takeHostTempoInThisBlock() noexcept
{
    if (! isFollowingHost() || ! hostTempoReported.load())
        return;

    // A host's rounding is no change of tempo.
    auto bpm = playingBpm.load();
    const auto reported = hostTempoToFollow();

    if (std::abs (reported - bpm) > hostTempoTolerance)
        bpm = reported;

    // Derived afresh from what is loaded at every block: should the message
    // thread have written a ratio or loop length from an older view (an
    // entry loading while the host's tempo moves), this block puts it right.
    const auto ratio = ratioForTempo (nativeBpm.load(), bpm);
    const auto length = computeLoopLength (loopSourceBytes.load(), ratio, sampleRateRatio.load());

    if (ratio == stretchRatio.load() && length == loopLength.load() && bpm == playingBpm.load())
        return;

    stretchRatio = ratio;
    loopLength = length;
    playingBpm = bpm;
    tempoToShow = true;
}
