// The computer keyboard's notes, with key repeats kept from re-striking.

#include "editor/ComputerKeyboard.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{
    constexpr int timerIntervalMs = 10;
}

ComputerKeyboard::ComputerKeyboard (juce::MidiKeyboardState& state, Orientation orientation)
    : juce::MidiKeyboardComponent (state, orientation), keyboardState (state)
{
    // JUCE's own key handling stays out of it: it would answer every repeat.
    clearKeyMappings();
    pressedNote.fill (-1);
    static_assert (numKeys == std::char_traits<char>::length (keys));

    keyboardPoll().stopTimer();
}

ComputerKeyboard::~ComputerKeyboard()
{
    releaseTimer.stopTimer();
}

juce::Timer& ComputerKeyboard::keyboardPoll() noexcept
{
    // JUCE's keyboard keeps its Timer base private and offers no way to stop
    // it; the cast notation is the one conversion the language allows to a
    // base that is not accessible (there is exactly one Timer base).
    return *(juce::Timer*) this;
}

ComputerKeyboard::KeyRedraw::KeyRedraw (ComputerKeyboard& k) : keyboard (k)
{
    keyboard.keyboardState.addListener (this);
}

ComputerKeyboard::KeyRedraw::~KeyRedraw()
{
    keyboard.keyboardState.removeListener (this);
    cancelPendingUpdate();
}

void ComputerKeyboard::KeyRedraw::handleAsyncUpdate()
{
    // The poll's one tick: redraws the keys whose state differs from what
    // is drawn.
    keyboard.keyboardPoll().timerCallback();
}

void ComputerKeyboard::setKeyPressBaseOctave (int newOctaveNumber)
{
    baseOctave = juce::jlimit (0, 10, newOctaveNumber);
}

int ComputerKeyboard::noteFor (int keyIndex) const
{
    if (trackNote != nullptr)
        if (const auto* trackKey = std::strchr (trackKeys, keys[keyIndex]))
            return trackNote ((int) (trackKey - trackKeys));

    return 12 * baseOctave + keyIndex;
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

    for (size_t i = 0; i < numKeys; ++i)
    {
        if (isKeyDown (juce::KeyPress (keys[i], 0, 0)))
        {
            if (releasedAt[i] != 0)
            {
                // Up and down again at once: a repeat of the held key.
                releasedAt[i] = 0;
                used = true;
            }
            else if (pressedNote[i] < 0)
            {
                const auto note = noteFor ((int) i);

                if (! juce::isPositiveAndBelow (note, 128))
                    continue;

                pressedNote[i] = note;
                keyboardState.noteOn (getMidiChannel(), note, 1.0f);
                used = true;
            }
        }
        else if (pressedNote[i] >= 0 && releasedAt[i] == 0)
        {
            releasedAt[i] = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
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

    for (size_t i = 0; i < numKeys; ++i)
    {
        if (releasedAt[i] == 0)
            continue;

        if (isKeyDown (juce::KeyPress (keys[i], 0, 0)))
            releasedAt[i] = 0;     // pressed again: still held
        else if (now - releasedAt[i] >= releaseGraceMs)
            release (i);
        else
            anyPending = true;
    }

    if (! anyPending)
        releaseTimer.stopTimer();
}

void ComputerKeyboard::release (size_t keyIndex)
{
    const auto note = std::exchange (pressedNote[keyIndex], -1);
    releasedAt[keyIndex] = 0;

    if (note >= 0)
        keyboardState.noteOff (getMidiChannel(), note, 0.0f);
}

void ComputerKeyboard::focusLost (FocusChangeType cause)
{
    // Keys released while we had no focus would never be seen going up.
    for (size_t i = 0; i < numKeys; ++i)
        if (pressedNote[i] >= 0)
            release (i);

    releaseTimer.stopTimer();
    juce::MidiKeyboardComponent::focusLost (cause);
}

//==============================================================================
void ComputerKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                      bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
    drawLight (midiNoteNumber, g, area);
}

void ComputerKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                      bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, noteFillColour);
    drawLight (midiNoteNumber, g, area);
}

void ComputerKeyboard::drawLight (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (keyLight == nullptr)
        return;

    // A band at the key's front edge, where the finger does not hide it.
    if (const auto colour = keyLight (midiNoteNumber); ! colour.isTransparent())
    {
        g.setColour (colour);
        g.fillRect (area.removeFromBottom (juce::jmax (4.0f, area.getHeight() * 0.2f)).reduced (1.0f, 1.0f));
    }
}
