#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

#include "engine/MultiOutSynth.h"
#include "editor/MidiLearn.h"
#include "editor/OtherLookAndFeel.h"
#include "editor/DisplayLook.h"
#include "editor/PanelLayout.h"
#include "editor/SharpPictures.h"
#include "editor/TrackLights.h"
#include "engine/TapTempo.h"

//==============================================================================
/** The program's panel: a fixed 997 x 159 layout (997 x 230 while the
    on-screen keyboard is shown), painted from a background picture, with
    every control at absolute pixel coordinates.

    The middle of the panel is a display area that shows one page at a time
    (display, mixer, filter, reverb, key map). Which page is showing, which
    button of each Off/On LED pair is visible and the panel's height are held
    only by the components' visibility and size: the editor keeps no other
    state of its own.

    Besides its own controls the editor places the engine's display
    components (tempo and catalogue labels, track and key buttons, on-screen
    keyboard). Those belong to the engine and keep their texts while editors
    come and go; each editor restyles them and gives them click handlers, and
    takes the handlers back when it goes away.

    The whole panel can be enlarged (100, 125, 150 or 200 %, from a menu on
    its background): the layout keeps its coordinates, and every component is
    drawn through the same scale, with pictures drawn for it and fonts as
    outlines. The choice lives in the engine, so that it is saved with the
    state.

    Construction and layout live in PluginEditorLayout.cpp, the click handlers,
    page operations, listeners and the destructor in PluginEditorActions.cpp,
    the zoom in PluginEditorZoom.cpp, accessible names and focus order in
    PluginEditorAccessibility.cpp.

    The components are public so that tests and the screenshot tool can drive
    the panel the way a user does, without a window.
*/
class NewProject2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                        private juce::Button::Listener,
                                        private juce::Slider::Listener
{
public:
    explicit NewProject2AudioProcessorEditor (MultiOutSynth&);
    ~NewProject2AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    // Keyboard-only use (PluginEditorAccessibility.cpp). Every control takes
    // the focus from Tab, never from a click; the computer keys play from
    // wherever the focus is, except in a text field.

    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

    /** What a key press the focused component left unused does: the
        computer keys play, Space presses a focused button. */
    bool handleUnusedKey (const juce::KeyPress&, juce::Component* focused);

    /** Whether the keys' changes reach the computer keyboard with this
        component focused: not while a text field takes the typing. */
    static bool letsKeysPlay (const juce::Component* focused) noexcept;

    //==============================================================================
    // Page operations.

    /** Empties the display area, blackens every tab and gives the on-screen
        keyboard the focus again. Leaves picture buttons, panel size and the
        engine's flags alone. */
    void clearDisplay();

    /** The display page: catalogue labels and captions with the tempo. */
    void showDis();

    /** Marks the catalogue kind: the LOOPS tab and the tempo for a loop set,
        the KITS tab and no tempo for a kit. */
    void lkcolor();

    /** After a catalogue change: all faders back to 0.8 (track 1 to 1.0 for
        entry 4) and, when any effect switch is on, every effect switched off. */
    void initMix();

    /** What the menu and entry-step buttons do once the engine has loaded the
        new entry: showDis(), lkcolor(), initMix(). The menu buttons' handlers
        are the engine's (blocking) menu call followed by this. */
    void afterCatalogueChange();

    //==============================================================================
    // Zoom.

    /** The zoom menu, its entries' ids being the percentages; the current one
        is ticked. */
    juce::PopupMenu createZoomMenu() const;

    /** Where latched loops start and stop, and STOP stops (ids
        quantiseMenuIdBase + MultiOutSynth::Quantise); the current choice is
        ticked. */
    juce::PopupMenu createQuantiseMenu() const;
    static constexpr int quantiseMenuIdBase = 1;

    /** The panel's menu, opened by a right-click on its background: the zoom
        and the quantise choices. */
    juce::PopupMenu createPanelMenu() const;

    /** Whether the panel at `percent` (and panelUnitsHigh panel units high)
        fits on a screen of the given area, frame included. */
    static bool zoomFits (int percent, int panelUnitsHigh, juce::Rectangle<int> screenArea) noexcept;

    /** Opens the panel's menu at the mouse; the choice goes to
        applyPanelMenuChoice(). */
    void showZoomMenu();

    /** What the panel's menu does once an entry is chosen: a zoom or a
        quantise choice, or an export, whose file dialog it opens; anything
        else (0: dismissed) changes nothing. */
    void applyPanelMenuChoice (int chosenId);

    /** Says on LATCH and STOP where loops start and stop now. */
    void showQuantiseTooltips();

    /** Shows on the track buttons and the keyboard what each track does now
        (the live display's timer calls it). */
    void updateTrackLights();

    /** Shows or hides noAudioNotice: shown once no block has run for
        MultiOutSynth::noAudioAfterMs while the program could open its audio
        settings. */
    void updateNoAudioNotice (double nowMs);

    /** Runs the live display (updateLiveDisplay) for a while at least, and
        on while it has work. */
    void wakeLiveDisplay();
    bool isLiveDisplayRunning() const noexcept      { return liveDisplayTimer.isTimerRunning(); }

    /** How long the live display runs after a wake-up with nothing lit: long
        enough for the audio thread to take a press and light its track. */
    static constexpr double liveDisplayGraceMs = 500.0;

    /** The light track `index` (0 to 7) shows. */
    trackLights::Light getTrackLight (int index) const noexcept   { return shownLights[(size_t) index]; }

    /** What the zoom menu does once an entry is chosen: id 100, 125, 150 or
        200 zooms the panel to that many percent and keeps the choice in the
        engine; anything else (0: dismissed) changes nothing. */
    void applyZoomChoice (int chosenId);

    /** The zoom in percent that the panel shows. */
    int getZoomPercent() const noexcept   { return zoomPercent; }

    //==============================================================================
    // Taking the groove out to a DAW (PluginEditorExport.cpp): the panel
    // menu's export items, and dragging the entry's name from the display.
    // Ids from 300 up are the menu's file items; the export ones are these.

    enum ExportMenuId
    {
        exportMidiMenuId = 301,
        exportMixMenuIdBase = 400,      // plus the bars
        exportStemsMenuIdBase = 500     // plus the bars
    };

    /** The export items: the MIDI file, and the WAV mix and stems of the
        loop's own length or 4, 8 or 16 bars. Greyed out unless a written loop
        set is loaded. */
    juce::PopupMenu createExportMenu() const;

    /** The bar counts the WAV items offer for the loaded set. */
    std::vector<int> exportBarChoices() const;

    /** What an export writes, fixed when the user asks for it: a file
        dialog may stay open while another entry or tempo is chosen. */
    struct ExportRequest
    {
        enum class Kind { midi, wavMix, wavStems };
        Kind kind = Kind::midi;
        int bars = 0;
        GrooveExport::Groove groove;
    };

    /** The request of an export menu id, of the loaded set as it plays now;
        nothing for another id or without a written loop set. */
    std::optional<ExportRequest> exportRequestFor (int chosenId) const;

    /** Opens the save dialog (asynchronously); the file chosen goes to
        applyExportChoice(), a failure to an alert. */
    void showExportChooser (const ExportRequest&);

    /** Writes the request to the file chosen (for stems, the name the
        parts' files are named after). False, with the reason, on failure. */
    bool applyExportChoice (const ExportRequest&, const juce::File& chosen, juce::String& error);

    /** The loaded set's MIDI file, written to a temporary file for a drag
        onto a DAW's track: the file, or none without a written loop set (or
        when it cannot be written). */
    juce::File writeGrooveForDrag() const;

    //==============================================================================
    // MIDI learn (PluginEditorMidiLearn.cpp): a right-click on a fader, an M
    // or S, the feel knob, the master knob or a BPM button opens its MIDI menu.

    /** The MIDI menu of a MidiControl target: the controller it answers to,
        learn (or cancel learning), forget, and every controller back to its
        default. */
    juce::PopupMenu createMidiMenu (int target) const;
    enum MidiMenuId { midiMenuLearn = 1, midiMenuCancelLearning, midiMenuForget, midiMenuDefaults };

    /** What the MIDI menu does once an entry is chosen (0: dismissed). */
    void applyMidiMenuChoice (int target, int chosenId);

    /** The MidiControl target a control of the panel moves, or
        MidiControl::none. */
    int midiTargetOf (const juce::Component&) const noexcept;

    //==============================================================================
    // Kits of one's own (PluginEditorKits.cpp): a right-click on a track's
    // button or its key opens the track-sound menu; "Save as my kit…" (there
    // or in the kit menu) asks a name.

    /** Opens the track-sound menu of track 0 to 7 at the mouse; the choice
        goes to applyTrackSoundMenuChoice(). */
    void showTrackSoundMenu (int track);

    /** What the track-sound menu does once an entry is chosen: a sound for
        the track, or the save dialog; 0 (dismissed) changes nothing. */
    void applyTrackSoundMenuChoice (int track, int chosenId);

    /** Asks the name of the kit to save, in a window of its own that
        returns at once; OK goes to applySaveKitName(). */
    void showSaveKitDialog();

    /** Saves the kit playing under `name` and shows it as the kit in use; a
        failure changes nothing (the dialog says it in a message box). */
    juce::Result applySaveKitName (const juce::String& name);

    /** The save dialog while it is open, for tests. */
    juce::AlertWindow* getSaveKitDialog() const noexcept   { return saveKitDialog.get(); }

    //==============================================================================
    static constexpr int panelWidth = panelLayout::kWidth;
    static constexpr int panelHeight = panelLayout::kHeight;
    static constexpr int panelHeightWithKeyboard = panelLayout::kHeightWithKeyboard;

    /** The component that a row of the layout tables (PanelLayout.h) places. */
    juce::Component& componentFor (panelLayout::Item, int index = 0);

    // Members in the order they are built; each one outlives everything
    // declared after it.
    OtherLookAndFeel knobLookAndFeel;   // before levelKnob, so that it outlives it
    DisplayLook displayLook;            // the engine's name label's and key map buttons', while this editor is open
    SharpPictures sharpPictures;        // before the picture buttons, so that it outlives them
    juce::Slider levelKnob;
    juce::Image knobFaceImage;
    PluginParameters* params;           // the engine's; not owned
    juce::Image backgroundImage;
    juce::Slider highKnob, notchKnob, reverbKnob;
    MultiOutSynth& processorRef;

    // Captions (always visible).
    juce::Label loopPreviewCaption, bpmStepCaption, syncCaption;
    juce::Label keyboardCaption, keymapCaption, latchCaption, loopCaption;
    juce::Label highpassCaption, lowpassCaption, reverbCaption;

    // Tabs above the six page buttons; the active page's tab is white.
    juce::Label kitsTab, loopsTab, filterTab, reverbTab, mixerTab, displayTab;

    // Captions that belong to a page.
    juce::Label drumCaption, styleCaption, bpmCaption;
    juce::Label tracksCaption, highKnobCaption, notchKnobCaption;

    std::array<juce::Label, 8> trackNumberLabels;
    std::array<MenuClickSlider, 8> volumeFaders;
    std::array<juce::TextButton, 4> fxButtons;   // effects of tracks 3, 4, 5, 6
    std::array<juce::TextButton, 8> muteButtons, soloButtons;   // M and S under each fader
    juce::Slider feelKnob;                                     // the feel amount, beside the faders
    juce::Label feelCaption;

    // Picture buttons.
    juce::ImageButton loopMenuButton, kitMenuButton;
    juce::ImageButton kitsPageButton, loopsPageButton, filterPageButton, reverbPageButton,
                      mixerPageButton, displayPageButton;
    juce::ImageButton kitsUpButton, kitsDownButton;
    juce::ImageButton playButton, playingButton, stopButton;
    juce::ImageButton keyboardOffLed, keyboardOnLed;
    juce::ImageButton keymapOffLed, keymapOnLed;
    juce::ImageButton latchOffLed, latchOnLed;
    juce::ImageButton loopOffLed, loopOnLed;
    juce::ImageButton hpfSwitch, lpfSwitch, revSwitch;
    juce::ImageButton bpmUpButton, bpmDownButton;
    juce::ImageButton syncOffLed, syncOnLed;

    /** The standalone program's notice that no audio output runs; a click
        opens the audio settings. Hidden while audio runs, and in plug-ins. */
    juce::TextButton noAudioNotice;

    /** Over the "BPM" between + and -: tapped in time, it sets the tempo. */
    juce::TextButton tapButton;

    //==============================================================================
    // Tempo gestures (PluginEditorActions.cpp): + and - held count on and
    // the tempo changes once, at the release (every change cuts the loops
    // until their next strike); taps set the tempo once they pause; the
    // tempo display takes a typed BPM.

    /** A tap at nowMs (the tap button's press calls it). */
    void tapTempoAt (double nowMs);

    /** Counts a held + or - on, and applies a paused tap; the live display's
        timer calls it. */
    void updateTempoGestures (double nowMs);

    /** The BPM a gesture shows before it is applied; 0 when none is under way. */
    int getPendingBpm() const noexcept   { return pendingBpm; }

    static constexpr double holdDelayMs = 400.0, holdRepeatMs = 100.0, tapSettleMs = 1200.0;

private:
    //==============================================================================
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    // Construction steps (PluginEditorLayout.cpp).
    void setUpLevelKnob();
    void setUpPictureButtons();
    void setUpEngineComponents();
    void setUpLabels();
    void setUpSliders();
    void setUpFxButtons();
    void setUpMixerControls();
    /** Names each fader's M and S for screen readers after the track's
        instrument ("Mute track 3, Caixa"). */
    void nameMixerSwitches();
    void applyInitialVisibility();
    void leaveKeyboardFocusToTheKeyboard (juce::Component& parent);

    // Gives every button its onClick (PluginEditorActions.cpp).
    void assignClickHandlers();

    // Pages opened by the page buttons and the effect switches.
    void showKitsView();
    void showLoopsView();
    void showMixerPage();
    void showFilterPage();
    void showReverbPage();
    /** Shows the display area's components that belong to any of the given
        pages (PanelLayout.h) and hides the others; 0 empties the area. */
    void showPageItems (unsigned pages);
    void setTempoVisible (bool);
    void focusKeyboard();

    // The LED pairs: exactly one button of each pair is visible.
    static void showPair (juce::Button& off, juce::Button& on, bool showOn);

    // Zoom (PluginEditorZoom.cpp).
    void setUpZoom();
    void setUpFinePictures();
    void setZoomPercent (int percent);
    /** Sets the panel's height in panel units (159, or 230 with the keyboard
        row); the window's size follows the zoom. */
    void setPanelHeight (int height);
    void backgroundMouseDown (const juce::MouseEvent&);

    // Accessible names and focus order (PluginEditorAccessibility.cpp).
    void setUpAccessibility();

    // The track lights (PluginEditorActions.cpp).
    void setUpTrackLights();

    // Kits of one's own (PluginEditorKits.cpp).
    void setUpTrackSoundMenus();
    void trackSoundMenuClicked (juce::Component& button);
    std::unique_ptr<juce::AlertWindow> saveKitDialog;

    // MIDI learn (PluginEditorMidiLearn.cpp).
    void setUpMidiLearn();

    // Exports (PluginEditorExport.cpp).
    /** Starts dragging the groove's MIDI file out of the window, where the
        platform lets JUCE do so. */
    void dragGrooveOut();
    std::unique_ptr<juce::FileChooser> exportChooser;
    juce::File exportFolder;
    void showMidiMenu (juce::Component& control);

    int zoomPercent = 100;
    int panelUnitsHigh = panelHeight;

    /** Hosts the faders' value pop-ups, so that they are drawn at the zoom
        like everything else; it takes no mouse clicks and no focus. */
    juce::Component popupLayer;

    /** Right-clicks on the panel's background (the editor itself or one of
        its printed labels) open the zoom menu. */
    struct BackgroundClicks : public juce::MouseListener
    {
        explicit BackgroundClicks (NewProject2AudioProcessorEditor& e) : editor (e)   { editor.addMouseListener (this, true); }
        ~BackgroundClicks() override                                                { editor.removeMouseListener (this); }
        void mouseDown (const juce::MouseEvent& e) override                         { editor.backgroundMouseDown (e); }
        NewProject2AudioProcessorEditor& editor;
    };

    /** Follows the zoom kept in the engine, which a restored state can change
        while the editor is open. */
    struct ZoomFollower : public juce::Value::Listener
    {
        ZoomFollower (NewProject2AudioProcessorEditor& e, const juce::Value& engineZoom) : editor (e)
        {
            zoom.referTo (engineZoom);
            zoom.addListener (this);
        }

        ~ZoomFollower() override                        { zoom.removeListener (this); }
        void valueChanged (juce::Value& v) override     { editor.setZoomPercent ((int) v.getValue()); }

        NewProject2AudioProcessorEditor& editor;
        juce::Value zoom;
    };

    /** Keeps what changes while playing up to date (updateLiveDisplay). */
    struct LiveDisplayTimer : public juce::Timer
    {
        explicit LiveDisplayTimer (NewProject2AudioProcessorEditor& e) : editor (e)   {}
        void timerCallback() override                                               { editor.updateLiveDisplay(); }
        NewProject2AudioProcessorEditor& editor;
    };

    /** Shows the entry a program change loaded, as after a menu choice
        (but the mix stays as it is). */
    struct ProgramChangeFollower : public juce::Value::Listener
    {
        ProgramChangeFollower (NewProject2AudioProcessorEditor& e, const juce::Value& chosen) : editor (e)
        {
            entries.referTo (chosen);
            entries.addListener (this);
        }

        ~ProgramChangeFollower() override               { entries.removeListener (this); }
        void valueChanged (juce::Value&) override       { editor.showDis(); editor.lkcolor(); }

        NewProject2AudioProcessorEditor& editor;
        juce::Value entries;
    };

    std::array<trackLights::Light, 8> shownLights {};
    int lightsTick = 0;
    double liveDisplayAwakeUntilMs = 0.0;
    bool liveDisplayHasWork (double nowMs) const;

    void tempoButtonStateChanged (juce::Button&, int direction);
    void showPendingBpm();
    void applyPendingBpm();

    /** The track lights, the no-audio notice and the tempo gestures, every
        few milliseconds. */
    void updateLiveDisplay();

    TapTempo tapTempo;
    double tapApplyAtMs = 0.0;          // 0: no tapped tempo waiting
    int heldDirection = 0;              // +1 or -1 while + or - is held
    double heldSinceMs = 0.0, lastRepeatMs = 0.0;
    bool heldRepeated = false, skipNextStepClick = false;
    int pendingBpm = 0;

    /** Redraws the focus ring when the focus moves. */
    struct FocusRing : public juce::FocusChangeListener
    {
        explicit FocusRing (NewProject2AudioProcessorEditor& e) : editor (e)  { juce::Desktop::getInstance().addFocusChangeListener (this); }
        ~FocusRing() override                                                { juce::Desktop::getInstance().removeFocusChangeListener (this); }
        void globalFocusChanged (juce::Component*) override                  { editor.repaint(); }
        NewProject2AudioProcessorEditor& editor;
    };

    BackgroundClicks backgroundClicks { *this };
    FocusRing focusRing { *this };
    LiveDisplayTimer liveDisplayTimer { *this };
    ZoomFollower zoomFollower { *this, processorRef.editorZoom };
    ProgramChangeFollower programChangeFollower { *this, processorRef.entriesChosenByMidi };
    MidiLearnClicks midiLearnClicks { [this] (juce::Component& control) { showMidiMenu (control); } };

    /** A drag starting on the entry's name on the display takes the groove
        out as a MIDI file. The label is the engine's: the listener is taken
        off again with this editor. */
    struct NameDrag : public juce::MouseListener
    {
        NameDrag (NewProject2AudioProcessorEditor& e, juce::Component& n) : editor (e), name (n)  { name.addMouseListener (this, false); }
        ~NameDrag() override                            { name.removeMouseListener (this); }

        void mouseDown (const juce::MouseEvent&) override   { dragging = false; }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (! dragging && e.mods.isLeftButtonDown() && e.getDistanceFromDragStart() > 5)
            {
                dragging = true;
                editor.dragGrooveOut();
            }
        }

        NewProject2AudioProcessorEditor& editor;
        juce::Component& name;
        bool dragging = false;
    };

    NameDrag nameDrag { *this, processorRef.kitNameLabel };
    /** Right-clicks on the engine's track and key buttons: the track-sound
        menu, without the button taking the click as a press. */
    MidiLearnClicks trackSoundClicks { [this] (juce::Component& button) { trackSoundMenuClicked (button); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProject2AudioProcessorEditor)
    JUCE_DECLARE_WEAK_REFERENCEABLE (NewProject2AudioProcessorEditor)
};
