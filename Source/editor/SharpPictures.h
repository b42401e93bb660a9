#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/** Keeps the panel's pictures sharp when a unit of the panel covers more than
    one screen pixel: at the editor's zoom, under a host's scale factor, on a
    high-resolution display.

    Every picture can have a twin drawn at twice its resolution. As the look
    and feel of the picture buttons it is LookAndFeel_V4 in every respect,
    except that where a picture lands on more than one pixel per unit its twin
    is drawn in its place, into the same rectangle. At one pixel per unit
    nothing changes.
*/
class SharpPictures : public juce::LookAndFeel_V4
{
public:
    SharpPictures() = default;

    /** Registers twin, drawn at twice the resolution, for picture (the same
        image data, however many copies of the juce::Image share it). */
    void addTwin (const juce::Image& picture, const juce::Image& twin);

    /** The twin of picture, or an invalid image if it has none. */
    juce::Image twinOf (const juce::Image& picture) const;

    /** True when pictures drawn through g land on more than one screen pixel
        per unit, so that a twin shows more than its picture would. */
    static bool wantsTwins (juce::Graphics& g);

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

private:
    std::vector<std::pair<juce::Image, juce::Image>> twins;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharpPictures)
};
