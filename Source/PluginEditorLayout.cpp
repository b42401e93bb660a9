// Construction and layout of the panel: every component's look, first value,
// bounds and initial visibility. What the controls do is in
// PluginEditorActions.cpp.

#include "PluginEditor.h"

#include <BinaryData.h>

namespace
{
    // Decoded for each editor, not through JUCE's image cache: the cache
    // runs a timer that a plug-in host may end up destroying on a thread of
    // its own when it unloads us. The pictures are decoded in a few ms.
    juce::Image picture (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    #define RITMOLUX_PICTURE(name) picture (BinaryData::resource_Images_##name##_png, BinaryData::resource_Images_##name##_pngSize)

    juce::Font plainFont (float height)   { return juce::Font (height, juce::Font::plain); }
    juce::Font beaFont (float height)     { return OtherLookAndFeel::getBeaFont().withHeight (height); }
    juce::Font wackyFont (float height)   { return OtherLookAndFeel::getWackyFont().withHeight (height); }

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

    void setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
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
    backgroundImage = RITMOLUX_PICTURE (vexorback);
    knobFaceImage = RITMOLUX_PICTURE (knobf);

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
    assignClickHandlers();
    applyInitialVisibility();
    leaveKeyboardFocusToTheKeyboard (*this);

    // setImages() sized the picture buttons to their pictures; put every
    // component back at its place in the layout.
    resized();

    setUpFinePictures();
    setUpAccessibility();
    setUpZoom();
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
    const auto butup = RITMOLUX_PICTURE (butup),       butdown = RITMOLUX_PICTURE (butdown);
    const auto ledoff = RITMOLUX_PICTURE (ledoff),     ledon = RITMOLUX_PICTURE (ledon);
    const auto ledofon = RITMOLUX_PICTURE (ledofon),   ledonon = RITMOLUX_PICTURE (ledonon);
    const auto stopb = RITMOLUX_PICTURE (stopb),       stopbd = RITMOLUX_PICTURE (stopbd);
    const auto playboff = RITMOLUX_PICTURE (playboff), playboffd = RITMOLUX_PICTURE (playboffd);
    const auto playbon = RITMOLUX_PICTURE (playbon),   playbond = RITMOLUX_PICTURE (playbond);
    const auto butof = RITMOLUX_PICTURE (butof),       buton = RITMOLUX_PICTURE (buton);
    const auto butonc = RITMOLUX_PICTURE (butonc),     butonb = RITMOLUX_PICTURE (butonb);

    for (auto* b : { &loopMenuButton, &kitMenuButton, &kitsPageButton, &loopsPageButton, &filterPageButton,
                     &reverbPageButton, &mixerPageButton, &displayPageButton, &kitsUpButton, &kitsDownButton,
                     &bpmUpButton, &bpmDownButton })
        setPictures (*b, butup, butdown);

    setPictures (playButton, playboff, playboffd);
    setPictures (playingButton, playbon, playbond);
    setPictures (stopButton, stopb, stopbd);

    // The Off LEDs of KEYBOARD and KEYMAP press to the dark "off, pressed"
    // picture; those of LATCH, LOOP and SYNC light up while pressed.
    setPictures (keyboardOffLed, ledoff, ledofon);
    setPictures (keymapOffLed, ledoff, ledofon);

    for (auto* b : { &latchOffLed, &loopOffLed, &syncOffLed })
        setPictures (*b, ledoff, ledonon);

    for (auto* b : { &keyboardOnLed, &keymapOnLed, &latchOnLed, &loopOnLed, &syncOnLed })
        setPictures (*b, ledon, ledonon);

    // The three effect switches toggle, and show their lit picture while on.
    setPictures (hpfSwitch, butof, buton);
    setPictures (lpfSwitch, butof, butonc);
    setPictures (revSwitch, butof, butonb);

    for (auto* b : { &hpfSwitch, &lpfSwitch, &revSwitch })
        b->setClickingTogglesState (true);

    for (auto* b : { &loopMenuButton, &kitMenuButton, &kitsPageButton, &loopsPageButton, &filterPageButton,
                     &reverbPageButton, &mixerPageButton, &displayPageButton, &kitsUpButton, &kitsDownButton,
                     &playButton, &playingButton, &stopButton, &keyboardOffLed, &keyboardOnLed, &keymapOffLed,
                     &keymapOnLed, &latchOffLed, &latchOnLed, &loopOffLed, &loopOnLed, &hpfSwitch, &lpfSwitch,
                     &revSwitch, &bpmUpButton, &bpmDownButton, &syncOffLed, &syncOnLed })
        addAndMakeVisible (*b);
}

void NewProject2AudioProcessorEditor::setUpEngineComponents()
{
    auto& engine = processorRef;

    // The engine keeps the tempo's text; the editor only styles the label.
    setUpLabel (engine.bpmLabel, engine.bpmLabel.getText(), plainFont (10.0f), juce::Colours::white);

    // The engine writes the catalogue labels' texts; the editor only styles them.
    engine.kitNameLabel.setFont (wackyFont (30.0f));
    engine.kitNameLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    engine.kitIdLabel.setFont (beaFont (10.0f));
    engine.kitIdLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    engine.styleLabel.setFont (beaFont (10.0f));
    engine.styleLabel.setColour (juce::Label::textColourId, juce::Colours::white);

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
        key.setButtonText (engine.keyButtonText[i]);
        key.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (key);
    }
}

void NewProject2AudioProcessorEditor::setUpLabels()
{
    const auto black = juce::Colours::black, white = juce::Colours::white;

    setUpLabel (loopPreviewCaption, "LOOP PREVIEW", plainFont (10.0f), black);
    setUpLabel (bpmStepCaption, "+   BPM   -", plainFont (11.0f), black);
    setUpLabel (syncCaption, "SYNC", plainFont (10.0f), black);
    setUpLabel (keyboardCaption, "KEYBOARD", plainFont (10.0f), black);
    setUpLabel (keymapCaption, "KEYMAP", plainFont (10.0f), black);
    setUpLabel (latchCaption, "LATCH", plainFont (10.0f), black);
    setUpLabel (loopCaption, "LOOP", plainFont (10.0f), black);
    setUpLabel (highpassCaption, "HIGHPASS", plainFont (10.0f), juce::Colours::lime);
    setUpLabel (lowpassCaption, "LOWPASS", plainFont (10.0f), white);
    setUpLabel (reverbCaption, "REVERB", plainFont (10.0f), juce::Colours::aqua);

    setUpLabel (kitsTab, "KITS", beaFont (8.0f), black);
    setUpLabel (loopsTab, "LOOPS", beaFont (8.0f), black);
    setUpLabel (filterTab, "FILTER", beaFont (8.0f), black);
    setUpLabel (reverbTab, "REVERB", beaFont (8.0f), black);
    setUpLabel (mixerTab, "MIXER", beaFont (8.0f), black);
    setUpLabel (displayTab, "DISPLAY", beaFont (8.0f), black);

    setUpLabel (drumCaption, "Drum:", beaFont (10.0f), black);
    setUpLabel (styleCaption, "Style:", beaFont (10.0f), black);
    styleCaption.setJustificationType (juce::Justification::centred);
    setUpLabel (bpmCaption, "bpm", beaFont (9.0f), black);
    setUpLabel (tracksCaption, "Tracks", plainFont (10.0f), black);
    setUpLabel (highKnobCaption, "highpass", plainFont (10.0f), white);
    setUpLabel (notchKnobCaption, "lowpass", plainFont (10.0f), white);

    for (auto* label : { &loopPreviewCaption, &bpmStepCaption, &syncCaption, &keyboardCaption, &keymapCaption,
                         &latchCaption, &loopCaption, &highpassCaption, &lowpassCaption, &reverbCaption,
                         &kitsTab, &loopsTab, &filterTab, &reverbTab, &mixerTab, &displayTab,
                         &drumCaption, &styleCaption, &bpmCaption, &tracksCaption, &highKnobCaption,
                         &notchKnobCaption })
        addAndMakeVisible (*label);

    for (size_t i = 0; i < trackNumberLabels.size(); ++i)
    {
        setUpLabel (trackNumberLabels[i], juce::String ((int) i + 1), plainFont (8.0f), white);
        addAndMakeVisible (trackNumberLabels[i]);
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

void NewProject2AudioProcessorEditor::leaveKeyboardFocusToTheKeyboard (juce::Component& parent)
{
    // A click on a button or slider would otherwise take the focus, and the
    // computer keyboard would stop playing until a page button gave it back.
    for (auto* child : parent.getChildren())
    {
        if (child == &processorRef.keyboardComponent)
            continue;

        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
        leaveKeyboardFocusToTheKeyboard (*child);
    }
}

void NewProject2AudioProcessorEditor::applyInitialVisibility()
{
    // The display page, with the tempo whatever the catalogue kind; every
    // other page hidden.
    for (auto* c : std::initializer_list<juce::Component*> { &highKnob, &notchKnob, &reverbKnob, &tracksCaption,
                     &highKnobCaption, &notchKnobCaption })
        c->setVisible (false);

    for (auto& fader : volumeFaders)      fader.setVisible (false);
    for (auto& label : trackNumberLabels) label.setVisible (false);
    for (auto& button : fxButtons)        button.setVisible (false);

    for (size_t i = 0; i < processorRef.trackButtons.size(); ++i)
    {
        processorRef.trackButtons[i].setVisible (false);
        processorRef.keyButtons[i].setVisible (false);
    }

    // The keyboard row, the key map and the preview start off; LATCH, LOOP
    // and SYNC show what the engine is doing (a host reopens editors over a
    // playing engine all the time).
    for (auto* on : { &playingButton, &keyboardOnLed, &keymapOnLed })
        on->setVisible (false);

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
    if (sharp && knobFace.isValid())
        g.drawImage (knobFace, 656, 36, 58, 58, 0, 0, 116, 116);
    else
        g.drawImage (knobFaceImage, 656, 36, 58, 58, 0, 0, 58, 58);
}

void NewProject2AudioProcessorEditor::resized()
{
    // Absolute layout: nothing depends on the panel's size. When the panel
    // grows to 230 pixels only the keyboard's row comes into view.
    levelKnob.setBounds (655, 35, 61, 61);
    highKnob.setBounds (430, 35, 60, 60);
    notchKnob.setBounds (485, 35, 60, 60);
    reverbKnob.setBounds (450, 37, 65, 65);

    for (int i = 0; i < (int) volumeFaders.size(); ++i)
    {
        volumeFaders[(size_t) i].setBounds (248 + 30 * i, 40, 15, 60);
        trackNumberLabels[(size_t) i].setBounds (238 + 30 * i, 80, 70, 20);
    }

    for (int i = 0; i < (int) fxButtons.size(); ++i)
        fxButtons[(size_t) i].setBounds (200 + 60 * i, 60, 24, 20);

    loopPreviewCaption.setBounds (652, 114, 70, 20);
    bpmStepCaption.setBounds (803, 114, 80, 20);
    syncCaption.setBounds (897, 114, 70, 20);
    keyboardCaption.setBounds (754, 5, 70, 20);
    keymapCaption.setBounds (812, 5, 70, 20);
    latchCaption.setBounds (867, 5, 70, 20);
    loopCaption.setBounds (921, 5, 70, 20);
    highpassCaption.setBounds (781, 70, 70, 20);
    lowpassCaption.setBounds (835, 70, 70, 20);
    reverbCaption.setBounds (892, 70, 70, 20);

    kitsTab.setBounds (178, 96, 50, 20);
    loopsTab.setBounds (237, 96, 50, 20);
    filterTab.setBounds (303, 96, 50, 20);
    reverbTab.setBounds (365, 96, 50, 20);
    mixerTab.setBounds (436, 96, 50, 20);
    displayTab.setBounds (496, 96, 50, 20);

    drumCaption.setBounds (183, 46, 50, 20);
    styleCaption.setBounds (154, 75, 100, 20);
    bpmCaption.setBounds (497, 38, 40, 22);
    tracksCaption.setBounds (284, 40, 70, 20);
    highKnobCaption.setBounds (437, 82, 70, 20);
    notchKnobCaption.setBounds (495, 82, 70, 20);

    auto& engine = processorRef;
    engine.bpmLabel.setBounds (522, 37, 40, 22);
   #if JUCE_WINDOWS
    engine.kitNameLabel.setBounds (290, 48, 250, 60);   // the Windows build has always set it two pixels lower
   #else
    engine.kitNameLabel.setBounds (290, 46, 250, 60);
   #endif
    engine.kitIdLabel.setBounds (223, 46, 100, 20);
    engine.styleLabel.setBounds (223, 75, 100, 20);
    engine.keyboardComponent.setBounds (220, 159, 560, 70);

    for (int i = 0; i < (int) engine.trackButtons.size(); ++i)
    {
        engine.trackButtons[(size_t) i].setBounds (173 + 46 * i, 70, 45, 20);
        engine.keyButtons[(size_t) i].setBounds (180 + 46 * i, 46, 30, 20);
    }

    loopMenuButton.setBounds (34, 55, 40, 22);
    kitMenuButton.setBounds (34, 88, 40, 22);
    kitsPageButton.setBounds (174, 131, 40, 22);
    loopsPageButton.setBounds (240, 131, 40, 22);
    filterPageButton.setBounds (305, 131, 40, 22);
    reverbPageButton.setBounds (371, 131, 40, 22);
    mixerPageButton.setBounds (436, 131, 40, 22);
    displayPageButton.setBounds (502, 131, 40, 22);
    kitsUpButton.setBounds (561, 56, 40, 22);
    kitsDownButton.setBounds (561, 90, 40, 22);
    playButton.setBounds (639, 132, 45, 25);
    playingButton.setBounds (639, 132, 45, 25);
    stopButton.setBounds (691, 132, 45, 25);
    keyboardOffLed.setBounds (763, 23, 40, 23);
    keyboardOnLed.setBounds (763, 23, 40, 23);
    keymapOffLed.setBounds (815, 23, 40, 23);
    keymapOnLed.setBounds (815, 23, 40, 23);
    latchOffLed.setBounds (867, 23, 40, 23);
    latchOnLed.setBounds (867, 23, 40, 23);
    loopOffLed.setBounds (920, 23, 40, 23);
    loopOnLed.setBounds (920, 23, 40, 23);
    hpfSwitch.setBounds (799, 88, 27, 28);
    lpfSwitch.setBounds (851, 88, 27, 28);
    revSwitch.setBounds (902, 88, 27, 28);
    bpmUpButton.setBounds (791, 131, 40, 22);
    bpmDownButton.setBounds (843, 131, 40, 22);
    syncOffLed.setBounds (896, 131, 40, 23);
    syncOnLed.setBounds (895, 131, 40, 23);   // one pixel left of its partner, as it always was
}
