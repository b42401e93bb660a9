// The way from the keyboards to the audio callback and from the host's MIDI to
// the on-screen keys: the queue's order and its room for note-offs, what the
// callback gets and what the keyboard shows, and that the callback never
// waits for the keyboard.

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/MultiOutSynth.h"

#include <thread>
#include <vector>

namespace
{
    juce::MidiMessage on (int note, int channel = 1)   { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    juce::MidiMessage off (int note, int channel = 1)  { return juce::MidiMessage::noteOff (channel, note); }

    std::vector<juce::MidiMessage> popAll (NoteQueue& queue)
    {
        std::vector<juce::MidiMessage> popped;
        queue.popAll ([&] (const juce::uint8* data, int numBytes, juce::int64) { popped.emplace_back (data, numBytes); });
        return popped;
    }

    /** The messages of a buffer with their positions, as text, in order. */
    std::vector<juce::String> describe (const juce::MidiBuffer& midi)
    {
        std::vector<juce::String> texts;

        for (const auto metadata : midi)
            texts.push_back (juce::String (metadata.samplePosition) + ": " + metadata.getMessage().getDescription());

        return texts;
    }

    std::vector<juce::String> describe (const std::vector<juce::MidiMessage>& messages)
    {
        juce::MidiBuffer midi;

        for (auto& message : messages)
            midi.addEvent (message, 0);

        return describe (midi);
    }
}

//==============================================================================
TEST (NoteQueue, KeepsTheOrderOfItsMessagesAcrossTheWrap)
{
    NoteQueue queue (3);
    ASSERT_EQ (queue.getCapacity(), 3);

    // Two in, two out, round and round the three slots.
    for (int round = 0; round < 10; ++round)
    {
        const auto note = 36 + round;
        ASSERT_TRUE (queue.push (on (note)));
        ASSERT_TRUE (queue.push (off (note)));
        EXPECT_EQ (queue.getNumReady(), 2);

        EXPECT_EQ (describe (popAll (queue)), describe (std::vector<juce::MidiMessage> { on (note), off (note) }))
            << "round " << round;
    }

    EXPECT_TRUE (popAll (queue).empty());
}

TEST (NoteQueue, AFullQueueStillTakesTheNoteOffsOfTheKeysItLetThrough)
{
    // Four slots; nothing is popped until the end. Each step: a message and
    // whether the queue takes it.
    struct Step { juce::MidiMessage message; bool taken; const char* why; };

    const auto allOff = juce::MidiMessage::allNotesOff (1);

    const Step steps[] = {
        { on (36),                                  true,  "room for it and its note-off" },
        { on (38),                                  true,  "two held keys, two slots left for their note-offs" },
        { on (40),                                  false, "would leave no room for a note-off" },
        { on (36),                                  false, "a held key struck again still takes a slot" },
        { on (40, 2),                               false, "other channels share the room" },
        { off (40),                                 false, "no room is kept for a key it never let through" },
        { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 0), true, "velocity 0 ends a held key: its room is kept" },
        { off (38),                                 true,  "a held key's note-off always gets in" },
        { off (38),                                 false, "the queue is full" },
    };

    NoteQueue queue (4);
    std::vector<juce::MidiMessage> expected;

    for (auto& step : steps)
    {
        EXPECT_EQ (queue.push (step.message), step.taken) << step.message.getDescription() << ": " << step.why;

        if (step.taken)
            expected.push_back (step.message);
    }

    EXPECT_EQ (describe (popAll (queue)), describe (expected));

    // Emptied, it takes note-ons again; an all-notes-off ends the channel's
    // keys and may use their room.
    EXPECT_TRUE (queue.push (on (36)));
    EXPECT_TRUE (queue.push (on (38)));
    EXPECT_FALSE (queue.push (on (41)));
    EXPECT_TRUE (queue.push (allOff));
    EXPECT_FALSE (queue.push (on (41))) << "the last slot is kept for nothing, but a note-on needs two";
    EXPECT_TRUE (queue.push (off (45))) << "a note-off of a key it never let through gets the spare slot";

    EXPECT_EQ (describe (popAll (queue)), describe (std::vector<juce::MidiMessage> { on (36), on (38), allOff, off (45) }));
}

TEST (NoteQueue, TakesOnlyNoteMessages)
{
    NoteQueue queue (8);

    const juce::MidiMessage others[] = {
        juce::MidiMessage::controllerEvent (1, 7, 100),
        juce::MidiMessage::programChange (1, 3),
        juce::MidiMessage::pitchWheel (1, 9000),
        juce::MidiMessage::aftertouchChange (1, 36, 50),
        juce::MidiMessage::allSoundOff (1),
    };

    for (auto& message : others)
        EXPECT_FALSE (queue.push (message)) << message.getDescription();

    EXPECT_EQ (queue.getNumReady(), 0);
}

//==============================================================================
TEST (KeyboardBridge, PressesAndCommandsReachTheAudioSideOnceInTheirOrder)
{
    juce::MidiKeyboardState state;
    KeyboardBridge bridge (state);
    bridge.setAcceptingPresses (true);

    state.noteOn (1, 36, 1.0f);
    bridge.pushCommand (TriggerStage::stopCommand (true));
    state.noteOn (1, 38, 0.2f);
    state.noteOff (1, 36, 0.0f);
    state.noteOff (1, 40, 0.0f);    // not held: the state sends nothing

    const auto bytesOf = [] (const juce::MidiMessage& m) { return TriggerStage::Bytes { m.getRawData()[0], m.getRawData()[1], m.getRawData()[2] }; };

    EXPECT_EQ (AudioTestSupport::takeLiveEvents (bridge), (std::vector<TriggerStage::Bytes> {
                   bytesOf (juce::MidiMessage::noteOn (1, 36, 1.0f)),
                   TriggerStage::stopCommand (true),
                   bytesOf (juce::MidiMessage::noteOn (1, 38, 0.2f)),
                   bytesOf (off (36)) }));

    EXPECT_TRUE (AudioTestSupport::takeLiveEvents (bridge).empty()) << "each press is played once";
}

TEST (KeyboardBridge, PressesMadeWhileNoAudioRunsNeverPileUp)
{
    juce::MidiKeyboardState state;
    KeyboardBridge bridge (state);

    // Not accepting (no audio yet, or released): presses are not queued,
    // their releases and the panel's commands are.
    for (int i = 0; i < 600; ++i)
    {
        state.noteOn (1, 36, 1.0f);
        state.noteOff (1, 36, 0.0f);
    }

    bridge.pushCommand (TriggerStage::setModesCommand (true, true));

    auto events = AudioTestSupport::takeLiveEvents (bridge);
    EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (auto& e) { return TriggerStage::isPress (e.data(), 3); }), 0);
    EXPECT_EQ (events.back(), TriggerStage::setModesCommand (true, true));

    // Accepting, but the audio thread comes back only later (a host that
    // stopped calling without a word): stale presses are dropped, the
    // rest is kept.
    bridge.setAcceptingPresses (true);
    state.noteOn (1, 38, 1.0f);
    bridge.pushCommand (TriggerStage::strikeCommand (2, 100));
    state.noteOff (1, 38, 0.0f);

    const auto late = KeyboardBridge::nowMs() + KeyboardBridge::stalePressMs + 50;
    EXPECT_EQ (AudioTestSupport::takeLiveEvents (bridge, late), (std::vector<TriggerStage::Bytes> { { 0x80, 38, 0 } }));
}

TEST (KeyboardBridge, TheHostsNotesShowOnTheKeyboardAndAreNotPlayedAgain)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> audio (2, 512);
    const auto play = [&] (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;

        for (auto& message : messages)
            midi.addEvent (message, 100);

        engine.processBlock (audio, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (MultiOutSynth::watchIntervalMs + 4 * KeyboardBridge::displayIntervalMs);
    };

    play ({ on (38), on (60, 10), juce::MidiMessage::controllerEvent (1, 7, 90) });

    EXPECT_TRUE (engine.keyboardState.isNoteOn (1, 38));
    EXPECT_TRUE (engine.keyboardState.isNoteOn (10, 60));

    EXPECT_TRUE (AudioTestSupport::takeLiveEvents (engine.keyboardBridge).empty());

    play ({ off (38), juce::MidiMessage::allNotesOff (10) });

    EXPECT_FALSE (engine.keyboardState.isNoteOn (1, 38));
    EXPECT_FALSE (engine.keyboardState.isNoteOn (10, 60));

    EXPECT_TRUE (AudioTestSupport::takeLiveEvents (engine.keyboardBridge).empty()) << "releases shown are not sent back either";
}

TEST (KeyboardBridge, TheAudioCallbackNeverWaitsWhileAKeyIsBeingPressed)
{
    // The keyboard state calls its listeners under its own lock. This one
    // has a block played on another thread meanwhile, the way an audio
    // device would, and waits (a long while) for it to finish.
    struct PlaysABlockDuringThePress : public juce::MidiKeyboardState::Listener
    {
        explicit PlaysABlockDuringThePress (MultiOutSynth& e) : engine (e) {}

        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override
        {
            audioThread = std::thread ([this]
            {
                juce::AudioBuffer<float> audio (2, 512);
                juce::MidiBuffer midi;
                engine.processBlock (audio, midi);
                blockDone.signal();
            });

            finishedDuringThePress = blockDone.wait (2000);
        }

        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

        MultiOutSynth& engine;
        std::thread audioThread;
        juce::WaitableEvent blockDone;
        bool finishedDuringThePress = false;
    };

    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    PlaysABlockDuringThePress listener (engine);
    engine.keyboardState.addListener (&listener);
    engine.keyboardState.noteOn (1, 36, 1.0f);
    engine.keyboardState.removeListener (&listener);

    // Joined only now: a callback that waited for the lock goes on once the
    // press is over.
    ASSERT_TRUE (listener.audioThread.joinable());
    listener.audioThread.join();

    EXPECT_TRUE (listener.finishedDuringThePress);
}
