#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <vector>

//==============================================================================
/** A fixed-size queue of note messages (note-on, note-off, all-notes-off)
    from one thread to one other thread, without a lock: neither side ever
    waits for the other, and neither allocates once the queue is built.

    Exactly one thread at a time may push and exactly one at a time may pop.

    A full queue never loses a note-off in favour of a note-on: it keeps room
    for the note-off of every key whose note-on it let through and that has
    not been released since. A note-on that would take that room is refused,
    so the key stays silent rather than sounding for ever; a note-off or an
    all-notes-off ends keys and may use the room kept for them. A note-off of
    a key whose note-on never came through this queue (a key the host
    pressed, say) gets in only while there is room to spare.
*/
class NoteQueue
{
public:
    /** A queue that holds up to `capacity` messages. */
    explicit NoteQueue (int capacity);

    //==============================================================================
    /** Pushing thread: queues a note-on, a note-off (a note-on of velocity
        0 counts as one) or an all-notes-off. Returns false if the message
        was refused: another kind of message, or no room for it. */
    bool push (const juce::uint8* data, int numBytes) noexcept;

    bool push (const juce::MidiMessage& message) noexcept
    {
        return push (message.getRawData(), message.getRawDataSize());
    }

    //==============================================================================
    /** Popping thread: hands every queued message to `use`, called as
        use (const juce::uint8* data, int numBytes), oldest first, and
        returns how many there were. */
    template <typename Callback>
    int popAll (Callback&& use)
    {
        const auto scope = fifo.read (fifo.getNumReady());

        scope.forEach ([&] (int index)
        {
            const auto& message = messages[(size_t) index];
            use (message.data(), (int) message.size());
        });

        return scope.blockSize1 + scope.blockSize2;
    }

    /** How many messages the queue holds at most. */
    int getCapacity() const noexcept   { return fifo.getTotalSize() - 1; }

    /** How many messages wait to be popped (any thread; may be out of date
        by the time it is used). */
    int getNumReady() const noexcept   { return fifo.getNumReady(); }

private:
    using Message = std::array<juce::uint8, 3>;

    // One more slot than the capacity: an AbstractFifo of n slots holds n - 1.
    juce::AbstractFifo fifo;
    std::vector<Message> messages;

    // The pushing thread's own record: the keys whose note-offs have room
    // kept, by channel.
    std::array<std::bitset<128>, 16> owed;

    int countOwed() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (NoteQueue)
};
