// Pictures drawn from their twins at twice the resolution where the screen
// shows more pixels than the panel has units.

#include "editor/SharpPictures.h"

void SharpPictures::addTwin (const juce::Image& picture, const juce::Image& twin)
{
    if (! twinOf (picture).isValid())
        twins.emplace_back (picture, twin);
}

juce::Image SharpPictures::twinOf (const juce::Image& picture) const
{
    // juce::Image compares by its pixel data, which every copy shares.
    for (auto& [original, twin] : twins)
        if (original == picture)
            return twin;

    return {};
}

bool SharpPictures::wantsTwins (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f;
}

void SharpPictures::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                     const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    if (image != nullptr && wantsTwins (g))
    {
        // The base fits whatever picture it is given into the rectangle the
        // button worked out from its own picture, so the twin fills exactly
        // the same place.
        auto twin = twinOf (*image);

        if (twin.isValid())
        {
            juce::LookAndFeel_V4::drawImageButton (g, &twin, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
            return;
        }
    }

    juce::LookAndFeel_V4::drawImageButton (g, image, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}
