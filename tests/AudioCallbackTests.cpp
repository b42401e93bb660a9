#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "AudioTestSupport.h"
#include "TriggerStage.h"

using namespace AudioTestSupport;

namespace
{
    constexpr int loopSetLengthAt48k = 223711;

    //==============================================================================
    // The MIDI stage on its own, event by event.

    struct Event
    {
        int position;
        std::vector<juce::uint8> bytes;

        Event (int pos, const juce::MidiMessage& m)
            : position (pos), bytes (m.getRawData(), m.getRawData() + m.getRawDataSize()) {}

        bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
    };

    std::ostream& operator<< (std::ostream& os, const Event& e)
    {
        os << "@" << e.position << " [";

        for (auto b : e.bytes)
            os << " " << (int) b;

        return os << " ]";
    }

    std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<Event> events;

        for (const auto metadata : midi)
            events.emplace_back (metadata.samplePosition, metadata.getMessage());

        return events;
    }

    enum class Mode { kit, kitNumberZero, plainLoop, loop, latch };

    const char* nameOf (Mode mode)
    {
        switch (mode)
        {
            case Mode::kit:           return "kit";
            case Mode::kitNumberZero: return "kitNumber 0";
            case Mode::plainLoop:     return "plain loop";
            case Mode::loop:          return "LOOP";
            case Mode::latch:         return "LATCH";
        }

        return "?";
    }

    /** A stage with its own bookkeeping and the factory notes at volume 0.8. */
    struct StageRig
    {
        std::array<bool, 8> latched {};
        std::array<juce::SortedSet<int>, 8> held;
        int loopCounter = 0;
        std::array<int, 8> trackCounters {};
        TriggerStage stage { { latched, held, loopCounter, trackCounters } };
        TriggerStage::Inputs inputs;
        juce::MidiBuffer out;

        explicit StageRig (Mode mode = Mode::loop)
        {
            inputs.notes = { 36, 38, 40, 41, 43, 45, 47, 48 };
            inputs.volumes.fill (0.8f);
            inputs.loopLength = 205535;
            setMode (mode);
        }

        void setMode (Mode mode)
        {
            inputs.kitNumber = mode == Mode::kit ? 1 : (mode == Mode::kitNumberZero ? 0 : 2);
            inputs.loopMode = mode == Mode::loop || mode == Mode::latch;
            inputs.latchMode = mode == Mode::latch;
        }

        std::vector<Event> run (const std::vector<Event>& in, int numSamples = 512)
        {
            juce::MidiBuffer midi;

            for (auto& e : in)
                midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);

            stage.process (midi, numSamples, inputs, out);
            return eventsOf (out);
        }

        /** Runs blocks of blockSize until `until` samples have passed, with
            the given events at absolute sample positions, and returns the
            absolute positions of the loop retriggers (note-ons on channel 1)
            of the note. */
        std::vector<int64_t> retriggersOf (int note, int blockSize, int64_t until, const std::vector<std::pair<int64_t, juce::MidiMessage>>& events)
        {
            std::vector<int64_t> found;

            for (int64_t start = 0; start < until; start += blockSize)
            {
                std::vector<Event> in;

                for (auto& [at, message] : events)
                    if (at >= start && at < start + blockSize)
                        in.emplace_back ((int) (at - start), message);

                for (auto& e : run (in, blockSize))
                {
                    const auto m = juce::MidiMessage (e.bytes.data(), (int) e.bytes.size());

                    if (m.isNoteOn() && m.getChannel() == 1 && m.getNoteNumber() == note)
                        found.push_back (start + e.position);
                }
            }

            return found;
        }
    };

    juce::MidiMessage on (int channel, int note, int velocity)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    juce::MidiMessage off (int channel, int note)
    {
        return juce::MidiMessage::noteOff (channel, note);
    }
}

//==============================================================================
TEST (TriggerStage, ChoosesItsBranchInTheOrderOfTheModeTable)
{
    const std::tuple<bool, int, bool, bool, TriggerStage::Branch> cases[] = {
        { true,  2, true,  true,  TriggerStage::Branch::stop },
        { true,  1, false, false, TriggerStage::Branch::stop },
        { false, 1, true,  true,  TriggerStage::Branch::kit },
        { false, 0, false, false, TriggerStage::Branch::kit },
        { false, -3, true, false, TriggerStage::Branch::kit },
        { false, 2, false, false, TriggerStage::Branch::plainLoop },
        { false, 2, true,  false, TriggerStage::Branch::loop },
        { false, 2, true,  true,  TriggerStage::Branch::latch },
        { false, 2, false, true,  TriggerStage::Branch::latch },
        { false, 7, true,  false, TriggerStage::Branch::loop },
    };

    for (auto& [stop, kitNumber, loop, latch, expected] : cases)
    {
        TriggerStage::Inputs inputs;
        inputs.stopRequested = stop;
        inputs.kitNumber = kitNumber;
        inputs.loopMode = loop;
        inputs.latchMode = latch;
        EXPECT_EQ (TriggerStage::chooseBranch (inputs), expected)
            << "stop " << stop << " kit " << kitNumber << " loop " << loop << " latch " << latch;
    }
}

TEST (TriggerStage, RewritesEachEventAsItsModeSays)
{
    struct Case
    {
        Mode mode;
        float volumeOfTrack2;
        juce::MidiMessage in;
        std::optional<juce::MidiMessage> expected;   // none: the event is dropped
    };

    const auto controller = juce::MidiMessage::controllerEvent (1, 7, 90);
    const auto pitchWheel = juce::MidiMessage::pitchWheel (4, 9000);

    const Case cases[] = {
        // Kit: the played velocity times the volume, truncated.
        { Mode::kit,           0.8f,    on (1, 38, 100), on (1, 38, 80) },
        { Mode::kitNumberZero, 0.8f,    on (1, 38, 100), on (1, 38, 80) },
        { Mode::kit,           0.5f,    on (9, 38, 127), on (9, 38, 63) },
        { Mode::kit,           0.005f,  on (1, 38, 100), on (1, 38, 0) },
        // Loop set: the volume times 127, whatever the played velocity.
        { Mode::plainLoop,     0.8f,    on (3, 38, 20),  on (3, 38, 101) },
        { Mode::loop,          0.8f,    on (1, 38, 127), on (1, 38, 101) },
        { Mode::latch,         0.8f,    on (1, 38, 1),   on (1, 38, 101) },
        { Mode::plainLoop,     1.0f,    on (1, 38, 1),   on (1, 38, 127) },
        // Below 1/127 the note-on carries velocity 0: the track stays silent.
        { Mode::plainLoop,     0.0078f, on (1, 38, 100), on (1, 38, 0) },
        { Mode::loop,          0.0078f, on (1, 38, 100), on (1, 38, 0) },
        { Mode::latch,         0.0078f, on (1, 38, 100), on (1, 38, 0) },
        // Notes of no track, and everything that is not a note, pass.
        { Mode::kit,           0.8f,    on (1, 60, 77),  on (1, 60, 77) },
        { Mode::plainLoop,     0.8f,    on (1, 60, 77),  on (1, 60, 77) },
        { Mode::loop,          0.8f,    on (1, 60, 77),  on (1, 60, 77) },
        { Mode::latch,         0.8f,    on (1, 60, 77),  on (1, 60, 77) },
        { Mode::kit,           0.8f,    controller,      controller },
        { Mode::loop,          0.8f,    pitchWheel,      pitchWheel },
        { Mode::latch,         0.8f,    controller,      controller },
        // Note-offs pass, except in LATCH, which drops every one.
        { Mode::kit,           0.8f,    off (1, 38),     off (1, 38) },
        { Mode::plainLoop,     0.8f,    off (2, 38),     off (2, 38) },
        { Mode::loop,          0.8f,    off (1, 38),     off (1, 38) },
        { Mode::latch,         0.8f,    off (5, 38),     {} },
        { Mode::latch,         0.8f,    off (1, 60),     {} },
        { Mode::latch,         0.8f,    on (1, 60, 0),   {} },
    };

    for (auto& c : cases)
    {
        StageRig rig (c.mode);
        rig.inputs.volumes[1] = c.volumeOfTrack2;

        std::vector<Event> expected;

        if (c.expected.has_value())
            expected.push_back (Event (17, *c.expected));

        EXPECT_EQ (rig.run ({ Event (17, c.in) }), expected)
            << nameOf (c.mode) << ": " << c.in.getDescription() << " at volume " << c.volumeOfTrack2;
    }
}

TEST (TriggerStage, TwoTracksOnOneNote)
{
    // Tracks 1 and 2 both answer to note 38; track 1 at 0.5, track 2 at 0.8.
    struct Case
    {
        Mode mode;
        int expectedVelocity;
        bool track1HeldOrLatched, track2HeldOrLatched;
        std::vector<int> retriggerVelocities;
    };

    const Case cases[] = {
        { Mode::kit,       50,  false, false, {} },          // the first track's volume
        { Mode::plainLoop, 63,  false, false, {} },
        { Mode::loop,      63,  true,  false, { 63 } },      // only the first is held; its strike reaches both
        { Mode::latch,     101, true,  true,  { 63, 101 } }, // both toggle; the event says what the last did
    };

    for (auto& c : cases)
    {
        StageRig rig (c.mode);
        rig.inputs.notes[0] = 38;
        rig.inputs.volumes[0] = 0.5f;
        rig.inputs.loopLength = 1000;

        EXPECT_EQ (rig.run ({ Event (0, on (2, 38, 100)) }), std::vector<Event> { Event (0, on (2, 38, c.expectedVelocity)) })
            << nameOf (c.mode);

        const auto marked = [&] (size_t i) { return c.mode == Mode::latch ? rig.latched[i] : rig.held[i].size() > 0; };
        EXPECT_EQ (marked (0), c.track1HeldOrLatched) << nameOf (c.mode);
        EXPECT_EQ (marked (1), c.track2HeldOrLatched) << nameOf (c.mode);

        // The next block holds the boundary at sample 1000, its sample 488.
        std::vector<Event> expectedRetriggers;
        for (auto velocity : c.retriggerVelocities)
            expectedRetriggers.emplace_back (488, on (1, 38, velocity));

        EXPECT_EQ (rig.run ({}, 1024), expectedRetriggers) << nameOf (c.mode);
    }
}

TEST (TriggerStage, LoopModeHoldsTracksUntilTheirNoteOff)
{
    StageRig rig (Mode::loop);

    rig.run ({ Event (100, on (1, 36, 90)) });
    EXPECT_TRUE (rig.held[0].contains (36));
    EXPECT_EQ (rig.loopCounter, 512 - 100) << "the count starts at the note-on";

    rig.run ({ Event (0, off (1, 36)) });
    EXPECT_EQ (rig.held[0].size(), 0);
    EXPECT_EQ (rig.loopCounter, 512 - 100 + 512);

    // An unknown note restarts the shared count too.
    rig.run ({ Event (300, on (1, 99, 90)) });
    EXPECT_EQ (rig.loopCounter, 212);
}

TEST (TriggerStage, LatchTogglesAndKeyReleasesChangeNothing)
{
    StageRig rig (Mode::latch);

    EXPECT_EQ (rig.run ({ Event (5, on (1, 40, 60)) }), std::vector<Event> { Event (5, on (1, 40, 101)) });
    EXPECT_TRUE (rig.latched[2]);
    EXPECT_TRUE (rig.held[2].contains (40));

    EXPECT_EQ (rig.run ({ Event (9, off (1, 40)) }), std::vector<Event> {});
    EXPECT_TRUE (rig.latched[2]) << "releasing the key keeps the loop going";

    EXPECT_EQ (rig.run ({ Event (11, on (1, 40, 60)) }), std::vector<Event> { Event (11, off (1, 40)) });
    EXPECT_FALSE (rig.latched[2]);
    EXPECT_EQ (rig.held[2].size(), 0);
}

TEST (TriggerStage, ATrackOnAnyNoteLatchesAndKeyReleasesNeverReachIt)
{
    // Note 53 included: releases were once all moved onto it.
    for (const auto note : { 53, 60, 83 })
    {
        StageRig rig (Mode::latch);
        rig.inputs.notes[3] = note;
        rig.inputs.loopLength = 2000;

        rig.run ({ Event (0, on (1, note, 100)) });
        ASSERT_TRUE (rig.latched[3]);

        EXPECT_EQ (rig.run ({ Event (0, off (1, note)), Event (3, off (1, 53)), Event (5, off (1, 40)) }),
                   std::vector<Event> {}) << note;
        EXPECT_TRUE (rig.latched[3]);

        // Struck again at its next boundary; the next press stops it.
        EXPECT_EQ (rig.run ({}, 1024), std::vector<Event> { Event (2000 - 1024, on (1, note, 101)) }) << note;
        EXPECT_EQ (rig.run ({ Event (7, on (1, note, 100)) }), std::vector<Event> { Event (7, off (1, note)) });
        EXPECT_FALSE (rig.latched[3]);
    }
}

TEST (TriggerStage, StopRequestUnlatchesWithoutCuttingAndDropsTheBlock)
{
    StageRig rig (Mode::latch);
    rig.inputs.loopLength = 1000;
    rig.run ({ Event (0, on (1, 36, 100)), Event (0, on (1, 38, 100)) });
    ASSERT_TRUE (rig.latched[0] && rig.latched[1]);

    // A note held in LOOP mode is not the stop's business.
    rig.held[4].add (43);
    const auto countersBefore = rig.trackCounters;

    rig.inputs.stopRequested = true;
    const auto out = rig.run ({ Event (3, off (1, 36)), Event (7, on (1, 41, 100)) });

    EXPECT_TRUE (out.empty()) << "no events at all: in particular no note-off cuts the sounding cycle";
    EXPECT_FALSE (rig.latched[0]);
    EXPECT_FALSE (rig.latched[1]);
    EXPECT_EQ (rig.held[0].size(), 0);
    EXPECT_EQ (rig.held[1].size(), 0);
    EXPECT_TRUE (rig.held[4].contains (43));
    EXPECT_FALSE (rig.latched[3]) << "the dropped note-on latched nothing";
    EXPECT_EQ (rig.trackCounters, countersBefore);

    // Afterwards nothing is struck again.
    rig.inputs.stopRequested = false;
    EXPECT_TRUE (rig.run ({}, 4096).empty());
}

TEST (TriggerStage, NoLoopLengthMeansNoRetriggers)
{
    for (const auto length : { 0, -5 })
    {
        for (const auto mode : { Mode::loop, Mode::latch })
        {
            StageRig rig (mode);
            rig.inputs.loopLength = length;

            const auto strikes = rig.retriggersOf (36, 512, 20000, { { 10, on (2, 36, 100) } });
            EXPECT_TRUE (strikes.empty()) << nameOf (mode) << " with loop length " << length;
        }
    }
}

//==============================================================================
TEST (TriggerStage, RetriggersFallOnTheExactBoundarySample)
{
    constexpr int64_t length = loopSetLengthAt48k;

    // 33 puts the first boundary (33 + 223711 = 223744) on the first sample
    // of a 64-sample block.
    for (const auto mode : { Mode::loop, Mode::latch })
    {
        for (const auto blockSize : { 64, 512, 2048, 1000 })
        {
            for (const int64_t pressedAt : { (int64_t) 0, (int64_t) 33, (int64_t) 1777 })
            {
                StageRig rig (mode);
                rig.inputs.loopLength = (int) length;

                const auto strikes = rig.retriggersOf (36, blockSize, pressedAt + 3 * length + 1, { { pressedAt, on (2, 36, 100) } });
                const std::vector<int64_t> expected { pressedAt + length, pressedAt + 2 * length, pressedAt + 3 * length };

                EXPECT_EQ (strikes, expected) << nameOf (mode) << ", blocks of " << blockSize << ", pressed at " << pressedAt;
            }
        }
    }
}

TEST (TriggerStage, LoopsShorterThanABlockAreStruckAtEveryBoundary)
{
    for (const auto mode : { Mode::loop, Mode::latch })
    {
        StageRig rig (mode);
        rig.inputs.loopLength = 100;

        const auto strikes = rig.retriggersOf (36, 512, 1536, { { 10, on (2, 36, 100) } });

        std::vector<int64_t> expected;
        for (int64_t at = 110; at < 1536; at += 100)
            expected.push_back (at);

        EXPECT_EQ (strikes, expected) << nameOf (mode);
    }
}

TEST (TriggerStage, LatchedTracksKeepTheirOwnPhases)
{
    StageRig rig (Mode::latch);
    const auto length = (int64_t) rig.inputs.loopLength;

    // Track 1 latched at 100, track 2 at 5000: each keeps its own count.
    const std::vector<std::pair<int64_t, juce::MidiMessage>> presses { { 100, on (2, 36, 100) }, { 5000, on (2, 38, 100) } };
    const auto until = 2 * length + 6000;

    StageRig again (Mode::latch);
    EXPECT_EQ (rig.retriggersOf (36, 512, until, presses), (std::vector<int64_t> { 100 + length, 100 + 2 * length }));
    EXPECT_EQ (again.retriggersOf (38, 512, until, presses), (std::vector<int64_t> { 5000 + length, 5000 + 2 * length }));
}

TEST (TriggerStage, LoopModeRestartsEveryHeldLoopAtAnyNoteOn)
{
    StageRig rig (Mode::loop), again (Mode::loop);
    const auto length = (int64_t) rig.inputs.loopLength;

    const std::vector<std::pair<int64_t, juce::MidiMessage>> presses { { 100, on (2, 36, 100) }, { 5000, on (2, 38, 100) } };
    const auto until = length + 6000;

    EXPECT_EQ (rig.retriggersOf (36, 512, until, presses), (std::vector<int64_t> { 5000 + length }));
    EXPECT_EQ (again.retriggersOf (38, 512, until, presses), (std::vector<int64_t> { 5000 + length }));
}

//==============================================================================
// The callback rendering audio.

namespace
{
    struct EngineRig
    {
        explicit EngineRig (double rate = 44100.0, int blockSize = 512)
        {
            engine.prepareToPlay (rate, blockSize);
        }

        /** Gives track trackIndex an impulse: one full-scale sample, then silence. */
        void useImpulse (int trackIndex, double wavRate = 44100.0)
        {
            sounds.push_back (std::make_unique<juce::MemoryBlock> (makeWav (impulse (1000), wavRate)));
            loadTrack (engine, trackIndex, *sounds.back());
        }

        MultiOutSynth engine;
        std::vector<std::unique_ptr<juce::MemoryBlock>> sounds;
    };

    // Velocity 101 (0.8 x 127) at the default master level 0.75.
    const float struckLevel = 101.0f / 127.0f * 0.75f;
}

TEST (AudioCallback, StruckTrackIsHeardFromItsSampleOn)
{
    // Track 1 is mixed straight into the output, track 3 through its effect
    // path, track 8 straight again.
    for (const auto trackIndex : { 0, 2, 7 })
    {
        EngineRig rig;
        rig.useImpulse (trackIndex);
        const auto note = rig.engine.currentNote[(size_t) trackIndex].load();

        const auto out = render (rig.engine, 1024, 512, { { 812, on (1, note, 100) } });

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (samplesAbove (out, ch, 0.0f), std::vector<int> { 812 }) << "track " << trackIndex + 1;
            EXPECT_NEAR (out.getSample (ch, 812), struckLevel, 1.0e-6f) << "track " << trackIndex + 1;
        }
    }
}

TEST (AudioCallback, UnknownNotesAndSilentVolumesSoundNothing)
{
    EngineRig rig;
    rig.useImpulse (0);
    rig.engine.parameters.vol[0] = 0.0078f;

    const auto out = render (rig.engine, 1024, 512, { { 10, on (1, 36, 127) }, { 20, on (1, 61, 127) } });
    EXPECT_TRUE (samplesAbove (out, 0, 0.0f).empty());
}

TEST (AudioCallback, KeyboardStateNotesAreMerged)
{
    EngineRig rig;
    rig.useImpulse (1);

    rig.engine.keyboardState.noteOn (1, 38, 1.0f);
    const auto out = render (rig.engine, 512, 512);

    EXPECT_EQ (samplesAbove (out, 0, 0.0f).size(), 1u);
}

TEST (AudioCallback, HostEventsBeforeTheBlockPlayOnItsFirstSample)
{
    EngineRig rig;
    rig.useImpulse (0);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (on (1, 36, 100), -7);
    rig.engine.processBlock (audio, midi);

    EXPECT_EQ (samplesAbove (audio, 0, 0.0f), std::vector<int> { 0 });
}

TEST (AudioCallback, ChannelsBeyondTheStereoPairStaySilent)
{
    EngineRig rig;
    rig.useImpulse (0);
    rig.useImpulse (3);

    const auto out = render (rig.engine, 512, 512, { { 5, on (1, 36, 100) }, { 9, on (1, 41, 100) } }, 4);

    EXPECT_EQ (samplesAbove (out, 0, 0.0f), (std::vector<int> { 5, 9 }));
    EXPECT_EQ (samplesAbove (out, 1, 0.0f), (std::vector<int> { 5, 9 }));
    EXPECT_TRUE (samplesAbove (out, 2, 0.0f).empty());
    EXPECT_TRUE (samplesAbove (out, 3, 0.0f).empty());
}

TEST (AudioCallback, MonoOutputCarriesTheWholeMix)
{
    EngineRig rig;
    rig.useImpulse (0);
    rig.useImpulse (2);

    const auto out = render (rig.engine, 512, 512, { { 5, on (1, 36, 100) }, { 9, on (1, 40, 100) } }, 1);

    EXPECT_EQ (samplesAbove (out, 0, 0.0f), (std::vector<int> { 5, 9 }));
    EXPECT_NEAR (out.getSample (0, 5), struckLevel, 1.0e-6f);
    EXPECT_NEAR (out.getSample (0, 9), struckLevel, 1.0e-6f);
}

TEST (AudioCallback, OutputWithoutChannelsStillKeepsTime)
{
    EngineRig rig;
    rig.engine.latchMode = true;

    render (rig.engine, 512, 512, { { 5, on (1, 36, 100) } }, 0);
    EXPECT_TRUE (rig.engine.trackLatched[0]);
}

TEST (AudioCallback, LongHostBlocksAreProcessedInSlices)
{
    // The same notes rendered in one 1000-sample block by an engine prepared
    // for 1000 and by one prepared for 256 samples come out the same.
    const std::vector<TimedMessage> notes { { 10, on (1, 36, 100) }, { 300, on (1, 38, 100) },
                                            { 700, on (1, 40, 100) }, { 999, on (1, 41, 100) } };

    EngineRig whole (44100.0, 1000), sliced (44100.0, 256);

    for (auto* rig : { &whole, &sliced })
    {
        rig->engine.latchMode = true;
        rig->engine.loopLength = 150; // retriggers inside every slice

        for (int i = 0; i < 4; ++i)
            rig->useImpulse (i);
    }

    const auto expected = render (whole.engine, 2000, 1000, notes);
    const auto got = render (sliced.engine, 2000, 1000, notes);

    ASSERT_GT (samplesAbove (expected, 0, 0.0f).size(), 20u);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (got.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST (AudioCallback, ZeroLengthBlocksAreHarmless)
{
    EngineRig rig;
    rig.useImpulse (0);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (on (1, 40, 100), 0);

    rig.engine.keyboardState.noteOn (1, 36, 1.0f);
    rig.engine.processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());

    // The keyboard's note was kept for the next real block.
    const auto out = render (rig.engine, 512, 512);
    EXPECT_EQ (samplesAbove (out, 0, 0.0f).size(), 1u);
}

TEST (AudioCallback, LoopRetriggersSoundOnTheBoundarySampleAt48k)
{
    for (const auto blockSize : { 64, 512, 2048, 1000 })
    {
        EngineRig rig (48000.0, blockSize);
        ASSERT_EQ (rig.engine.loopLength.load(), loopSetLengthAt48k);

        rig.useImpulse (0, 48000.0);
        rig.engine.loopMode = true;

        const auto out = render (rig.engine, 2 * loopSetLengthAt48k + 1000, blockSize, { { 0, on (1, 36, 100) } });

        EXPECT_EQ (samplesAbove (out, 0, 0.0f), (std::vector<int> { 0, loopSetLengthAt48k, 2 * loopSetLengthAt48k }))
            << "blocks of " << blockSize;
    }
}

//==============================================================================
namespace
{
    struct AnyNoteSound : public juce::SynthesiserSound
    {
        bool appliesToNote (int) override     { return true; }
        bool appliesToChannel (int) override  { return true; }
    };

    /** Sounds until stopped without tail-off; a released voice rings on, so
        that every voice is soon busy and each new note has to steal one. */
    struct RingingVoice : public juce::SynthesiserVoice
    {
        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int, float, juce::SynthesiserSound*, int) override {}
        void stopNote (float, bool allowTailOff) override { if (! allowTailOff) clearCurrentNote(); }
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    };
}

TEST (TrackSynthesiser, StealsTheVoiceJuceWould)
{
    // Two voices, as every track has, and three, where the oldest unprotected
    // voice is also in play.
    for (const auto numVoices : { 2, 3 })
    {
        juce::Synthesiser juceOwn;
        TrackSynthesiser ours;

        for (auto* synth : { static_cast<juce::Synthesiser*> (&juceOwn), static_cast<juce::Synthesiser*> (&ours) })
        {
            synth->setCurrentPlaybackSampleRate (44100.0);
            synth->addSound (new AnyNoteSound());

            for (int i = 0; i < numVoices; ++i)
                synth->addVoice (new RingingVoice());
        }

        juce::Random random (7);

        for (int step = 0; step < 2000; ++step)
        {
            const auto note = 36 + random.nextInt (8);
            const auto message = random.nextInt (3) == 0 ? juce::MidiMessage::noteOff (1, note)
                                                         : juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            juce::AudioBuffer<float> audio (2, 1);

            juceOwn.renderNextBlock (audio, midi, 0, 1);
            ours.renderNextBlock (audio, midi, 0, 1);

            for (int v = 0; v < numVoices; ++v)
            {
                ASSERT_EQ (ours.getVoice (v)->getCurrentlyPlayingNote(), juceOwn.getVoice (v)->getCurrentlyPlayingNote())
                    << numVoices << " voices: voice " << v << " after step " << step << ": " << message.getDescription();
                ASSERT_EQ (ours.getVoice (v)->isKeyDown(), juceOwn.getVoice (v)->isKeyDown())
                    << numVoices << " voices: voice " << v << " after step " << step;
            }
        }
    }
}

namespace
{
    /** Counts the releases it is asked for; rings on after them. */
    struct CountingVoice : public RingingVoice
    {
        void stopNote (float velocity, bool allowTailOff) override
        {
            ++stops;
            RingingVoice::stopNote (velocity, allowTailOff);
        }

        int stops = 0;
    };
}

TEST (TrackSynthesiser, AllNotesOffOnOneChannelLeavesTheOtherChannelsPedalsDown)
{
    // A keyboard on channel 1 holds its sustain pedal; another controller
    // sends all-notes-off (or all-sound-off) on channel 2. JUCE's synthesiser
    // forgets every channel's pedal there while the voices on channel 1 keep
    // theirs: the next note on channel 1 was released at its note-off though
    // the pedal was still down (and a debug build asserted at that note-off).
    for (const auto controller : { 123, 120 })
    {
        TrackSynthesiser synth;
        synth.setCurrentPlaybackSampleRate (44100.0);
        synth.addSound (new AnyNoteSound());
        auto* first = new CountingVoice();
        auto* second = new CountingVoice();
        synth.addVoice (first);
        synth.addVoice (second);

        const auto send = [&synth] (const juce::MidiMessage& message)
        {
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            juce::AudioBuffer<float> audio (2, 1);
            synth.renderNextBlock (audio, midi, 0, 1);
        };

        send (juce::MidiMessage::controllerEvent (1, 64, 127));
        send (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
        send (juce::MidiMessage::controllerEvent (2, controller, 0));
        send (juce::MidiMessage::noteOff (1, 40));
        send (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100));
        send (juce::MidiMessage::noteOff (1, 41));

        EXPECT_EQ (first->stops + second->stops, 0) << "controller " << controller << ": the pedal sustains both notes";
        EXPECT_TRUE (second->isSustainPedalDown()) << "controller " << controller;

        send (juce::MidiMessage::controllerEvent (1, 64, 0));
        EXPECT_EQ (first->stops, 1) << "controller " << controller << ": the pedal's release lets both go";
        EXPECT_EQ (second->stops, 1) << "controller " << controller;
    }
}

//==============================================================================
// The track voice against JUCE's sampler voice
//==============================================================================
namespace
{
    struct VoiceCase
    {
        const char* name;
        int sourceChannels;
        double deviceRate;
        std::vector<int> notes;    // played; the sound's root note is 60
        double attackSeconds;
        int blockSize;
        int outputChannels;
    };

    void PrintTo (const VoiceCase& c, std::ostream* os) { *os << c.name; }

    /** A short recording (so voices run out and get stolen often) as a
        32-bit float WAV, every frame different on each channel. */
    juce::MemoryBlock makeRecording (int channels)
    {
        constexpr int frames = 3000;
        juce::AudioBuffer<float> audio (channels, frames);
        juce::Random random (11);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                audio.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (1.0f - (float) i / frames));

        juce::MemoryBlock block;
        juce::WavAudioFormat wav;

        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0, (unsigned int) channels, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
        }

        return block;
    }
}

class TrackVoiceAgainstJuce : public ::testing::TestWithParam<VoiceCase> {};

TEST_P (TrackVoiceAgainstJuce, RendersTheSameSamplesAndFreesTheSameVoices)
{
    const auto& c = GetParam();
    const auto recording = makeRecording (c.sourceChannels);
    juce::WavAudioFormat wav;

    juce::BigInteger notes;
    notes.setRange (0, 128, true);

    TrackSynthesiser juceOwn, ours;

    for (auto* synth : { &juceOwn, &ours })
    {
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (recording, false), true));
        ASSERT_NE (reader, nullptr);

        if (synth == &juceOwn)
            synth->addSound (new juce::SamplerSound ("s", *reader, notes, 60, c.attackSeconds, 0.01, 7.0));
        else
            synth->addSound (new TrackSound ("s", *reader, notes, 60, c.attackSeconds, 0.01, 7.0));

        for (int v = 0; v < 2; ++v)
        {
            if (synth == &juceOwn)
                synth->addVoice (new juce::SamplerVoice());
            else
                synth->addVoice (new TrackVoice());
        }

        synth->setCurrentPlaybackSampleRate (c.deviceRate);
    }

    // Strikes at random offsets, now and then released (the release fades
    // out well before the recording ends) or all cut at once.
    juce::Random random (3);
    juce::AudioBuffer<float> expected (c.outputChannels, c.blockSize), actual (c.outputChannels, c.blockSize);

    for (int block = 0; block < 600; ++block)
    {
        juce::MidiBuffer midi;
        const auto roll = random.nextInt (10);
        const auto note = c.notes[(size_t) random.nextInt ((int) c.notes.size())];
        const auto offset = random.nextInt (c.blockSize);

        if (roll < 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), offset);
        else if (roll < 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), offset);
        else if (roll == 5 && random.nextInt (8) == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), offset);

        // Something already in the buffer, as the other tracks leave there.
        for (auto* buffer : { &expected, &actual })
            for (int ch = 0; ch < c.outputChannels; ++ch)
                juce::FloatVectorOperations::fill (buffer->getWritePointer (ch), 0.25f, c.blockSize);

        juceOwn.renderNextBlock (expected, midi, 0, c.blockSize);
        ours.renderNextBlock (actual, midi, 0, c.blockSize);

        for (int ch = 0; ch < c.outputChannels; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                    << "block " << block << ", channel " << ch << ", sample " << i;

        for (int v = 0; v < 2; ++v)
            ASSERT_EQ (ours.getVoice (v)->getCurrentlyPlayingNote(), juceOwn.getVoice (v)->getCurrentlyPlayingNote())
                << "block " << block << ", voice " << v;
    }
}

INSTANTIATE_TEST_SUITE_P (TrackVoice, TrackVoiceAgainstJuce, ::testing::Values (
    VoiceCase { "RecordedPitchStereo", 2, 44100.0, { 60 }, 0.0, 512, 2 },
    VoiceCase { "RecordedPitchMonoSource", 1, 44100.0, { 60 }, 0.0, 512, 2 },
    VoiceCase { "OddBlocks", 2, 44100.0, { 60 }, 0.0, 97, 2 },
    VoiceCase { "OtherNotes", 2, 44100.0, { 55, 60, 62, 67 }, 0.0, 512, 2 },
    VoiceCase { "DeviceAt48k", 2, 48000.0, { 60 }, 0.0, 512, 2 },
    VoiceCase { "WithAttack", 2, 44100.0, { 60 }, 0.005, 512, 2 },
    VoiceCase { "MonoOutput", 2, 44100.0, { 60, 62 }, 0.0, 256, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    // The lock juce::Synthesiser renders under, reached through a pointer to
    // its protected member.
    struct SynthesiserLock : TrackSynthesiser
    {
        static constexpr auto member = &SynthesiserLock::lock;
    };
}

TEST (TrackSynthesiser, ASoundIsReplacedWithoutWaitingForTheAudioThread)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    auto& renderLock = engine.synths[0].*SynthesiserLock::member;

    // The audio thread in the middle of rendering track 1, for up to 5 s.
    std::atomic<bool> holding { false }, letGo { false };
    std::thread audioThread ([&]
    {
        const juce::ScopedLock sl (renderLock);
        holding = true;

        for (int i = 0; i < 500 && ! letGo; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    });

    while (! holding)
        std::this_thread::yield();

    const auto start = std::chrono::steady_clock::now();
    engine.noteSetting[0] = 50;
    engine.updateReader1();
    const auto waited = std::chrono::steady_clock::now() - start;

    letGo = true;
    audioThread.join();

    EXPECT_LT (waited, std::chrono::seconds (1));
    EXPECT_EQ (engine.synths[0].getSound (0).get(), engine.sounds[0].get());

    // The next block plays the new sound, on the new note.
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
    engine.processBlock (audio, midi);

    EXPECT_GT (audio.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (engine.synths[0].getVoice (0)->isPlayingChannel (1));
    EXPECT_EQ (engine.synths[0].getVoice (0)->getCurrentlyPlayingSound().get(), engine.sounds[0].get());
}
