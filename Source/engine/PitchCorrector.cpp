// Pitch correction of the tempo-shifted mix, with every SoundTouch
// reconfiguration kept off the audio thread.

#include "engine/PitchCorrector.h"

#include <SoundTouch.h>

#include <cmath>
#include <vector>

namespace
{
    // How often the message thread looks for a tempo ratio set by someone
    // who did not ask for a shifter (a restored session, for instance).
    constexpr int followIntervalMs = 50;

    // SoundTouch refuses rates above this. Its rate only sizes its time
    // windows (sequence, seek window, overlap) from milliseconds into
    // frames; the pitch shift itself is a ratio of frames. So a faster device
    // is served by telling it this rate: the windows get proportionally
    // shorter in time, and the correction stays exact.
    constexpr double highestShifterRate = 192000.0;
}

PitchCorrector::PitchCorrector (std::unique_ptr<soundtouch::SoundTouch>& shifterInUse,
                                juce::Array<float>& interleavedFrames,
                                const std::atomic<double>& ratioToFollow)
    : shifter (shifterInUse), frames (interleavedFrames), followedRatio (ratioToFollow)
{
    startTimer (followIntervalMs);
}

PitchCorrector::~PitchCorrector()
{
    stopTimer();
    freeSlot (incoming);
    freeSlot (retired);
}

void PitchCorrector::freeSlot (std::atomic<PreparedShifter*>& slot)
{
    std::unique_ptr<PreparedShifter> owned (slot.exchange (nullptr));
}

bool PitchCorrector::needsShifter (double ratio) noexcept
{
    return ratio != 1.0 && ratio > 0.0 && std::isfinite (ratio);
}

//==============================================================================
int PitchCorrector::configure (soundtouch::SoundTouch& target, double sampleRate, int maxBlockSize, double ratio)
{
    target.setChannels (2);
    target.setSampleRate ((unsigned int) juce::jlimit (1.0, highestShifterRate, sampleRate));
    target.setPitch (ratio);

    const auto latency = target.getSetting (SETTING_INITIAL_LATENCY);

    // In use the shifter holds at most its latency plus one processing
    // sequence plus one block. Pushing twice that through it once grows every
    // internal buffer to a size it never has to exceed later.
    const auto warmUpFrames = 2 * (latency + target.getSetting (SETTING_NOMINAL_OUTPUT_SEQUENCE) + maxBlockSize);
    std::vector<float> silence (2 * (size_t) warmUpFrames, 0.0f);

    target.putSamples (silence.data(), (unsigned int) warmUpFrames);

    while (target.receiveSamples (silence.data(), (unsigned int) warmUpFrames) > 0) {}

    target.clear();
    return latency;
}

void PitchCorrector::prepare (double sampleRate, int maxBlockSize)
{
    const juce::ScopedLock sl (builderLock);

    maxBlockSize = juce::jmax (1, maxBlockSize);
    preparedSampleRate = sampleRate;
    preparedBlockSize = maxBlockSize;

    // Shifters in transit were made for the previous rate or block size.
    freeSlot (incoming);
    freeSlot (retired);

    frames.resize (2 * maxBlockSize);
    maxFrames = maxBlockSize;

    if (shifter == nullptr)
        shifter = std::make_unique<soundtouch::SoundTouch>();

    auto ratio = needsShifter (followedRatio.load()) ? followedRatio.load() : 1.0;

    // SoundTouch reports what it cannot do by throwing; nothing may leave a
    // host's call. A shifter that could not be set up is used for no ratio:
    // stretched blocks then stay silent rather than play at the wrong pitch.
    try
    {
        latencyFrames = configure (*shifter, sampleRate, maxBlockSize, ratio);
    }
    catch (...)
    {
        ratio = 1.0;
        latencyFrames = 0;
    }

    ratioInUse = ratio;
    newestRatio = ratio;
    newestLatency = latencyFrames;
    silenceStillDue = latencyFrames;
    holdsAudio = false;
}

void PitchCorrector::requestRatio (double ratio)
{
    const juce::ScopedLock sl (builderLock);
    buildIfNeeded (ratio);
}

void PitchCorrector::requestRatioHere (double ratio)
{
    // Waits: a render that is not real-time has no deadline, and a block that
    // went on without the shifter would write silence into the file. The
    // other holders of the lock only build or hand over shifters, never
    // waiting on anything themselves.
    const juce::ScopedLock sl (builderLock);
    buildIfNeeded (ratio);
}

void PitchCorrector::buildIfNeeded (double ratio)
{
    // Also frees the shifter the audio thread handed back, which makes room
    // for the next hand-over.
    freeSlot (retired);

    if (! needsShifter (ratio) || preparedBlockSize == 0 || ratio == newestRatio)
        return;

    auto next = std::make_unique<PreparedShifter>();
    next->shifter = std::make_unique<soundtouch::SoundTouch>();

    try
    {
        next->latency = configure (*next->shifter, preparedSampleRate, preparedBlockSize, ratio);
    }
    catch (...)
    {
        return; // see prepare(): this ratio gets no shifter, and plays silent
    }

    next->ratio = ratio;

    // One the audio thread has not taken yet is out of date: replace it.
    newestLatency = next->latency;
    std::unique_ptr<PreparedShifter> outdated (incoming.exchange (next.release()));
    newestRatio = ratio;
}

int PitchCorrector::getLatencyFor (double ratio)
{
    const juce::ScopedLock sl (builderLock);
    return needsShifter (ratio) && ratio == newestRatio ? newestLatency : 0;
}

void PitchCorrector::timerCallback()
{
    // The ratio is read under the lock: in a render that is not real-time
    // the audio thread sets a new ratio and builds its shifter itself, and a
    // ratio read before it did so must not be built after it (the audio
    // thread would take that outdated shifter and play silence).
    const juce::ScopedLock sl (builderLock);
    buildIfNeeded (followedRatio.load());
}

//==============================================================================
void PitchCorrector::takeIncomingShifter() noexcept
{
    // The way back must be free first: the audio thread never frees anything.
    if (incoming.load() == nullptr || retired.load() != nullptr)
        return;

    auto* next = incoming.exchange (nullptr);

    if (next == nullptr)
        return;

    std::swap (shifter, next->shifter);
    std::swap (ratioInUse, next->ratio);
    latencyFrames = next->latency;
    silenceStillDue = latencyFrames;
    holdsAudio = false;

    retired.store (next);
}

void PitchCorrector::emptyShifter() noexcept
{
    if (holdsAudio)
    {
        shifter->clear();
        holdsAudio = false;
    }

    silenceStillDue = latencyFrames;
}

void PitchCorrector::process (float* left, float* right, int numSamples, double ratio) noexcept
{
    if (numSamples <= 0 || shifter == nullptr || maxFrames <= 0)
        return;

    if (! needsShifter (ratio))
    {
        emptyShifter();
        return;
    }

    takeIncomingShifter();

    if (ratio != ratioInUse)
    {
        // The shifter for this ratio is still on its way: the mix plays at
        // the wrong pitch and ahead of the latency the host compensates, so
        // nothing of it goes out. The shifter that arrives starts from silence.
        emptyShifter();
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        return;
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
        holdsAudio = true;

        const auto silence = juce::jmin (silenceStillDue, n);
        silenceStillDue -= silence;

        const auto wanted = n - silence;
        const auto got = wanted > 0 ? (int) shifter->receiveSamples (data, (unsigned int) wanted) : 0;

        // Should the shifter ever fall short, the missing frames become more
        // silence in front: the processed frames stay contiguous.
        const auto gap = n - got;

        juce::FloatVectorOperations::clear (l, gap);
        juce::FloatVectorOperations::clear (r, gap);

        for (int j = 0; j < got; ++j)
        {
            l[gap + j] = data[2 * j];
            r[gap + j] = data[2 * j + 1];
        }
    }
}
