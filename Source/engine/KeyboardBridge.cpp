// The keyboards' notes to the audio callback and the host's notes back to the
// on-screen keyboard, through two lock-free queues.

#include "engine/KeyboardBridge.h"

KeyboardBridge::KeyboardBridge (juce::MidiKeyboardState& keyboardState)
    : state (keyboardState)
{
    state.addListener (this);
    startTimer (displayIntervalMs);
}

KeyboardBridge::~KeyboardBridge()
{
    stopTimer();
    state.removeListener (this);
}

//==============================================================================
void KeyboardBridge::addKeyboardNotes (juce::MidiBuffer& midi, int samplePosition)
{
    toAudio.popAll ([&] (const juce::uint8* data, int numBytes)
    {
        midi.addEvent (data, numBytes, samplePosition);
    });
}

void KeyboardBridge::showHostMessage (const juce::uint8* data, int numBytes) noexcept
{
    // A note the display has no room for is only not shown; it still plays.
    toDisplay.push (data, numBytes);
}

//==============================================================================
void KeyboardBridge::applyHostNotes()
{
    const juce::ScopedValueSetter<bool> applying (applyingHostNotes, true);

    toDisplay.popAll ([this] (const juce::uint8* data, int numBytes)
    {
        state.processNextMidiEvent (juce::MidiMessage (data, numBytes));
    });
}

void KeyboardBridge::timerCallback()
{
    applyHostNotes();
}

//==============================================================================
// The messages are the ones the state itself would have handed the callback.

void KeyboardBridge::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    // The queue takes one pushing thread: keys are pressed on this one only.
    JUCE_ASSERT_MESSAGE_THREAD

    if (! applyingHostNotes)
        toAudio.push (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void KeyboardBridge::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! applyingHostNotes)
        toAudio.push (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber));
}
