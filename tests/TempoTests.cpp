#include <gtest/gtest.h>

#include "AudioTestSupport.h"

#include <SoundTouch.h>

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
        const ScopedWrapperType inHost (juce::AudioProcessor::wrapperType_VST3);
        MultiOutSynth engine;
        engine.prepareToPlay (44100.0, 512);

        TestPlayHead head;
        head.bpm = c.reported;
        head.hasPosition = c.hasPosition;
        engine.setPlayHead (&head);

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

        engine.setPlayHead (nullptr);
    }
}

TEST (Tempo, SyncKeepsTheHostTempoThroughBlocksThatReportNone)
{
    // An LV2 host sends the transport's position only when it changes, and
    // JUCE's LV2 wrapper reports it for that block alone; a JACK transport
    // whose timebase master missed a cycle sends one without a tempo.
    const ScopedWrapperType inHost (juce::AudioProcessor::wrapperType_LV2);
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    TestPlayHead head;
    head.bpm = 140.0;
    engine.setPlayHead (&head);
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

    engine.setPlayHead (nullptr);
}

TEST (Tempo, SyncChangesNothingInTheStandaloneApp)
{
    const ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    TestPlayHead head;
    head.bpm = 90.0;
    engine.setPlayHead (&head);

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

    engine.setPlayHead (nullptr);
}

TEST (Tempo, AStepCutsTheSoundingTracks)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    render (engine, 512, 512, { { 0, on (36) } });
    ASSERT_TRUE (engine.synths[0].getVoice (0)->isVoiceActive());

    engine.bpmUp();
    processOneBlock (engine);
    EXPECT_FALSE (engine.synths[0].getVoice (0)->isVoiceActive());
    EXPECT_DOUBLE_EQ (engine.synths[0].getSampleRate(), 44100.0 * 103.0 / 104.0);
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
    // The tone plays when the tempo is stepped: the block in which the step
    // takes effect still carries it, but nothing of it may come out before
    // the shifter has processed it.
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
