// Kits of one's own: any one-shot on any track of a kit, and kits the user
// saves under a name of their own and finds again in the kit menu.

#include "engine/MultiOutSynth.h"
#include "engine/CatalogueContent.h"
#include "state/UserFolders.h"

juce::String MultiOutSynth::saveKitItemText()
{
    return juce::String::fromUTF8 ("Save as my kit\xe2\x80\xa6");
}

bool MultiOutSynth::canChooseTrackSounds() const noexcept
{
    const auto entry = kitNumber.load();
    return entry == Catalogue::userKitEntry || Catalogue::findKit (Catalogue::menuIdForEntry (entry)) != nullptr;
}

juce::String MultiOutSynth::entrySoundOf (int track) const
{
    if (! juce::isPositiveAndBelow (track, numTracks))
        return {};

    const auto t = (size_t) track;
    const auto* firstKit = Catalogue::findKit (Catalogue::firstKitMenuId);

    if (kitNumber.load() == Catalogue::userKitEntry)
        return Catalogue::isInstrument (userKit.instruments[t]) ? userKit.instruments[t] : juce::String (firstKit->instruments[t]);

    if (auto* kit = Catalogue::findKit (Catalogue::menuIdForEntry (kitNumber.load())))
        return kit->instruments[t];

    return {};
}

void MultiOutSynth::applyChosenSounds()
{
    for (size_t i = 0; i < chosenSounds.size(); ++i)
        if (Catalogue::isInstrument (chosenSounds[i]))
            instrumentNames[i] = chosenSounds[i];
}

void MultiOutSynth::loadUserKit()
{
    loopBars = 0;
    loadedGroove = nullptr;

    for (int i = 0; i < numTracks; ++i)
        instrumentNames[(size_t) i] = entrySoundOf (i);

    applyChosenSounds();
    trackPlay();

    styleLabel.setText (userKit.style, juce::sendNotification);
    kitIdLabel.setText ("My kit", juce::sendNotification);
}

juce::PopupMenu MultiOutSynth::createTrackSoundMenu (int track) const
{
    juce::PopupMenu menu;

    if (! juce::isPositiveAndBelow (track, numTracks))
        return menu;

    if (! canChooseTrackSounds())
    {
        // Said rather than greyed out without a word: the musician looks for
        // the sounds where they were in a kit.
        menu.addItem (menuNoteId, "A loop set's tracks are its own recordings: load a kit to choose a track's sound", false);
        return menu;
    }

    const auto& playing = instrumentNames[(size_t) track];
    menu.addSectionHeader ("Track " + juce::String (track + 1) + ": " + Catalogue::oneShotMenuName (playing));

    const auto& oneShots = Catalogue::oneShots();
    const auto& families = Catalogue::soundFamilies();

    for (int family = 0; family < families.size(); ++family)
    {
        juce::PopupMenu sub;
        bool holdsPlaying = false;

        for (size_t i = 0; i < oneShots.size(); ++i)
        {
            if (oneShots[i].family != family)
                continue;

            const bool isPlaying = oneShots[i].id == playing;
            sub.addItem (trackSoundMenuIdBase + (int) i, oneShots[i].menuName, true, isPlaying);
            holdsPlaying = holdsPlaying || isPlaying;
        }

        menu.addSubMenu (families[family], sub, true, nullptr, holdsPlaying);
    }

    menu.addSeparator();
    menu.addItem (Catalogue::saveKitMenuId, saveKitItemText());
    return menu;
}

void MultiOutSynth::applyTrackSoundChoice (int track, int chosenId)
{
    const auto index = chosenId - trackSoundMenuIdBase;
    const auto& oneShots = Catalogue::oneShots();

    if (juce::isPositiveAndBelow (index, (int) oneShots.size()))
        setTrackSound (track, oneShots[(size_t) index].id);
}

bool MultiOutSynth::setTrackSound (int track, const juce::String& sound)
{
    if (! juce::isPositiveAndBelow (track, numTracks) || ! canChooseTrackSounds())
        return false;

    const auto t = (size_t) track;

    if (! Catalogue::findInstrument (sound, sampleData[t], sampleSize[t]))
        return false;

    instrumentNames[t] = sound;

    // Going back to the kit's own sound is no choice to remember.
    chosenSounds[t] = sound == entrySoundOf (track) ? juce::String() : sound;
    chosenSoundsEntry = kitNumber.load();

    // Only this track's sound is rebuilt: the others keep playing, and a
    // voice of this one plays its old sound out (updateReader).
    updateReader (track);
    showTrackName (track);
    return true;
}

juce::Result MultiOutSynth::saveUserKit (const juce::String& name)
{
    if (! canChooseTrackSounds())
        return juce::Result::fail ("Only a kit can be saved as a kit of your own; a loop set is loaded.");

    UserKits::Kit kit;
    kit.name = name.trim();
    kit.style = kitNumber.load() == Catalogue::userKitEntry ? userKit.style
                                                            : Catalogue::describe (Catalogue::menuIdForEntry (kitNumber.load())).style;
    kit.instruments = instrumentNames;

    const auto written = UserKits::writeFile (kit, UserFolders::kitFolder());

    if (written.failed())
        return written;

    // The kit playing is now the user's, sounds and all: nothing to reload.
    userKit = kit;
    kitNumber = Catalogue::userKitEntry;
    chosenSounds = {};
    chosenSoundsEntry = Catalogue::userKitEntry;
    readUserKits();
    showEntryName();
    styleLabel.setText (userKit.style, juce::sendNotification);
    kitIdLabel.setText ("My kit", juce::sendNotification);
    return juce::Result::ok();
}

void MultiOutSynth::readUserKits()
{
    auto listing = UserKits::readFolder (UserFolders::kitFolder());
    userKits = std::move (listing.kits);
    userKitProblems = listing.problems;
}
