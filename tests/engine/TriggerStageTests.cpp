#include <gtest/gtest.h>

#include <optional>

#include "AudioTestSupport.h"
#include "engine/TriggerStage.h"

using namespace AudioTestSupport;

namespace
{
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

    /** A stage with its own bookkeeping and the factory notes. */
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
        juce::MidiMessage in;
        std::optional<juce::MidiMessage> expected;   // none: the event is dropped
    };

    const auto controller = juce::MidiMessage::controllerEvent (1, 7, 90);
    const auto pitchWheel = juce::MidiMessage::pitchWheel (4, 9000);

    const Case cases[] = {
        // Kit: as played (the velocity picks the stroke; the fader is a
        // gain in the mix).
        { Mode::kit,           on (1, 38, 100), on (1, 38, 100) },
        { Mode::kitNumberZero, on (1, 38, 100), on (1, 38, 100) },
        { Mode::kit,           on (9, 38, 3),   on (9, 38, 3) },
        // Loop set: full strength, whatever the played velocity.
        { Mode::plainLoop,     on (3, 38, 20),  on (3, 38, 127) },
        { Mode::loop,          on (1, 38, 100), on (1, 38, 127) },
        { Mode::latch,         on (1, 38, 1),   on (1, 38, 127) },
        // Notes of no track, and everything that is not a note, pass.
        { Mode::kit,           on (1, 60, 77),  on (1, 60, 77) },
        { Mode::plainLoop,     on (1, 60, 77),  on (1, 60, 77) },
        { Mode::loop,          on (1, 60, 77),  on (1, 60, 77) },
        { Mode::latch,         on (1, 60, 77),  on (1, 60, 77) },
        { Mode::kit,           controller,      controller },
        { Mode::loop,          pitchWheel,      pitchWheel },
        { Mode::latch,         controller,      controller },
        // Note-offs pass, except in LATCH, which drops every one.
        { Mode::kit,           off (1, 38),     off (1, 38) },
        { Mode::plainLoop,     off (2, 38),     off (2, 38) },
        { Mode::loop,          off (1, 38),     off (1, 38) },
        { Mode::latch,         off (5, 38),     {} },
        { Mode::latch,         off (1, 60),     {} },
        { Mode::latch,         on (1, 60, 0),   {} },
    };

    for (auto& c : cases)
    {
        StageRig rig (c.mode);

        std::vector<Event> expected;

        if (c.expected.has_value())
            expected.push_back (Event (17, *c.expected));

        EXPECT_EQ (rig.run ({ Event (17, c.in) }), expected)
            << nameOf (c.mode) << ": " << c.in.getDescription();
    }
}

TEST (TriggerStage, TwoTracksOnOneNote)
{
    // Tracks 1 and 2 both answer to note 38.
    struct Case
    {
        Mode mode;
        int expectedVelocity;
        bool track1HeldOrLatched, track2HeldOrLatched;
        std::vector<int> retriggerVelocities;
    };

    const Case cases[] = {
        { Mode::kit,       100, false, false, {} },
        { Mode::plainLoop, 127, false, false, {} },
        { Mode::loop,      127, true,  false, { 127 } },      // only the first is held; its strike reaches both
        { Mode::latch,     127, true,  true,  { 127, 127 } }, // both toggle, and both repeat
    };

    for (auto& c : cases)
    {
        StageRig rig (c.mode);
        rig.inputs.notes[0] = 38;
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

    EXPECT_EQ (rig.run ({ Event (5, on (1, 40, 60)) }), std::vector<Event> { Event (5, on (1, 40, 127)) });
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
        EXPECT_EQ (rig.run ({}, 1024), std::vector<Event> { Event (2000 - 1024, on (1, note, 127)) }) << note;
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
