// Pitch correction of the tempo-shifted mix: resampled by the tempo ratio,
// then brought back to length by SoundTouch's tempo change, which is the one
// SoundTouch setting that can change on the audio thread without allocating.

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

    // The tempos (SoundTouch's: 1 / ratio) whose latency the reported one
    // covers: from half to twice the recorded tempo, where every ramp a
    // musician plays stays. Further out SoundTouch may want a little more,
    // which then comes out as more silence at the start of a passage.
    constexpr double coveredTempos[] = { 0.5, 1.0, 2.0 };

    // The tempos run through once at prepare(), so that every internal
    // buffer has grown to what the whole range needs and none grows later.
    constexpr double warmUpTempos[] = { 1.0 / 8.0, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };

    // The resampler's input beyond one block: the three frames of history
    // a cubic interpolation reads, and what a fractional position leaves.
    constexpr int resamplerSlack = 16;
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
    capacity = maxInputFrames + resamplerSlack;
    buffer.allocate ((size_t) capacity, true);
    reset();
}

void PitchCorrector::Resampler::reset() noexcept
{
    // One frame of silence before the first: the interpolation of the first
    // frame reads the one before it.
    if (capacity > 0)
        buffer[0] = 0.0f;

    filled = 1;
    position = 1.0;
}

int PitchCorrector::Resampler::process (const float* input, int numInput, double step, float* output, int maxOutput) noexcept
{
    numInput = juce::jmin (numInput, capacity - filled);
    std::memcpy (buffer + filled, input, sizeof (float) * (size_t) numInput);
    filled += numInput;

    int produced = 0;

    while (produced < maxOutput)
    {
        const auto i = (int) position;

        if (i + 2 >= filled)
            break;

        // Catmull-Rom through the four frames around the position.
        const auto f = (float) (position - i);
        const auto y0 = buffer[i - 1], y1 = buffer[i], y2 = buffer[i + 1], y3 = buffer[i + 2];
        const auto c1 = 0.5f * (y2 - y0);
        const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);

        output[produced++] = ((c3 * f + c2) * f + c1) * f + y1;
        position += step;
    }

    // Keep the frame before the next position and everything after it.
    const auto keepFrom = juce::jlimit (0, filled, (int) position - 1);
    std::memmove (buffer, buffer + keepFrom, sizeof (float) * (size_t) (filled - keepFrom));
    filled -= keepFrom;
    position -= keepFrom;
    return produced;
}

//==============================================================================
void PitchCorrector::prepare (double sampleRate, int maxBlockSize)
{
    maxFrames = juce::jmax (1, maxBlockSize);
    maxStretchedFrames = (int) std::ceil (maxFrames / lowestRatio) + resamplerSlack;
    preparedRate = sampleRate;

    frames.resize (2 * maxStretchedFrames);

    for (auto& channel : stretched)
        channel.allocate ((size_t) maxStretchedFrames, true);

    for (auto& resampler : resamplers)
        resampler.prepare (maxFrames);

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

        for (const auto tempo : coveredTempos)
        {
            target.setTempo (tempo);
            latency = juce::jmax (latency, target.getSetting (SETTING_INITIAL_LATENCY));
        }

        for (const auto tempo : warmUpTempos)
        {
            // What a block at this tempo hands SoundTouch, pushed through
            // until well past its latency.
            target.setTempo (tempo);
            const auto blockFrames = (int) std::ceil (maxFrames * tempo) + resamplerSlack;
            const auto total = 4 * blockFrames + 2 * (target.getSetting (SETTING_INITIAL_LATENCY)
                                                      + target.getSetting (SETTING_NOMINAL_INPUT_SEQUENCE));
            std::vector<float> silence (2 * (size_t) blockFrames, 0.0f);

            for (int pushed = 0; pushed < total; pushed += blockFrames)
            {
                target.putSamples (silence.data(), (unsigned int) blockFrames);

                while (target.receiveSamples (silence.data(), (unsigned int) blockFrames) > 0) {}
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

    for (auto& resampler : resamplers)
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
    if (ratio <= 1.0 || ratio == filterRatio)
        return;

    // A fourth-order Butterworth low-pass (two biquads) a little below the
    // Nyquist frequency the resampled mix will have. Its coefficients move
    // with the ratio block by block as a ramp goes; a new one sets no state.
    if (filterRatio <= 1.0)
        for (auto& channel : antiAliasing)
            for (auto& stage : channel)
                stage.reset();

    const auto cutoff = 0.45 * preparedRate / ratio;
    constexpr double qs[] = { 0.5411961, 1.3065630 };

    for (auto& channel : antiAliasing)
        for (size_t s = 0; s < channel.size(); ++s)
            channel[s].setCoefficients (juce::IIRCoefficients::makeLowPass (preparedRate, cutoff, qs[s]));

    filterRatio = ratio;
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

    if (ratio > 1.0)
        updateAntiAliasing (ratio);
    else
        filterRatio = ratio;

    const auto tempo = 1.0 / ratio;

    if (tempo != tempoInUse)
    {
        shifter->setTempo (tempo);
        tempoInUse = tempo;
    }

    for (int offset = 0; offset < numSamples; offset += maxFrames)
    {
        const auto n = juce::jmin (maxFrames, numSamples - offset);
        float* const channels[] = { left + offset, right + offset };
        auto stretchedFrames = 0;

        for (size_t c = 0; c < 2; ++c)
        {
            if (ratio > 1.0)
                for (auto& stage : antiAliasing[c])
                    stage.processSamples (channels[c], n);

            stretchedFrames = resamplers[c].process (channels[c], n, ratio, stretched[c], maxStretchedFrames);
        }

        auto* data = frames.getRawDataPointer();

        for (int j = 0; j < stretchedFrames; ++j)
        {
            data[2 * j] = stretched[0][j];
            data[2 * j + 1] = stretched[1][j];
        }

        shifter->putSamples (data, (unsigned int) stretchedFrames);

        const auto silence = juce::jmin (silenceStillDue, n);
        silenceStillDue -= silence;

        const auto wanted = n - silence;
        const auto got = wanted > 0 ? (int) shifter->receiveSamples (data, (unsigned int) wanted) : 0;

        // Should the shifter ever fall short, the missing frames become more
        // silence in front: the processed frames stay contiguous.
        const auto gap = n - got;
        auto* l = channels[0];
        auto* r = channels[1];

        juce::FloatVectorOperations::clear (l, gap);
        juce::FloatVectorOperations::clear (r, gap);

        for (int j = 0; j < got; ++j)
        {
            l[gap + j] = data[2 * j];
            r[gap + j] = data[2 * j + 1];
        }
    }
}
