// Tempo steps and host sync.
//
// The tempo changes the rate at which every track plays (duration and pitch
// together); the pitch corrector then restores the pitch of the mix. Every
// new ratio gets its shifter built here, on the message thread, before the
// audio thread can see the ratio.

#include "MultiOutSynth.h"

namespace
{
    bool isPlayableTempo (double bpm) noexcept
    {
        return bpm >= MultiOutSynth::minBpm && bpm <= MultiOutSynth::maxBpm;
    }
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

    bpmOffset += steps;
    currentBpm = nextBpm;

    const auto ratio = nativeBpm / currentBpm;
    pitchCorrector.requestRatio (ratio);
    stretchRatio = ratio;

    bpmLabel.setText (juce::String (currentBpm), juce::dontSendNotification);
    loopLength = computeLoopLength (sampleSize[0], ratio, sampleRateRatio.load());
}

void MultiOutSynth::syncOn()
{
    if (wrapperType == wrapperType_Standalone)
        return;

    const auto reported = hostBpm.load();

    if (! (reported > 0.0 && std::isfinite (reported)))
        return;

    // A host tempo outside our range is followed as closely as we can play.
    const auto bpm = juce::jlimit (minBpm, maxBpm, reported);
    const auto ratio = nativeBpm / bpm;
    pitchCorrector.requestRatio (ratio);
    stretchRatio = ratio;

    bpmLabel.setText (juce::String (bpm), juce::dontSendNotification);
    loopLength = computeLoopLength (sampleSize[0], ratio, sampleRateRatio.load());
}

void MultiOutSynth::syncOff()
{
    if (wrapperType == wrapperType_Standalone)
        return;

    stretchRatio = 1.0;
    bpmOffset = 0;
    bpmLabel.setText (juce::String (nativeBpm), juce::dontSendNotification);
    loopLength = computeLoopLength (sampleSize[0], 1.0, sampleRateRatio.load());
}
