#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace soundtouch { class SoundTouch; }

//==============================================================================
/** Restores the pitch of the tempo-shifted mix, following any tempo ratio
    from one block to the next without allocating, locking or waiting.

    The tracks play at the tempo's rate, so the mix comes in sped up (or
    slowed down) by 1 / ratio, pitch and all. SoundTouch, used only to change
    the tempo, first changes the length of each block by the ratio (longer
    when the tracks play slower), and then a windowed-sinc resampler of ours
    plays that back at the ratio, which puts the pitch back and the length
    where it belongs. SoundTouch
    allocates whenever its rate or pitch changes (it designs a new anti-alias
    filter), but not for a new tempo, so its rate and pitch stay at 1 and the
    only thing that changes on the audio thread is its tempo: a host ramping
    its tempo is followed block by block, with no new shifter and no gap.
    The time stretch works on the mix at the device's rate, so a stroke's
    attack is stretched in real time, whatever the ratio. A low-pass in front
    of the resampler keeps what a lowered rate cannot carry (a ratio above 1)
    from folding back.

    The chain delays the mix by a fixed latency, the same for every ratio at
    a device rate and block size (enough for SoundTouch at any tempo from half
    to twice the recorded one), so a ramp never changes what the host
    compensates. Each passage through the chain (after prepare() and after
    the recorded tempo bypassed it) starts with that many frames of silence,
    followed by the processed frames without gaps.

    A ratio of exactly 1.0 bypasses the chain and empties it, so audio queued
    during one stretched passage never comes out in a later one, unless the
    caller asks to keep the chain running (a host's tempo may pass through
    the recorded one in a ramp: bypassing there would cut a gap into it).

    The shifter and the interleaving buffer are the engine's members (passed
    in by reference); this object manages them.
*/
class PitchCorrector
{
public:
    PitchCorrector (std::unique_ptr<soundtouch::SoundTouch>& shifterInUse,
                    juce::Array<float>& interleavedFrames);
    ~PitchCorrector();

    /** Configures the chain for the device rate and the longest block, and
        empties it. Call while no block is being processed (prepareToPlay);
        it allocates. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Audio thread: corrects numSamples frames of the left and right channel
        in place for the given ratio (tracks' rate over the recorded one).
        With keepRunning, a ratio of 1.0 goes through the chain as well.
        Never allocates, locks or waits. */
    void process (float* left, float* right, int numSamples, double ratio, bool keepRunning = false) noexcept;

    /** Frames of silence a stretched passage starts with: the latency of the
        chain at the prepared rate. */
    int getLatencyFrames() const noexcept      { return latencyFrames.load(); }

    /** The latency the host must compensate while this ratio plays (0 when
        the chain is bypassed). Any thread. */
    int getLatencyFor (double ratio, bool keepRunning = false) const noexcept;

    /** The ratio the last block was corrected for; 1.0 while bypassed. */
    double getRatioInUse() const noexcept      { return ratioInUse; }

    /** The ratios the chain is prepared for; ratios beyond them (far outside
        the playable tempos) are corrected as the nearest end. */
    static constexpr double lowestRatio = 1.0 / 8.0;
    static constexpr double highestRatio = 8.0;

private:
    /** A stereo windowed-sinc resampler (32 taps, a Kaiser window, a table
        of phases built once) that reads its input from SoundTouch as it
        needs it, in a buffer sized once. */
    struct Resampler
    {
        static constexpr int halfTaps = 16;
        static constexpr int phases = 512;

        void prepare (int maxInputFrames);
        void reset() noexcept;

        /** Input frames still needed before `numOutput` frames can be made
            at `step` input frames per output frame. */
        int framesNeeded (int numOutput, double step) const noexcept;

        float* space (int channel) noexcept         { return buffers[(size_t) channel] + filled; }
        int room() const noexcept                   { return capacity - filled; }
        void added (int numFrames) noexcept         { filled += numFrames; }

        /** Writes every output frame the input allows, up to maxOutput;
            returns how many. */
        int process (double step, float* left, float* right, int maxOutput) noexcept;

        std::array<juce::HeapBlock<float>, 2> buffers;
        juce::HeapBlock<float> kernel;   // (phases + 1) rows of 2 * halfTaps
        int capacity = 0;
        int filled = 0;                  // frames in the buffers, history included
        double position = 0.0;           // of the next output frame, in frames of the buffers
    };

    static bool needsShifter (double ratio) noexcept;

    void startPassage() noexcept;
    void emptyChain() noexcept;
    void updateAntiAliasing (double ratio) noexcept;

    std::unique_ptr<soundtouch::SoundTouch>& shifter;
    juce::Array<float>& frames;

    // Audio-thread state (also set by prepare(), which never overlaps process()).
    double ratioInUse = 1.0;
    double tempoInUse = 1.0;
    double filterRatio = 0.0;
    double preparedRate = 0.0;
    int silenceStillDue = 0;
    bool running = false;          // a passage is under way (the chain holds its audio)
    bool shifterUsable = false;    // SoundTouch accepted the device's settings
    int maxFrames = 0;
    int maxStretchedFrames = 0;
    Resampler resampler;
    std::array<std::array<juce::SingleThreadedIIRFilter, 2>, 2> antiAliasing;   // [channel][stage]

    std::atomic<int> latencyFrames { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchCorrector)
};
