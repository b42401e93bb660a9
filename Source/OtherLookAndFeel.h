#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look and feel of the master knob, and the two embedded typefaces. */
class OtherLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OtherLookAndFeel() = default;
    ~OtherLookAndFeel() override = default;
};
