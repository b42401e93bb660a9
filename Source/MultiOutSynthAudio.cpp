// The audio callback.

#include "MultiOutSynth.h"

void MultiOutSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    buffer.clear();
    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    for (auto& synth : synths)
        synth.renderNextBlock (buffer, midiMessages, 0, numSamples);

    buffer.applyGain (parameters.level.load());
    midiMessages.clear();
}
