#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include "engine/NoteQueue.h"
#include "engine/TriggerStage.h"

#include <atomic>
#include <functional>

//==============================================================================
/** Carries the keyboards' notes to the audio callback, and the host's notes
    back to the on-screen keyboard, so that neither thread ever waits for the
    other.

    The keyboard state belongs to the message thread: the on-screen keyboard,
    the computer keys and the editor's buttons press and release its keys
    there, and only there. As a listener of the state, the bridge passes each
    press and release into a queue that the audio callback empties at the
    start of its next block. (The state guards its keys with a lock; were the
    callback to read the state itself, it would wait whenever the message
    thread held that lock.)

    The host's notes go the other way: the callback queues them, and a timer
    on the message thread applies them to the state, so that the keys shown
    are the keys that sound. The state's changes made while applying them are
    not passed back: the callback has played those notes already. The timer
    runs only while notes come: whoever watches the audio thread (the
    engine's housekeeping) starts it when hasHostNotes() says some wait, and
    it stops at the first tick that finds none.

    The panel's trigger commands (LATCH, LOOP, STOP, the track buttons) go
    into the same queue as the presses, so the callback takes them in the
    order the user gave them.

    A press is for now: while no audio runs (before the engine is prepared,
    or after its resources are released) presses are not queued, and one
    that waited longer than stalePressMs (a host that stopped calling without
    telling us) is dropped when taken. Commands, and the releases of the
    presses that were queued, always count.

    A full queue keeps room for note-offs (see NoteQueue); a key pressed while
    the queue to the callback is full stays silent.
*/
class KeyboardBridge : private juce::MidiKeyboardState::Listener,
                       private juce::Timer
{
public:
    /** Presses and releases waiting for the audio callback, at most. Far more
        than the keyboards make between two blocks; while no audio runs it
        bounds what the first block plays at once. */
    static constexpr int keyCapacity = 512;

    /** Host notes waiting for the display, at most: one of each key on every
        channel twice over, so that a host that never releases its drum notes
        still has its releases shown. */
    static constexpr int hostCapacity = 4096;

    /** How often the message thread shows the host's notes. */
    static constexpr int displayIntervalMs = 25;

    /** A press taken later than this after it was made is dropped: it would
        land out of time, and a pile of them would land all at once. Longer
        than the longest blocks hosts use (8192 samples at 44.1 kHz). */
    static constexpr int stalePressMs = 250;

    /** Listens to `keyboardState`, which must outlive the bridge. */
    explicit KeyboardBridge (juce::MidiKeyboardState& keyboardState);
    ~KeyboardBridge() override;

    //==============================================================================
    // Audio thread.

    /** Copies the presses, releases and commands queued since the last
        call into `events` (room for `capacity`, which keyCapacity always
        fits), oldest first, and returns how many. Presses older than
        stalePressMs at `nowMs` (on the clock of nowMs()) are left out. */
    int takeLiveEvents (TriggerStage::Bytes* events, int capacity, double nowMs) noexcept;

    /** Queues one of the host's MIDI messages for the display; anything but a
        note-on, note-off or all-notes-off is ignored. */
    void showHostMessage (const juce::uint8* data, int numBytes) noexcept;

    //==============================================================================
    // Message thread.

    /** Queues one of the panel's commands (TriggerStage); false when the
        queue had no room for it. */
    bool pushCommand (const TriggerStage::Bytes& command) noexcept;

    /** Whether presses are queued: the engine says so when audio starts and
        stops. Any thread. */
    void setAcceptingPresses (bool shouldAccept) noexcept;

    /** The clock the queue's stamps are read on, in milliseconds; it never
        waits and never allocates. */
    static double nowMs() noexcept;

    /** Applies the host's notes queued so far to the keyboard state and
        returns how many. The timer calls it; tests may call it directly. */
    int applyHostNotes();

    /** Whether host notes wait for the display. Any thread; never waits. */
    bool hasHostNotes() const noexcept      { return toDisplay.getNumReady() > 0; }

    /** Starts showing the host's notes, unless it runs already. */
    void showHostNotes();

    /** Whether the display of the host's notes runs. */
    bool isShowingHostNotes() const noexcept    { return isTimerRunning(); }

    /** Called after each press, release or command queued for the callback
        (message thread): what the user just did will show on the panel. */
    std::function<void()> onEventQueued;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void timerCallback() override;

    juce::MidiKeyboardState& state;
    NoteQueue toAudio { keyCapacity };
    NoteQueue toDisplay { hostCapacity };

    /** Set while the host's notes are applied to the state: the changes they
        make are not the keyboards'. Message thread only. */
    bool applyingHostNotes = false;

    std::atomic<bool> acceptingPresses { false };

    void push (const juce::uint8* data, int numBytes);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardBridge)
};
