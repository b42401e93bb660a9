// Zoom: the whole panel, keyboard row included, enlarged as one picture.
//
// The editor's own size grows with the zoom, and every component it holds is
// drawn through the same scale transform, so the layout keeps its panel
// coordinates. The editor's own transform is left alone: that one belongs to
// the host, which sets it through setScaleFactor() on high-resolution
// screens; both scales then multiply. Pictures come in two resolutions and
// the sharper one is drawn wherever a panel unit covers more than one screen
// pixel; text is drawn from the fonts' outlines at any scale.

#include "editor/PluginEditor.h"

#include <optional>

#include <BinaryData.h>
#include <Pictures2x.h>

#include <cstring>

namespace
{
    juce::Image decoded (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    #define RITMOLUX_FINE_PICTURE(name) decoded (Pictures2x::name##_png, Pictures2x::name##_pngSize)
    #define RITMOLUX_PICTURE(name) decoded (BinaryData::resource_Images_##name##_png, BinaryData::resource_Images_##name##_pngSize)

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;

        return true;
    }

    int scaled (int units, int percent)
    {
        return (units * percent + 50) / 100;
    }
}

//==============================================================================
void NewProject2AudioProcessorEditor::setUpZoom()
{
    // The faders' value pop-ups go on a layer of their own, which is zoomed
    // like the rest and lets every click through to the panel.
    popupLayer.setInterceptsMouseClicks (false, false);
    popupLayer.setWantsKeyboardFocus (false);
    popupLayer.setAccessible (false);
    popupLayer.setAlwaysOnTop (true);
    popupLayer.setBounds (0, 0, panelWidth, panelHeightWithKeyboard);
    addAndMakeVisible (popupLayer);

    for (auto& fader : volumeFaders)
        fader.setPopupDisplayEnabled (true, false, &popupLayer, 2000);

    // The knobs show their values while dragged, as the faders do.
    for (auto* knob : { &levelKnob, &highKnob, &notchKnob, &reverbKnob })
        knob->setPopupDisplayEnabled (true, false, &popupLayer, 2000);

    setZoomPercent ((int) processorRef.editorZoom.getValue());
}

void NewProject2AudioProcessorEditor::setUpFinePictures()
{
    const std::pair<juce::Image, juce::Image> pictures[] = {
        { backgroundImage, RITMOLUX_FINE_PICTURE (vexorback) },
        { knobFaceImage, RITMOLUX_FINE_PICTURE (knobf) },
    };

    for (auto& [picture, twin] : pictures)
        sharpPictures.addTwin (picture, twin);

    // The buttons' pictures were decoded in PluginEditorLayout.cpp; each is
    // matched here, by its pixels, with the skin picture it came from, whose
    // twin then stands in for it.
    struct Skin { juce::Image picture, twin; };

    const Skin skin[] = {
        { RITMOLUX_PICTURE (butup), RITMOLUX_FINE_PICTURE (butup) },          { RITMOLUX_PICTURE (butdown), RITMOLUX_FINE_PICTURE (butdown) },
        { RITMOLUX_PICTURE (ledoff), RITMOLUX_FINE_PICTURE (ledoff) },        { RITMOLUX_PICTURE (ledon), RITMOLUX_FINE_PICTURE (ledon) },
        { RITMOLUX_PICTURE (ledofon), RITMOLUX_FINE_PICTURE (ledofon) },      { RITMOLUX_PICTURE (ledonon), RITMOLUX_FINE_PICTURE (ledonon) },
        { RITMOLUX_PICTURE (stopb), RITMOLUX_FINE_PICTURE (stopb) },          { RITMOLUX_PICTURE (stopbd), RITMOLUX_FINE_PICTURE (stopbd) },
        { RITMOLUX_PICTURE (playboff), RITMOLUX_FINE_PICTURE (playboff) },    { RITMOLUX_PICTURE (playboffd), RITMOLUX_FINE_PICTURE (playboffd) },
        { RITMOLUX_PICTURE (playbon), RITMOLUX_FINE_PICTURE (playbon) },      { RITMOLUX_PICTURE (playbond), RITMOLUX_FINE_PICTURE (playbond) },
        { RITMOLUX_PICTURE (butof), RITMOLUX_FINE_PICTURE (butof) },          { RITMOLUX_PICTURE (buton), RITMOLUX_FINE_PICTURE (buton) },
        { RITMOLUX_PICTURE (butonc), RITMOLUX_FINE_PICTURE (butonc) },        { RITMOLUX_PICTURE (butonb), RITMOLUX_FINE_PICTURE (butonb) },
    };

    for (auto* child : getChildren())
    {
        auto* button = dynamic_cast<juce::ImageButton*> (child);

        if (button == nullptr)
            continue;

        for (const auto& shown : { button->getNormalImage(), button->getDownImage() })
            for (const auto& s : skin)
                if (samePixels (shown, s.picture))
                    sharpPictures.addTwin (shown, s.twin);

        button->setLookAndFeel (&sharpPictures);
    }
}

//==============================================================================
bool NewProject2AudioProcessorEditor::zoomFits (int percent, int panelUnitsHigh, juce::Rectangle<int> screenArea) noexcept
{
    // The window's frame takes a little room of its own.
    constexpr int frameAllowance = 40;
    return panelWidth * percent / 100 <= screenArea.getWidth()
        && panelUnitsHigh * percent / 100 + frameAllowance <= screenArea.getHeight();
}

juce::PopupMenu NewProject2AudioProcessorEditor::createZoomMenu() const
{
    // A size larger than the screen the panel is on would put part of it
    // out of reach: such sizes are offered greyed out (100 % always fits
    // where the panel fits at all).
    std::optional<juce::Rectangle<int>> screen;

    if (isShowing())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            screen = display->userArea;

    juce::PopupMenu menu;

    for (auto percent : MultiOutSynth::editorZoomSteps)
    {
        const auto fits = percent == 100 || ! screen.has_value() || zoomFits (percent, panelUnitsHigh, *screen);
        menu.addItem (percent, juce::String (percent) + " %", fits, percent == zoomPercent);
    }

    return menu;
}

juce::PopupMenu NewProject2AudioProcessorEditor::createQuantiseMenu() const
{
    using Quantise = MultiOutSynth::Quantise;
    const auto current = (Quantise) processorRef.quantise.load();
    juce::PopupMenu menu;

    for (const auto& [choice, text] : { std::pair { Quantise::off,  "At once" },
                                        std::pair { Quantise::beat, "On the next beat" },
                                        std::pair { Quantise::bar,  "On the next bar" } })
        menu.addItem (quantiseMenuIdBase + (int) choice, text, true, choice == current);

    return menu;
}

juce::PopupMenu NewProject2AudioProcessorEditor::createPanelMenu() const
{
    juce::PopupMenu menu;

    const auto addSection = [&menu] (const juce::String& header, const juce::PopupMenu& items)
    {
        menu.addSectionHeader (header);

        for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
            menu.addItem (it.getItem());
    };

    addSection ("Zoom", createZoomMenu());
    addSection ("Latched loops start and stop, STOP stops", createQuantiseMenu());
    addSection ("Take the groove into a DAW", createExportMenu());
    return menu;
}

void NewProject2AudioProcessorEditor::showZoomMenu()
{
    juce::Component::SafePointer<NewProject2AudioProcessorEditor> safeThis (this);

    // Aimed at the zoomed layer, so that the menu itself is drawn at the
    // panel's scale.
    createPanelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&popupLayer).withMousePosition(),
                                     [safeThis] (int chosenId)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->applyPanelMenuChoice (chosenId);
                                     });
}

void NewProject2AudioProcessorEditor::applyPanelMenuChoice (int chosenId)
{
    if (const auto request = exportRequestFor (chosenId))
    {
        showExportChooser (*request);
        return;
    }

    const auto quantise = chosenId - quantiseMenuIdBase;

    if (MultiOutSynth::isQuantiseChoice (quantise))
    {
        processorRef.quantise = quantise;
        showQuantiseTooltips();
        return;
    }

    applyZoomChoice (chosenId);
}

void NewProject2AudioProcessorEditor::applyZoomChoice (int chosenId)
{
    if (! MultiOutSynth::isEditorZoomStep (chosenId))
        return;

    setZoomPercent (chosenId);
    processorRef.editorZoom = chosenId;
}

void NewProject2AudioProcessorEditor::backgroundMouseDown (const juce::MouseEvent& e)
{
    // The background is the editor itself and the texts printed on it;
    // buttons, knobs, faders and the keyboard keep their own right-clicks.
    const bool onBackground = e.eventComponent == this || dynamic_cast<juce::Label*> (e.eventComponent) != nullptr;

    if (e.mods.isPopupMenu() && onBackground)
        showZoomMenu();
}

void NewProject2AudioProcessorEditor::setZoomPercent (int percent)
{
    if (! MultiOutSynth::isEditorZoomStep (percent))
        percent = 100;

    zoomPercent = percent;

    const auto transform = percent == 100 ? juce::AffineTransform()
                                          : juce::AffineTransform::scale ((float) percent / 100.0f);

    for (auto* child : getChildren())
        child->setTransform (transform);

    setPanelHeight (panelUnitsHigh);
    repaint();
}

void NewProject2AudioProcessorEditor::setPanelHeight (int height)
{
    panelUnitsHigh = height;
    setSize (scaled (panelWidth, zoomPercent), scaled (height, zoomPercent));
}
