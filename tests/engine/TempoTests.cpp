#include <gtest/gtest.h>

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

TEST (Tempo, AStepKeepsTheSoundingTracksPlayingAtTheNewRate)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    render (engine, 512, 512, { { 0, on (36) } });
    auto* sounding = engine.synths[0].getVoice (0);
    ASSERT_TRUE (sounding->isVoiceActive());

    // Track 1 goes on from where it was, at the new rate; track 2 is struck
    // in the block where the step lands and starts at it.
    engine.bpmUp();
    render (engine, 512, 512, { { 100, on (38) } });
    EXPECT_TRUE (sounding->isVoiceActive());
    EXPECT_DOUBLE_EQ (sounding->getSampleRate(), 44100.0 * 103.0 / 104.0);
    EXPECT_TRUE (engine.synths[1].getVoice (0)->isVoiceActive());
    EXPECT_DOUBLE_EQ (engine.synths[1].getVoice (0)->getSampleRate(), 44100.0 * 103.0 / 104.0);

    // A new device rate still starts every track afresh.
    engine.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (sounding->isVoiceActive());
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
    // The tone plays on when the tempo is stepped: nothing of it may come out
    // before the shifter has processed it.
    ToneRig rig;
    render (rig.engine, 2048, 512, { { 0, on (36) } });

    rig.engine.bpmUp();
    const auto out = render (rig.engine, 16384, 512);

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
    render (rig.engine, 3 * 44100, 512);   // the tone plays out

    // Stretched again, with nothing playing: only silence may come out.
    rig.engine.bpmUp();
    const auto after = render (rig.engine, 22050, 512);
    EXPECT_TRUE (samplesAbove (after, 0, 0.0f).empty());
    EXPECT_TRUE (samplesAbove (after, 1, 0.0f).empty());
}

TEST (PitchCorrection, AnyRatioIsCorrectedFromTheBlockThatPlaysIt)
{
    // Whoever set the ratio (a step, or a restored session writing it
    // directly), the block that plays it is corrected for it, with nothing
    // to wait for from the message thread.
    ToneRig rig;
    auto& corrector = rig.engine.pitchCorrector;

    rig.engine.bpmUp();
    EXPECT_EQ (corrector.getRatioInUse(), 1.0);
    processOneBlock (rig.engine);
    EXPECT_EQ (corrector.getRatioInUse(), 103.0 / 104.0);

    rig.engine.stretchRatio = 103.0 / 110.0;
    const auto out = render (rig.engine, 44100, 512, { { 0, on (36) } });
    EXPECT_EQ (corrector.getRatioInUse(), 103.0 / 110.0);
    EXPECT_NEAR (measureFrequency (out.getReadPointer (0, 12000), 22050, 44100.0), 441.0, 1.0);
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

    // The next block starts a passage of its own: the latency's silence, no
    // audio from before.
    const auto after = render (rig.engine, 4096, 256);
    EXPECT_TRUE (samplesAbove (after, 0, 0.0f).empty());
    EXPECT_EQ (rig.engine.pitchCorrector.getRatioInUse(), 103.0 / 104.0);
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

TEST (Tempo, AHostTempoRampPlaysOnInTuneWithoutAGap)
{
    // A host ramps its tempo, a new tempo at every block, while a held tone
    // loops: up from 100 BPM through the recorded 103 (held there a while)
    // to 125, and down from 140 to 72. Once the corrector's latency has
    // passed the tone must sound all through, without even a short hole, and
    // in tune: the voices go on at each new rate, the corrector follows
    // without a new shifter (and without switching off at the recorded
    // tempo), and each loop is struck again where its sound ends.
    struct Ramp { const char* name; double (*tempoAt) (double seconds); };
    const Ramp ramps[] = {
        { "up through the recorded tempo", [] (double t)
          {
              if (t < 2.0) return 100.0 + 1.5 * t;
              if (t < 3.0) return 103.0;
              return juce::jmin (125.0, 103.0 + 22.0 * (t - 3.0) / 4.0);
          } },
        { "down", [] (double t) { return juce::jmax (72.0, 140.0 - 10.0 * t); } },
    };

    for (const auto& ramp : ramps)
    {
        HostedEngine host (juce::AudioProcessor::wrapperType_VST3, ramp.tempoAt (0.0));
        auto& engine = host.engine;
        const auto tone = makeWav (sine (441.0, 44100.0, 3 * 44100), 44100.0);
        loadTrack (engine, 0, tone);
        engine.setTriggerModes (true, false);
        engine.syncEnabled = true;
        engine.syncOn();

        constexpr int block = 512, seconds = 8;
        juce::AudioBuffer<float> out (2, seconds * 44100);

        for (int start = 0; start + block <= out.getNumSamples(); start += block)
        {
            host.head.bpm = ramp.tempoAt (start / 44100.0);
            const auto played = start == 0 ? render (engine, block, block, { { 0, on (36) } })
                                           : render (engine, block, block);

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, played, c, 0, block);
        }

        EXPECT_EQ (engine.stretchRatio.load(), 103.0 / ramp.tempoAt (seconds)) << ramp.name;
        const auto latency = engine.getLatencySamples();
        ASSERT_GT (latency, 0) << ramp.name;

        // A 441 Hz tone is never still for 32 samples; a hole is. (The loop
        // is a few frames longer than the tone, as the loop length counts
        // the WAV's header: that pause is shorter.)
        const auto rendered = out.getNumSamples() / block * block;
        int still = 0, holes = 0;

        for (int i = latency + block; i < rendered; ++i)
        {
            still = std::abs (out.getSample (0, i)) < 1.0e-4f ? still + 1 : 0;
            holes += still == 32 ? 1 : 0;
        }

        EXPECT_EQ (holes, 0) << ramp.name;

        // Nor a step: the tone's steepest slope stays what a 441 Hz sine of
        // its level has (the corrector's filter glides through the recorded
        // tempo rather than switching in and out there).
        float steepest = 0.0f, peak = 0.0f;

        for (int i = latency + block; i < rendered; ++i)
        {
            steepest = juce::jmax (steepest, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
            peak = juce::jmax (peak, std::abs (out.getSample (0, i)));
        }

        const auto sineSlope = peak * juce::MathConstants<float>::twoPi * 441.0f / 44100.0f;
        EXPECT_LT (steepest, 1.5f * sineSlope) << ramp.name;

        for (const auto t : { 1.0, 2.5, 3.5, 5.0, 7.0 })
            EXPECT_NEAR (measureFrequency (out.getReadPointer (0, (int) (t * 44100)), 4410, 44100.0), 441.0, 3.0)
                << ramp.name << ", " << t << " s";
    }
}

TEST (PitchCorrection, TheReportedLatencyIsTheDelayAtEveryCoveredTempo)
{
    // From two thirds to one and a half times the recorded tempo a stroke
    // comes out when the host was told it would, give or take the few
    // milliseconds the time stretch moves it by.
    for (const auto bpm : { 70.0, 90.0, 120.0, 150.0 })
    {
        const ScopedWrapperType inHost (juce::AudioProcessor::wrapperType_VST3);
        MultiOutSynth engine;
        engine.prepareToPlay (44100.0, 512);
        const auto click = makeWav (impulse (2000), 44100.0);
        loadTrack (engine, 1, click);
        ASSERT_TRUE (engine.setTempoBpm (bpm));
        render (engine, 8192, 512);

        const auto out = render (engine, 16384, 512, { { 0, on (38) } });
        const auto latency = engine.getLatencySamples();
        ASSERT_GT (latency, 0);
        EXPECT_NEAR (firstSampleAbove (out, 0, 0.1f), latency, 0.012 * 44100.0) << bpm << " BPM";
    }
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
        EXPECT_TRUE (engine.kitNameLabel.getText().endsWith (" " + juce::String (std::lround (expected))))
            << engine.kitNameLabel.getText() << " at " << bpm;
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
    EXPECT_DOUBLE_EQ (engine.synths[0].getVoice (0)->getSampleRate(), 44100.0 * 103.0 / 120.0);
    EXPECT_EQ (engine.pitchCorrector.getRatioInUse(), 103.0 / 120.0);

    // The strikes after the change come one loop of 120 BPM apart (a loop
    // of 140 BPM is 14 % shorter; the shifter moves a burst's start by up
    // to a few hundred samples), in tune.
    // Strikes before the change still come out during the corrector's
    // latency; the ones after it are what counts.
    const auto after = render (engine, 5 * loopAt (120.0), 512);
    auto onsets = burstOnsets (after, 0.05f, 4000);
    const auto latency = engine.pitchCorrector.getLatencyFrames();
    onsets.erase (std::remove_if (onsets.begin(), onsets.end(), [&] (int at) { return at < latency; }), onsets.end());
    ASSERT_GE (onsets.size(), 3u);

    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR (onsets[i] - onsets[i - 1], loopAt (120.0), 0.02 * loopAt (120.0)) << "strike " << i;

    EXPECT_NEAR (measureFrequency (after.getReadPointer (0, onsets[1] + 500), 1500, 44100.0), 441.0, 2.0);

    // The message thread shows the tempo, leaving it as the audio thread set
    // it; the latency the host compensates is the corrector's.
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
