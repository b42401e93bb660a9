// The note map: which MIDI note triggers each track.

#include "MultiOutSynth.h"

void MultiOutSynth::openKeyClicked (int track)
{
    keyTrack = track;
    openKeyMenu();
}

void MultiOutSynth::openKeyMenu()
{
    applyKeyMenuChoice (keyMenu.show());
}

void MultiOutSynth::applyKeyMenuChoice (int chosenId)
{
    if (chosenId == 1)
    {
        if (! juce::isPositiveAndBelow (keyTrack - 1, numTracks))
            return;

        pendingNote = defaultNotes[(size_t) (keyTrack - 1)];
        changenote();
    }
    else if (chosenId >= 2 && chosenId <= 49)
    {
        pendingNote = chosenId + 34;
        changenote();
    }
    // 0: the menu was dismissed.
}

void MultiOutSynth::changenote()
{
    const auto index = keyTrack - 1;

    if (! juce::isPositiveAndBelow (index, numTracks) || ! juce::isPositiveAndBelow (pendingNote - 36, noteNames.size()))
        return;

    const auto i = (size_t) index;
    currentNote[i] = pendingNote;
    noteSetting[i] = pendingNote;
    keyButtonText[i] = noteNames[pendingNote - 36];
    keyButtons[i].setButtonText (keyButtonText[i]);
    updateReader (index);
}

// The engine listens to its keyboard state but needs nothing from these
// calls: key presses reach the tracks through the audio callback's merge.
void MultiOutSynth::handleNoteOn (juce::MidiKeyboardState*, int, int, float) {}
void MultiOutSynth::handleNoteOff (juce::MidiKeyboardState*, int, int, float) {}
