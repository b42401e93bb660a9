#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

//==============================================================================
/** MIDI control of the engine: program changes pick catalogue entries, and
    controllers (CC) move the faders, the master level, the tempo and the
    mutes and solos. Which controller moves what can be learnt, forgotten and
    saved with the session.

    The audio thread hands every incoming MIDI message to take(); what it
    takes never reaches the tracks. It only reads the assignments and writes
    atomics: the latest value per control, the tempo steps summed, the
    latest program. The message thread collects them every few milliseconds
    (takeProgram, takeValue, takeTempoSteps) and acts there: loading an entry
    allocates and decodes, and a parameter set there is one the host hears
    of, through the same path as a move on the panel (see
    MultiOutSynth::applyMidiControl). Nothing here locks or allocates on the
    audio thread, and a burst of controller messages costs the message
    thread one parameter change per control, not one per message.

    The assignments themselves change on the message thread only (assign,
    learning completed, a restored session); the audio thread reads them
    from a table of atomics, one per controller number.
*/
class MidiControl
{
public:
    /** What a controller can move. */
    enum class Kind
    {
        volume,     // a track's fader
        level,      // the master level
        tempo,      // the tempo, by relative steps around 64
        mute,       // a track's mute (on at 64 and above)
        solo,       // a track's solo (on at 64 and above)
        feel        // the feel amount
    };

    struct Target
    {
        const char* id;             // the parameter's id, "tempo" for the tempo nudge; the saved name
        Kind kind;
        int track;                  // 0 to 7 for a track's control
        int defaultController;      // none: learnt only
    };

    static constexpr int none = -1;

    /** Controllers 0 to 119: 120 to 127 are MIDI's channel mode messages
        (all notes off and the like), which keep their meaning. */
    static constexpr int numControllers = 120;

    /** Program changes 0 to 59 pick the catalogue's menu ids 1 to 60. */
    static constexpr int numPrograms = 60;

    static constexpr int numTargets = 27;
    static const std::array<Target, numTargets> targets;

    /** The index of the target with this id, or none. */
    static int findTarget (const juce::String& id) noexcept;

    /** Which controller each target answers to (none: no controller). */
    using Assignments = std::array<int, numTargets>;

    /** Faders on CC 20 to 27, the master on 28, the tempo on 29, mutes on
        102 to 109 and solos on 110 to 117: numbers General MIDI leaves
        undefined, so no keyboard's wheel, pedal or volume knob moves them
        unasked. The feel amount, which renders the loop set again, only
        answers to a controller learnt for it. */
    static Assignments defaultAssignments() noexcept;

    /** The saved form: "vol1:20 vol2:21 ..." for the targets that have a
        controller. */
    static juce::String toText (const Assignments&);

    /** Reads the saved form back defensively: unknown names, numbers that
        are no controller and anything else unreadable are skipped; a
        controller named twice goes to the later target. Targets the text does
        not name have no controller. */
    static Assignments fromText (const juce::String&);

    MidiControl() noexcept;

    //==============================================================================
    // Message thread: the assignments.

    const Assignments& getAssignments() const noexcept     { return assignments; }
    int controllerOf (int target) const noexcept;

    /** Gives the target this controller (none: no controller), taking it
        from any other target that had it. */
    void assign (int target, int controller) noexcept;
    void setAssignments (const Assignments&) noexcept;

    /** The next controller to arrive is assigned to the target (until
        stopLearning, or another target is learnt). */
    void learn (int target) noexcept;
    void stopLearning() noexcept;
    int learningTarget() const noexcept     { return learning.load(); }

    //==============================================================================
    // Audio thread.

    /** Takes a program change, or a controller that is assigned (or being
        learnt): true when the message is ours and must not reach the
        tracks. Notes and everything else are left alone. */
    bool take (const juce::uint8* data, int numBytes) noexcept;

    //==============================================================================
    // Message thread: what the audio thread took since the last call.

    /** The menu id (1 to 60) of the last program change, or 0. */
    int takeProgram() noexcept;

    /** The last value (0 to 127) the target's controller sent, or none. */
    int takeValue (int target) noexcept;

    /** The tempo steps summed over the tempo controller's messages. */
    int takeTempoSteps() noexcept;

    /** Assigns the controller that arrived while learning; true when an
        assignment changed. */
    bool completeLearning() noexcept;

    /** Whether anything above waits to be taken. Any thread; never waits. */
    bool hasPending() const noexcept;

private:
    void publish() noexcept;

    Assignments assignments {};

    // Audio thread's view: the target of each controller, or none.
    std::array<std::atomic<int>, numControllers> targetOf {};

    std::array<std::atomic<int>, numTargets> values {};
    std::atomic<int> tempoSteps { 0 };
    std::atomic<int> program { 0 };
    std::atomic<int> learning { none };
    std::atomic<int> learnt { none };

    JUCE_DECLARE_NON_COPYABLE (MidiControl)
};
