#include <gtest/gtest.h>

#include <functional>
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

    using Bytes = TriggerStage::Bytes;
    using Activity = TriggerStage::Activity;

    /** A stage with the factory notes, put in its mode by the panel's
        command at its first run. */
    struct StageRig
    {
        TriggerStage stage;
        TriggerStage::Inputs inputs;
        juce::MidiBuffer out;
        std::vector<Bytes> live;

        explicit StageRig (Mode mode = Mode::loop)
        {
            inputs.notes = { 36, 38, 40, 41, 43, 45, 47, 48 };
            inputs.loopLength = 205535;
            inputs.kitNumber = mode == Mode::kit ? 1 : (mode == Mode::kitNumberZero ? 0 : 2);
            live.push_back (TriggerStage::setModesCommand (mode == Mode::loop || mode == Mode::latch, mode == Mode::latch));
        }

        /** One block: the queued live events first, then `in`. */
        std::vector<Event> run (const std::vector<Event>& in, int numSamples = 512)
        {
            juce::MidiBuffer midi;

            for (auto& e : in)
                midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);

            stage.process (live.data(), (int) live.size(), midi, numSamples, inputs, out);
            live.clear();
            return eventsOf (out);
        }

        std::vector<Event> runLive (std::vector<Bytes> events, int numSamples = 512)
        {
            live.insert (live.end(), events.begin(), events.end());
            return run ({}, numSamples);
        }

        Activity activity (int track) const { return stage.getActivity (track); }

        /** Runs blocks of blockSize until `until` samples have passed, with
            the given events at absolute sample positions, and returns the
            absolute positions of the note-ons on channel 1 of the note. */
        std::vector<int64_t> retriggersOf (int note, int blockSize, int64_t until, const std::vector<std::pair<int64_t, juce::MidiMessage>>& events)
        {
            return positionsOf (note, blockSize, until, events, [] (const juce::MidiMessage& m) { return m.isNoteOn() && m.getChannel() == 1; });
        }

        template <typename Predicate>
        std::vector<int64_t> positionsOf (int note, int blockSize, int64_t until,
                                          const std::vector<std::pair<int64_t, juce::MidiMessage>>& events, Predicate&& matches)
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

                    if (matches (m) && m.getNoteNumber() == note)
                        found.push_back (start + e.position);
                }
            }

            return found;
        }
    };

    /** Note-ons and note-offs (and nothing else) of one output, as text. */
    std::vector<std::string> notesOf (const std::vector<Event>& events)
    {
        std::vector<std::string> found;

        for (auto& e : events)
        {
            const auto m = juce::MidiMessage (e.bytes.data(), (int) e.bytes.size());

            if (m.isNoteOn())
                found.push_back ("on " + std::to_string (m.getNoteNumber()) + " @" + std::to_string (e.position));
            else if (m.isNoteOff())
                found.push_back ("off " + std::to_string (m.getNoteNumber()) + " @" + std::to_string (e.position));
            else if (m.isAllSoundOff())
                found.push_back ("all sound off @" + std::to_string (e.position));
        }

        // Sixteen channels' all-sound-off read as one.
        found.erase (std::unique (found.begin(), found.end()), found.end());
        return found;
    }

    using Notes = std::vector<std::string>;
}

//==============================================================================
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
        Activity track1, track2;
        std::vector<int> retriggerVelocities;
    };

    const Case cases[] = {
        { Mode::kit,       100, Activity::idle,    Activity::idle,    {} },
        { Mode::plainLoop, 127, Activity::idle,    Activity::idle,    {} },
        { Mode::loop,      127, Activity::held,    Activity::idle,    { 127 } },      // only the first is held; its strike reaches both
        { Mode::latch,     127, Activity::latched, Activity::latched, { 127, 127 } }, // both toggle, and both repeat
    };

    for (auto& c : cases)
    {
        StageRig rig (c.mode);
        rig.inputs.notes[0] = 38;
        rig.inputs.loopLength = 1000;

        std::vector<Event> expected { Event (0, on (2, 38, c.expectedVelocity)) };

        if (c.mode == Mode::latch)
            expected.push_back (expected.front());

        EXPECT_EQ (rig.run ({ Event (0, on (2, 38, 100)) }), expected) << nameOf (c.mode);
        EXPECT_EQ (rig.activity (0), c.track1) << nameOf (c.mode);
        EXPECT_EQ (rig.activity (1), c.track2) << nameOf (c.mode);

        // The next block holds the boundary at sample 1000, its sample 488.
        std::vector<Event> expectedRetriggers;
        for (auto velocity : c.retriggerVelocities)
            expectedRetriggers.emplace_back (488, on (1, 38, velocity));

        EXPECT_EQ (rig.run ({}, 1024), expectedRetriggers) << nameOf (c.mode);
    }
}

TEST (TriggerStage, LoopModeRepeatsATrackOnlyWhileItsKeyIsHeld)
{
    StageRig rig (Mode::loop);
    rig.inputs.loopLength = 1000;

    rig.run ({ Event (100, on (1, 36, 90)), Event (200, on (1, 36, 90)) });
    EXPECT_EQ (rig.activity (0), Activity::held);

    // Two presses of its key: it repeats until both are released.
    rig.run ({ Event (0, off (1, 36)) });
    EXPECT_EQ (rig.activity (0), Activity::held);
    EXPECT_EQ (notesOf (rig.run ({ Event (0, off (1, 36)) })), (Notes { "off 36 @0" }));
    EXPECT_EQ (rig.activity (0), Activity::idle);

    EXPECT_TRUE (rig.run ({}, 4096).empty()) << "nothing repeats it any more";
}

TEST (TriggerStage, LatchTogglesAndKeyReleasesChangeNothing)
{
    StageRig rig (Mode::latch);

    EXPECT_EQ (rig.run ({ Event (5, on (1, 40, 60)) }), std::vector<Event> { Event (5, on (1, 40, 127)) });
    EXPECT_EQ (rig.activity (2), Activity::latched);

    EXPECT_EQ (rig.run ({ Event (9, off (1, 40)) }), std::vector<Event> {});
    EXPECT_EQ (rig.activity (2), Activity::latched) << "releasing the key keeps the loop going";

    EXPECT_EQ (rig.run ({ Event (11, on (1, 40, 60)) }), std::vector<Event> { Event (11, off (1, 40)) });
    EXPECT_EQ (rig.activity (2), Activity::idle);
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
        ASSERT_EQ (rig.activity (3), Activity::latched);

        EXPECT_EQ (rig.run ({ Event (0, off (1, note)), Event (3, off (1, 53)), Event (5, off (1, 40)) }),
                   std::vector<Event> {}) << note;
        EXPECT_EQ (rig.activity (3), Activity::latched);

        // Struck again at its next boundary; the next press stops it.
        EXPECT_EQ (rig.run ({}, 1024), std::vector<Event> { Event (2000 - 1024, on (1, note, 127)) }) << note;
        EXPECT_EQ (rig.run ({ Event (7, on (1, note, 100)) }), std::vector<Event> { Event (7, off (1, note)) });
        EXPECT_EQ (rig.activity (3), Activity::idle);
    }
}

TEST (TriggerStage, StopSilencesEverythingAtOnceAndTheNextPressPlays)
{
    for (const auto mode : { Mode::loop, Mode::latch, Mode::kit })
    {
        StageRig rig (mode);
        rig.inputs.loopLength = 1000;
        rig.run ({ Event (0, on (1, 36, 100)), Event (0, on (1, 38, 100)) });

        // Every channel's sound stops, wherever its notes came from, and
        // nothing is struck again.
        const auto out = rig.runLive ({ TriggerStage::stopCommand (true) });
        EXPECT_EQ (out.size(), 16u) << nameOf (mode);
        EXPECT_EQ (notesOf (out), (Notes { "all sound off @0" })) << nameOf (mode);

        for (int track = 0; track < 8; ++track)
            EXPECT_EQ (rig.activity (track), Activity::idle) << nameOf (mode) << " track " << track + 1;

        EXPECT_TRUE (rig.run ({}, 4096).empty()) << nameOf (mode);

        // The next press plays, as a first press would.
        EXPECT_EQ (notesOf (rig.run ({ Event (3, on (1, 36, 100)) })), (Notes { "on 36 @3" })) << nameOf (mode);
    }
}

TEST (TriggerStage, CommandsAndPressesTakeEffectInTheOrderGiven)
{
    const auto press = Bytes { 0x90, 36, 100 };
    const auto release = Bytes { 0x80, 36, 0 };
    const auto stop = TriggerStage::stopCommand (true);
    const auto latchOn = TriggerStage::setModesCommand (true, true);
    const auto allOff = TriggerStage::setModesCommand (false, false);

    struct Case
    {
        const char* what;
        std::vector<Bytes> live;
        Notes expected;
        Activity after;
    };

    const Case cases[] = {
        // Latch, stop, latch again and press once: it plays.
        { "press after STOP",   { latchOn, press, release, stop, allOff, latchOn, press, release },
                                { "on 36 @0", "all sound off @0", "on 36 @0" }, Activity::latched },
        { "STOP after press",   { latchOn, press, stop },
                                { "on 36 @0", "all sound off @0" }, Activity::idle },
        { "LATCH on after press (LOOP)", { TriggerStage::setModesCommand (true, false), press, latchOn, release },
                                { "on 36 @0" }, Activity::latched },
        // A pass started without LOOP is not caught; it plays out, since
        // LATCH lets no release through.
        { "press, then LATCH",  { press, latchOn, release },
                                { "on 36 @0" }, Activity::idle },
    };

    for (auto& c : cases)
    {
        StageRig rig (Mode::plainLoop);
        rig.run ({});
        EXPECT_EQ (notesOf (rig.runLive (c.live)), c.expected) << c.what;
        EXPECT_EQ (rig.activity (0), c.after) << c.what;
    }
}

TEST (TriggerStage, LatchOffLetsTheLatchedLoopsGoAndKeepsTheHeldOnes)
{
    StageRig rig (Mode::latch);
    rig.inputs.loopLength = 1000;

    // Track 1 latched and its key up; track 2 latched with its key still down.
    rig.run ({ Event (0, on (1, 36, 100)), Event (10, off (1, 36)), Event (20, on (1, 38, 100)) });

    // Track 2 repeats (at 1020, 2020 ...) while its key is down, and stops
    // with it.
    EXPECT_EQ (notesOf (rig.runLive ({ TriggerStage::setModesCommand (true, false) })), (Notes { "off 36 @0", "on 38 @508" }));
    EXPECT_EQ (rig.activity (0), Activity::idle);
    EXPECT_EQ (rig.activity (1), Activity::held);

    EXPECT_EQ (notesOf (rig.run ({}, 1024)), (Notes { "on 38 @996" }));
    EXPECT_EQ (notesOf (rig.run ({ Event (100, off (1, 38)) }, 1024)), (Notes { "off 38 @100" }));
    EXPECT_TRUE (rig.run ({}, 4096).empty());
}

TEST (TriggerStage, LoopOffLetsEachLoopPlayItsPassOut)
{
    StageRig rig (Mode::latch);
    rig.inputs.loopLength = 1000;
    rig.run ({ Event (0, on (1, 36, 100)) });
    rig.runLive ({ TriggerStage::strikeCommand (1, 30) });
    ASSERT_EQ (rig.activity (1), Activity::latched);

    // LOOP off takes LATCH with it: the latched loops are let go, with a
    // note-off for each.
    EXPECT_EQ (notesOf (rig.runLive ({ TriggerStage::setModesCommand (false, false) })), (Notes { "off 36 @0", "off 38 @0" }));

    // A loop held in LOOP mode plays its pass out: no note-off, no repeat.
    StageRig held (Mode::loop);
    held.inputs.loopLength = 1000;
    held.runLive ({ TriggerStage::strikeCommand (0, 30) });
    ASSERT_EQ (held.activity (0), Activity::held);
    EXPECT_TRUE (held.runLive ({ TriggerStage::setModesCommand (false, false) }).empty());
    EXPECT_EQ (held.activity (0), Activity::idle);
    EXPECT_TRUE (held.run ({}, 4096).empty());
}

TEST (TriggerStage, ThePanelsStrikeActsAsAKeyThatIsNeverReleased)
{
    struct Case
    {
        Mode mode;
        Notes strike;
        Activity after;
        Notes next;      // the following 1024 samples, loop length 1000, with a release of note 60
    };

    const Case cases[] = {
        { Mode::kit,       { "on 41 @0" }, Activity::idle,    { "off 60 @0" } },
        { Mode::plainLoop, { "on 41 @0" }, Activity::idle,    { "off 60 @0" } },
        { Mode::loop,      { "on 41 @0" }, Activity::held,    { "off 60 @0", "on 41 @488" } },
        { Mode::latch,     { "on 41 @0" }, Activity::latched, { "on 41 @488" } },
    };

    for (auto& c : cases)
    {
        StageRig rig (c.mode);
        rig.inputs.loopLength = 1000;
        rig.run ({});

        const auto out = rig.runLive ({ TriggerStage::strikeCommand (3, 25) });
        EXPECT_EQ (notesOf (out), c.strike) << nameOf (c.mode);
        ASSERT_EQ (out.size(), 1u);

        const auto velocity = out.front().bytes[2];
        EXPECT_EQ (velocity, c.mode == Mode::kit ? 25 : 127) << nameOf (c.mode);
        EXPECT_EQ (rig.activity (3), c.after) << nameOf (c.mode);

        // Some other key's release changes nothing.
        EXPECT_EQ (notesOf (rig.run ({ Event (0, off (1, 60)) }, 1024)), c.next) << nameOf (c.mode);
    }
}

TEST (TriggerStage, ATrackMovedToAnotherNoteForgetsTheKeysThatHeldIt)
{
    StageRig rig (Mode::loop);
    rig.inputs.loopLength = 1000;
    rig.run ({ Event (0, on (1, 38, 100)) });
    ASSERT_EQ (rig.activity (1), Activity::held);

    rig.inputs.notes[1] = 55;
    rig.run ({});
    EXPECT_EQ (rig.activity (1), Activity::idle) << "the release of note 38 would never reach it";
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

TEST (TriggerStage, ATempoChangeKeepsEachLoopsPlaceInIt)
{
    // A loop's voice plays on at the new rate from where it was, so the loop
    // is struck again where its sound ends: after the rest of the loop at
    // the new length. Half a loop in, 25 % faster: the next strike comes
    // after half of the shorter loop. And through a ramp (a new ratio at
    // every block), where the loop has gone round once its share of each
    // block's loop length has added up to one.
    struct Case { const char* name; std::function<double (int block)> ratioAt; };
    const Case cases[] = {
        { "a step half-way", [] (int block) { return block < 45 ? 1.0 : 0.8; } },
        { "a ramp",          [] (int block) { return juce::jmax (0.7, 1.0 - 0.002 * block); } },
    };

    constexpr int block = 490, baseLength = 44100;

    for (const auto& c : cases)
    {
        StageRig rig (Mode::latch);
        std::vector<double> strikes, expected;
        double phase = 0.0;

        for (int b = 0; b < 400 && strikes.size() < 3; ++b)
        {
            rig.inputs.tempoRatio = c.ratioAt (b);
            rig.inputs.loopLength = (int) std::lround (baseLength * rig.inputs.tempoRatio);

            const auto events = b == 0 ? rig.run ({ { 0, on (2, 36, 100) } }, block) : rig.run ({}, block);

            for (auto& e : events)
                if (const auto m = juce::MidiMessage (e.bytes.data(), (int) e.bytes.size()); m.isNoteOn() && m.getChannel() == 1 && b * block + e.position > 0)
                    strikes.push_back (b * block + e.position);

            // Where the voice's sound ends: the loop's share of each sample.
            for (int i = 0; i < block && expected.size() < 3; ++i)
            {
                phase += 1.0 / rig.inputs.loopLength;

                if (phase >= 1.0 - 1.0e-12)
                {
                    expected.push_back (b * block + i + 1);
                    phase -= 1.0;
                }
            }
        }

        ASSERT_EQ (strikes.size(), 3u) << c.name;

        for (size_t i = 0; i < strikes.size(); ++i)
            EXPECT_NEAR (strikes[i], expected[i], 40.0) << c.name << ", strike " << i + 1;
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

TEST (TriggerStage, LatchedTracksKeepTheirOwnPhasesWithoutAGrid)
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
TEST (TriggerStage, GridPointsDivideTheLoopWithoutDrift)
{
    const std::tuple<int64_t, int64_t, int, int64_t> cases[] = {
        // elapsed, loop length, cells, samples to the next point
        { 0,    4000, 4, 0 },
        { 1,    4000, 4, 999 },
        { 1500, 4000, 4, 500 },
        { 3999, 4000, 4, 1 },
        { 4000, 4000, 4, 0 },       // the loop's own boundary
        { 4500, 4000, 4, 500 },     // a later pass
        { 1,    1001, 4, 249 },     // points at 0, 250, 500, 750, 1001
        { 751,  1001, 4, 250 },
        { 10,   4000, 0, 0 },       // no grid: at once
    };

    for (auto& [elapsed, length, cells, expected] : cases)
        EXPECT_EQ (TriggerStage::toNextGridPoint (elapsed, length, cells), expected)
            << elapsed << " of " << length << " in " << cells;
}

namespace
{
    /** Runs a stage through time in blocks of 100 samples and logs its
        notes at absolute positions; the panel's commands land on the next
        block's start. */
    struct Timeline
    {
        explicit Timeline (StageRig& r) : rig (r) {}

        StageRig& rig;
        int64_t now = 0;
        Notes log;

        void pressAt (int64_t at, int note) { runTo (at); play ({ Event (0, on (1, note, 100)), Event (1, off (1, note)) }); }
        void command (const Bytes& bytes)    { rig.live.push_back (bytes); }

        void runTo (int64_t until)
        {
            while (now < until)
                play ({});
        }

        void play (const std::vector<Event>& in)
        {
            for (auto& e : notesOf (rig.run (in, 100)))
            {
                const auto at = e.find ('@');
                log.push_back (e.substr (0, at + 1) + std::to_string (now + std::stoll (e.substr (at + 1))));
            }

            now += 100;
        }
    };
}

TEST (TriggerStage, QuantisedLatchStartsAndStopsOnTheGridOfThePlayingLoops)
{
    // A loop of 4 bars of 1000 samples, quantised to the bar.
    StageRig rig (Mode::latch);
    rig.inputs.loopLength = 4000;
    rig.inputs.gridCells = 4;
    Timeline timeline (rig);

    timeline.pressAt (100, 36);     // nothing plays: starts on its press
    timeline.pressAt (1600, 38);    // half-way through bar 2: waits for bar 3
    EXPECT_EQ (rig.activity (1), Activity::starting);
    timeline.pressAt (2600, 38);    // stops at its own next bar
    EXPECT_EQ (rig.activity (1), Activity::stopping);
    timeline.pressAt (3500, 40);    // pressed twice before its bar: called off
    timeline.pressAt (3600, 40);
    timeline.pressAt (3700, 41);
    timeline.runTo (4500);
    timeline.command (TriggerStage::stopCommand (false));
    timeline.runTo (4600);
    EXPECT_EQ (rig.activity (0), Activity::stopping);
    timeline.runTo (6000);

    EXPECT_EQ (timeline.log, (Notes { "on 36 @100", "on 38 @2100", "off 38 @3100", "on 36 @4100", "on 41 @4100",
                                      "off 36 @5100", "off 41 @5100" }));

    for (int track = 0; track < 8; ++track)
        EXPECT_EQ (rig.activity (track), Activity::idle) << track + 1;
}

TEST (TriggerStage, ASecondStopBeforeTheGridStopsAtOnce)
{
    StageRig rig (Mode::latch);
    rig.inputs.loopLength = 4000;
    rig.inputs.gridCells = 16;      // to the beat: 250 samples
    Timeline timeline (rig);

    timeline.pressAt (0, 36);
    timeline.runTo (300);
    timeline.command (TriggerStage::stopCommand (false));
    timeline.runTo (400);
    timeline.command (TriggerStage::stopCommand (false));
    timeline.runTo (1000);

    EXPECT_EQ (timeline.log, (Notes { "on 36 @0", "all sound off @400" }));
}

TEST (TriggerStage, QuantisedLatchOffStopsTheLatchedLoopsOnTheGrid)
{
    StageRig rig (Mode::latch);
    rig.inputs.loopLength = 4000;
    rig.inputs.gridCells = 4;
    Timeline timeline (rig);

    timeline.pressAt (0, 36);
    timeline.runTo (1200);
    timeline.command (TriggerStage::setModesCommand (true, false));
    timeline.runTo (3000);

    EXPECT_EQ (timeline.log, (Notes { "on 36 @0", "off 36 @2000" }));
}
