// The message thread's periodic work runs only while there is some: the
// engine's housekeeping, the display of the host's notes, the panel's live
// display and the on-screen keyboard's redraws. Each test checks both that
// the work still happens and that nothing keeps waking up once it is done.

#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "AudioTestSupport.h"

#include <memory>

namespace
{
    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Long enough for the watch to look at least once, and to act. */
    constexpr int watchTurn = 2 * MultiOutSynth::watchIntervalMs + 50;

    void playBlock (MultiOutSynth& engine, std::initializer_list<juce::MidiMessage> messages = {})
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;

        for (auto& message : messages)
            midi.addEvent (message, 0);

        engine.processBlock (audio, midi);
    }

    /** The message loop for a while, with a block every 10 ms as a running
        device would bring. */
    void pumpPlaying (MultiOutSynth& engine, int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
        {
            playBlock (engine);
            pump (10);
        }
    }

    /** The message loop for a while, with the audio thread's last block
        always just now, as the watch sees it while a device runs: what the
        audio thread leaves in the engine's atomics is the test's. */
    void pumpAsIfPlaying (MultiOutSynth& engine, int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
        {
            engine.lastBlockMs = KeyboardBridge::nowMs();
            pump (10);
        }
    }

    /** Blocks that stopped long ago: the watch sees no audio at its next look. */
    void audioStoppedLongAgo (MultiOutSynth& engine)
    {
        engine.releaseResources();
        engine.lastBlockMs = KeyboardBridge::nowMs() - 2 * MultiOutSynth::noAudioAfterMs;
    }
}

//==============================================================================
TEST (Housekeeping, RunsOnlyWhileAudioRunsOrWorkWaits)
{
    MultiOutSynth engine;
    pump (50);
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), 0) << "no audio and nothing to do: no timer";
    EXPECT_FALSE (engine.keyboardBridge.isShowingHostNotes());

    engine.prepareToPlay (44100.0, 512);
    pumpPlaying (engine, watchTurn);
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), MultiOutSynth::watchIntervalMs) << "audio runs: the slow watch";

    audioStoppedLongAgo (engine);
    pump (watchTurn);
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), 0) << "audio stopped and seen to: no timer";

    engine.prepareToPlay (44100.0, 512);
    EXPECT_NE (engine.getHousekeepingIntervalMs(), 0) << "audio again";
}

TEST (Housekeeping, ARetiredSoundIsStillFreedOnceABlockLetsGoOfIt)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    pumpPlaying (engine, watchTurn);

    // The audio side holds track 1's sound until its next block takes the new one.
    engine.updateReader (0);
    ASSERT_EQ (engine.retiredSounds.size(), 1);
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), MultiOutSynth::housekeepingIntervalMs);

    playBlock (engine);
    pump (100);
    EXPECT_EQ (engine.retiredSounds.size(), 0);
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), MultiOutSynth::watchIntervalMs) << "back to watching once freed";
}

TEST (Housekeeping, WhatTheAudioThreadQueuedIsActedOnWithoutBeingAsked)
{
    // A program change, a controller and a host's note (on no track's key),
    // in a block at rest on a running device: the watch finds them.
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    pumpPlaying (engine, watchTurn);
    ASSERT_EQ (engine.getHousekeepingIntervalMs(), MultiOutSynth::watchIntervalMs);

    const auto entriesBefore = (int) engine.entriesChosenByMidi.getValue();
    playBlock (engine, { juce::MidiMessage::programChange (1, 0),           // the first kit
                         juce::MidiMessage::controllerEvent (1, 20, 127),   // track 1's fader
                         juce::MidiMessage::noteOn (1, 100, 1.0f) });
    pump (watchTurn);

    EXPECT_EQ ((int) engine.entriesChosenByMidi.getValue(), entriesBefore + 1);
    EXPECT_EQ (engine.kitNameLabel.getText(), Catalogue::describe (1).name);
    EXPECT_FLOAT_EQ (engine.valueTreeState.getRawParameterValue ("vol1")->load(), 1.0f);
    EXPECT_TRUE (engine.keyboardState.isNoteOn (1, 100));

    playBlock (engine, { juce::MidiMessage::noteOff (1, 100) });
    pumpPlaying (engine, watchTurn);
    EXPECT_FALSE (engine.keyboardState.isNoteOn (1, 100));

    // Nothing more comes: the host notes' display stops, the housekeeping
    // goes back to watching once a controller has had its time to move on
    // (and the sounds the kit replaced are freed).
    pumpPlaying (engine, 600);
    EXPECT_FALSE (engine.keyboardBridge.isShowingHostNotes());
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), MultiOutSynth::watchIntervalMs);
}

TEST (Housekeeping, AFeelChangeFromThePanelRendersWithNoAudioRunning)
{
    MultiOutSynth engine;
    engine.applyLoopMenuChoice (25);
    ASSERT_NE (engine.loadedGroove, nullptr) << "a written loop set";
    pump (50);
    ASSERT_EQ (engine.getHousekeepingIntervalMs(), 0);

    const auto renders = engine.feelRenders;
    auto* feel = engine.valueTreeState.getParameter ("feel");
    feel->setValueNotifyingHost (feel->convertTo0to1 (50.0f));
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), MultiOutSynth::housekeepingIntervalMs);

    pump ((int) RenderDebounce::maxWaitMs + 200);
    EXPECT_EQ (engine.feelRenders, renders + 1);
    EXPECT_EQ (engine.renderedFeel, 50.0f);
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), 0) << "rendered, and no audio to watch";
}

//==============================================================================
TEST (LiveDisplay, RunsWhileTracksPlayAndRestsOtherwise)
{
    using trackLights::Light;

    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    std::unique_ptr<NewProject2AudioProcessorEditor> editor (dynamic_cast<NewProject2AudioProcessorEditor*> (engine.createEditor()));
    ASSERT_NE (editor, nullptr);

    pumpAsIfPlaying (engine, (int) NewProject2AudioProcessorEditor::liveDisplayGraceMs + 200);
    EXPECT_FALSE (editor->isLiveDisplayRunning()) << "nothing lit, nothing pending";

    // A track the audio thread started (a host's note, say): the watch wakes the display.
    engine.trackActivity[2] = (juce::uint8) TriggerStage::Activity::latched;
    engine.trackSounding[2] = true;
    pumpAsIfPlaying (engine, watchTurn);
    EXPECT_TRUE (editor->isLiveDisplayRunning());
    EXPECT_EQ (editor->getTrackLight (2), Light::latched);

    // Stopped: the light goes out, and the display rests again.
    engine.trackActivity[2] = (juce::uint8) TriggerStage::Activity::idle;
    engine.trackSounding[2] = false;
    pumpAsIfPlaying (engine, watchTurn + (int) NewProject2AudioProcessorEditor::liveDisplayGraceMs);
    EXPECT_EQ (editor->getTrackLight (2), Light::off);
    EXPECT_FALSE (editor->isLiveDisplayRunning());

    // A key pressed on the panel wakes it at once.
    engine.keyboardState.noteOn (1, engine.currentNote[0].load(), 1.0f);
    EXPECT_TRUE (editor->isLiveDisplayRunning());
    engine.keyboardState.noteOff (1, engine.currentNote[0].load(), 0.0f);

    editor.reset();
    EXPECT_TRUE (engine.wakeLiveDisplay == nullptr) << "a closed editor leaves no wake-up behind";
    EXPECT_TRUE (engine.keyboardBridge.onEventQueued == nullptr);
}

TEST (LiveDisplay, TheNoAudioNoticeFollowsAudioStoppingAndStarting)
{
    MultiOutSynth engine;
    engine.openAudioSettings = [] {};
    std::unique_ptr<NewProject2AudioProcessorEditor> editor (dynamic_cast<NewProject2AudioProcessorEditor*> (engine.createEditor()));

    pump ((int) NewProject2AudioProcessorEditor::liveDisplayGraceMs + 200);
    EXPECT_TRUE (editor->noAudioNotice.isVisible()) << "no block ever";
    EXPECT_FALSE (editor->isLiveDisplayRunning());

    engine.prepareToPlay (44100.0, 512);
    pumpPlaying (engine, watchTurn);
    EXPECT_FALSE (editor->noAudioNotice.isVisible()) << "blocks came";

    audioStoppedLongAgo (engine);
    pump (watchTurn);
    EXPECT_TRUE (editor->noAudioNotice.isVisible()) << "blocks stopped";

    pump ((int) NewProject2AudioProcessorEditor::liveDisplayGraceMs + 100);
    EXPECT_FALSE (editor->isLiveDisplayRunning());
    EXPECT_EQ (engine.getHousekeepingIntervalMs(), 0);
    engine.openAudioSettings = nullptr;
}

//==============================================================================
TEST (OnScreenKeyboard, RedrawsAKeyWhenItsStateChangesAndNothingElse)
{
    struct Keyboard : public ComputerKeyboard
    {
        using ComputerKeyboard::ComputerKeyboard;
        bool pollRuns() { return ((juce::Timer*) this)->isTimerRunning(); }
    };

    // Collects the areas the component asks to have redrawn.
    struct Redraws : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override                          {}
        bool invalidateAll() override                                 { areas.add ({ 0, 0, 10000, 10000 }); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override   { areas.add (area); return false; }
        void releaseResources() override                              {}
        juce::RectangleList<int> areas;
    };

    juce::MidiKeyboardState state;
    Keyboard keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard.setSize (560, 70);
    keyboard.setVisible (true);
    auto* redraws = new Redraws();          // the component owns it
    keyboard.setCachedComponentImage (redraws);
    pump (20);
    EXPECT_FALSE (keyboard.pollRuns()) << "JUCE's twenty-a-second poll is off";

    const auto key = keyboard.getRectangleForKey (60).toNearestInt();

    for (const auto down : { true, false })
    {
        redraws->areas.clear();

        if (down)
            state.noteOn (1, 60, 1.0f);
        else
            state.noteOff (1, 60, 0.0f);

        pump (20);
        EXPECT_TRUE (redraws->areas.containsRectangle (key)) << "middle C redrawn " << (down ? "down" : "up");
        EXPECT_FALSE (redraws->areas.intersects (keyboard.getRectangleForKey (64).toNearestInt())) << "E stays as drawn";
    }

    redraws->areas.clear();
    pump (200);
    EXPECT_TRUE (redraws->areas.isEmpty()) << "nothing changed, nothing redrawn";
    keyboard.setCachedComponentImage (nullptr);
}
