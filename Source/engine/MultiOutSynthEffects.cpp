// The effect chains of tracks 3 to 6: high-pass, low-pass and reverb.

#include "engine/MultiOutSynth.h"

namespace
{
    // Which of the 16 filters and 4 reverbs belong to each effect track, and
    // whether its filters have JUCE's default Q (1/sqrt 2, maximally flat at
    // the cut-off) instead of Q 1.0: track 5 has always sounded that way.
    struct ChainObjects
    {
        size_t highLeft, highRight, lowLeft, lowRight, reverb;
        bool defaultQ;
    };

    constexpr ChainObjects chains[] = {
        { 0,  8, 1,  9, 0, false },   // track 3
        { 2, 10, 3, 11, 1, false },   // track 4
        { 4, 12, 5, 13, 2, true  },   // track 5
        { 6, 14, 7, 15, 3, false }    // track 6
    };

    constexpr double chainQ = 1.0;

    // A filter cannot be designed at or above half the sample rate (the
    // high-pass range reaches 22 kHz, above that at 44.1 kHz and below).
    // 0.499 leaves every setting that is valid at 44.1 kHz as it is.
    constexpr double maxCutoffToRate = 0.499;
}

double MultiOutSynth::clampCutoff (double frequency, double rate) noexcept
{
    return juce::jmax (1.0, juce::jmin (frequency, maxCutoffToRate * rate));
}

void MultiOutSynth::processEffectChain (int track, juce::AudioBuffer<float>& trackAudio, int numSamples)
{
    const std::atomic<bool>* const chainSwitches[] = { &parameters.eff3, &parameters.eff4, &parameters.eff5, &parameters.eff6 };

    if (track < 3 || track > 6 || ! chainSwitches[track - 3]->load() || numSamples <= 0)
        return;

    jassert (trackAudio.getNumChannels() >= 2 && trackAudio.getNumSamples() >= numSamples);

    const auto& chain = chains[track - 3];
    const auto rate = sampleRate.load();
    auto* left = trackAudio.getWritePointer (0);
    auto* right = trackAudio.getWritePointer (1);

    // Coefficients are designed afresh in each block from the settings of the
    // moment; setting them keeps each filter's state, so it runs on smoothly.
    const auto runPair = [&] (size_t leftFilter, size_t rightFilter, const juce::IIRCoefficients& coefficients)
    {
        filters[leftFilter].setCoefficients (coefficients);
        filters[rightFilter].setCoefficients (coefficients);
        filters[leftFilter].processSamples (left, numSamples);
        filters[rightFilter].processSamples (right, numSamples);
    };

    if (parameters.isHi.load())
    {
        const auto cutoff = clampCutoff ((double) parameters.high.load(), rate);
        runPair (chain.highLeft, chain.highRight,
                 chain.defaultQ ? juce::IIRCoefficients::makeHighPass (rate, cutoff)
                                : juce::IIRCoefficients::makeHighPass (rate, cutoff, chainQ));
    }

    if (parameters.isNo.load())
    {
        const auto cutoff = clampCutoff ((double) parameters.notch.load(), rate);
        runPair (chain.lowLeft, chain.lowRight,
                 chain.defaultQ ? juce::IIRCoefficients::makeLowPass (rate, cutoff)
                                : juce::IIRCoefficients::makeLowPass (rate, cutoff, chainQ));
    }

    if (parameters.isRev.load())
    {
        // JUCE's reverb doubles the dry level internally: with dryLevel 0.7
        // the direct sound comes out at 1.4 times its level.
        reverbParameters.wetLevel = parameters.rev.load();
        reverbs[chain.reverb].setParameters (reverbParameters);
        reverbs[chain.reverb].processStereo (left, right, numSamples);
    }
}
