// Look and feel of the master knob and the embedded fonts.

#include "editor/OtherLookAndFeel.h"

#include "editor/SharpPictures.h"

#include <BinaryData.h>
#include <Pictures2x.h>

namespace
{
    /** The two embedded faces, built once on first use and shared by every
        caller.

        They are not plain function-local statics: a static font would keep
        its typeface, and the glyphs that drawing has cached in it, alive
        until the C++ runtime destroys statics, after JUCE's leak counters
        have already reported those glyphs as leaked (every debug run would
        end with a leak report). As a DeletedAtShutdown singleton the fonts
        are released when JUCE shuts down, before that check; getInstance()
        is guarded, so exactly one thread builds them. */
    class EmbeddedFonts : private juce::DeletedAtShutdown
    {
    public:
        EmbeddedFonts() = default;
        ~EmbeddedFonts() override { clearSingletonInstance(); }

        const juce::Font beaty { juce::Typeface::createSystemTypefaceFor (
            BinaryData::resource_Images_orbitronmedium_ttf, (size_t) BinaryData::resource_Images_orbitronmedium_ttfSize) };

        const juce::Font wacky { juce::Typeface::createSystemTypefaceFor (
            BinaryData::resource_Images_arcade_ttf, (size_t) BinaryData::resource_Images_arcade_ttfSize) };

        JUCE_DECLARE_SINGLETON (EmbeddedFonts, false)
        JUCE_DECLARE_NON_COPYABLE (EmbeddedFonts)
    };

    JUCE_IMPLEMENT_SINGLETON (EmbeddedFonts)
}

OtherLookAndFeel::OtherLookAndFeel()
    : cap (juce::ImageFileFormat::loadFrom (BinaryData::resource_Images_knobb_png,
                                           (size_t) BinaryData::resource_Images_knobb_pngSize)),
      fineCap (juce::ImageFileFormat::loadFrom (Pictures2x::knobb_png, (size_t) Pictures2x::knobb_pngSize))
{
}

juce::Font OtherLookAndFeel::getBeaFont()
{
    return EmbeddedFonts::getInstance()->beaty;
}

juce::Font OtherLookAndFeel::getWackyFont()
{
    return EmbeddedFonts::getInstance()->wacky;
}

void OtherLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider&)
{
    // The cap picture is 60 x 60 and always drawn at the slider's own origin
    // at its natural size: the editor paints the knob's face beneath it so
    // that both share one centre, whatever the slider's bounds.
    constexpr float capCentre = 30.0f;

    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    const auto turn = juce::AffineTransform::rotation (angle, capCentre, capCentre);

    if (SharpPictures::wantsTwins (g) && fineCap.isValid())
        g.drawImageTransformed (fineCap, juce::AffineTransform::scale (0.5f).followedBy (turn), false);
    else
        g.drawImageTransformed (cap, turn, false);
}
