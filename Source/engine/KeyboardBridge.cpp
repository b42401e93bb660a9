// The keyboards' notes to the audio callback and the host's notes back to the
// on-screen keyboard, through two lock-free queues.

#include "engine/KeyboardBridge.h"

KeyboardBridge::KeyboardBridge (juce::MidiKeyboardState& keyboardState)
    : state (keyboardState)
{
    state.addListener (this);
}

KeyboardBridge::~KeyboardBridge()
{
    stopTimer();
    state.removeListener (this);
}

//==============================================================================
int KeyboardBridge::takeLiveEvents (TriggerStage::Bytes* events, int capacity, double now) noexcept
{
    int count = 0;

    toAudio.popAll ([&] (const juce::uint8* data, int numBytes, juce::int64 stampMs)
    {
        if (TriggerStage::isPress (data, numBytes) && now - (double) stampMs > stalePressMs)
            return;

        if (count < capacity)
            std::copy (data, data + 3, events[count++].begin());
    });

    return count;
}

double KeyboardBridge::nowMs() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

void KeyboardBridge::showHostMessage (const juce::uint8* data, int numBytes) noexcept
{
    // A note the display has no room for is only not shown; it still plays.
    toDisplay.push (data, numBytes);
}

//==============================================================================
int KeyboardBridge::applyHostNotes()
{
    const juce::ScopedValueSetter<bool> applying (applyingHostNotes, true);

    return toDisplay.popAll ([this] (const juce::uint8* data, int numBytes, juce::int64)
    {
        state.processNextMidiEvent (juce::MidiMessage (data, numBytes));
    });
}

void KeyboardBridge::showHostNotes()
{
    if (! isTimerRunning())
        startTimer (displayIntervalMs);
}

void KeyboardBridge::timerCallback()
{
    // A host that stops sending notes stops this too; its next note is seen
    // by the engine's housekeeping, which starts it again.
    if (applyHostNotes() == 0)
        stopTimer();
}

//==============================================================================
// The messages are the ones the state itself would have handed the callback.

void KeyboardBridge::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! applyingHostNotes && acceptingPresses.load())
    {
        const auto message = juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity);
        push (message.getRawData(), message.getRawDataSize());
    }
}

void KeyboardBridge::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    // The release of a press that was never queued (made while no audio
    // ran) has nothing to end.
    if (! applyingHostNotes && toAudio.owesNoteOff (midiChannel, midiNoteNumber))
    {
        const auto message = juce::MidiMessage::noteOff (midiChannel, midiNoteNumber);
        push (message.getRawData(), message.getRawDataSize());
    }
}

bool KeyboardBridge::pushCommand (const TriggerStage::Bytes& command) noexcept
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto queued = toAudio.push (command.data(), (int) command.size(), (juce::int64) nowMs());

    if (queued && onEventQueued != nullptr)
        onEventQueued();

    return queued;
}

void KeyboardBridge::setAcceptingPresses (bool shouldAccept) noexcept
{
    acceptingPresses = shouldAccept;
}

void KeyboardBridge::push (const juce::uint8* data, int numBytes)
{
    // The queue takes one pushing thread: keys are pressed on this one only.
    JUCE_ASSERT_MESSAGE_THREAD

    if (toAudio.push (data, numBytes, (juce::int64) nowMs()) && onEventQueued != nullptr)
        onEventQueued();
}
