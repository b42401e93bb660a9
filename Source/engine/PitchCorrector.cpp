// Pitch correction of the tempo-shifted mix: brought back to its recorded
// length by SoundTouch's tempo change, which is the one SoundTouch setting
// that can change on the audio thread without allocating, then resampled by
// the tempo ratio.

#include "engine/PitchCorrector.h"

#include <SoundTouch.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // SoundTouch refuses rates above this. Its rate only sizes its time
    // windows (sequence, seek window, overlap) from milliseconds into
    // frames; the tempo change itself is a ratio of frames. So a faster
    // device is served by telling it this rate: the windows get
    // proportionally shorter in time, and the correction stays exact.
    constexpr double highestShifterRate = 192000.0;

    // The tempos (SoundTouch's: 1 / ratio) the latency covers: any ramp or
    // step between two thirds and one and a half times the recorded tempo
    // plays without a gap. Further out a ramp may run the chain short once,
    // which then comes out as a moment of silence, after which it plays on.
    constexpr double coveredTempos[] = { 2.0 / 3.0, 1.0, 1.5 };

    // SoundTouch's window lengths, fixed: chosen by tempo (its default),
    // they would move its delay with every step of a ramp, and their longer
    // lengths at slow tempos double the attacks of strokes more often. These
    // (its classic defaults) keep a stroke's attack whole and the delay
    // within a few milliseconds of the one reported at any covered tempo.
    constexpr int sequenceMs = 40, seekWindowMs = 15, overlapMs = 8;

    // The tempos run through once at prepare(), so that every internal
    // buffer has grown to what the whole range needs and none grows later.
    constexpr double warmUpTempos[] = { 1.0 / 8.0, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };

    // The resampler's passband edge, in cycles per input frame: what lies
    // above it in the recordings is inaudible, and the room up to the
    // Nyquist frequency lets a 32-tap kernel reject images by some 60 dB.
    constexpr double resamplerCutoff = 0.45;
    constexpr double kaiserBeta = 7.0;

    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 50 && term > 1.0e-12 * sum; ++k)
        {
            const auto half = x / (2.0 * k);
            term *= half * half;
            sum += term;
        }

        return sum;
    }
}

PitchCorrector::PitchCorrector (std::unique_ptr<soundtouch::SoundTouch>& shifterInUse,
                                juce::Array<float>& interleavedFrames)
    : shifter (shifterInUse), frames (interleavedFrames)
{
}

PitchCorrector::~PitchCorrector() = default;

bool PitchCorrector::needsShifter (double ratio) noexcept
{
    return ratio != 1.0 && ratio > 0.0 && std::isfinite (ratio);
}

//==============================================================================
void PitchCorrector::Resampler::prepare (int maxInputFrames)
{
    capacity = maxInputFrames + 4 * halfTaps + 16;

    for (auto& buffer : buffers)
        buffer.allocate ((size_t) capacity, true);

    // Row r holds the kernel for an output frame r / phases of a frame past
    // the input frame it is centred on; each row sums to 1, so a steady
    // level stays exactly where it is.
    constexpr int taps = 2 * halfTaps;
    kernel.allocate ((size_t) ((phases + 1) * taps), true);

    for (int r = 0; r <= phases; ++r)
    {
        auto* row = kernel + r * taps;
        double sum = 0.0;

        for (int j = 0; j < taps; ++j)
        {
            const auto t = (double) (j - (halfTaps - 1)) - (double) r / phases;
            const auto x = 2.0 * resamplerCutoff * t;
            const auto sinc = std::abs (x) < 1.0e-12 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
            const auto edge = t / halfTaps;
            const auto window = std::abs (edge) >= 1.0 ? 0.0 : besselI0 (kaiserBeta * std::sqrt (1.0 - edge * edge)) / besselI0 (kaiserBeta);
            row[j] = (float) (sinc * window);
            sum += row[j];
        }

        for (int j = 0; j < taps; ++j)
            row[j] = (float) (row[j] / sum);
    }

    reset();
}

void PitchCorrector::Resampler::reset() noexcept
{
    // Silence before the first frame: the kernel reads that far back.
    for (auto& buffer : buffers)
        if (buffer != nullptr)
            std::fill (buffer.get(), buffer.get() + (halfTaps - 1), 0.0f);

    filled = halfTaps - 1;
    position = halfTaps - 1;
}

int PitchCorrector::Resampler::framesNeeded (int numOutput, double step) const noexcept
{
    if (numOutput <= 0)
        return 0;

    const auto last = (int) (position + (numOutput - 1) * step);
    return juce::jmax (0, last + halfTaps + 1 - filled);
}

int PitchCorrector::Resampler::process (double step, float* left, float* right, int maxOutput) noexcept
{
    constexpr int taps = 2 * halfTaps;
    int produced = 0;

    while (produced < maxOutput)
    {
        const auto i = (int) position;

        if (i + halfTaps >= filled)
            break;

        const auto* row = kernel + (int) ((position - i) * phases + 0.5) * taps;
        const auto* l = buffers[0] + (i - (halfTaps - 1));
        const auto* r = buffers[1] + (i - (halfTaps - 1));
        float sumL = 0.0f, sumR = 0.0f;

        for (int j = 0; j < taps; ++j)
        {
            sumL += l[j] * row[j];
            sumR += r[j] * row[j];
        }

        left[produced] = sumL;
        right[produced] = sumR;
        ++produced;
        position += step;
    }

    // Keep what the kernel of the next output frame reads, and after it.
    const auto keepFrom = juce::jlimit (0, filled, (int) position - (halfTaps - 1));

    for (auto& buffer : buffers)
        std::memmove (buffer.get(), buffer.get() + keepFrom, sizeof (float) * (size_t) (filled - keepFrom));

    filled -= keepFrom;
    position -= keepFrom;
    return produced;
}

//==============================================================================
void PitchCorrector::prepare (double sampleRate, int maxBlockSize)
{
    maxFrames = juce::jmax (1, maxBlockSize);
    preparedRate = sampleRate;

    // The resampler reads up to `highestRatio` frames of SoundTouch's output
    // for each frame it writes.
    maxStretchedFrames = (int) std::ceil (maxFrames * highestRatio) + 2 * Resampler::halfTaps + 8;
    frames.resize (2 * maxStretchedFrames);
    resampler.prepare (maxStretchedFrames);

    if (shifter == nullptr)
        shifter = std::make_unique<soundtouch::SoundTouch>();

    // SoundTouch reports what it cannot do by throwing; nothing may leave a
    // host's call. A shifter that could not be set up is used for no ratio:
    // stretched blocks then stay silent rather than play at the wrong pitch.
    auto latency = 0;

    try
    {
        auto& target = *shifter;
        target.setChannels (2);
        target.setSampleRate ((unsigned int) juce::jlimit (1.0, highestShifterRate, sampleRate));
        target.setRate (1.0);
        target.setPitch (1.0);

        // Its rate stays at 1, where an anti-alias filter has nothing to do.
        target.setSetting (SETTING_USE_AA_FILTER, 0);
        target.setSetting (SETTING_SEQUENCE_MS, sequenceMs);
        target.setSetting (SETTING_SEEKWINDOW_MS, seekWindowMs);
        target.setSetting (SETTING_OVERLAP_MS, overlapMs);

        // What SoundTouch holds back before its first output at the most
        // demanding covered tempo, what the resampler's kernel reads ahead,
        // and one overlap for the way SoundTouch's delay moves with the
        // tempo: with that much in hand the resampler never runs short in a
        // steady tempo or a ramp (measured over ramps across the covered
        // range, in blocks of 64 to 4096 frames, at 44.1 to 96 kHz).
        const auto overlapFrames = (int) std::ceil (overlapMs * 0.001 * juce::jlimit (1.0, highestShifterRate, sampleRate));

        for (const auto tempo : coveredTempos)
        {
            target.setTempo (tempo);
            latency = juce::jmax (latency, target.getSetting (SETTING_INITIAL_LATENCY));
        }

        latency += 2 * Resampler::halfTaps + overlapFrames;

        for (const auto tempo : warmUpTempos)
        {
            // A passage's silence and a few blocks pushed in before anything
            // is taken out, as at the start of a passage, then a steady run.
            target.setTempo (tempo);
            std::vector<float> silence (2 * (size_t) maxStretchedFrames, 0.0f);

            for (int pushed = 0; pushed < latency + 8 * maxFrames; pushed += maxFrames)
                target.putSamples (silence.data(), (unsigned int) maxFrames);

            while (target.receiveSamples (silence.data(), (unsigned int) maxStretchedFrames) > 0) {}

            for (int block = 0; block < 16; ++block)
            {
                target.putSamples (silence.data(), (unsigned int) maxFrames);
                target.receiveSamples (silence.data(), (unsigned int) juce::jmin (maxStretchedFrames, (int) std::ceil (maxFrames / tempo) + 8));
            }
        }

        target.clear();
        target.setTempo (1.0);
        tempoInUse = 1.0;
        shifterUsable = true;
    }
    catch (...)
    {
        latency = 0;
        shifterUsable = false;
    }

    latencyFrames = latency;
    filterRatio = 0.0;
    ratioInUse = 1.0;
    running = false;
    silenceStillDue = 0;
}

int PitchCorrector::getLatencyFor (double ratio, bool keepRunning) const noexcept
{
    return needsShifter (ratio) || (keepRunning && ratio == 1.0) ? latencyFrames.load() : 0;
}

//==============================================================================
void PitchCorrector::startPassage() noexcept
{
    shifter->clear();
    resampler.reset();

    for (auto& channel : antiAliasing)
        for (auto& stage : channel)
            stage.reset();

    silenceStillDue = latencyFrames.load();
    running = true;
}

void PitchCorrector::emptyChain() noexcept
{
    if (running)
    {
        shifter->clear();
        running = false;
    }

    ratioInUse = 1.0;
}

void PitchCorrector::updateAntiAliasing (double ratio) noexcept
{
    // A fourth-order Butterworth low-pass (two biquads) a little below the
    // Nyquist frequency the resampled mix will have, or below the device's
    // when the resampler raises the rate. It stays in the path the whole
    // passage, its coefficients gliding with the ratio block by block: one
    // switched in or out, or started afresh, as a ramp crosses the recorded
    // tempo would make a step in the sound.
    const auto lowered = juce::jmax (1.0, ratio);

    if (lowered == filterRatio)
        return;

    const auto cutoff = 0.45 * preparedRate / lowered;
    constexpr double qs[] = { 0.5411961, 1.3065630 };

    for (auto& channel : antiAliasing)
        for (size_t s = 0; s < channel.size(); ++s)
            channel[s].setCoefficients (juce::IIRCoefficients::makeLowPass (preparedRate, cutoff, qs[s]));

    filterRatio = lowered;
}

void PitchCorrector::process (float* left, float* right, int numSamples, double ratio, bool keepRunning) noexcept
{
    if (numSamples <= 0 || shifter == nullptr || maxFrames <= 0)
        return;

    if (! needsShifter (ratio) && ! (keepRunning && ratio == 1.0))
    {
        emptyChain();
        return;
    }

    if (! shifterUsable)
    {
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        return;
    }

    if (! running)
        startPassage();

    ratioInUse = ratio;
    ratio = juce::jlimit (lowestRatio, highestRatio, ratio);

    updateAntiAliasing (ratio);

    const auto tempo = 1.0 / ratio;

    if (tempo != tempoInUse)
    {
        shifter->setTempo (tempo);
        tempoInUse = tempo;
    }

    for (int offset = 0; offset < numSamples; offset += maxFrames)
    {
        const auto n = juce::jmin (maxFrames, numSamples - offset);
        auto* l = left + offset;
        auto* r = right + offset;
        auto* data = frames.getRawDataPointer();

        for (int j = 0; j < n; ++j)
        {
            data[2 * j] = l[j];
            data[2 * j + 1] = r[j];
        }

        shifter->putSamples (data, (unsigned int) n);

        const auto silence = juce::jmin (silenceStillDue, n);
        silenceStillDue -= silence;
        const auto wanted = n - silence;
        auto got = 0;

        if (wanted > 0)
        {
            // As much of SoundTouch's output as the resampler needs for the
            // frames wanted, low-passed first.
            const auto take = juce::jmin (resampler.framesNeeded (wanted, ratio), resampler.room(),
                                          maxStretchedFrames, (int) shifter->numSamples());
            const auto taken = take > 0 ? (int) shifter->receiveSamples (data, (unsigned int) take) : 0;

            for (int c = 0; c < 2; ++c)
            {
                auto* into = resampler.space (c);

                for (int j = 0; j < taken; ++j)
                    into[j] = data[2 * j + c];

                for (auto& stage : antiAliasing[(size_t) c])
                    stage.processSamples (into, taken);
            }

            resampler.added (taken);
            got = resampler.process (ratio, l, r, wanted);
        }

        // Should the chain ever fall short, the missing frames become more
        // silence in front: the processed frames stay contiguous.
        const auto gap = n - got;

        if (gap > 0)
        {
            std::memmove (l + gap, l, sizeof (float) * (size_t) got);
            std::memmove (r + gap, r, sizeof (float) * (size_t) got);
            juce::FloatVectorOperations::clear (l, gap);
            juce::FloatVectorOperations::clear (r, gap);
        }
    }
}
