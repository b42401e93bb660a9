// MIDI control: which messages the audio thread takes, what reaches the
// message thread, the assignments and their saved form, and the engine
// acting on them.

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

#include <map>

using namespace AudioTestSupport;

namespace
{
    int target (const char* id)
    {
        const auto index = MidiControl::findTarget (id);
        EXPECT_NE (index, MidiControl::none) << id;
        return index;
    }

    bool take (MidiControl& control, const juce::MidiMessage& message)
    {
        return control.take (message.getRawData(), message.getRawDataSize());
    }

    juce::MidiMessage cc (int controller, int value, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, controller, value);
    }
}

//==============================================================================
TEST (MidiControl, DefaultsUseControllersGeneralMidiLeavesUndefined)
{
    const MidiControl control;
    std::map<int, juce::String> expected;

    for (int track = 1; track <= 8; ++track)
    {
        expected[19 + track] = "vol" + juce::String (track);
        expected[101 + track] = "mute" + juce::String (track);
        expected[109 + track] = "solo" + juce::String (track);
    }

    expected[28] = "level";
    expected[29] = "tempo";

    std::map<int, juce::String> assigned;

    for (int t = 0; t < MidiControl::numTargets; ++t)
        if (control.controllerOf (t) != MidiControl::none)
            assigned[control.controllerOf (t)] = MidiControl::targets[(size_t) t].id;

    EXPECT_EQ (assigned, expected);
    EXPECT_EQ (control.getAssignments(), MidiControl::defaultAssignments());
}

TEST (MidiControl, TakesProgramChangesAndAssignedControllersAndLeavesTheRest)
{
    struct Case { const char* name; juce::MidiMessage message; bool taken; };

    const Case cases[] = {
        { "note on",                       on (1, 36, 100),                                  false },
        { "note off",                      off (10, 20),                                     false },
        { "a fader's controller",          cc (20, 90),                                      true },
        { "the same on channel 16",        cc (20, 90, 16),                                  true },
        { "a mute's controller",           cc (109, 127),                                    true },
        { "the tempo's controller",        cc (29, 64),                                      true },
        { "volume (CC 7) is not ours",     cc (7, 100),                                      false },
        { "nor the sustain pedal",         cc (64, 127),                                     false },
        { "nor all notes off",             cc (123, 0),                                      false },
        { "a program change",              juce::MidiMessage::programChange (3, 12),         true },
        { "a program beyond the catalogue", juce::MidiMessage::programChange (1, 100),       true },
        { "pitch bend",                    juce::MidiMessage::pitchWheel (1, 9000),          false },
        { "channel pressure",              juce::MidiMessage::channelPressureChange (1, 50), false },
    };

    for (const auto& c : cases)
    {
        MidiControl control;
        EXPECT_EQ (take (control, c.message), c.taken) << c.name;
    }
}

TEST (MidiControl, TheMessageThreadGetsEachControlsLastValueAndTheTempoStepsSummed)
{
    MidiControl control;

    for (int value : { 10, 50, 127, 3 })
        take (control, cc (22, value));

    for (int value : { 66, 65, 60, 64 })   // +2 +1 -4 0
        take (control, cc (29, value));

    take (control, cc (105, 127));
    take (control, juce::MidiMessage::programChange (1, 7));
    take (control, juce::MidiMessage::programChange (2, 59));
    take (control, juce::MidiMessage::programChange (2, 60));   // no entry: ignored

    EXPECT_EQ (control.takeValue (target ("vol3")), 3);
    EXPECT_EQ (control.takeValue (target ("mute4")), 127);
    EXPECT_EQ (control.takeValue (target ("vol1")), MidiControl::none);
    EXPECT_EQ (control.takeTempoSteps(), -1);
    EXPECT_EQ (control.takeProgram(), 60) << "program 59 is the last menu id, 60";

    // Taken once.
    EXPECT_EQ (control.takeValue (target ("vol3")), MidiControl::none);
    EXPECT_EQ (control.takeTempoSteps(), 0);
    EXPECT_EQ (control.takeProgram(), 0);
}

TEST (MidiControl, AControllerMovesOneThingAndGoesWhereItWasLastAssigned)
{
    MidiControl control;

    control.assign (target ("solo4"), 20);
    EXPECT_EQ (control.controllerOf (target ("solo4")), 20);
    EXPECT_EQ (control.controllerOf (target ("vol1")), MidiControl::none) << "it was fader 1's";

    take (control, cc (20, 100));
    EXPECT_EQ (control.takeValue (target ("solo4")), 100);
    EXPECT_EQ (control.takeValue (target ("vol1")), MidiControl::none);

    control.assign (target ("solo4"), MidiControl::none);
    EXPECT_FALSE (take (control, cc (20, 100))) << "a forgotten controller passes on";

    control.assign (target ("level"), 120);
    EXPECT_EQ (control.controllerOf (target ("level")), MidiControl::none) << "channel mode messages are never ours";
}

TEST (MidiControl, LearningAssignsTheNextControllerToArrive)
{
    MidiControl control;
    control.learn (target ("vol2"));

    // Whatever it is, it is taken and moves nothing while learning.
    EXPECT_TRUE (take (control, cc (45, 10)));
    EXPECT_TRUE (take (control, cc (28, 10)));
    EXPECT_TRUE (take (control, cc (46, 12)));
    EXPECT_EQ (control.takeValue (target ("level")), MidiControl::none);

    EXPECT_TRUE (control.completeLearning());
    EXPECT_EQ (control.learningTarget(), MidiControl::none);
    EXPECT_EQ (control.controllerOf (target ("vol2")), 46) << "the last one to arrive";
    EXPECT_FALSE (take (control, cc (21, 10))) << "the fader's former controller is free";
    EXPECT_FALSE (control.completeLearning()) << "nothing more to learn";

    // Called off before a controller came: nothing changes.
    control.learn (target ("mute1"));
    control.stopLearning();
    EXPECT_FALSE (take (control, cc (50, 1)));
    EXPECT_FALSE (control.completeLearning());
    EXPECT_EQ (control.controllerOf (target ("mute1")), 102);
}

TEST (MidiControl, TheSavedFormReadsBackAndAnythingUnreadableIsSkipped)
{
    auto learnt = MidiControl::defaultAssignments();
    learnt[(size_t) target ("vol1")] = 74;
    learnt[(size_t) target ("tempo")] = MidiControl::none;
    EXPECT_EQ (MidiControl::fromText (MidiControl::toText (learnt)), learnt);

    struct Case { const char* text; std::map<juce::String, int> assigned; };

    const Case cases[] = {
        { "",                                    {} },
        { "vol1:20 level:7",                     { { "vol1", 20 }, { "level", 7 } } },
        { "  vol1:20\t mute8:0\n",              { { "vol1", 20 }, { "mute8", 0 } } },
        { "vol1:20 vol2:20",                     { { "vol2", 20 } } },       // the later name takes it
        { "vol1:20 vol1:21",                     { { "vol1", 21 } } },
        { "vol9:20 Vol1:20 tempo:x swing:3",     {} },
        { "feel:3",                              { { "feel", 3 } } },
        { "level:120 level:-1 level:1e1 level:", {} },
        { "level:119 vol3:99999999999999999999", { { "level", 119 } } },
        { "tempo: 29 :29 tempo29 tempo:29:1",    {} },
    };

    for (const auto& c : cases)
    {
        std::map<juce::String, int> got;
        const auto assigned = MidiControl::fromText (c.text);

        for (int t = 0; t < MidiControl::numTargets; ++t)
            if (assigned[(size_t) t] != MidiControl::none)
                got[MidiControl::targets[(size_t) t].id] = assigned[(size_t) t];

        EXPECT_EQ (got, c.assigned) << "\"" << c.text << "\"";
    }
}

//==============================================================================
namespace
{
    struct MidiRig
    {
        MidiRig()
        {
            engine.prepareToPlay (44100.0, 512);
        }

        /** One block with these messages from the host. */
        juce::AudioBuffer<float> play (const std::vector<juce::MidiMessage>& messages)
        {
            std::vector<TimedMessage> timed;

            for (auto& m : messages)
                timed.push_back ({ 10, m });

            return render (engine, 512, 512, timed);
        }

        float plain (const char* id)
        {
            auto* p = engine.valueTreeState.getParameter (id);
            return p->convertFrom0to1 (p->getValue());
        }

        MultiOutSynth engine;
    };

    /** What a host hears of parameter changes, and of the gestures around them. */
    struct HostEars : public juce::AudioProcessorListener
    {
        std::map<int, float> heard;
        int gestures = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    };
}

TEST (MidiControlEngine, ControllersSetTheParametersOnTheMessageThreadWhereTheHostHearsThem)
{
    MidiRig rig;
    HostEars host;
    rig.engine.addListener (&host);

    rig.play ({ cc (22, 64), cc (28, 127), cc (104, 127), cc (111, 100), cc (27, 0) });

    // The audio thread only passed them on.
    EXPECT_FLOAT_EQ (rig.plain ("vol3"), 0.8f);
    EXPECT_TRUE (host.heard.empty());

    rig.engine.applyMidiControl();

    EXPECT_FLOAT_EQ (rig.plain ("vol3"), 0.5f) << "64 of 127, on the fader's hundredths";
    EXPECT_FLOAT_EQ (rig.plain ("level"), 1.5f);
    EXPECT_FLOAT_EQ (rig.plain ("vol8"), 0.0f);
    EXPECT_FLOAT_EQ (rig.plain ("mute3"), 1.0f);
    EXPECT_FLOAT_EQ (rig.plain ("solo2"), 1.0f);
    EXPECT_FLOAT_EQ (rig.engine.parameters.vol[2].load(), 0.5f) << "and the audio thread's copy";
    EXPECT_TRUE (rig.engine.parameters.mute[2].load());

    EXPECT_EQ (host.heard.size(), 5u);
    EXPECT_EQ (host.gestures, 5);

    // Switches are off below 64.
    rig.play ({ cc (104, 63), cc (111, 64) });
    rig.engine.applyMidiControl();
    EXPECT_FLOAT_EQ (rig.plain ("mute3"), 0.0f);
    EXPECT_FLOAT_EQ (rig.plain ("solo2"), 1.0f);

    rig.engine.removeListener (&host);
}

TEST (MidiControlEngine, TheHousekeepingTimerActsWithoutBeingAsked)
{
    MidiRig rig;
    rig.play ({ cc (20, 127) });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * MultiOutSynth::watchIntervalMs);
    EXPECT_FLOAT_EQ (rig.plain ("vol1"), 1.0f);
}

TEST (MidiControlEngine, NotesPlayAsBeforeAmongTheControlMessages)
{
    for (const auto withControl : { false, true })
    {
        MidiRig rig;
        const auto impulse = makeWav (AudioTestSupport::impulse (100), 44100.0);
        loadTrack (rig.engine, 0, impulse);

        std::vector<juce::MidiMessage> messages { on (1, 36, 100) };

        if (withControl)
            messages.insert (messages.begin(), { cc (20, 0), juce::MidiMessage::programChange (1, 30), cc (102, 127) });

        // Applied only later: the note of the same block sounds as before.
        const auto out = rig.play (messages);
        EXPECT_EQ (samplesAbove (out, 0, 0.0f), std::vector<int> { 10 }) << (withControl ? "with" : "without");
    }
}

TEST (MidiControlEngine, AProgramChangeLoadsItsMenuEntryAsTheMenuDoesAndLatchedLoopsPlayOn)
{
    MidiRig rig;
    auto& engine = rig.engine;
    engine.setTriggerModes (true, true);
    rig.play ({ on (1, 36, 100) });
    ASSERT_EQ (engine.triggerStage.getActivity (0), TriggerStage::Activity::latched);
    engine.parameters.vol[4] = 0.3f;

    struct Case { int channel, program, menuId; };
    const Case cases[] = { { 1, 30, 31 }, { 16, 0, 1 }, { 10, 59, 60 }, { 3, 35, 36 }, { 1, 26, 27 } };

    for (const auto& c : cases)
    {
        const auto before = (int) engine.entriesChosenByMidi.getValue();
        rig.play ({ juce::MidiMessage::programChange (c.channel, c.program) });
        engine.applyMidiControl();

        EXPECT_EQ (engine.kitNumber.load(), Catalogue::entryForMenuId (c.menuId)) << "program " << c.program;
        EXPECT_EQ (engine.kitNameLabel.getText(), Catalogue::describe (c.menuId).name);
        EXPECT_EQ ((int) engine.entriesChosenByMidi.getValue(), before + 1);
    }

    // A loop set again (menu id 27): the loop latched before is still latched,
    // and the mix was left alone.
    rig.play ({});
    EXPECT_EQ (engine.triggerStage.getActivity (0), TriggerStage::Activity::latched);
    EXPECT_FLOAT_EQ (engine.parameters.vol[4].load(), 0.3f);

    // Programs past the catalogue change nothing; of several in one block,
    // the last loads.
    rig.play ({ juce::MidiMessage::programChange (1, 60), juce::MidiMessage::programChange (1, 127) });
    engine.applyMidiControl();
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::entryForMenuId (27));

    rig.play ({ juce::MidiMessage::programChange (1, 2), juce::MidiMessage::programChange (1, 40) });
    engine.applyMidiControl();
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::entryForMenuId (41));
}

TEST (MidiControlEngine, TheTempoControllerStepsTheTempoAsTheButtonsDo)
{
    struct Case { const char* name; std::vector<int> values; double bpm; };

    // The loop set plays at 103 BPM.
    const Case cases[] = {
        { "64 changes nothing",    { 64 },          103.0 },
        { "65 is one step up",     { 65 },          104.0 },
        { "63 one down",           { 63 },          102.0 },
        { "steps add up",          { 70, 70, 62 },  113.0 },
        { "no further than 40",    { 0 },           40.0 },
        { "nor than 240",          { 127, 127, 127, 127 }, 240.0 },
    };

    for (const auto& c : cases)
    {
        MidiRig rig;
        std::vector<juce::MidiMessage> messages;

        for (auto value : c.values)
            messages.push_back (cc (29, value));

        rig.play (messages);
        rig.engine.applyMidiControl();
        EXPECT_EQ (rig.engine.playingBpm.load(), c.bpm) << c.name;
        EXPECT_EQ (rig.engine.bpmLabel.getText(), juce::String (c.bpm)) << c.name;
    }

    // In a plug-in whose SYNC follows the host the tempo is the host's.
    const ScopedWrapperType inHost (juce::AudioProcessor::wrapperType_VST3);
    MidiRig synced;
    synced.engine.syncEnabled = true;
    synced.engine.syncOn();
    const auto following = synced.engine.playingBpm.load();
    synced.play ({ cc (29, 70) });
    synced.engine.applyMidiControl();
    EXPECT_EQ (synced.engine.playingBpm.load(), following);
}

TEST (MidiControlEngine, ALearntControllerMovesItsControlFromThenOn)
{
    MidiRig rig;
    rig.engine.midiControl.learn (target ("vol2"));

    rig.play ({ cc (45, 10) });
    EXPECT_EQ ((int) rig.engine.midiAssignmentsChanged.getValue(), 0);
    rig.engine.applyMidiControl();

    EXPECT_EQ (rig.engine.midiControl.controllerOf (target ("vol2")), 45);
    EXPECT_FLOAT_EQ (rig.plain ("vol2"), 0.8f) << "the learning message moves nothing";
    EXPECT_EQ ((int) rig.engine.midiAssignmentsChanged.getValue(), 1);

    rig.play ({ cc (45, 127), cc (21, 0) });
    rig.engine.applyMidiControl();
    EXPECT_FLOAT_EQ (rig.plain ("vol2"), 1.0f);

    // The feel amount answers only to a controller learnt for it, over its
    // whole range in whole percents.
    rig.engine.midiControl.learn (target ("feel"));
    rig.play ({ cc (30, 5) });
    rig.engine.applyMidiControl();
    rig.play ({ cc (30, 0) });
    rig.engine.applyMidiControl();
    EXPECT_FLOAT_EQ (rig.plain ("feel"), 0.0f);
    rig.play ({ cc (30, 85) });
    rig.engine.applyMidiControl();
    EXPECT_FLOAT_EQ (rig.plain ("feel"), 100.0f);
}
