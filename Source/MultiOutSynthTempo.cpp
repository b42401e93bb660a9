// Tempo steps and host sync.

#include "MultiOutSynth.h"

void MultiOutSynth::bpmUp()
{
    ++bpmOffset;
    currentBpm = (int) (nativeBpm + bpmOffset);
    stretchRatio = nativeBpm / currentBpm;
    bpmLabel.setText (juce::String (currentBpm), juce::dontSendNotification);
    loopLength = computeLoopLength (sampleSize[0], stretchRatio.load(), sampleRateRatio.load());
}

void MultiOutSynth::bpmDown()
{
    --bpmOffset;
    currentBpm = (int) (nativeBpm + bpmOffset);
    stretchRatio = nativeBpm / currentBpm;
    bpmLabel.setText (juce::String (currentBpm), juce::dontSendNotification);
    loopLength = computeLoopLength (sampleSize[0], stretchRatio.load(), sampleRateRatio.load());
}

void MultiOutSynth::syncOn()
{
    if (wrapperType == wrapperType_Standalone)
        return;

    const auto bpm = hostBpm.load();

    if (bpm != 0.0)
    {
        stretchRatio = nativeBpm / bpm;
        bpmLabel.setText (juce::String (bpm), juce::dontSendNotification);
        loopLength = computeLoopLength (sampleSize[0], stretchRatio.load(), sampleRateRatio.load());
    }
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
