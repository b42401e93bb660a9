#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AudioTestSupport.h"

#include <SoundTouch.h>

#include <functional>
#include <optional>

using namespace AudioTestSupport;

namespace
{
    constexpr int loopSetLengthAt44k = 205535;

    /** A host's play head reporting a fixed tempo, no tempo, or no position. */
    struct TestPlayHead : public juce::AudioPlayHead
    {
        std::optional<double> bpm;
        bool hasPosition = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;

            if (bpm.has_value())
                info.setBpm (*bpm);

            return info;
        }
    };

    /** An engine built for a host of the given kind and prepared at 44.1 kHz
        in blocks of 512, with a play head reporting `bpm` (the tests change
        it as they go). */
    struct HostedEngine
    {
        explicit HostedEngine (juce::AudioProcessor::WrapperType type, std::optional<double> bpm = std::nullopt)
            : wrapper (type)
        {
            engine.prepareToPlay (44100.0, 512);
            head.bpm = bpm;
            engine.setPlayHead (&head);
        }

        ~HostedEngine()
        {
            engine.setPlayHead (nullptr);
        }

        ScopedWrapperType wrapper;   // before the engine: it is read when the engine is built
        MultiOutSynth engine;
        TestPlayHead head;
    };

    void processOneBlock (MultiOutSynth& engine, int blockSize = 512)
    {
        render (engine, blockSize, blockSize);
    }

    void stepTempo (MultiOutSynth& engine, int steps)
    {
        for (int i = 0; i < std::abs (steps); ++i)
            steps > 0 ? engine.bpmUp() : engine.bpmDown();
    }

    juce::MidiMessage on (int note)
    {
        return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
    }
}

//==============================================================================
TEST (Tempo, StepsChangeRatioLabelAndLoopLength)
{
    struct Case
    {
        int steps;
        const char* label;
        double ratio;
        int loopLength;
    };

    const Case cases[] = {
        { 1,  "104", 103.0 / 104.0, 203558 },
        { -2, "101", 103.0 / 101.0, 209605 },
        { 3,  "106", 103.0 / 106.0, 199717 },
    };

    for (auto& c : cases)
    {
        MultiOutSynth engine;
        engine.prepareToPlay (44100.0, 512);
        ASSERT_EQ (engine.loopLength.load(), loopSetLengthAt44k);

        stepTempo (engine, c.steps);

        EXPECT_EQ (engine.bpmLabel.getText(), c.label);
        EXPECT_EQ (engine.currentBpm, 103 + c.steps);
        EXPECT_EQ (engine.bpmOffset, c.steps);
        EXPECT_EQ (engine.stretchRatio.load(), c.ratio);
        EXPECT_EQ (engine.loopLength.load(), c.loopLength) << c.steps << " steps";
    }
}

TEST (Tempo, StepsStopAtTheTempoBounds)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    stepTempo (engine, -200);
    EXPECT_EQ (engine.currentBpm, 40);
    EXPECT_EQ (engine.bpmLabel.getText(), "40");
    EXPECT_EQ (engine.bpmOffset, 40 - 103);
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 40.0);

    stepTempo (engine, 300);
    EXPECT_EQ (engine.currentBpm, 240);
    EXPECT_EQ (engine.bpmLabel.getText(), "240");
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 240.0);
    EXPECT_EQ (engine.loopLength.load(), 88208);
}

TEST (Tempo, SyncTakesTheHostTempoInAPluginHost)
{
    struct Case
    {
        std::optional<double> reported;
        bool hasPosition;
        double expectedBpm;
        const char* label;
    };

    const Case cases[] = {
        { 120.0,        true,  120.0, "120" },
        { 97.5,         true,  97.5,  "97.5" },
        { std::nullopt, true,  120.0, "120" },   // a position without a tempo
        { std::nullopt, false, 120.0, "120" },   // no position at all
        { 0.0,          true,  120.0, "120" },
        { 300.0,        true,  240.0, "240" },   // followed as far as we play
    };

    for (auto& c : cases)
    {
        HostedEngine host (juce::AudioProcessor::wrapperType_VST3, c.reported);
        auto& engine = host.engine;
        host.head.hasPosition = c.hasPosition;

        engine.hostBpm = 55.0;
        processOneBlock (engine);

        const auto expectedHostBpm = c.reported.value_or (0.0) > 0.0 ? *c.reported : 120.0;
        EXPECT_EQ (engine.hostBpm.load(), expectedHostBpm) << c.label;

        engine.syncEnabled = true;
        engine.syncOn();
        EXPECT_EQ (engine.stretchRatio.load(), 103.0 / c.expectedBpm) << c.label;
        EXPECT_EQ (engine.bpmLabel.getText(), c.label);
        EXPECT_EQ (engine.loopLength.load(),
                   MultiOutSynth::computeLoopLength (engine.sampleSize[0], 103.0 / c.expectedBpm, 1.0)) << c.label;

        engine.syncEnabled = false;
        engine.syncOff();
        EXPECT_EQ (engine.stretchRatio.load(), 1.0);
        EXPECT_EQ (engine.bpmOffset, 0);
        EXPECT_EQ (engine.bpmLabel.getText(), "103");
        EXPECT_EQ (engine.loopLength.load(), loopSetLengthAt44k);
    }
}

TEST (Tempo, SyncKeepsTheHostTempoThroughBlocksThatReportNone)
{
    // An LV2 host sends the transport's position only when it changes, and
    // JUCE's LV2 wrapper reports it for that block alone; a JACK transport
    // whose timebase master missed a cycle sends one without a tempo.
    HostedEngine host (juce::AudioProcessor::wrapperType_LV2, 140.0);
    auto& engine = host.engine;
    auto& head = host.head;
    processOneBlock (engine);

    head.hasPosition = false;
    processOneBlock (engine);
    head.hasPosition = true;
    head.bpm.reset();
    processOneBlock (engine);
    EXPECT_EQ (engine.hostBpm.load(), 140.0);

    engine.syncEnabled = true;
    engine.syncOn();
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 140.0);
    EXPECT_EQ (engine.bpmLabel.getText(), "140");

    head.bpm = 97.5;             // a later tempo change is seen
    processOneBlock (engine);
    EXPECT_EQ (engine.hostBpm.load(), 97.5);
}

TEST (Tempo, SyncChangesNothingInTheStandaloneApp)
{
    HostedEngine host (juce::AudioProcessor::wrapperType_Standalone, 90.0);
    auto& engine = host.engine;

    engine.bpmUp();
    engine.hostBpm = 77.0;
    processOneBlock (engine);
    EXPECT_EQ (engine.hostBpm.load(), 77.0) << "the host tempo is not looked at";

    engine.syncOn();
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 104.0);
    EXPECT_EQ (engine.bpmLabel.getText(), "104");
    EXPECT_EQ (engine.loopLength.load(), 203558);

    engine.syncOff();
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 104.0);
    EXPECT_EQ (engine.bpmLabel.getText(), "104");
    EXPECT_EQ (engine.bpmOffset, 1);
    EXPECT_EQ (engine.loopLength.load(), 203558);
}

TEST (Tempo, AStepCutsTheSoundingTracks)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    render (engine, 512, 512, { { 0, on (36) } });
    ASSERT_TRUE (engine.synths[0].getVoice (0)->isVoiceActive());

    // Track 2 is struck in the block where the step lands: it plays at the
    // new rate from the start, and goes on playing.
    engine.bpmUp();
    render (engine, 512, 512, { { 100, on (38) } });
    EXPECT_FALSE (engine.synths[0].getVoice (0)->isVoiceActive());
    EXPECT_DOUBLE_EQ (engine.synths[0].getSampleRate(), 44100.0 * 103.0 / 104.0);
    EXPECT_TRUE (engine.synths[1].getVoice (0)->isVoiceActive());
}

//==============================================================================
namespace
{
    struct ToneRig
    {
        ToneRig()
        {
            engine.prepareToPlay (44100.0, 512);
            loadTrack (engine, 0, tone);
        }

        MultiOutSynth engine;
        juce::MemoryBlock tone { makeWav (sine (441.0, 44100.0, 3 * 44100), 44100.0) };
    };
}

TEST (PitchCorrection, ExactlyTheRecordedTempoBypassesTheShifter)
{
    ToneRig rig;
    const auto wav = makeWav (impulse (1000), 44100.0);
    loadTrack (rig.engine, 1, wav);

    const auto out = render (rig.engine, 4096, 512, { { 100, on (38) } });

    EXPECT_EQ (samplesAbove (out, 0, 0.0f), std::vector<int> { 100 }) << "the dry mix, undelayed";
    EXPECT_EQ (rig.engine.soundTouch->numSamples(), 0u);
    EXPECT_EQ (rig.engine.soundTouch->numUnprocessedSamples(), 0u);
}

TEST (PitchCorrection, AnyOtherRatioGoesThroughTheShifterWithSilenceInFront)
{
    // The tone plays when the tempo is stepped, and is struck again in the
    // block in which the step takes effect: nothing may come out before the
    // shifter has processed it.
    ToneRig rig;
    render (rig.engine, 2048, 512, { { 0, on (36) } });

    rig.engine.bpmUp();
    const auto out = render (rig.engine, 16384, 512, { { 0, on (36) } });

    ASSERT_EQ (rig.engine.pitchCorrector.getRatioInUse(), 103.0 / 104.0);
    const auto latency = rig.engine.pitchCorrector.getLatencyFrames();
    ASSERT_GT (latency, 512);

    EXPECT_EQ (firstSampleAbove (out, 0, 0.0f), latency);
    EXPECT_EQ (firstSampleAbove (out, 1, 0.0f), latency);
    EXPECT_GT (rms (out.getReadPointer (0, latency), 256), 0.1);
}

TEST (PitchCorrection, StretchedToneKeepsItsPitch)
{
    // Up one step, down two, and both ends of the tempo range.
    for (const auto steps : { 1, -2, 240 - 103, 40 - 103 })
    {
        ToneRig rig;
        stepTempo (rig.engine, steps);
        processOneBlock (rig.engine);

        const auto ratio = rig.engine.stretchRatio.load();
        const auto out = render (rig.engine, 44100, 512, { { 0, on (36) } });

        // Skip the shifter's latency and the attack of the stretching.
        const auto start = 12000, length = 22050;
        const auto frequency = measureFrequency (out.getReadPointer (0, start), length, 44100.0);

        EXPECT_NEAR (frequency, 441.0, 1.0) << "tempo " << 103 + steps << " (played back at " << 441.0 / ratio << " Hz)";
        EXPECT_NEAR (measureFrequency (out.getReadPointer (1, start), length, 44100.0), 441.0, 1.0);
    }
}

TEST (PitchCorrection, NoStaleAudioAfterReturningToTheRecordedTempo)
{
    ToneRig rig;
    rig.engine.bpmUp();
    processOneBlock (rig.engine);

    const auto stretched = render (rig.engine, 22050, 512, { { 0, on (36) } });
    ASSERT_GT (rms (stretched.getReadPointer (0, 11025), 11025), 0.1) << "the shifter held the tone";

    rig.engine.bpmDown();
    ASSERT_EQ (rig.engine.stretchRatio.load(), 1.0);
    render (rig.engine, 2048, 512);

    // Stretched again, with nothing playing: only silence may come out.
    rig.engine.bpmUp();
    const auto after = render (rig.engine, 22050, 512);
    EXPECT_TRUE (samplesAbove (after, 0, 0.0f).empty());
    EXPECT_TRUE (samplesAbove (after, 1, 0.0f).empty());
}

TEST (PitchCorrection, NewRatiosArriveReadyMadeFromTheMessageThread)
{
    ToneRig rig;
    auto& corrector = rig.engine.pitchCorrector;

    rig.engine.bpmUp();
    EXPECT_TRUE (corrector.hasShifterInTransit());
    EXPECT_EQ (corrector.getRatioInUse(), 1.0);

    processOneBlock (rig.engine);
    EXPECT_FALSE (corrector.hasShifterInTransit());
    EXPECT_EQ (corrector.getRatioInUse(), 103.0 / 104.0);

    // Back at the recorded tempo and up again: the emptied shifter is reused.
    rig.engine.bpmDown();
    processOneBlock (rig.engine);
    rig.engine.bpmUp();
    EXPECT_FALSE (corrector.hasShifterInTransit());

    // A ratio written directly (as a restored session does) is picked up by
    // the message thread within a few timer ticks.
    rig.engine.stretchRatio = 103.0 / 110.0;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (corrector.hasShifterInTransit());

    processOneBlock (rig.engine);
    EXPECT_EQ (corrector.getRatioInUse(), 103.0 / 110.0);
}

TEST (PitchCorrection, PrepareToPlayEmptiesTheShifterInUse)
{
    ToneRig rig;
    rig.engine.bpmUp();
    render (rig.engine, 8192, 512, { { 0, on (36) } });
    ASSERT_GT (rig.engine.soundTouch->numSamples() + rig.engine.soundTouch->numUnprocessedSamples(), 0u);

    rig.engine.prepareToPlay (48000.0, 256);
    EXPECT_EQ (rig.engine.soundTouch->numSamples(), 0u);
    EXPECT_EQ (rig.engine.soundTouch->numUnprocessedSamples(), 0u);
    EXPECT_EQ (rig.engine.pitchCorrector.getRatioInUse(), 103.0 / 104.0) << "configured for the tempo of the moment";
}

//==============================================================================
TEST (Tempo, TheLabelShowsWhatPlaysAfterEveryWayOfLoadingAnEntry)
{
    // Seven steps up (110 BPM), then the entry is loaded again in one of the
    // ways the panel offers; the shown tempo, the step offset and the ratio
    // must agree, and the next step must go one BPM on from what is shown.
    const std::pair<const char*, std::function<void (MultiOutSynth&)>> paths[] = {
        { "LOOPS page",     [] (MultiOutSynth& e) { e.getDloops(); } },
        { "loop menu",      [] (MultiOutSynth& e) { e.applyLoopMenuChoice (25); } },
        { "entry steps",    [] (MultiOutSynth& e) { e.kitsDown(); e.kitsUp(); } },
        { "kit and back",   [] (MultiOutSynth& e) { e.applyKitMenuChoice (1); e.getDloops(); } },
        { "key change",     [] (MultiOutSynth& e) { e.keyTrack = 2; e.applyKeyMenuChoice (30); } },
    };

    for (auto& [name, load] : paths)
    {
        MultiOutSynth engine;
        engine.prepareToPlay (44100.0, 512);
        stepTempo (engine, 7);
        ASSERT_EQ (engine.bpmLabel.getText(), "110");

        load (engine);

        const auto shown = engine.bpmLabel.getText().getDoubleValue();
        EXPECT_DOUBLE_EQ (engine.nativeBpm / engine.stretchRatio.load(), shown) << name;
        EXPECT_EQ (engine.loopLength.load(),
                   MultiOutSynth::computeLoopLength (engine.sampleSize[0], engine.stretchRatio.load(), 1.0)) << name;

        engine.bpmUp();
        EXPECT_EQ (engine.bpmLabel.getText(), juce::String ((int) shown + 1)) << name;
        EXPECT_DOUBLE_EQ (engine.stretchRatio.load(), engine.nativeBpm / (shown + 1)) << name;
    }
}

TEST (PitchCorrection, EveryDeviceRateFrom8kTo384kPlaysInTune)
{
    for (const auto rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 352800.0, 384000.0 })
    {
        MultiOutSynth engine;
        const auto tone = makeWav (sine (441.0, 44100.0, 3 * 44100), 44100.0);
        engine.prepareToPlay (rate, 512);
        loadTrack (engine, 0, tone);

        engine.bpmUp();
        processOneBlock (engine);
        const auto out = render (engine, (int) rate, 512, { { 0, on (36) } });

        // Past the shifter's latency and the onset of the stretching.
        const auto start = (int) (rate * 0.3), length = (int) (rate * 0.5);
        EXPECT_NEAR (measureFrequency (out.getReadPointer (0, start), length, rate), 441.0, 2.0) << rate << " Hz";
    }
}

TEST (PitchCorrection, TheHostIsToldTheShiftersLatency)
{
    const ScopedWrapperType inHost (juce::AudioProcessor::wrapperType_VST3);
    ToneRig rig;
    EXPECT_EQ (rig.engine.getLatencySamples(), 0) << "the recorded tempo bypasses the shifter";

    rig.engine.bpmUp();
    processOneBlock (rig.engine);
    const auto latency = rig.engine.pitchCorrector.getLatencyFrames();
    ASSERT_GT (latency, 0);
    EXPECT_EQ (rig.engine.getLatencySamples(), latency);

    // The output is late by what was reported (the shifter's overlapping
    // windows let the first frames through a little early).
    const auto out = render (rig.engine, 8192, 512, { { 0, on (36) } });
    EXPECT_NEAR (firstSampleAbove (out, 0, 0.0f), latency, 0.02 * latency);

    rig.engine.prepareToPlay (96000.0, 256);
    EXPECT_EQ (rig.engine.getLatencySamples(), rig.engine.pitchCorrector.getLatencyFrames());

    rig.engine.bpmDown();
    EXPECT_EQ (rig.engine.getLatencySamples(), 0);
}

TEST (PitchCorrection, NothingUncorrectedGoesOutWhileTheShifterIsOnItsWay)
{
    ToneRig rig;
    render (rig.engine, 2048, 512, { { 0, on (36) } });

    // A ratio whose shifter has not been handed over yet.
    rig.engine.stretchRatio = 103.0 / 110.0;
    ASSERT_NE (rig.engine.pitchCorrector.getRatioInUse(), 103.0 / 110.0);
    const auto out = render (rig.engine, 2048, 512, { { 0, on (36) } });

    EXPECT_TRUE (samplesAbove (out, 0, 0.0f).empty());
    EXPECT_TRUE (samplesAbove (out, 1, 0.0f).empty());
}

TEST (Tempo, SyncFollowsTheHostTempoAsItChanges)
{
    HostedEngine host (juce::AudioProcessor::wrapperType_VST3, 120.0);
    auto& engine = host.engine;
    auto& head = host.head;
    processOneBlock (engine);

    engine.syncOn();
    ASSERT_EQ (engine.bpmLabel.getText(), "120");

    // A tempo map: the host's tempo changes, and within a few timer ticks
    // the next block plays the new one, shifter ready.
    for (const auto bpm : { 132.5, 90.0, 90.0004, 140.0 })
    {
        head.bpm = bpm;
        processOneBlock (engine);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        const auto expected = bpm == 90.0004 ? 90.0 : bpm;   // rounding noise is no change
        EXPECT_DOUBLE_EQ (engine.stretchRatio.load(), 103.0 / expected) << bpm;
        EXPECT_EQ (engine.bpmLabel.getText(), juce::String (expected)) << bpm;
        processOneBlock (engine);
        EXPECT_EQ (engine.pitchCorrector.getRatioInUse(), 103.0 / expected) << bpm;
    }

    // SYNC off: back to the recorded tempo, and host changes are ignored.
    engine.syncOff();
    head.bpm = 100.0;
    processOneBlock (engine);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (engine.stretchRatio.load(), 1.0);
    EXPECT_EQ (engine.bpmLabel.getText(), "103");
}

TEST (Tempo, ARestoredSyncFollowsTheHostWithoutAnEditor)
{
    const ScopedWrapperType inHost (juce::AudioProcessor::wrapperType_LV2);

    juce::MemoryBlock saved;
    {
        MultiOutSynth engine;
        engine.syncOn();
        engine.getStateInformation (saved);
    }

    MultiOutSynth engine;
    engine.setStateInformation (saved.getData(), (int) saved.getSize());
    engine.finishPendingLoad();
    engine.prepareToPlay (44100.0, 512);

    TestPlayHead head;
    head.bpm = 97.5;
    engine.setPlayHead (&head);
    processOneBlock (engine);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    EXPECT_EQ (engine.bpmLabel.getText(), "97.5");
    EXPECT_DOUBLE_EQ (engine.stretchRatio.load(), 103.0 / 97.5);
    engine.setPlayHead (nullptr);
}

//==============================================================================
namespace
{
    /** Where each strike of a burst begins: the first sample above the
        threshold after at least minGap quiet samples. */
    std::vector<int> burstOnsets (const juce::AudioBuffer<float>& audio, float threshold, int minGap)
    {
        std::vector<int> onsets;
        int quiet = minGap;

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (std::abs (audio.getSample (0, i)) > threshold)
            {
                if (quiet >= minGap)
                    onsets.push_back (i);

                quiet = 0;
            }
            else
            {
                ++quiet;
            }
        }

        return onsets;
    }
}

TEST (Tempo, AnExportWaitsForTheShifterABuilderIsHoldingRatherThanWriteAGap)
{
    HostedEngine host (juce::AudioProcessor::wrapperType_VST3, 140.0);
    auto& engine = host.engine;
    engine.setNonRealtime (true);
    engine.syncEnabled = true;
    engine.syncOn();
    processOneBlock (engine);
    ASSERT_EQ (engine.pitchCorrector.getRatioInUse(), 103.0 / 140.0);

    // The corrector's own timer (standing in: this thread) holds the builder
    // when the block that reports the new tempo comes.
    std::atomic<bool> holding { false };
    std::thread builder ([&]
    {
        const juce::ScopedLock sl (engine.pitchCorrector.getBuilderLock());
        holding = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    });

    while (! holding)
        std::this_thread::yield();

    host.head.bpm = 120.0;
    processOneBlock (engine);
    builder.join();

    // That block already played the new ratio through its own shifter.
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 120.0);
    EXPECT_EQ (engine.pitchCorrector.getRatioInUse(), 103.0 / 120.0);
}

TEST (Tempo, AnExportTakesAHostTempoChangeAtTheBlockThatReportsIt)
{
    // A host exporting faster than real time with a tempo map: 140 BPM, then
    // 120 BPM from one block on. That very block must play at 120, with no
    // message-thread turn in between: ratio, loop length, the tracks' rate
    // and the shifter in use.
    HostedEngine host (juce::AudioProcessor::wrapperType_LV2, 140.0);
    auto& engine = host.engine;
    auto& head = host.head;
    engine.setNonRealtime (true);

    // Track 1 sets the loop length: a short 441 Hz burst, then silence.
    auto burst = sine (441.0, 44100.0, 24000);
    std::fill (burst.begin() + 3000, burst.end(), 0.0f);
    const auto wav = makeWav (burst, 44100.0);
    loadTrack (engine, 0, wav);
    engine.setTriggerModes (true, false);

    processOneBlock (engine);
    engine.syncEnabled = true;
    engine.syncOn();

    const auto loopAt = [&] (double bpm) { return MultiOutSynth::computeLoopLength ((int) wav.getSize(), 103.0 / bpm, 1.0); };
    ASSERT_EQ (engine.loopLength.load(), loopAt (140.0));

    // The key held from the start: the loop strikes again and again.
    render (engine, 80 * 512, 512, { { 0, on (36) } });

    head.bpm = 120.0;
    processOneBlock (engine);

    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 120.0);
    EXPECT_EQ (engine.loopLength.load(), loopAt (120.0));
    EXPECT_DOUBLE_EQ (engine.synths[0].getSampleRate(), 44100.0 * 103.0 / 120.0);
    EXPECT_EQ (engine.pitchCorrector.getRatioInUse(), 103.0 / 120.0);

    // The strikes after the change come one loop of 120 BPM apart (a loop
    // of 140 BPM is 14 % shorter; the shifter moves a burst's start by up
    // to a few hundred samples), in tune.
    const auto after = render (engine, 5 * loopAt (120.0), 512);
    const auto onsets = burstOnsets (after, 0.05f, 4000);
    ASSERT_GE (onsets.size(), 3u);

    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR (onsets[i] - onsets[i - 1], loopAt (120.0), 0.02 * loopAt (120.0)) << "strike " << i;

    EXPECT_NEAR (measureFrequency (after.getReadPointer (0, onsets[1] + 500), 1500, 44100.0), 441.0, 2.0);

    // The message thread shows the tempo and tells the host the latency of
    // the new shifter, leaving the tempo as the audio thread set it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (engine.bpmLabel.getText(), "120");
    EXPECT_EQ (engine.getLatencySamples(), engine.pitchCorrector.getLatencyFrames());
    EXPECT_GT (engine.getLatencySamples(), 0);
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 120.0);

    // SYNC off: the recorded tempo, and the host's changes are let be.
    engine.syncEnabled = false;
    engine.syncOff();
    head.bpm = 90.0;
    processOneBlock (engine);
    EXPECT_EQ (engine.stretchRatio.load(), 1.0);
    EXPECT_EQ (engine.loopLength.load(), loopAt (103.0));
}
