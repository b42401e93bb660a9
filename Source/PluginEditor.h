#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MultiOutSynth.h"
#include "OtherLookAndFeel.h"

//==============================================================================
/** The program's panel: a fixed 997 x 159 layout (230 with the keyboard). */
class NewProject2AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit NewProject2AudioProcessorEditor (MultiOutSynth&);
    ~NewProject2AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    MultiOutSynth& processorRef;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProject2AudioProcessorEditor)
};
