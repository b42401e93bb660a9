// What the panel's controls do: the click handlers, the page operations, the
// slider and button listeners, and the destructor.
//
// Which page is showing, which button of each LED pair is visible and the
// panel's height live in the components' visibility and size. Each handler
// sets the engine's flags, calls at most one engine operation and then shows
// or hides components. Beyond that the editor keeps only what passes: the
// lights it shows and a tempo gesture under way.

#include "editor/PluginEditor.h"

#include <algorithm>
#include <utility>

//==============================================================================
NewProject2AudioProcessorEditor::~NewProject2AudioProcessorEditor()
{
    setLookAndFeel (nullptr);

    // No attachment may outlive the control it is bound to.
    params->detachControls();

    for (auto& fader : volumeFaders)
        fader.removeListener (this);

    for (auto* knob : { &highKnob, &notchKnob, &reverbKnob, &levelKnob })
        knob->removeListener (this);

    for (auto& button : fxButtons)
        button.removeListener (this);

    // The track and key buttons belong to the engine, which outlives this
    // editor (a plug-in host opens and closes many editors on one engine).
    // Their handlers capture this editor: take them back, so that nothing can
    // ever call into a destroyed editor. The next editor assigns them again.
    for (size_t i = 0; i < processorRef.trackButtons.size(); ++i)
    {
        processorRef.trackButtons[i].onClick = nullptr;
        processorRef.keyButtons[i].onClick = nullptr;
    }

    processorRef.wakeLiveDisplay = nullptr;
    processorRef.keyboardBridge.onEventQueued = nullptr;

    // Likewise the keyboard's lights, which read this editor's, and the
    // tempo display's typing.
    processorRef.keyboardComponent.keyLight = nullptr;
    processorRef.bpmLabel.onTextChange = nullptr;
    processorRef.kitNameLabel.setLookAndFeel (nullptr);

    for (size_t i = 0; i < processorRef.trackButtons.size(); ++i)
    {
        processorRef.trackButtons[i].setLookAndFeel (nullptr);
        processorRef.keyButtons[i].setLookAndFeel (nullptr);
    }
}

//==============================================================================
void NewProject2AudioProcessorEditor::tempoButtonStateChanged (juce::Button& button, int direction)
{
    const auto isDown = button.getState() == juce::Button::buttonDown;

    if (isDown && heldDirection == 0 && ! processorRef.isFollowingHost())
    {
        heldDirection = direction;
        heldSinceMs = lastRepeatMs = KeyboardBridge::nowMs();
        heldRepeated = false;
        pendingBpm = (int) std::lround (processorRef.playingBpm.load());
        wakeLiveDisplay();
    }
    else if (! isDown && heldDirection == direction)
    {
        heldDirection = 0;

        // A hold applies its count once; the click that ends it steps no more.
        if (heldRepeated)
        {
            skipNextStepClick = true;
            applyPendingBpm();
        }

        pendingBpm = 0;
    }
}

void NewProject2AudioProcessorEditor::tapTempoAt (double nowMs)
{
    if (processorRef.isFollowingHost() || Catalogue::playsAsKit (processorRef.kitNumber.load()))
        return;

    tapTempo.tap (nowMs);

    if (const auto bpm = tapTempo.getBpm())
    {
        pendingBpm = (int) std::lround (juce::jlimit (MultiOutSynth::minBpm, MultiOutSynth::maxBpm, *bpm));
        tapApplyAtMs = nowMs + tapSettleMs;
        showPendingBpm();
        wakeLiveDisplay();
    }
}

void NewProject2AudioProcessorEditor::updateTempoGestures (double nowMs)
{
    if (heldDirection != 0 && nowMs - heldSinceMs >= holdDelayMs && nowMs - lastRepeatMs >= holdRepeatMs)
    {
        const auto next = pendingBpm + heldDirection;

        if (next >= MultiOutSynth::minBpm && next <= MultiOutSynth::maxBpm)
            pendingBpm = next;

        heldRepeated = true;
        lastRepeatMs = nowMs;
        showPendingBpm();
    }

    if (tapApplyAtMs > 0.0 && nowMs >= tapApplyAtMs)
    {
        tapApplyAtMs = 0.0;
        applyPendingBpm();
        pendingBpm = 0;
    }
}

void NewProject2AudioProcessorEditor::showPendingBpm()
{
    processorRef.bpmLabel.setText (juce::String (pendingBpm), juce::dontSendNotification);
}

void NewProject2AudioProcessorEditor::applyPendingBpm()
{
    // Refused (SYNC took over, or a kit came in meanwhile): the display goes
    // back to the tempo playing.
    if (! processorRef.setTempoBpm (pendingBpm))
        processorRef.bpmLabel.setText (juce::String (processorRef.playingBpm.load()), juce::dontSendNotification);
}

//==============================================================================
namespace
{
    // Fast enough to follow a sixteenth at 180 BPM; a waiting light blinks
    // four times a second.
    constexpr int liveDisplayIntervalMs = 40;
    constexpr int ticksPerBlink = 3;
}

void NewProject2AudioProcessorEditor::setUpTrackLights()
{
    processorRef.keyboardComponent.keyLight = [this] (int note)
    {
        // A note two tracks share shows the first one's light.
        for (size_t i = 0; i < shownLights.size(); ++i)
            if (processorRef.currentNote[i].load() == note)
                return trackLights::colourOf (shownLights[i], (lightsTick / ticksPerBlink) % 2 == 0);

        return juce::Colours::transparentBlack;
    };

    updateTrackLights();

    // The display runs while it has something to show; the engine wakes it
    // when the audio thread leaves something (tracks active, audio started
    // or stopped), and the keyboards' presses and the panel's commands wake
    // it at once.
    processorRef.wakeLiveDisplay = [this] { wakeLiveDisplay(); };
    processorRef.keyboardBridge.onEventQueued = [this] { wakeLiveDisplay(); };
    wakeLiveDisplay();
}

void NewProject2AudioProcessorEditor::wakeLiveDisplay()
{
    liveDisplayAwakeUntilMs = KeyboardBridge::nowMs() + liveDisplayGraceMs;

    if (! liveDisplayTimer.isTimerRunning())
        liveDisplayTimer.startTimer (liveDisplayIntervalMs);
}

bool NewProject2AudioProcessorEditor::liveDisplayHasWork (double nowMs) const
{
    // A waiting light blinks; a tapped tempo waits to be applied; a held
    // + or - counts on.
    return nowMs < liveDisplayAwakeUntilMs || heldDirection != 0 || tapApplyAtMs > 0.0
        || std::any_of (shownLights.begin(), shownLights.end(), [] (auto light) { return light != trackLights::Light::off; });
}

void NewProject2AudioProcessorEditor::updateTrackLights()
{
    auto& engine = processorRef;
    const auto blinkOn = (++lightsTick / ticksPerBlink) % 2 == 0;
    bool changed = false;

    for (size_t i = 0; i < shownLights.size(); ++i)
    {
        const auto light = trackLights::lightOf ((TriggerStage::Activity) engine.trackActivity[i].load(),
                                                 engine.trackSounding[i].load());

        if (light == shownLights[i] && light != trackLights::Light::waiting)
            continue;

        shownLights[i] = light;
        changed = true;

        // The button keeps its transparent face when its track is quiet.
        engine.trackButtons[i].setColour (juce::TextButton::buttonColourId, trackLights::colourOf (light, blinkOn));
    }

    if (changed && engine.keyboardComponent.isShowing())
        engine.keyboardComponent.repaint();
}

void NewProject2AudioProcessorEditor::updateLiveDisplay()
{
    const auto now = KeyboardBridge::nowMs();
    updateTrackLights();
    updateNoAudioNotice (now);
    updateTempoGestures (now);

    if (! liveDisplayHasWork (now))
        liveDisplayTimer.stopTimer();
}

void NewProject2AudioProcessorEditor::updateNoAudioNotice (double nowMs)
{
    // Only the standalone program owns its audio device and can offer its
    // settings; a host that pauses a plug-in is no fault.
    const auto silentFor = nowMs - processorRef.lastBlockMs.load();
    const auto show = processorRef.openAudioSettings != nullptr && silentFor > MultiOutSynth::noAudioAfterMs;

    if (show != noAudioNotice.isVisible())
    {
        noAudioNotice.setVisible (show);

        if (show)
            noAudioNotice.toFront (false);
    }
}

//==============================================================================
void NewProject2AudioProcessorEditor::assignClickHandlers()
{
    auto& engine = processorRef;

    // Tempo: locked while SYNC follows the host. The standalone program has
    // no host tempo, so there SYNC follows nothing and locks nothing.
    bpmUpButton.onClick = [this]
    {
        if (! std::exchange (skipNextStepClick, false) && ! processorRef.isFollowingHost())
            processorRef.bpmUp();
    };

    bpmDownButton.onClick = [this]
    {
        if (! std::exchange (skipNextStepClick, false) && ! processorRef.isFollowingHost())
            processorRef.bpmDown();
    };

    bpmUpButton.onStateChange   = [this] { tempoButtonStateChanged (bpmUpButton, 1); };
    bpmDownButton.onStateChange = [this] { tempoButtonStateChanged (bpmDownButton, -1); };

    // Pressed, not released: a tap's time is when the finger lands.
    tapButton.setTriggeredOnMouseDown (true);
    tapButton.onClick = [this] { tapTempoAt (KeyboardBridge::nowMs()); };

    // A double-click on the tempo display types a tempo.
    engine.bpmLabel.onTextChange = [this]
    {
        const auto typed = processorRef.bpmLabel.getText().trim();

        if (! (typed.containsOnly ("0123456789.") && typed.containsAnyOf ("0123456789")
               && processorRef.setTempoBpm (typed.getDoubleValue())))
        {
            // Not a tempo, or none may be set now: the display shows the one playing.
            processorRef.bpmLabel.setText (juce::String (processorRef.playingBpm.load()), juce::dontSendNotification);
        }
    };

    syncOffLed.onClick = [this]
    {
        showPair (syncOffLed, syncOnLed, true);
        processorRef.syncEnabled = true;
        processorRef.syncOn();
    };

    syncOnLed.onClick = [this]
    {
        showPair (syncOffLed, syncOnLed, false);
        processorRef.syncEnabled = false;
        processorRef.syncOff();
    };

    // Catalogue: the menus block until the user has chosen (or dismissed)
    // and load the choice; the panel then follows whatever is loaded.
    loopMenuButton.onClick = [this]
    {
        processorRef.factLoops();
        afterCatalogueChange();
    };

    // "Save as my kit…" loads nothing: it asks a name, and the mix stays.
    kitMenuButton.onClick = [this]
    {
        if (processorRef.factKits() == Catalogue::saveKitMenuId)
            showSaveKitDialog();
        else
            afterCatalogueChange();
    };

    // Stepping the entry stops every loop at once; loading it sets the tempo.
    kitsUpButton.onClick = [this]
    {
        processorRef.stopPlaying (true);
        processorRef.kitsUp();
        afterCatalogueChange();
    };

    kitsDownButton.onClick = [this]
    {
        processorRef.stopPlaying (true);
        processorRef.kitsDown();
        afterCatalogueChange();
    };

    // Pages.
    displayPageButton.onClick = [this] { showDis(); };
    kitsPageButton.onClick    = [this] { showKitsView(); };
    loopsPageButton.onClick   = [this] { showLoopsView(); };
    mixerPageButton.onClick   = [this] { showMixerPage(); };
    filterPageButton.onClick  = [this] { showFilterPage(); };
    reverbPageButton.onClick  = [this] { showReverbPage(); };

    // The switches have already toggled (and set their parameters through
    // their attachments) when these run; they run as well when a switch's
    // parameter changes (restored state, automation).
    hpfSwitch.onClick = [this] { showFilterPage(); };
    lpfSwitch.onClick = [this] { showFilterPage(); };
    revSwitch.onClick = [this] { showReverbPage(); };

    keymapOffLed.onClick = [this]
    {
        clearDisplay();
        showPair (keymapOffLed, keymapOnLed, true);
        showPageItems (panelLayout::kKeyMap);
    };

    // Leaving the key map shows the catalogue (with the tempo of a loop
    // set) and leaves every tab black.
    keymapOnLed.onClick = [this]
    {
        clearDisplay();
        showPageItems (panelLayout::kDisplay);
        setTempoVisible (! Catalogue::playsAsKit (processorRef.kitNumber.load()));
    };

    keyboardOffLed.onClick = [this]
    {
        setPanelHeight (panelHeightWithKeyboard);
        focusKeyboard();
        showPair (keyboardOffLed, keyboardOnLed, true);
    };

    keyboardOnLed.onClick = [this]
    {
        setPanelHeight (panelHeight);
        showPair (keyboardOffLed, keyboardOnLed, false);
    };

    // Trigger modes: LATCH implies LOOP, and LOOP off takes LATCH with it.
    // The engine takes each change in order with the key presses.
    latchOffLed.onClick = [this]
    {
        processorRef.setTriggerModes (true, true);
        showPair (latchOffLed, latchOnLed, true);
        showPair (loopOffLed, loopOnLed, true);
    };

    latchOnLed.onClick = [this]
    {
        showPair (latchOffLed, latchOnLed, false);
        processorRef.setTriggerModes (processorRef.loopMode.load(), false);
    };

    loopOffLed.onClick = [this]
    {
        processorRef.setTriggerModes (true, processorRef.latchMode.load());
        showPair (loopOffLed, loopOnLed, true);
    };

    loopOnLed.onClick = [this]
    {
        processorRef.setTriggerModes (false, false);
        showPair (loopOffLed, loopOnLed, false);
        showPair (latchOffLed, latchOnLed, false);
    };

    // Loop preview: track 1 of a loop set, kept cycling by LOOP. A kit's
    // one-shots have nothing to preview.
    playButton.onClick = [this]
    {
        if (Catalogue::playsAsKit (processorRef.kitNumber.load()))
            return;

        processorRef.setTriggerModes (true, processorRef.latchMode.load());
        showPair (loopOffLed, loopOnLed, true);
        processorRef.strikeTrack (0, 1.0f);
        showPair (playButton, playingButton, true);
    };

    stopButton.onClick = [this]
    {
        showPair (playButton, playingButton, false);

        // Every loop stops (at the grid when quantised; a second click while
        // they wait for it stops them at once), then both modes go off.
        processorRef.stopPlaying();
        processorRef.setTriggerModes (false, false);
        showPair (loopOffLed, loopOnLed, false);
        showPair (latchOffLed, latchOnLed, false);
    };

    // playingButton only shows that the preview runs; STOP ends it.

    for (size_t i = 0; i < engine.trackButtons.size(); ++i)
    {
        // A soft strike of the track, without holding a key down: one-shots
        // ring out, a loop keeps going until LOOP or STOP, and under LATCH
        // the strike toggles it.
        engine.trackButtons[i].onClick = [this, i]
        {
            processorRef.strikeTrack ((int) i, 0.2f);
        };

        // The key menu is modal; the engine assigns the chosen note and
        // writes it on the key button.
        engine.keyButtons[i].onClick = [this, i]
        {
            processorRef.openKeyClicked ((int) i + 1);
        };
    }
}

//==============================================================================
void NewProject2AudioProcessorEditor::afterCatalogueChange()
{
    showDis();
    lkcolor();
    initMix();
}

void NewProject2AudioProcessorEditor::focusKeyboard()
{
    // After every page change the computer keyboard plays the on-screen
    // keyboard again. An editor that is not on screen (closed in a host that
    // keeps it, or built without a window) has nothing to give the focus to.
    auto& keyboard = processorRef.keyboardComponent;

    if (keyboard.isShowing())
        keyboard.grabKeyboardFocus();
}

void NewProject2AudioProcessorEditor::clearDisplay()
{
    focusKeyboard();

    // Whatever replaces the display replaces the key map too, so its light
    // goes out with it.
    showPair (keymapOffLed, keymapOnLed, false);

    for (auto* tab : { &displayTab, &reverbTab, &mixerTab, &filterTab, &loopsTab, &kitsTab })
        tab->setColour (juce::Label::textColourId, juce::Colours::black);

    showPageItems (0);
}

void NewProject2AudioProcessorEditor::showDis()
{
    clearDisplay();
    displayTab.setColour (juce::Label::textColourId, juce::Colours::white);
    showPageItems (panelLayout::kDisplay);

    // A kit's one-shots have no tempo to show.
    setTempoVisible (! Catalogue::playsAsKit (processorRef.kitNumber.load()));
}

void NewProject2AudioProcessorEditor::lkcolor()
{
    const bool loopSet = ! Catalogue::playsAsKit (processorRef.kitNumber.load());

    loopsTab.setColour (juce::Label::textColourId, loopSet ? juce::Colours::white : juce::Colours::black);
    kitsTab.setColour (juce::Label::textColourId, loopSet ? juce::Colours::black : juce::Colours::white);

    // A kit's one-shots have no tempo to show.
    setTempoVisible (loopSet);
}

void NewProject2AudioProcessorEditor::initMix()
{
    const auto firstTrackFull = Catalogue::startsWithFirstTrackFull (processorRef.kitNumber.load());
    volumeFaders[0].setValue (firstTrackFull ? 1.0 : 0.8, juce::sendNotificationAsync);

    for (size_t i = 1; i < volumeFaders.size(); ++i)
        volumeFaders[i].setValue (0.8, juce::sendNotificationAsync);

    // A new entry starts dry, but only if some effect was switched on: with
    // all three switches off the track effect buttons keep their states.
    // Each switch that goes off runs its click handler, so the page of the
    // last switch that was on replaces the display page.
    if (revSwitch.getToggleState() || hpfSwitch.getToggleState() || lpfSwitch.getToggleState())
    {
        for (auto* button : { &revSwitch, &hpfSwitch, &lpfSwitch })
            button->setToggleState (false, juce::sendNotification);

        for (auto& button : fxButtons)
            button.setToggleState (false, juce::sendNotification);
    }
}

//==============================================================================
void NewProject2AudioProcessorEditor::showKitsView()
{
    if (Catalogue::playsAsKit (processorRef.kitNumber.load()))
        return;

    clearDisplay();
    showPageItems (panelLayout::kDisplay);
    processorRef.getDkits();
    kitsTab.setColour (juce::Label::textColourId, juce::Colours::white);
    setTempoVisible (false);
}

void NewProject2AudioProcessorEditor::showLoopsView()
{
    clearDisplay();
    showPageItems (panelLayout::kDisplay);
    processorRef.getDloops();
    loopsTab.setColour (juce::Label::textColourId, juce::Colours::white);
}

void NewProject2AudioProcessorEditor::showMixerPage()
{
    clearDisplay();
    mixerTab.setColour (juce::Label::textColourId, juce::Colours::white);
    showPageItems (panelLayout::kMixer);

    // A fader's drag pop-up reads its value and the track's instrument, and
    // so do the names of its M and S.
    for (size_t i = 0; i < volumeFaders.size(); ++i)
        volumeFaders[i].setTextValueSuffix (" " + processorRef.instrumentNames[i]);

    nameMixerSwitches();
}

void NewProject2AudioProcessorEditor::showFilterPage()
{
    clearDisplay();
    filterTab.setColour (juce::Label::textColourId, juce::Colours::white);
    showPageItems (panelLayout::kFilter);
}

void NewProject2AudioProcessorEditor::showReverbPage()
{
    clearDisplay();
    reverbTab.setColour (juce::Label::textColourId, juce::Colours::white);
    showPageItems (panelLayout::kReverb);
}

void NewProject2AudioProcessorEditor::showPageItems (unsigned pages)
{
    const auto show = [this, pages] (const auto& row)
    {
        if (row.pages != panelLayout::kAlways)
            componentFor (row.item, row.index).setVisible ((row.pages & pages) != 0);
    };

    for (const auto& row : panelLayout::kTexts)     show (row);
    for (const auto& row : panelLayout::kControls)  show (row);
}

void NewProject2AudioProcessorEditor::setTempoVisible (bool shouldBeVisible)
{
    processorRef.bpmLabel.setVisible (shouldBeVisible);
    bpmCaption.setVisible (shouldBeVisible);
}

void NewProject2AudioProcessorEditor::showPair (juce::Button& off, juce::Button& on, bool showOn)
{
    off.setVisible (! showOn);
    on.setVisible (showOn);
}

//==============================================================================
void NewProject2AudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // The attachments write the same variables through the parameters; this
    // direct write gives the audio callback the new value at once. Only the
    // control that moved is written: the others may lag behind a value the
    // host has just automated.
    for (size_t i = 0; i < volumeFaders.size(); ++i)
        if (slider == &volumeFaders[i])
            params->vol[i] = (float) volumeFaders[i].getValue();

    if (slider == &levelKnob)
        params->level = (float) levelKnob.getValue();
    else if (slider == &highKnob)
        params->high = (float) highKnob.getValue();
    else if (slider == &notchKnob)
        params->notch = (float) notchKnob.getValue();
    else if (slider == &reverbKnob)
        params->rev = (float) reverbKnob.getValue();
}

void NewProject2AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    std::atomic<bool>* const effects[] = { &params->eff3, &params->eff4, &params->eff5, &params->eff6 };

    for (size_t k = 0; k < fxButtons.size(); ++k)
        if (button == &fxButtons[k])
            effects[k]->store (fxButtons[k].getToggleState());
}
