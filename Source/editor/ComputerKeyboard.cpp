// The computer keyboard's notes, with key repeats kept from re-striking.

#include "editor/ComputerKeyboard.h"

#include <cstring>

namespace
{
    constexpr int timerIntervalMs = 10;
}

ComputerKeyboard::ComputerKeyboard (juce::MidiKeyboardState& state, Orientation orientation)
    : juce::MidiKeyboardComponent (state, orientation), keyboardState (state)
{
    // JUCE's own key handling stays out of it: it would answer every repeat.
    clearKeyMappings();
}

ComputerKeyboard::~ComputerKeyboard()
{
    releaseTimer.stopTimer();
}

void ComputerKeyboard::setKeyPressBaseOctave (int newOctaveNumber)
{
    baseOctave = juce::jlimit (0, 10, newOctaveNumber);
}

int ComputerKeyboard::noteFor (int mappingIndex) const noexcept
{
    return 12 * baseOctave + mappingIndex;
}

bool ComputerKeyboard::keyPressed (const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();
    return c != 0 && key.getModifiers().isAnyModifierKeyDown() == false
               && std::strchr (keys, (int) juce::CharacterFunctions::toLowerCase (c)) != nullptr;
}

bool ComputerKeyboard::keyStateChanged (bool)
{
    bool used = false;
    const auto numKeys = (int) std::strlen (keys);

    for (int i = 0; i < numKeys; ++i)
    {
        const auto note = noteFor (i);

        if (! juce::isPositiveAndBelow (note, 128))
            continue;

        const auto n = (size_t) note;

        if (isKeyDown (juce::KeyPress (keys[i], 0, 0)))
        {
            if (releasedAt[n] != 0)
            {
                // Up and down again at once: a repeat of the held key.
                releasedAt[n] = 0;
                used = true;
            }
            else if (! held[n])
            {
                held[n] = true;
                keyboardState.noteOn (getMidiChannel(), note, 1.0f);
                used = true;
            }
        }
        else if (held[n] && releasedAt[n] == 0)
        {
            releasedAt[n] = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
            releaseTimer.startTimer (timerIntervalMs);
            used = true;
        }
    }

    return used;
}

void ComputerKeyboard::sendDueReleases()
{
    const auto now = juce::Time::getMillisecondCounter();
    bool anyPending = false;
    const auto numKeys = (int) std::strlen (keys);

    for (int i = 0; i < numKeys; ++i)
    {
        const auto note = noteFor (i);

        if (! juce::isPositiveAndBelow (note, 128) || releasedAt[(size_t) note] == 0)
            continue;

        if (isKeyDown (juce::KeyPress (keys[i], 0, 0)))
            releasedAt[(size_t) note] = 0;     // pressed again: still held
        else if (now - releasedAt[(size_t) note] >= releaseGraceMs)
            release (note);
        else
            anyPending = true;
    }

    if (! anyPending)
        releaseTimer.stopTimer();
}

void ComputerKeyboard::release (int note)
{
    held[(size_t) note] = false;
    releasedAt[(size_t) note] = 0;
    keyboardState.noteOff (getMidiChannel(), note, 0.0f);
}

void ComputerKeyboard::focusLost (FocusChangeType cause)
{
    // Keys released while we had no focus would never be seen going up.
    for (int note = 0; note < 128; ++note)
        if (held[(size_t) note])
            release (note);

    releaseTimer.stopTimer();
    juce::MidiKeyboardComponent::focusLost (cause);
}
