#include <gtest/gtest.h>

#include "AudioTestSupport.h"

using namespace AudioTestSupport;

namespace
{
    std::atomic<bool>& chainSwitchOf (MultiOutSynth& engine, int track)
    {
        std::atomic<bool>* switches[] = { &engine.parameters.eff3, &engine.parameters.eff4,
                                          &engine.parameters.eff5, &engine.parameters.eff6 };
        return *switches[track - 3];
    }

    /** A stereo sine, the same on both channels. */
    juce::AudioBuffer<float> stereoSine (double frequency, double rate, int length)
    {
        const auto samples = sine (frequency, rate, length);
        juce::AudioBuffer<float> audio (2, length);

        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, 0, samples.data(), length);

        return audio;
    }

    /** Runs a track's chain over the audio in blocks, as the callback does. */
    void runChain (MultiOutSynth& engine, int track, juce::AudioBuffer<float>& audio, int blockSize = 512)
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
            engine.processEffectChain (track, block, length);
        }
    }

    /** Output level over input level for a sine through a track's chain,
        measured after the filters have settled. */
    double gainOf (MultiOutSynth& engine, int track, double frequency, int channel = 0)
    {
        constexpr int length = 22050, settled = 11025;
        auto audio = stereoSine (frequency, engine.sampleRate.load(), length);
        const auto in = rms (audio.getReadPointer (channel, settled), length - settled);

        runChain (engine, track, audio);
        return rms (audio.getReadPointer (channel, settled), length - settled) / in;
    }

    struct EffectsRig
    {
        explicit EffectsRig (double rate = 44100.0)
        {
            engine.prepareToPlay (rate, 512);
        }

        MultiOutSynth engine;
    };
}

TEST (Effects, FiltersOfEachEffectTrack)
{
    struct Case
    {
        bool highPass;
        double frequency;
        double minGain, maxGain;
    };

    // High-pass and low-pass at 1 kHz, a decade away and well inside the pass band.
    const Case cases[] = {
        { true,  100.0,  0.0, 0.02 },
        { true,  8000.0, 0.95, 1.05 },
        { false, 8000.0, 0.0, 0.03 },
        { false, 100.0,  0.95, 1.05 },
    };

    for (int track = 3; track <= 6; ++track)
    {
        for (auto& c : cases)
        {
            EffectsRig rig;
            chainSwitchOf (rig.engine, track) = true;
            (c.highPass ? rig.engine.parameters.isHi : rig.engine.parameters.isNo) = true;
            rig.engine.parameters.high = 1000.0f;
            rig.engine.parameters.notch = 1000.0f;

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto gain = gainOf (rig.engine, track, c.frequency, ch);
                EXPECT_GE (gain, c.minGain) << "track " << track << (c.highPass ? " high-pass " : " low-pass ") << c.frequency << " Hz, channel " << ch;
                EXPECT_LE (gain, c.maxGain) << "track " << track << (c.highPass ? " high-pass " : " low-pass ") << c.frequency << " Hz, channel " << ch;
            }
        }
    }
}

TEST (Effects, TrackFiveIsFlatAtTheCutoffWhereTheOthersRise)
{
    // At the cut-off a second-order filter's gain equals its Q: 1.0 for
    // tracks 3, 4 and 6, 1/sqrt 2 for track 5.
    for (const auto highPass : { true, false })
    {
        for (int track = 3; track <= 6; ++track)
        {
            EffectsRig rig;
            chainSwitchOf (rig.engine, track) = true;
            (highPass ? rig.engine.parameters.isHi : rig.engine.parameters.isNo) = true;
            rig.engine.parameters.high = 1000.0f;
            rig.engine.parameters.notch = 1000.0f;

            const auto expected = track == 5 ? 1.0 / std::sqrt (2.0) : 1.0;
            EXPECT_NEAR (gainOf (rig.engine, track, 1000.0), expected, 0.02) << "track " << track << (highPass ? " high-pass" : " low-pass");
        }
    }
}

TEST (Effects, ReverbWithoutWetLevelRaisesTheDirectSoundToOnePointFour)
{
    for (int track = 3; track <= 6; ++track)
    {
        EffectsRig rig;
        chainSwitchOf (rig.engine, track) = true;
        rig.engine.parameters.isRev = true;
        rig.engine.parameters.rev = 0.0f;

        const auto dry = stereoSine (300.0, 44100.0, 8192);
        auto wet = dry;
        runChain (rig.engine, track, wet);

        // After the reverb's 10 ms glide to its new levels.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 1000; i < dry.getNumSamples(); ++i)
                ASSERT_NEAR (wet.getSample (ch, i), 1.4f * dry.getSample (ch, i), 1.0e-5f) << "track " << track << ", sample " << i;
    }
}

TEST (Effects, SwitchesOffLeaveTheTrackDry)
{
    struct Case
    {
        bool chain, highPass, lowPass, reverb;
    };

    const Case cases[] = {
        { false, true, true, true },    // every stage on, but not the track's chain
        { true, false, false, false },  // the chain on, but no stage
    };

    for (auto& c : cases)
    {
        for (int track = 3; track <= 6; ++track)
        {
            EffectsRig rig;
            chainSwitchOf (rig.engine, track) = c.chain;
            rig.engine.parameters.isHi = c.highPass;
            rig.engine.parameters.isNo = c.lowPass;
            rig.engine.parameters.isRev = c.reverb;
            rig.engine.parameters.high = 5000.0f;
            rig.engine.parameters.notch = 100.0f;

            const auto dry = stereoSine (1000.0, 44100.0, 4096);
            auto processed = dry;
            runChain (rig.engine, track, processed);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < dry.getNumSamples(); ++i)
                    ASSERT_EQ (processed.getSample (ch, i), dry.getSample (ch, i)) << "track " << track << " chain " << c.chain;
        }
    }
}

TEST (Effects, CutoffsAtTheTopOfTheirRangeGiveFiniteOutput)
{
    // 22 kHz is just below half of 44.1 kHz and above half of 22.05 kHz;
    // 10 kHz is above half of 8 kHz.
    for (const auto rate : { 44100.0, 22050.0, 8000.0 })
    {
        EffectsRig rig (rate);
        rig.engine.parameters.eff3 = true;
        rig.engine.parameters.eff5 = true;
        rig.engine.parameters.isHi = true;
        rig.engine.parameters.isNo = true;
        rig.engine.parameters.high = 22000.0f;
        rig.engine.parameters.notch = 10000.0f;

        for (const auto track : { 3, 5 })
        {
            juce::Random random (42);
            juce::AudioBuffer<float> noise (2, 8192);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            runChain (rig.engine, track, noise);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (noise.getSample (ch, i))) << rate << " Hz, track " << track;

            EXPECT_LT (noise.getMagnitude (0, noise.getNumSamples()), 10.0f) << rate << " Hz, track " << track;
        }

        EXPECT_LT (MultiOutSynth::clampCutoff (22000.0, rate), rate / 2.0);
    }

    EXPECT_EQ (MultiOutSynth::clampCutoff (22000.0, 44100.0), 22000.0) << "valid settings are left alone";
}

//==============================================================================
// The effects and the master level in the rendered mix.

namespace
{
    struct MixRig
    {
        MixRig()
        {
            engine.prepareToPlay (44100.0, 512);

            for (int i = 0; i < 8; ++i)
                loadTrack (engine, i, tone);
        }

        juce::AudioBuffer<float> strike (int trackIndex, int numSamples = 8192)
        {
            const auto note = engine.currentNote[(size_t) trackIndex].load();
            return render (engine, numSamples, 512, { { 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) } });
        }

        MultiOutSynth engine;
        juce::MemoryBlock tone { makeWav (sine (200.0, 44100.0, 44100), 44100.0) };
    };
}

TEST (Effects, ChainsRunOnTracksThreeToSixOnly)
{
    // Every chain switch on with a high-pass at 5 kHz: a 200 Hz tone vanishes
    // from tracks 3 to 6 and keeps its level on the others.
    const auto dryLevel = 0.5 / std::sqrt (2.0) * (101.0 / 127.0) * 0.75;

    for (int trackIndex = 0; trackIndex < 8; ++trackIndex)
    {
        MixRig rig;

        for (int track = 3; track <= 6; ++track)
            chainSwitchOf (rig.engine, track) = true;

        rig.engine.parameters.isHi = true;
        rig.engine.parameters.high = 5000.0f;

        const auto out = rig.strike (trackIndex);
        const auto level = rms (out.getReadPointer (0, 4096), 4096);

        if (trackIndex >= 2 && trackIndex <= 5)
            EXPECT_LT (level, 0.01 * dryLevel) << "track " << trackIndex + 1;
        else
            EXPECT_NEAR (level, dryLevel, 0.01 * dryLevel) << "track " << trackIndex + 1;
    }
}

TEST (Effects, MasterLevelScalesTheWholeOutput)
{
    MixRig reference;
    const auto atUnity = [&]
    {
        reference.engine.parameters.level = 1.0f;
        return reference.strike (2);
    }();

    for (const auto level : { 0.0f, 0.75f, 1.5f })
    {
        MixRig rig;
        rig.engine.parameters.level = level;
        const auto out = rig.strike (2);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_FLOAT_EQ (out.getSample (ch, i), level * atUnity.getSample (ch, i)) << "level " << level << ", sample " << i;
    }

    ASSERT_GT (atUnity.getMagnitude (0, atUnity.getNumSamples()), 0.3f) << "the reference must not be silent";
}
