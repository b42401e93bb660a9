#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Look and feel of the master volume knob, plus the two embedded typefaces
    that the panel's labels use.

    Only the master knob uses this look and feel: it draws the knob's cap
    picture turned to the knob's value, and nothing else. Every other drawing
    operation, and the colour scheme, is LookAndFeel_V4's.

    The fonts are class-wide: each is built once, on first use, from the
    embedded TrueType bytes, and lives until JUCE shuts down. Callers derive
    the height they need with withHeight(); every derived font shares the one
    typeface.
*/
class OtherLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OtherLookAndFeel();
    ~OtherLookAndFeel() override = default;

    /** The small caption face (tabs, "Drum:", "Style:", the catalogue labels). */
    static juce::Font getBeaFont();

    /** The display face of the catalogue entry's name. */
    static juce::Font getWackyFont();

    /** Draws the knob's cap picture at the slider's origin, turned about its
        centre (30, 30) from the start angle by the slider's position. Where a
        unit of the panel covers more than one screen pixel (zoom, a host's
        scale, a high-resolution display) the cap drawn at twice the
        resolution takes its place, at the same size. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

private:
    // Decoded once per look and feel rather than through JUCE's image cache:
    // the cache runs a timer that a plug-in host may end up destroying on a
    // thread of its own when it unloads us.
    const juce::Image cap, fineCap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OtherLookAndFeel)
};
