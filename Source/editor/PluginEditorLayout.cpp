// Construction and layout of the panel: every component's look, first value,
// bounds and initial visibility. What the controls do is in
// PluginEditorActions.cpp.

#include "editor/PluginEditor.h"

#include <BinaryData.h>

#include <map>
#include <tuple>

namespace
{
    // Decoded for each editor, not through JUCE's image cache: the cache
    // runs a timer that a plug-in host may end up destroying on a thread of
    // its own when it unloads us. The pictures are decoded in a few ms.
    juce::Image picture (const char* stem)
    {
        const auto name = juce::String ("resource_Images_") + stem + "_png";
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        jassert (data != nullptr);
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    juce::Font fontOf (panelLayout::Font font, double height)
    {
        switch (font)
        {
            case panelLayout::Font::kBea:    return OtherLookAndFeel::getBeaFont().withHeight ((float) height);
            case panelLayout::Font::kWacky:  return OtherLookAndFeel::getWackyFont().withHeight ((float) height);
            case panelLayout::Font::kPlain:  break;
        }

        return juce::Font ((float) height, juce::Font::plain);
    }

    juce::Rectangle<int> rectangleOf (const panelLayout::Bounds& b)
    {
        return { b.x, b.y, b.w, b.h };
    }

    // Every picture button: takes the picture's size until resized() places
    // it, scales its pictures keeping their proportions, shows the normal
    // picture on hover, no overlay colour, and reacts on its whole rectangle.
    void setPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& pressed)
    {
        const auto none = juce::Colours::transparentBlack;
        button.setImages (true, true, true,
                          normal, 1.0f, none,
                          normal, 1.0f, none,
                          pressed, 1.0f, none,
                          0.0f);
    }

    void setUpRotary (juce::Slider& knob, double min, double max, double value)
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setRange (min, max);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setColour (juce::Slider::thumbColourId, juce::Colours::lightgrey);
        knob.setValue (value, juce::sendNotificationAsync);
    }
}

//==============================================================================
NewProject2AudioProcessorEditor::NewProject2AudioProcessorEditor (MultiOutSynth& p)
    : juce::AudioProcessorEditor (&p),
      params (&p.parameters),
      processorRef (p)
{
    backgroundImage = picture ("vexorback");
    knobFaceImage = picture ("knobf");

    setSize (panelWidth, panelHeight);

    params->attachControls (levelKnob, highKnob, notchKnob, reverbKnob,
                            fxButtons[0], fxButtons[1], fxButtons[2], fxButtons[3],
                            hpfSwitch, lpfSwitch, revSwitch,
                            volumeFaders[0], volumeFaders[1], volumeFaders[2], volumeFaders[3],
                            volumeFaders[4], volumeFaders[5], volumeFaders[6], volumeFaders[7]);

    // Every range, style and value below goes on top of what the
    // attachments have just set.
    addAndMakeVisible (processorRef.keyboardComponent);

    setUpLevelKnob();
    setUpPictureButtons();
    setUpEngineComponents();
    setUpLabels();
    setUpSliders();
    setUpFxButtons();
    setUpMixerControls();
    assignClickHandlers();
    applyInitialVisibility();
    leaveKeyboardFocusToTheKeyboard (*this);

    // setImages() sized the picture buttons to their pictures; put every
    // component back at its place in the layout.
    resized();

    noAudioNotice.setButtonText ("No audio output: click here to choose one");
    noAudioNotice.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffb03a2e));
    noAudioNotice.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    noAudioNotice.setBounds (rectangleOf (panelLayout::kNoAudioNotice));
    noAudioNotice.setWantsKeyboardFocus (false);
    noAudioNotice.onClick = [this]
    {
        if (processorRef.openAudioSettings != nullptr)
            processorRef.openAudioSettings();
    };
    addChildComponent (noAudioNotice);

    // Transparent over the printed "BPM", which stays the caption.
    tapButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    tapButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    tapButton.setBounds (rectangleOf (panelLayout::kTapTempo));
    tapButton.setTooltip ("Tap here in time to set the tempo");
    tapButton.setWantsKeyboardFocus (true);
    tapButton.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (tapButton);

    processorRef.kitNameLabel.setLookAndFeel (&displayLook);

    for (size_t i = 0; i < processorRef.trackButtons.size(); ++i)
    {
        processorRef.trackButtons[i].setLookAndFeel (&displayLook);
        processorRef.keyButtons[i].setLookAndFeel (&displayLook);
    }

    processorRef.bpmLabel.setEditable (false, true, false);
    processorRef.bpmLabel.setTooltip ("The tempo playing; double-click to type one");

    setUpFinePictures();
    setUpAccessibility();
    setUpZoom();
    setUpTrackLights();
    setUpMidiLearn();
    setUpTrackSoundMenus();
}

//==============================================================================
void NewProject2AudioProcessorEditor::setUpLevelKnob()
{
    levelKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    levelKnob.setRange (0.0, 1.5, 0.01);
    levelKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    levelKnob.setValue (params->level.load(), juce::sendNotificationAsync);
    levelKnob.setLookAndFeel (&knobLookAndFeel);
    // From 0 to 1.5 in 120 pixels of vertical mouse movement.
    levelKnob.setMouseDragSensitivity (120);
    levelKnob.addListener (this);
    addAndMakeVisible (levelKnob);
}

void NewProject2AudioProcessorEditor::setUpPictureButtons()
{
    // Many buttons share a picture: each is decoded once.
    std::map<juce::String, juce::Image> decoded;
    const auto pictureNamed = [&decoded] (const char* stem)
    {
        auto& image = decoded[stem];

        if (! image.isValid())
            image = picture (stem);

        return image;
    };

    for (const auto& row : panelLayout::kPictureButtons)
    {
        auto& button = dynamic_cast<juce::ImageButton&> (componentFor (row.item));
        setPictures (button, pictureNamed (row.normal), pictureNamed (row.pressed));
        addAndMakeVisible (button);
    }

    for (auto* b : { &hpfSwitch, &lpfSwitch, &revSwitch })
        b->setClickingTogglesState (true);
}

void NewProject2AudioProcessorEditor::setUpEngineComponents()
{
    auto& engine = processorRef;

    // The engine keeps the tempo's and the catalogue labels' texts; the
    // editor only styles them (setUpLabels).
    for (auto* label : { &engine.bpmLabel, &engine.kitNameLabel, &engine.kitIdLabel, &engine.styleLabel })
        addAndMakeVisible (*label);

    for (size_t i = 0; i < engine.trackButtons.size(); ++i)
    {
        auto& track = engine.trackButtons[i];
        track.setButtonText (engine.instrumentNames[i]);
        track.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        track.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        addAndMakeVisible (track);

        auto& key = engine.keyButtons[i];
        key.setButtonText (engine.keyButtonLabel ((int) i));
        key.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (key);
    }
}

void NewProject2AudioProcessorEditor::setUpLabels()
{
    for (const auto& row : panelLayout::kTexts)
    {
        auto& label = dynamic_cast<juce::Label&> (componentFor (row.item, row.index));
        label.setFont (fontOf (row.font, row.height));
        label.setColour (juce::Label::textColourId, juce::Colour (row.colour));

        if (row.centred)
            label.setJustificationType (juce::Justification::centred);

        // The engine's readouts keep their texts and were added with the
        // engine's other components.
        if (! row.textFromEngine)
        {
            label.setText (row.text, juce::dontSendNotification);
            addAndMakeVisible (label);
        }
    }
}

void NewProject2AudioProcessorEditor::setUpSliders()
{
    setUpRotary (highKnob, 50.0, 22000.0, params->high.load());
    setUpRotary (notchKnob, 10.0, 10000.0, params->notch.load());
    setUpRotary (reverbKnob, 0.0, 0.3, params->rev.load());

    // The cutoffs are heard logarithmically: 1 kHz sits at the middle of the travel.
    highKnob.setSkewFactorFromMidPoint (1000.0);
    notchKnob.setSkewFactorFromMidPoint (1000.0);

    // What the knobs' pop-ups say while they are dragged.
    for (auto* cutoff : { &highKnob, &notchKnob })
        cutoff->textFromValueFunction = [] (double hz)
        {
            return hz < 1000.0 ? juce::String (juce::roundToInt (hz)) + " Hz" : juce::String (hz / 1000.0, 1) + " kHz";
        };

    reverbKnob.textFromValueFunction = [] (double amount) { return "Reverb " + juce::String (amount, 2); };
    levelKnob.textFromValueFunction = [] (double gain)
    {
        return gain <= 0.0 ? juce::String ("-inf dB")
                           : juce::String (juce::Decibels::gainToDecibels (gain), 1) + " dB";
    };

    for (auto* knob : { &highKnob, &notchKnob, &reverbKnob })
    {
        knob->addListener (this);
        addAndMakeVisible (*knob);
    }

    for (size_t i = 0; i < volumeFaders.size(); ++i)
    {
        auto& fader = volumeFaders[i];
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setRange (0.0, 1.0, 0.01);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setColour (juce::Slider::thumbColourId, juce::Colours::wheat);
        fader.setValue (params->vol[i].load(), juce::sendNotificationAsync);
        // The value (and, once the mixer page has set it, the instrument's
        // name) pops up inside the panel while the fader is dragged.
        fader.setPopupDisplayEnabled (true, false, this, 2000);
        fader.addListener (this);
        addAndMakeVisible (fader);
    }
}

void NewProject2AudioProcessorEditor::setUpFxButtons()
{
    const bool firstStates[] = { params->eff3.load(), params->eff4.load(), params->eff5.load(), params->eff6.load() };

    for (size_t i = 0; i < fxButtons.size(); ++i)
    {
        auto& button = fxButtons[i];
        button.setButtonText (juce::String ((int) i + 3));
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        button.setClickingTogglesState (true);
        button.addListener (this);
        button.setToggleState (firstStates[i], juce::sendNotification);
        addAndMakeVisible (button);
    }
}

void NewProject2AudioProcessorEditor::setUpMixerControls()
{
    // Each toggles its parameter through its attachment, which also gives it
    // the parameter's state now and whenever a host or a restore changes it.
    for (size_t i = 0; i < muteButtons.size(); ++i)
    {
        for (auto [button, text, row] : { std::tuple { &muteButtons[i], "M", PluginParameters::firstMuteRow + i },
                                          std::tuple { &soloButtons[i], "S", PluginParameters::firstSoloRow + i } })
        {
            button->setButtonText (text);
            button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
            button->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
            button->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
            button->setClickingTogglesState (true);
            params->attachButton (row, *button);
            addAndMakeVisible (*button);
        }
    }

    // The feel amount, in percent: the attachment gives it the parameter's
    // range and steps. A double-click goes back to the style's own feel.
    params->attachSlider (PluginParameters::feelRow, feelKnob);
    feelKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    feelKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    feelKnob.setColour (juce::Slider::thumbColourId, juce::Colours::lightgrey);
    feelKnob.setDoubleClickReturnValue (true, 100.0);
    feelKnob.setTextValueSuffix (" % feel");
    feelKnob.setPopupDisplayEnabled (true, false, &popupLayer, 2000);
    addAndMakeVisible (feelKnob);
}

void NewProject2AudioProcessorEditor::leaveKeyboardFocusToTheKeyboard (juce::Component& parent)
{
    // A click on a button or slider never takes the focus from the on-screen
    // keyboard (the computer keys would go quiet until a page button gave it
    // back). Tab still reaches every control, for keyboard-only use; the keys
    // play from there too (keyStateChanged).
    for (auto* child : parent.getChildren())
    {
        if (child == &processorRef.keyboardComponent)
            continue;

        const auto isControl = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr;
        child->setWantsKeyboardFocus (isControl && child != &noAudioNotice);
        child->setMouseClickGrabsKeyboardFocus (false);
        leaveKeyboardFocusToTheKeyboard (*child);
    }
}

void NewProject2AudioProcessorEditor::applyInitialVisibility()
{
    // The display page, with the tempo whatever the catalogue kind.
    showPageItems (panelLayout::kDisplay);

    // The keyboard row, the key map and the preview start off; LATCH, LOOP
    // and SYNC show what the engine is doing (a host reopens editors over a
    // playing engine all the time).
    for (const auto& row : panelLayout::kPictureButtons)
        componentFor (row.item).setVisible (row.visibleAtStart);

    showPair (latchOffLed, latchOnLed, processorRef.latchMode.load());
    showPair (loopOffLed, loopOnLed, processorRef.loopMode.load());
    showPair (syncOffLed, syncOnLed, processorRef.syncEnabled.load());

    const bool kitLoaded = Catalogue::playsAsKit (processorRef.kitNumber.load());
    kitsTab.setColour (juce::Label::textColourId, kitLoaded ? juce::Colours::white : juce::Colours::black);
    loopsTab.setColour (juce::Label::textColourId, kitLoaded ? juce::Colours::black : juce::Colours::white);
}

//==============================================================================
void NewProject2AudioProcessorEditor::paint (juce::Graphics& g)
{
    // Drawn in panel units, like the components (PluginEditorZoom.cpp).
    if (zoomPercent != 100)
        g.addTransform (juce::AffineTransform::scale ((float) zoomPercent / 100.0f));

    // Where a unit covers more than one screen pixel, the pictures drawn at
    // twice the resolution fill the same places.
    const bool sharp = SharpPictures::wantsTwins (g);
    const auto background = sharpPictures.twinOf (backgroundImage), knobFace = sharpPictures.twinOf (knobFaceImage);

    // The background picture is 1001 pixels wide and drawn 1000 wide into the
    // 997-pixel panel: its last columns never show.
    if (sharp && background.isValid())
        g.drawImage (background, 0, 0, 1000, 159, 0, 0, 2000, 318);
    else
        g.drawImage (backgroundImage, 0, 0, 1000, 159, 0, 0, 1000, 159);

    // The knob's face, under the turning cap that knobLookAndFeel draws; both
    // are centred on (685, 65).
    using namespace panelLayout;

    if (sharp && knobFace.isValid())
        g.drawImage (knobFace, kKnobFaceX, kKnobFaceY, kKnobFaceSize, kKnobFaceSize, 0, 0, 2 * kKnobFaceSize, 2 * kKnobFaceSize);
    else
        g.drawImage (knobFaceImage, kKnobFaceX, kKnobFaceY, kKnobFaceSize, kKnobFaceSize, 0, 0, kKnobFaceSize, kKnobFaceSize);
}

void NewProject2AudioProcessorEditor::resized()
{
    // Absolute layout: nothing depends on the panel's size. When the panel
    // grows to 230 pixels only the keyboard's row comes into view.
    for (const auto& row : panelLayout::kPictureButtons)
        componentFor (row.item).setBounds (rectangleOf (row.bounds));

    for (const auto& row : panelLayout::kTexts)
        componentFor (row.item, row.index).setBounds (rectangleOf (row.bounds));

    for (const auto& row : panelLayout::kControls)
        componentFor (row.item, row.index).setBounds (rectangleOf (row.bounds));

    levelKnob.setBounds (rectangleOf (panelLayout::kLevelKnob));
    processorRef.keyboardComponent.setBounds (rectangleOf (panelLayout::kKeyboardRow));

   #if JUCE_WINDOWS
    // The Windows build has always set the entry's name two pixels lower.
    processorRef.kitNameLabel.setTopLeftPosition (processorRef.kitNameLabel.getPosition().translated (0, 2));
   #endif
}

juce::Component& NewProject2AudioProcessorEditor::componentFor (panelLayout::Item item, int index)
{
    using panelLayout::Item;
    auto& engine = processorRef;
    const auto i = (size_t) index;

    switch (item)
    {
        case Item::loopMenu:            return loopMenuButton;
        case Item::kitMenu:             return kitMenuButton;
        case Item::kitsPage:            return kitsPageButton;
        case Item::loopsPage:           return loopsPageButton;
        case Item::filterPage:          return filterPageButton;
        case Item::reverbPage:          return reverbPageButton;
        case Item::mixerPage:           return mixerPageButton;
        case Item::displayPage:         return displayPageButton;
        case Item::kitsUp:              return kitsUpButton;
        case Item::kitsDown:            return kitsDownButton;
        case Item::play:                return playButton;
        case Item::playing:             return playingButton;
        case Item::stop:                return stopButton;
        case Item::keyboardOff:         return keyboardOffLed;
        case Item::keyboardOn:          return keyboardOnLed;
        case Item::keymapOff:           return keymapOffLed;
        case Item::keymapOn:            return keymapOnLed;
        case Item::latchOff:            return latchOffLed;
        case Item::latchOn:             return latchOnLed;
        case Item::loopOff:             return loopOffLed;
        case Item::loopOn:              return loopOnLed;
        case Item::hpf:                 return hpfSwitch;
        case Item::lpf:                 return lpfSwitch;
        case Item::rev:                 return revSwitch;
        case Item::bpmUp:               return bpmUpButton;
        case Item::bpmDown:             return bpmDownButton;
        case Item::syncOff:             return syncOffLed;
        case Item::syncOn:              return syncOnLed;

        case Item::loopPreviewCaption:  return loopPreviewCaption;
        case Item::bpmStepCaption:      return bpmStepCaption;
        case Item::syncCaption:         return syncCaption;
        case Item::keyboardCaption:     return keyboardCaption;
        case Item::keymapCaption:       return keymapCaption;
        case Item::latchCaption:        return latchCaption;
        case Item::loopCaption:         return loopCaption;
        case Item::highpassCaption:     return highpassCaption;
        case Item::lowpassCaption:      return lowpassCaption;
        case Item::reverbCaption:       return reverbCaption;
        case Item::kitsTab:             return kitsTab;
        case Item::loopsTab:            return loopsTab;
        case Item::filterTab:           return filterTab;
        case Item::reverbTab:           return reverbTab;
        case Item::mixerTab:            return mixerTab;
        case Item::displayTab:          return displayTab;
        case Item::drumCaption:         return drumCaption;
        case Item::styleCaption:        return styleCaption;
        case Item::bpmCaption:          return bpmCaption;
        case Item::tracksCaption:       return tracksCaption;
        case Item::highKnobCaption:     return highKnobCaption;
        case Item::notchKnobCaption:    return notchKnobCaption;
        case Item::tempo:               return engine.bpmLabel;
        case Item::kitName:             return engine.kitNameLabel;
        case Item::kitId:               return engine.kitIdLabel;
        case Item::style:               return engine.styleLabel;
        case Item::trackNumber:         return trackNumberLabels.at (i);
        case Item::feelCaption:         return feelCaption;

        case Item::highKnob:            return highKnob;
        case Item::notchKnob:           return notchKnob;
        case Item::reverbKnob:          return reverbKnob;
        case Item::fader:               return volumeFaders.at (i);
        case Item::fxButton:            return fxButtons.at (i);
        case Item::trackButton:         return engine.trackButtons.at (i);
        case Item::keyButton:           return engine.keyButtons.at (i);
        case Item::muteButton:          return muteButtons.at (i);
        case Item::soloButton:          return soloButtons.at (i);
        case Item::feelKnob:            return feelKnob;
    }

    jassertfalse;
    return *this;
}
