// Construction, lifecycle and the fixed answers the engine gives its host.

#include "engine/MultiOutSynth.h"
#include "editor/PluginEditor.h"
#include "engine/LoopSetRenderer.h"

#include <SoundTouch.h>

#include <utility>

static_assert (std::atomic<double>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
               "the audio thread must read shared values without a lock");

// Display names of notes 36 to 83. The octave digit of A, A# and B is one
// higher than that of the C to G# before them: that is how our key buttons
// have always been labelled, and saved sessions store these texts.
const juce::StringArray MultiOutSynth::noteNames {
    "C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1", "G#1", "A2", "A#2", "B2",
    "C2", "C#2", "D2", "D#2", "E2", "F2", "F#2", "G2", "G#2", "A3", "A#3", "B3",
    "C3", "C#3", "D3", "D#3", "E3", "F3", "F#3", "G3", "G#3", "A4", "A#4", "B4",
    "C4", "C#4", "D4", "D#4", "E4", "F4", "F#4", "G4", "G#4", "A5", "A#5", "B5"
};

namespace
{
    constexpr int voicesPerTrack = 2;

    // A controller that moves sends again within this; until then the
    // housekeeping keeps its fast pace, so that a fader moved from a MIDI
    // controller follows smoothly, not at the watch's pace.
    constexpr juce::uint32 midiControlGraceMs = 500;

    // Over 3600 note events: each takes 9 bytes (position, size, 3 data bytes).
    constexpr size_t midiBytesReserved = 32768;
}

//==============================================================================
MultiOutSynth::MultiOutSynth (int firstEntry)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "Ritmolux", PluginParameters::createAllParameters()),
      parameters (valueTreeState),
      keyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      loopSetSounds (std::make_unique<LoopSetRenderer::SoundCache>())
{
    soundTouch = std::make_unique<soundtouch::SoundTouch>();

    addAndMakeVisible (keyboardComponent);
    keyboardComponent.setAvailableRange (24, 83);
    keyboardComponent.setKeyPressBaseOctave (3);
    // A, S, D ... K play tracks 1 to 8, on whatever notes the key map gives them.
    keyboardComponent.trackNote = [this] (int track)
    {
        return juce::isPositiveAndBelow (track, numTracks) ? currentNote[(size_t) track].load() : -1;
    };
    setSize (560, 70);

    formatManager.registerBasicFormats();

    reverbParameters.dryLevel = 0.7f;
    reverbParameters.roomSize = 0.8f;
    reverbParameters.damping = 1.0f;

    keyMenu.addColouredItem (1, "Default", juce::Colours::orange);

    // Each note with its MIDI number on the right, where a DAW user reading
    // our names (which change octave at A) can check which note it is.
    for (int i = 0; i < noteNames.size(); ++i)
    {
        juce::PopupMenu::Item item (noteNames[i]);
        item.itemID = i + 2;
        item.shortcutKeyDescription = juce::String (36 + i);
        keyMenu.addItem (item);
    }

    kitNumber = Catalogue::isEntry (firstEntry) ? firstEntry : Catalogue::userGrooveEntry;
    rebuildMenus();

    for (size_t i = 0; i < noteSetting.size(); ++i)
        noteSetting[i] = defaultNotes[i];

    kits();

    for (size_t i = 0; i < noteSetting.size(); ++i)
    {
        noteSetting[i] = defaultNotes[i];
        keyButtonText[i] = nameOfNote (noteSetting[i]);
    }

    for (auto& synth : synths)
        for (int v = 0; v < voicesPerTrack; ++v)
            synth.addVoice (new TrackVoice());

    // Nothing waits yet and no audio runs: the housekeeping starts with the
    // first sound retired, the first feel change or prepareToPlay.
    valueTreeState.addParameterListener ("feel", &feelListener);

    // Held since construction began when a host thread builds us (see
    // MessageThreadAccess); from here on the components are only touched
    // on the message thread or under the lock again.
    unlock();
}

MultiOutSynth::~MultiOutSynth()
{
    // Kept until the last base is gone: the keyboard's and the parameter
    // tree's timers must not fire while their objects are being destroyed.
    lockIfOffMessageThread();
    pendingLoad.cancelPendingUpdate();
    stopTimer();
    valueTreeState.removeParameterListener ("feel", &feelListener);
}

void MultiOutSynth::timerCallback()
{
    purgeRetiredSounds();
    followHostTempo();

    if (midiControl.hasPending())
    {
        midiControlSeen = true;
        lastMidiControlMs = juce::Time::getMillisecondCounter();
    }

    applyMidiControl();
    followFeelAmount();
    passOnAudioNews();
    scheduleHousekeeping();
}

bool MultiOutSynth::hasHousekeeping() const
{
    // A retired sound goes once a block has taken its successor: while no
    // audio runs it waits for prepareToPlay, which starts the housekeeping.
    // A host tempo under SYNC needs no hurry: the audio thread takes it
    // itself, and the watching pace shows it.
    return (! retiredSounds.isEmpty() && audioRunning.load())
        || (loadedGroove != nullptr && parameters.feel.load() != renderedFeel)
        || midiControl.hasPending()
        || (midiControlSeen && juce::Time::getMillisecondCounter() - lastMidiControlMs < midiControlGraceMs);
}

void MultiOutSynth::scheduleHousekeeping()
{
    const auto watching = audioRunning.load() || ! silenceSeen;
    const auto interval = hasHousekeeping() ? housekeepingIntervalMs : watching ? watchIntervalMs : 0;

    if (interval == getTimerInterval())
        return;

    if (interval != 0)
    {
        startTimer (interval);
        return;
    }

    stopTimer();

    // prepareToPlay may have run on a host's thread since the look above;
    // the timer's own lock orders its start before this stop, so its flag
    // is seen here.
    if (audioRunning.load())
        startTimer (watchIntervalMs);
}

void MultiOutSynth::wakeHousekeeping()
{
    if (getTimerInterval() != housekeepingIntervalMs)
        startTimer (housekeepingIntervalMs);
}

void MultiOutSynth::passOnAudioNews()
{
    // The bridge's own timer then shows the notes that follow, while they come.
    if (keyboardBridge.hasHostNotes())
    {
        keyboardBridge.applyHostNotes();
        keyboardBridge.showHostNotes();
    }

    const auto silent = KeyboardBridge::nowMs() - lastBlockMs.load() > noAudioAfterMs;
    const auto silenceChanged = std::exchange (silenceSeen, silent) != silent;

    const auto anyTrackActive = [this]
    {
        for (size_t i = 0; i < trackActivity.size(); ++i)
            if (trackActivity[i].load() != (juce::uint8) TriggerStage::Activity::idle || trackSounding[i].load())
                return true;

        return false;
    };

    if (wakeLiveDisplay != nullptr && (silenceChanged || anyTrackActive()))
        wakeLiveDisplay();
}

void MultiOutSynth::FeelListener::parameterChanged (const juce::String&, float)
{
    // From the audio thread (a host's automation) the watch finds it: a
    // timer must not be started there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        engine.wakeHousekeeping();
}

//==============================================================================
const juce::String MultiOutSynth::getName() const          { return "Multi Out Synth PlugIn"; }
double MultiOutSynth::getTailLengthSeconds() const         { return 0.0; }
bool MultiOutSynth::acceptsMidi() const                    { return true; }
bool MultiOutSynth::producesMidi() const                   { return false; }
bool MultiOutSynth::isMidiEffect() const                   { return false; }
bool MultiOutSynth::hasEditor() const                      { return true; }
int MultiOutSynth::getNumPrograms()                        { return 1; }
int MultiOutSynth::getCurrentProgram()                     { return 0; }
void MultiOutSynth::setCurrentProgram (int)                {}
const juce::String MultiOutSynth::getProgramName (int)     { return "Default"; }
void MultiOutSynth::changeProgramName (int, const juce::String&) {}
void MultiOutSynth::updateTrackProperties (const TrackProperties&) {}

bool MultiOutSynth::canAddBus (bool isInput) const
{
    return ! isInput && getBusCount (false) < 16;
}

bool MultiOutSynth::canRemoveBus (bool isInput) const
{
    return ! isInput && getBusCount (false) > 1;
}

juce::AudioProcessorEditor* MultiOutSynth::createEditor()
{
    return new NewProject2AudioProcessorEditor (*this);
}

//==============================================================================
int MultiOutSynth::computeLoopLength (int track1Bytes, double stretch, double rateRatio) noexcept
{
    // Track 1's byte count over 4 stands for its 16-bit stereo frames at
    // 44.1 kHz (the header bytes count as a few extra frames).
    const auto frames = (double) (track1Bytes / 4);
    const auto length = frames * stretch * rateRatio;

    if (! std::isfinite (length) || length <= 0.0)
        return 0;

    return (int) juce::jmin (length, (double) std::numeric_limits<int>::max());
}

void MultiOutSynth::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    samplesPerBlock = juce::jmax (1, samplesPerBlock);

    // A host that restores a session and starts at once (an export that
    // renders faster than real time, above all) must hear the restored
    // entry from its first block: a load a restore left waiting is done
    // before the audio starts.
    if (loadIsPending.load())
    {
        const ScopedAccess access;
        finishPendingLoad();
    }

    for (auto& synth : synths)
    {
        synth.setCurrentPlaybackSampleRate (newSampleRate);
        // Start every note on its own sample, however close it follows
        // another event: loop retriggers are placed to the sample.
        synth.setMinimumRenderingSubdivisionSize (1, false);
    }

    // Only track 3's reverb follows the device rate; the others keep the
    // 44.1 kHz tuning they have always been voiced with.
    reverbs[0].setSampleRate (newSampleRate);

    // The message thread may be setting a tempo right now (see applyTempo):
    // the shifter, the rate, the loop length and the latency are set here as
    // one step.
    const juce::ScopedLock sl (rateAndTempoLock);

    // Configures soundTouch for this rate, empties it (audio queued before
    // must not come out later) and sizes stretchBuffer.
    pitchCorrector.prepare (newSampleRate, samplesPerBlock);

    trackBuffer.setSize (2, samplesPerBlock, false, false, false);
    mixBuffer.setSize (2, samplesPerBlock, false, false, false);
    preparedBlockSize = samplesPerBlock;

    // The faders start where they stand, without a glide up from silence.
    const auto anySoloed = isAnyTrackSoloed();

    for (size_t i = 0; i < trackGains.size(); ++i)
    {
        trackGains[i] = mixLevel ((int) i, anySoloed);
        trackSilent[i] = true;
    }

    // Room for far more events than a block ever carries, so that the audio
    // callback never has to grow these buffers.
    for (auto* midi : { &incomingMidi, &sliceMidi, &triggerMidi })
        midi->ensureSize (midiBytesReserved);

    sampleRate = newSampleRate;
    sampleRateRatio = newSampleRate / Catalogue::soundRate;

    loopLength = computeLoopLength (loopSourceBytes.load(), stretchRatio.load(), sampleRateRatio.load());

    // The shifter's latency, in frames, depends on the rate.
    setLatencySamples (pitchCorrector.getLatencyFor (stretchRatio.load(), isFollowingHost()));

    // JUCE's LV2 wrapper prepares us as soon as it has built us.
    announceParametersToHost();

    // Audio runs from here on: presses are for the blocks to come.
    keyboardBridge.setAcceptingPresses (true);

    // And the housekeeping watches what its blocks leave (this may be a
    // host's thread: a timer may be started from any thread but the audio one).
    audioRunning = true;
    startTimer (housekeepingIntervalMs);
}

void MultiOutSynth::releaseResources()
{
    // No block runs until the next prepareToPlay: presses made meanwhile
    // would all land at once on its first block.
    keyboardBridge.setAcceptingPresses (false);

    // The housekeeping watches on until it has seen the blocks stop (the
    // panel then says that no audio runs), and stops there.
    audioRunning = false;
}

void MultiOutSynth::announceParametersToHost()
{
    // LV2 only: the host's ports own the values, but an open editor writes
    // the plug-in's own changes to them, and learns of these through the
    // parameters' listeners (the patch:Set messages JUCE's wrapper makes of
    // them are dropped). Other wrappers ask for values themselves; telling a
    // VST3 host of a change nobody made would look like an edit to it.
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
namespace
{
    // Per thread, so that hosts building instances on several threads at
    // once each get their own.
    thread_local MultiOutSynth* builtOnThisThread = nullptr;
}

MultiOutSynth* MultiOutSynth::takeBuiltOnThisThread() noexcept
{
    return std::exchange (builtOnThisThread, nullptr);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* synth = new MultiOutSynth();
    builtOnThisThread = synth;
    return synth;
}
