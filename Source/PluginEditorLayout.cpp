// Construction and layout of the panel.

#include "PluginEditor.h"

NewProject2AudioProcessorEditor::NewProject2AudioProcessorEditor (MultiOutSynth& p)
    : juce::AudioProcessorEditor (&p), processorRef (p)
{
    setSize (997, 159);
}

void NewProject2AudioProcessorEditor::paint (juce::Graphics&) {}

void NewProject2AudioProcessorEditor::resized() {}
