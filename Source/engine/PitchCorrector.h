#pragma once

#include <juce_events/juce_events.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace soundtouch { class SoundTouch; }

//==============================================================================
/** Restores the pitch of the tempo-shifted mix with a SoundTouch pitch shifter
    without ever reconfiguring SoundTouch on the audio thread of a real-time
    render.

    SoundTouch allocates whenever its pitch or sample rate changes, so a new
    tempo ratio gets a shifter of its own, built, configured and run through
    once (so that its internal buffers have their working size) on the message
    thread, and handed to the audio thread through an atomic pointer. (A
    render that is not real-time may build it on the audio thread instead,
    see requestRatioHere(), and hand it over the same way.) The
    audio thread swaps it in and hands the one it replaces back the same way;
    the message thread frees it. At most one shifter is in transit each way.

    The shifter delays the mix by its processing latency. Each stretched
    passage (after a tempo change, after a return to the recorded tempo, and
    after prepare()) starts with that many frames of silence, followed by the
    processed frames without gaps; unprocessed audio is never spliced in, and
    blocks that arrive before the shifter for their ratio are silent.

    A ratio of exactly 1.0 bypasses the shifter and empties it, so audio queued
    during one stretched passage never comes out in a later one.

    The shifter in use and the interleaving buffer are the engine's members
    (passed in by reference); this object manages them.
*/
class PitchCorrector : private juce::Timer
{
public:
    PitchCorrector (std::unique_ptr<soundtouch::SoundTouch>& shifterInUse,
                    juce::Array<float>& interleavedFrames,
                    const std::atomic<double>& ratioToFollow);
    ~PitchCorrector() override;

    /** Configures the shifter in use for the device rate, the longest block
        and the ratio of this moment, and empties it. Call while no block is
        being processed (prepareToPlay); it may allocate. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Message thread: makes sure a shifter for this ratio is in use or on its
        way, building one if need be. Ratios of 1.0 and below 0 need none.
        Also frees a shifter the audio thread has handed back. A timer calls
        this with the followed ratio, so a ratio set anywhere is picked up. */
    void requestRatio (double ratio);

    /** Audio thread, in a render that need not keep time (the host has said
        it is not real-time): the same as requestRatio(), built right here so
        that the next process() call can already use it. Allocates when it
        builds, and waits while a builder on another thread holds the
        corrector (nothing waits for an offline block). */
    void requestRatioHere (double ratio);

    /** The lock the builders hold, for a test that stands in for one. */
    juce::CriticalSection& getBuilderLock() noexcept { return builderLock; }

    /** Audio thread: corrects numSamples frames (at most the prepared block
        size) of the left and right channel in place for the given ratio.
        Never allocates, locks or waits. */
    void process (float* left, float* right, int numSamples, double ratio) noexcept;

    /** Frames of silence a stretched passage starts with (the latency of the
        shifter in use). */
    int getLatencyFrames() const noexcept      { return latencyFrames; }

    /** Message thread: the latency of the shifter in use or on its way for
        this ratio, 0 for a ratio that needs none (or has none yet). */
    int getLatencyFor (double ratio);

    /** The ratio the shifter in use is configured for. */
    double getRatioInUse() const noexcept      { return ratioInUse; }

    /** True while a prepared shifter waits to be taken by the audio thread. */
    bool hasShifterInTransit() const noexcept  { return incoming.load() != nullptr; }

private:
    struct PreparedShifter
    {
        std::unique_ptr<soundtouch::SoundTouch> shifter;
        double ratio = 1.0;
        int latency = 0;
    };

    void timerCallback() override;

    /** requestRatio() for a caller that holds builderLock. */
    void buildIfNeeded (double ratio);

    /** Sets channels, rate and pitch, runs the shifter once through buffers of
        its working size and empties it again. Returns its latency. */
    static int configure (soundtouch::SoundTouch& shifter, double sampleRate, int maxBlockSize, double ratio);

    static bool needsShifter (double ratio) noexcept;

    /** Message thread (or prepare()): frees whatever the slot holds. */
    static void freeSlot (std::atomic<PreparedShifter*>& slot);

    void takeIncomingShifter() noexcept;
    void emptyShifter() noexcept;

    std::unique_ptr<soundtouch::SoundTouch>& shifter;
    juce::Array<float>& frames;
    const std::atomic<double>& followedRatio;

    // Audio-thread state (also set by prepare(), which never overlaps process()).
    double ratioInUse = 1.0;
    int latencyFrames = 0;
    int silenceStillDue = 0;
    bool holdsAudio = false;
    int maxFrames = 0;

    // Hand-over in both directions; each pointer is owned by whoever took it
    // out with an exchange.
    std::atomic<PreparedShifter*> incoming { nullptr };
    std::atomic<PreparedShifter*> retired { nullptr };

    // Builders' view, guarded by builderLock: prepare() and requestRatio()
    // may be called on different threads, never on the audio thread.
    juce::CriticalSection builderLock;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    double newestRatio = 1.0;    // of the shifter in use or on its way
    int newestLatency = 0;       // of that shifter

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchCorrector)
};
