#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/Catalogue.h"
#include "editor/ComputerKeyboard.h"
#include "engine/GrooveExport.h"
#include "engine/KeyboardBridge.h"
#include "engine/MessageThreadAccess.h"
#include "engine/MidiControl.h"
#include "engine/PitchCorrector.h"
#include "engine/RenderDebounce.h"
#include "plugin/PluginParameters.h"
#include "engine/TrackSynthesiser.h"
#include "engine/TriggerStage.h"
#include "grooves/UserGrooves.h"
#include "state/UserKits.h"

namespace soundtouch { class SoundTouch; }
namespace Catalogue { struct GrooveScore; }
namespace LoopSetRenderer { class SoundCache; }

//==============================================================================
/** The playback engine: eight sample tracks, their trigger modes, tempo,
    effects, catalogue, key map and saved state.

    Members are public on purpose: the editor drives the engine by writing its
    flags and calling its operations directly, and the display components
    (labels, track and key buttons, keyboard, menus) belong here so that they
    keep their texts while editors come and go.

    Everything the message thread writes and the audio thread reads (or the
    other way round) is a std::atomic, and key presses and the host's notes
    cross in lock-free queues (keyboardBridge), so neither side ever waits for
    the other.
*/
class MultiOutSynth : private MessageThreadAccess,
                      public juce::AudioProcessor,
                      public juce::Component,
                      private juce::Timer
{
public:
    static constexpr int numTracks = 8;

    /** Loads `firstEntry` (a catalogue entry) on construction: the loop set
        that greets a new instance, unless a caller that loads something else
        at once says so, sparing a load it would throw away. Any other number
        (Catalogue::userGrooveEntry, for a groove loaded next) loads nothing. */
    explicit MultiOutSynth (int firstEntry = Catalogue::loopSetEntry);
    ~MultiOutSynth() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    /** Bypassed, an instrument with no input has nothing to pass on: silence,
        which needs no delay to line up with the latency the pitch corrector
        reports (JUCE's default would only be right without one). */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Saving first completes a restore whose entry is still to load
        (finishPendingLoad), so that a state always says what plays. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Applies the parameters and everything else that costs next to nothing
        at once, so a host reads the restored values as soon as this returns.
        Called on the message thread, it leaves the entry's load (its
        decoding and rendering) to the message loop, after the host's call,
        which would otherwise hold the message thread and the host's own
        locks for the whole load; called from a host's thread, it loads at
        once, so that a render right after it has the restored sounds. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Loads now the entry of a restored state that has not loaded yet, for
        callers that need its sounds at once (an offline render, a test);
        nothing when none is pending. Message thread, or holding its lock. */
    void finishPendingLoad();
    bool hasPendingLoad() const noexcept                { return pendingLoad.load != nullptr; }

    void updateTrackProperties (const TrackProperties& properties) override;

    //==============================================================================
    // Trigger modes and the panel's strikes. Message thread: each goes to the
    // audio thread in order with the key presses.

    /** LOOP and LATCH (LATCH implies LOOP). Turning LATCH off lets the latched
        loops go (a loop whose key is still held keeps repeating under LOOP);
        turning LOOP off lets each loop play its pass out. */
    void setTriggerModes (bool loop, bool latch);

    /** STOP: every loop stops, at once, or at the next point of the quantise
        grid when there is one (a second STOP before then stops at once). */
    void stopPlaying (bool atOnce = false);

    /** Strikes a track as its key would, without a key being held: in LOOP
        it repeats until STOP or LOOP off, in LATCH it toggles. */
    void strikeTrack (int trackIndex, float velocity);

    /** Where latched loops start and stop, and STOP stops: at once, on the
        next beat or on the next bar of the loops that play. */
    enum class Quantise { off = 0, beat = 1, bar = 2 };
    std::atomic<int> quantise { (int) Quantise::off };
    static bool isQuantiseChoice (juce::int64 value) noexcept   { return value >= 0 && value <= 2; }

    /** Set by the standalone program: opens its audio settings. Empty in a
        plug-in, whose host owns the audio. Message thread. */
    std::function<void()> openAudioSettings;

    /** When the last block began (KeyboardBridge::nowMs()), 0 before the
        first: the panel tells the user when no audio runs. */
    std::atomic<double> lastBlockMs { 0.0 };

    /** No block for this long: no audio runs. */
    static constexpr double noAudioAfterMs = 1500.0;

    //==============================================================================
    // Housekeeping: the message thread's side of what the audio thread and
    // the loads leave behind. It runs only while there is something to do.
    // Every housekeepingIntervalMs while sounds wait to be freed, SYNC
    // follows a host's tempo, a feel change waits to be rendered or MIDI
    // control came in lately; otherwise every watchIntervalMs while audio
    // runs, to see whether the audio thread has left anything (controllers,
    // program changes, host notes, tracks that started, audio that stopped);
    // not at all while no audio runs and nothing waits. The audio thread
    // never wakes the message thread itself (that would take a lock and
    // allocate in the message queue): it leaves atomics, and this reads them.

    static constexpr int housekeepingIntervalMs = 10;
    static constexpr int watchIntervalMs = 100;

    /** Housekeeping's period now: housekeepingIntervalMs, watchIntervalMs, or
        0 when it does not run. */
    int getHousekeepingIntervalMs() const noexcept  { return getTimerInterval(); }

    /** Message thread: something to do was just left for the housekeeping. */
    void wakeHousekeeping();

    /** Set by an open editor, which clears it again (message thread): the
        housekeeping calls it when the audio thread has left something to
        show (tracks active, audio that started or stopped). */
    std::function<void()> wakeLiveDisplay;

    /** The bars of the loaded loop set's loop (1, 2 or 4); 0 for a kit. */
    std::atomic<int> loopBars { 0 };

    // Tempo (one-BPM steps, host sync).
    void bpmUp();
    void bpmDown();

    /** Plays at a typed or tapped tempo, rounded to a whole BPM and kept in
        the tempo range. Does nothing (and returns false) while SYNC follows
        a host, or for a kit, which has no tempo. Message thread. */
    bool setTempoBpm (double bpm);
    void syncOn();
    void syncOff();

    /** The one place the tempo is set: plays at `bpm` with the given step
        offset from the recorded tempo. Asks for the pitch shifter of the new
        ratio before the audio thread can see the ratio, stores the ratio,
        reports the latency to the host, shows the tempo and recomputes the
        loop length. Message thread. */
    void applyTempo (double bpm, int stepOffset);

    /** applyTempo() for a tempo given as a ratio (a restored state); a ratio
        that cannot be played gives the recorded tempo. */
    void applyTempoRatio (double ratio);

    /** After an entry is loaded: its recorded tempo, or the host's while
        SYNC follows it. */
    void applyRecordedTempo();

    /** Message thread: shows a host tempo the audio thread took under SYNC.
        Called by the housekeeping timer. */
    void followHostTempo();

    // Catalogue.
    void kits();
    void trackPlay();
    void kitsUp();
    void kitsDown();
    void getDkits();
    void getDloops();
    /** Opens the kit menu and applies the choice; returns the id chosen, so
        that the editor can follow up on the items it handles itself ("Save
        as my kit…"). */
    int factKits();
    void factLoops();
    /** Shows the loaded entry's name, with the tempo playing where the name
        carries one (Catalogue::nameAtTempo). */
    void showEntryName();

    /** Builds kitMenu and loopMenu afresh: the entries grouped by family of
        styles, the loaded one ticked. The menus call it before they show. */
    void rebuildMenus();
    /** What factKits() does once kitMenu has returned an id (0 = dismissed). */
    void applyKitMenuChoice (int chosenId);
    /** What factLoops() does once loopMenu has returned an id (0 = dismissed). */
    void applyLoopMenuChoice (int chosenId);

    // The user's groove files.

    /** The loop menu lists the groove files of the user's folder under "My
        grooves" with these ids (in the order of userGrooves), and an item
        that opens the folder. */
    static constexpr int openGrooveFolderMenuId = 1000;
    static constexpr int firstUserGrooveMenuId = 1001;
    static constexpr int copyLoopSetMenuId = 1999;

    /** Writes the loaded written loop set into the user's grooves folder as
        a groove file to start from (it plays exactly as the set it copies);
        the file, or nothing when no written set is loaded or it cannot be
        written. */
    juce::File copyLoopSetToMyGrooves();

    /** The user's groove files as the loop menu last read them; the menu
        reads the folder again each time it opens. */
    UserGrooves userGrooves;

    /** Loads a groove read from a file (or a saved state) as the entry
        Catalogue::userGrooveEntry: rendered and played exactly like a
        built-in loop set. The engine keeps its own copy. */
    void loadUserGroove (const Catalogue::GrooveScore&);

    /** The groove loaded as userGrooveEntry, or nullptr. Message thread. */
    const Catalogue::GrooveScore* getUserGroove() const noexcept { return userGroove.get(); }

    /** Says what went wrong with the user's grooves (a file that does not
        read, a copy that could not be written): a message box by default;
        tests put their own here. */
    std::function<void (const juce::String&)> showGrooveProblem;
    //==============================================================================
    // Kits of one's own (MultiOutSynthKits.cpp): any one-shot on any track of
    // a kit, and kits saved under a name of the user's.

    /** Per track, the one-shot the user chose in place of the kit's own
        sound; empty where the track plays the kit's. They belong to the entry
        they were chosen on (chosenSoundsEntry): loading another entry, or
        choosing one from the kit menu, forgets them; reloading the same entry
        (a restored state) plays them again. Message thread. */
    std::array<juce::String, numTracks> chosenSounds;
    int chosenSoundsEntry = 0;

    /** The user's kit in use while kitNumber is Catalogue::userKitEntry: it
        lives here and in the saved state, not only in its file. */
    UserKits::Kit userKit;

    /** The user's kits as the kit menu lists them (ids from
        Catalogue::firstUserKitMenuId), and a line for each kit file that was
        skipped. Read at start and whenever the menus are rebuilt. */
    std::vector<UserKits::Kit> userKits;
    juce::StringArray userKitProblems;
    void readUserKits();

    /** Whether the tracks' sounds can be chosen: a kit is loaded. */
    bool canChooseTrackSounds() const noexcept;

    /** The menu a right-click on a track's button (or its key) opens: the
        one-shots by family, each under its musician's name (ids
        trackSoundMenuIdBase + index into Catalogue::oneShots()), the one the
        track plays ticked, then "Save as my kit…" (Catalogue::saveKitMenuId).
        With a loop set loaded only a line that says why there is nothing to
        choose. */
    juce::PopupMenu createTrackSoundMenu (int track) const;
    static constexpr int trackSoundMenuIdBase = 1;

    /** The text of the item that saves the kit playing as the user's own,
        the same in the kit menu and the track-sound menu. */
    static juce::String saveKitItemText();

    /** A line of a menu that only informs: never chosen, never applied. */
    static constexpr int menuNoteId = 2999;

    /** What the track-sound menu does once an id is chosen: a one-shot
        replaces the track's sound (setTrackSound); anything else (0:
        dismissed, the save item, which the editor handles) changes nothing. */
    void applyTrackSoundChoice (int track, int chosenId);

    /** Plays `sound` (an instrument's name) on track 0 to 7 of the loaded
        kit, reloading that track alone while the others play on. False, and
        nothing changes, with a loop set loaded or a name the instrument table
        does not know. */
    bool setTrackSound (int track, const juce::String& sound);

    /** The instrument the loaded kit itself gives a track, before any choice
        of the user's; empty for a loop set. A user's kit naming a sound this
        program does not have gives the first kit's sound of that track. */
    juce::String entrySoundOf (int track) const;

    /** Writes the kit playing now (its eight sounds, its style) into the kit
        folder under `name`, which from then on is the kit in use; the
        tracks keep playing. Fails, changing nothing, with a loop set loaded,
        for a name a kit file cannot carry, or when the file cannot be
        written. */
    juce::Result saveUserKit (const juce::String& name);

    // MIDI control.

    /** Program changes and controllers from the host's MIDI (or the
        standalone program's MIDI inputs): the audio thread takes them here,
        the message thread acts on them (applyMidiControl). */
    MidiControl midiControl;

    /** Message thread: loads the entry of the last program change, sets the
        parameters the controllers moved, steps the tempo and completes a
        learnt assignment. Called by the housekeeping timer. */
    void applyMidiControl();

    /** Counters an open editor follows: an entry a program change loaded
        (the panel then shows it), and an assignment learnt. Message thread. */
    juce::Value entriesChosenByMidi { juce::var (0) };
    juce::Value midiAssignmentsChanged { juce::var (0) };

    // The feel amount.

    /** Message thread: renders the loaded written loop set again at the
        feel amount in `percent` (the "feel" parameter's units) and hands its
        tracks over as a load does: latched loops keep their time and play
        the new rendering from their next pass. The tempo, the one-shot of
        track 8 and everything else stay. Nothing for a kit or the recorded
        set. */
    void renderLoopSetAtFeel (float percent);

    /** Message thread: renders the loaded written loop set again when the
        feel parameter has moved, debounced (RenderDebounce). Called by the
        housekeeping timer. */
    void followFeelAmount();

    /** The written loop set loaded now, or nullptr (a kit, the recorded
        set); the feel amount it was rendered at, in percent; and how many
        times a change of the amount has rendered it again. Message thread. */
    const Catalogue::GrooveScore* loadedGroove = nullptr;
    float renderedFeel = 100.0f;
    int feelRenders = 0;

    /** What a MIDI or WAV export of the loaded written loop set takes out:
        its score, the tempo playing, the feel amount its loops were rendered
        at and the notes the tracks answer to now. Nothing for a kit or the
        recorded set. A copy, so an export in progress is not disturbed by
        another entry being loaded. Message thread. */
    std::optional<GrooveExport::Groove> grooveToExport() const;

    // Track loading.
    void updateReader (int trackIndex);
    void updateReader1();
    void updateReader2();
    void updateReader3();
    void updateReader4();
    void updateReader5();
    void updateReader6();
    void updateReader7();
    void updateReader8();
    void loadKitArray();

    // Key map.
    void openKeyClicked (int track);
    void openKeyMenu();
    /** What openKeyMenu() does once keyMenu has returned an id (0 = dismissed). */
    void applyKeyMenuChoice (int chosenId);
    void changenote();
    /** What key button `index` shows: the note's name as saved, and its
        MIDI number, which a DAW user reads without our octave convention. */
    juce::String keyButtonLabel (int index) const;
    /** The display name of any MIDI note 0 to 127 in the style of noteNames
        (whose entries it returns for 36 to 83); empty for other numbers. */
    static juce::String nameOfNote (int note);

    /** The loop length in output samples for the given track-1 byte count,
        tempo ratio and device/44.1 kHz ratio. */
    static int computeLoopLength (int track1Bytes, double stretch, double rateRatio) noexcept;

    /** The tempo range, in BPM, that the tempo steps keep to and that a
        restored tempo ratio must give. */
    static constexpr double minBpm = 40.0;
    static constexpr double maxBpm = 240.0;

    //==============================================================================
    std::atomic<double> sampleRate { Catalogue::soundRate };
    std::atomic<double> sampleRateRatio { 1.0 };
    /** The trigger modes as the panel last set them (setTriggerModes), for
        its lights; the audio thread keeps its own copy, in the trigger
        stage, which takes the changes in order with the key presses. */
    std::atomic<bool> loopMode { false };
    std::atomic<bool> latchMode { false };
    std::atomic<int> loopLength { 0 };
    std::atomic<double> hostBpm { 120.0 };
    /** Set once a host has reported a tempo: SYNC follows nothing before. */
    std::atomic<bool> hostTempoReported { false };
    /** The loaded entry's recorded tempo; the audio thread reads it when it
        takes a host tempo itself. */
    std::atomic<double> nativeBpm { 103.0 };
    std::atomic<double> stretchRatio { 1.0 };
    juce::Label bpmLabel;
    int bpmOffset = 0;
    int currentBpm = 103;
    std::atomic<bool> syncEnabled { false };

    /** The tempo playing now, as applyTempo() (or, in a render that is not
        real-time, the audio thread following the host) last set it. */
    std::atomic<double> playingBpm { 103.0 };

    /** Track 1's byte count as of the last tempo or entry change: what the
        loop length is computed from (also by prepareToPlay, on whatever
        thread the host prepares us). */
    std::atomic<int> loopSourceBytes { 0 };
    std::array<std::atomic<int>, numTracks> currentNote {};
    int pendingNote = 36;
    const std::array<int, numTracks> defaultNotes { 36, 38, 40, 41, 43, 45, 47, 48 };
    static const juce::StringArray noteNames;
    std::array<juce::String, numTracks> keyButtonText;
    juce::Label kitNameLabel;
    juce::Label styleLabel;
    juce::Label kitIdLabel;
    int keyTrack = 1;
    std::atomic<int> kitNumber { 2 };
    /** The editor's zoom in percent (100, 125, 150 or 200), kept here so that
        it is saved with the state and every new editor opens at it. Written
        and read on the message thread, or under its lock. */
    juce::Value editorZoom { juce::var (100) };
    /** The zooms the editor offers, in percent. */
    static constexpr std::array<int, 4> editorZoomSteps { 100, 125, 150, 200 };
    static bool isEditorZoomStep (juce::int64 percent) noexcept
    {
        return std::find (editorZoomSteps.begin(), editorZoomSteps.end(), percent) != editorZoomSteps.end();
    }
    std::array<const void*, numTracks> sampleData {};
    std::array<int, numTracks> sampleSize {};

    /** The WAV bytes of the loaded loop set's rendered tracks, which
        sampleData points into while it is loaded; empty otherwise. Only the
        message thread touches them. */
    std::array<juce::MemoryBlock, numTracks> renderedTracks;
    std::array<juce::String, numTracks> instrumentNames;
    std::array<int, numTracks> noteSetting {};
    std::array<juce::TextButton, numTracks> trackButtons;
    std::array<juce::TextButton, numTracks> keyButtons;
    juce::PopupMenu keyMenu;
    juce::PopupMenu kitMenu;
    juce::PopupMenu loopMenu;
    // Built without an undo manager: nothing offers undo, and one given to
    // the tree would only keep a record of every parameter change.
    juce::AudioProcessorValueTreeState valueTreeState;
    PluginParameters parameters;
    juce::AudioBuffer<float> trackBuffer;
    /** The level each track was mixed at in the last slice, and whether it
        was silent there (audio thread only): a fader's move glides from that
        level while the track sounds. */
    std::array<float, numTracks> trackGains {};
    std::array<bool, numTracks> trackSilent {};

    /** The level a track is mixed at: its fader's, or 0 while it is muted or
        another track is soloed (isAnyTrackSoloed). Any thread. */
    float mixLevel (int track, bool anySoloed) const noexcept;
    bool isAnyTrackSoloed() const noexcept;
    /** The keys held on the on-screen and computer keyboards and pressed by
        the editor's buttons, and the host's notes, shown on keyboardComponent.
        Message thread only: the audio callback gets its presses through
        keyboardBridge. */
    juce::MidiKeyboardState keyboardState;
    ComputerKeyboard keyboardComponent;
    KeyboardBridge keyboardBridge { keyboardState };
    std::unique_ptr<soundtouch::SoundTouch> soundTouch;
    juce::Array<float> stretchBuffer;
    std::array<juce::IIRFilter, 16> filters;
    std::array<juce::Reverb, 4> reverbs;
    juce::Reverb::Parameters reverbParameters;
    juce::AudioFormatManager formatManager;
    std::array<TrackSynthesiser, numTracks> synths;
    std::array<juce::SynthesiserSound::Ptr, numTracks> sounds;

    /** Sounds that were replaced while voices may still play them. A voice
        that finishes such a sound must not free it on the audio thread, so
        this list keeps a reference until the engine holds the last one; the
        housekeeping timer then lets it go on the message thread. */
    juce::ReferenceCountedArray<juce::SynthesiserSound> retiredSounds;

    /** In an LV2 host: tells the host every parameter's value. JUCE's LV2
        wrapper sends a host only the values that change, so without this a
        host that listens without asking (Source/plugin/Lv2Entry.cpp answers those
        that ask) shows 0 for every parameter that was never moved, fresh or
        restored. The values go out with the next processed block. */
    void announceParametersToHost();

    /** The engine createPluginFilter() last built on the calling thread, or
        nullptr; each engine is handed out once. The LV2 entry point takes the
        engine JUCE's wrapper has just built for an instance, to read the
        parameter values it sends a host that asks for them. */
    static MultiOutSynth* takeBuiltOnThisThread() noexcept;

    /** Message thread: frees the retired sounds no voice plays any more. */
    void purgeRetiredSounds();

    /** The block size given to the last prepareToPlay(); longer host blocks
        are processed in slices of at most this many samples. */
    int preparedBlockSize = 0;

    //==============================================================================
    // Audio callback machinery.

    /** Runs the effect chain of track 3, 4, 5 or 6 over the first numSamples
        samples of channels 0 and 1 of trackAudio, if the track's effect switch
        is on: high-pass, low-pass, reverb, each under its own switch. */
    void processEffectChain (int track, juce::AudioBuffer<float>& trackAudio, int numSamples);

    /** A cut-off frequency made safe to design a filter with at this rate:
        kept below half the sample rate. */
    static double clampCutoff (double frequency, double rate) noexcept;

    /** The MIDI stage, with every track's trigger state. Audio thread only. */
    TriggerStage triggerStage;

    /** The live events of the block being processed (presses, releases and
        the panel's commands), taken from keyboardBridge. Audio thread only. */
    /** Two more than the queue holds: room for the STOP and the modes that
        make good the commands a full queue refused (resyncTriggerModes),
        which happens exactly when the queue comes in full. */
    std::array<TriggerStage::Bytes, KeyboardBridge::keyCapacity + 2> liveEvents {};
    int numLiveEvents = 0;

    /** What each track's triggers do (TriggerStage::Activity) and whether
        it sounded in the last block, for the panel's lights. Written by the
        audio thread. */
    std::array<std::atomic<juce::uint8>, numTracks> trackActivity {};
    std::array<std::atomic<bool>, numTracks> trackSounding {};

    /** Restores the pitch of the mix at whatever tempo ratio plays; manages
        soundTouch and stretchBuffer. */
    PitchCorrector pitchCorrector { soundTouch, stretchBuffer };

    /** Working MIDI of the callback, reserved in prepareToPlay so that the
        callback never allocates: the host block's events plus the keyboard's,
        one slice's share of them, and the rewritten events of that slice. */
    juce::MidiBuffer incomingMidi, sliceMidi, triggerMidi;

    /** Where the mix is rendered when the output has fewer than two channels. */
    juce::AudioBuffer<float> mixBuffer;

    /** Whether SYNC follows a host's tempo: switched on, in a plug-in (the
        standalone program has no host tempo). The tempo buttons are locked
        while it does. */
    bool isFollowingHost() const noexcept;

private:
    std::unique_ptr<Catalogue::GrooveScore> userGroove;
    /** The written sets' instruments, decoded once for the renders to come. */
    std::unique_ptr<LoopSetRenderer::SoundCache> loopSetSounds;
    int loopCycleBytes() const noexcept;
    void reportGrooveProblem (const juce::String& title, const juce::String& problem);
    /** kits() for Catalogue::userKitEntry: the eight sounds of userKit. */
    void loadUserKit();
    /** Puts the sounds the user chose on the tracks' names. */
    void applyChosenSounds();
    /** Writes a track's instrument on its button, its titles and tooltips. */
    void showTrackName (int track);

    void loadScoredLoopSet (const Catalogue::GrooveScore&, const Catalogue::EntryInfo&);
    /** Renders tracks 1 to 7 of a written loop set at a feel amount (in
        percent) into renderedTracks, and points their sample data there. */
    void renderScoredTracks (const Catalogue::GrooveScore&, float feelPercent);
    RenderDebounce feelDebounce;
    void releaseRenderedTracksNotInUse();
    /** Message-thread housekeeping: frees retired sounds, follows the host's
        tempo under SYNC, acts on the MIDI control the audio thread took,
        renders the loop set again for a new feel amount, passes on what the
        audio thread left to show; then sets its own next period. */
    void timerCallback() override;
    bool hasHousekeeping() const;
    void scheduleHousekeeping();
    void passOnAudioNews();

    /** prepareToPlay came and releaseResources has not since. */
    std::atomic<bool> audioRunning { false };

    /** Message thread: whether the housekeeping last found no audio running
        (true before the first block), and when it last found MIDI control
        waiting (a controller that moves sends again soon). */
    bool silenceSeen = true;
    juce::uint32 lastMidiControlMs = 0;
    bool midiControlSeen = false;

    /** Wakes the housekeeping when the panel or the host moves the feel
        amount on the message thread. */
    struct FeelListener : public juce::AudioProcessorValueTreeState::Listener
    {
        explicit FeelListener (MultiOutSynth& e) : engine (e) {}
        void parameterChanged (const juce::String&, float) override;
        MultiOutSynth& engine;
    };
    FeelListener feelListener { *this };

    void processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool firstSlice);

    /** Sends a command to the trigger stage; one the queue has no room for
        is made good at the next block (resyncTriggerModes). */
    void sendTriggerCommand (const TriggerStage::Bytes& command);

    /** Set when a command found the queue full: the audio thread then takes
        the modes the panel shows (and a lost STOP) at its next block. */
    std::atomic<bool> resyncTriggerModes { false };
    std::atomic<bool> stopLost { false };
    void refreshHostTempo();

    /** Audio thread: under SYNC, the host's tempo takes effect at the start
        of the block that reports it, ratio and loop length together, and
        whatever the message thread set meanwhile is brought in line with
        it. Never locks, allocates or waits. */
    void takeHostTempoInThisBlock() noexcept;

    /** Message thread: shows the tempo the audio thread took. */
    void showTempoTakenByAudioThread();
    void stepTempo (int steps);
    double hostTempoToFollow() const noexcept;

    /** The tempo a host reported last, 120 until one does; written and read
        by refreshHostTempo on the audio thread only. */
    double lastReportedHostBpm = 120.0;

    /** Set by the audio thread when it took a host tempo, for the message
        thread to show it. */
    std::atomic<bool> tempoToShow { false };

    /** Held by the two writers of what follows from the device rate and the
        tempo ratio together (the rate ratio, the loop length, the latency
        told to the host): prepareToPlay, on whatever thread the host
        prepares us, and applyTempo on the message thread. Without it one
        could compute from the other's old rate or ratio and write last, or
        both write the host's latency at once. The audio callback never takes
        it: under SYNC it derives ratio and loop length from the atomics at
        every block (takeHostTempoInThisBlock), so a value written from a
        stale view is put right within a block. */
    juce::CriticalSection rateAndTempoLock;

    /** The load a restore left for the message thread (finishPendingLoad).
        Last, so that it goes first: nothing can call back into a half
        destroyed engine. */
    struct PendingLoad : public juce::AsyncUpdater
    {
        std::function<void()> load;

        /** The user's groove a restore replaced while loadedGroove still
            points to it: kept until the next load has taken its place. */
        std::shared_ptr<Catalogue::GrooveScore> grooveInUse;

        void handleAsyncUpdate() override
        {
            if (auto run = std::exchange (load, nullptr))
                run();
        }
    };

    PendingLoad pendingLoad;

    /** Leaves the load a restore set up to the message loop when called on
        the message thread, and does it at once anywhere else. */
    void loadRestoredEntryLaterIfPossible();

    /** Whether pendingLoad holds a load, for a host thread to ask without
        the message thread's lock (prepareToPlay). */
    std::atomic<bool> loadIsPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOutSynth)
};
