// Saved state: what getStateInformation writes and setStateInformation takes back.

#include "engine/MultiOutSynth.h"
#include "state/SavedStateChecks.h"
#include "engine/CatalogueContent.h"
#include "grooves/GrooveFile.h"

#include <limits>

namespace
{
    juce::String trackAttribute (const char* prefix, int trackIndex)
    {
        return prefix + juce::String (trackIndex);
    }

    /** Everything a restore sets, read and checked before the engine is
        touched, so that a restore is applied whole or not at all. */
    struct RestoredState
    {
        std::array<juce::String, MultiOutSynth::numTracks> instrumentNames;
        std::array<juce::String, MultiOutSynth::numTracks> chosenSounds;
        std::optional<UserKits::Kit> userKit;
        std::array<int, MultiOutSynth::numTracks> notes {};
        std::array<juce::String, MultiOutSynth::numTracks> noteTexts;
        juce::String kitName;
        std::optional<int> kitNumber;
        double stretchRatio = 1.0;
        int editorZoom = 100;
        int quantise = 0;
        bool sync = false;
        MidiControl::Assignments midiAssignments {};
        std::optional<Catalogue::GrooveScore> userGroove;
        juce::ValueTree tree;
    };

    /** The editor's zoom in percent: one of the menu's steps, or 100 for a
        state saved before there was a zoom and for anything unreadable. */
    int readEditorZoom (const juce::XmlElement& xml)
    {
        const auto zoom = SavedStateChecks::parseInteger (xml.getStringAttribute ("zoom"));

        return zoom.has_value() && MultiOutSynth::isEditorZoomStep (*zoom) ? (int) *zoom : 100;
    }

    /** Where latched loops start and stop: off (at once) for a state saved
        before there was a choice and for anything unreadable. */
    int readQuantise (const juce::XmlElement& xml)
    {
        const auto quantise = SavedStateChecks::parseInteger (xml.getStringAttribute ("quantise"));

        return quantise.has_value() && MultiOutSynth::isQuantiseChoice (*quantise) ? (int) *quantise : 0;
    }

    /** Which controller moves what: the defaults for a state saved before
        they could be learnt; otherwise what the text names, read
        defensively (MidiControl::fromText). */
    MidiControl::Assignments readMidiAssignments (const juce::XmlElement& xml)
    {
        if (! xml.hasAttribute ("midicc"))
            return MidiControl::defaultAssignments();

        return MidiControl::fromText (xml.getStringAttribute ("midicc"));
    }

    /** The longest instrument name a state may give; the table's are far
        shorter. */
    constexpr int maxSoundNameLength = 32;

    /** The sound a state names for a track: one the instrument table knows,
        or nothing (the track keeps the entry's own sound). */
    juce::String readSound (const juce::XmlElement& xml, const juce::String& attribute)
    {
        const auto name = SavedStateChecks::parseName (xml.getStringAttribute (attribute), maxSoundNameLength);
        return name.has_value() && Catalogue::isInstrument (*name) ? *name : juce::String();
    }

    /** The user's kit a state carries, which plays without its file: nothing
        without a usable name. A sound the instrument table does not know
        gives that track the first kit's sound, and a missing style "Misc". */
    std::optional<UserKits::Kit> readUserKit (const juce::XmlElement& xml)
    {
        const auto name = SavedStateChecks::parseName (xml.getStringAttribute ("mykit"), UserKits::maxNameLength);

        if (! name.has_value())
            return std::nullopt;

        UserKits::Kit kit;
        kit.name = *name;
        kit.style = SavedStateChecks::parseName (xml.getStringAttribute ("mykitstyle"), UserKits::maxStyleLength).value_or ("Misc");

        const auto* firstKit = Catalogue::findKit (Catalogue::firstKitMenuId);

        for (int i = 0; i < MultiOutSynth::numTracks; ++i)
        {
            const auto sound = readSound (xml, trackAttribute ("mykit", i));
            kit.instruments[(size_t) i] = sound.isNotEmpty() ? sound : juce::String (firstKit->instruments[(size_t) i]);
        }

        return kit;
    }

    RestoredState readState (juce::XmlElement& xml, const MultiOutSynth& engine)
    {
        RestoredState restored;

        for (int i = 0; i < MultiOutSynth::numTracks; ++i)
        {
            const auto t = (size_t) i;
            restored.instrumentNames[t] = xml.getStringAttribute (trackAttribute ("inst", i));
            restored.chosenSounds[t] = readSound (xml, trackAttribute ("sound", i));

            const auto note = SavedStateChecks::parseInteger (xml.getStringAttribute (trackAttribute ("note", i)));
            const auto text = xml.getStringAttribute (trackAttribute ("tec", i));

            if (note.has_value() && juce::isPositiveAndBelow (*note, (juce::int64) 128))
            {
                // Any MIDI note is kept, also one the menu does not offer: a
                // state from elsewhere may map a track to a pad that sends it.
                restored.notes[t] = (int) *note;
                restored.noteTexts[t] = text.isNotEmpty() ? text : MultiOutSynth::nameOfNote (restored.notes[t]);
            }
            else
            {
                // Missing, not a number, or no MIDI note: the track keeps the
                // key it came with, and its button names that key rather than
                // repeating a text saved for a note we did not restore.
                restored.notes[t] = engine.defaultNotes[t];
                restored.noteTexts[t] = MultiOutSynth::nameOfNote (restored.notes[t]);
            }
        }

        restored.kitName = xml.getStringAttribute ("disKit");

        // The catalogue steps one entry up or down from the restored number,
        // so it must leave room for one step either way.
        const auto kit = SavedStateChecks::parseInteger (xml.getStringAttribute ("reskit"));

        if (kit.has_value() && Catalogue::isEntry ((int) juce::jlimit ((juce::int64) -1, (juce::int64) 1 << 20, *kit)))
            restored.kitNumber = (int) *kit;

        // A groove of the user's travels with the session as its text, so it
        // plays again where its file is not. A text that does not read (or
        // none) leaves the entry loaded now, as any number that names
        // nothing does.
        if (kit == (juce::int64) Catalogue::userGrooveEntry)
        {
            auto groove = GrooveFile::parse (xml.getStringAttribute ("groove"));

            if (groove.ok())
            {
                restored.userGroove = std::move (groove.score);
                restored.kitNumber = Catalogue::userGrooveEntry;
            }
        }

        // A user's kit only with the kit itself.
        if (kit.has_value() && *kit == Catalogue::userKitEntry)
        {
            restored.userKit = readUserKit (xml);

            if (restored.userKit.has_value())
                restored.kitNumber = Catalogue::userKitEntry;
        }

        // States saved before SYNC was saved restore it off.
        restored.sync = SavedStateChecks::parseInteger (xml.getStringAttribute ("sync")).value_or (0) == 1;

        // A missing, zero, negative or non-finite ratio, or one whose tempo
        // is outside the tempo range, would divide by zero or play at an
        // absurd speed: such a state plays at the recorded tempo instead.
        const auto ratio = SavedStateChecks::parseNumber (xml.getStringAttribute ("resrat"));

        if (ratio.has_value())
            restored.stretchRatio = *ratio;

        restored.editorZoom = readEditorZoom (xml);
        restored.quantise = readQuantise (xml);
        restored.midiAssignments = readMidiAssignments (xml);

        SavedStateChecks::prepareForValueTree (xml, [&engine] (const juce::String& id)
                                                    { return engine.valueTreeState.getParameter (id) != nullptr; });
        restored.tree = juce::ValueTree::fromXml (xml);
        return restored;
    }
}

void MultiOutSynth::getStateInformation (juce::MemoryBlock& destData)
{
    // The texts saved here belong to components the editor changes on the
    // message thread; a host may ask from a thread of its own.
    const ScopedAccess access;

    // What a restore named is what plays from here on: its load completes
    // first, so the state says exactly that.
    finishPendingLoad();

    auto state = valueTreeState.copyState();
    std::unique_ptr<juce::XmlElement> xml (state.createXml());

    // Attributes the tree already holds (from an earlier restore) keep their
    // place; new ones are appended in this order.
    for (int i = 0; i < numTracks; ++i)
    {
        const auto t = (size_t) i;
        xml->setAttribute (trackAttribute ("inst", i), instrumentNames[t]);
        xml->setAttribute (trackAttribute ("note", i), noteSetting[t]);
        xml->setAttribute (trackAttribute ("tec", i), keyButtonText[t]);
    }

    // Only the tracks whose sound the user changed, and only the user's kit
    // in use: what an earlier restore left in the tree goes, so that a state
    // never says more than the engine plays.
    const bool chosenHere = chosenSoundsEntry == kitNumber.load();

    for (int i = 0; i < numTracks; ++i)
    {
        const auto& sound = chosenSounds[(size_t) i];

        if (chosenHere && sound.isNotEmpty())
            xml->setAttribute (trackAttribute ("sound", i), sound);
        else
            xml->removeAttribute (trackAttribute ("sound", i));
    }

    if (kitNumber.load() == Catalogue::userKitEntry)
    {
        xml->setAttribute ("mykit", userKit.name);
        xml->setAttribute ("mykitstyle", userKit.style);

        for (int i = 0; i < numTracks; ++i)
            xml->setAttribute (trackAttribute ("mykit", i), userKit.instruments[(size_t) i]);
    }
    else
    {
        xml->removeAttribute ("mykit");
        xml->removeAttribute ("mykitstyle");

        for (int i = 0; i < numTracks; ++i)
            xml->removeAttribute (trackAttribute ("mykit", i));
    }

    xml->setAttribute ("disKit", kitNameLabel.getText());
    xml->setAttribute ("reskit", kitNumber.load());
    xml->setAttribute ("resrat", stretchRatio.load());
    xml->setAttribute ("zoom", (int) editorZoom.getValue());
    xml->setAttribute ("sync", syncEnabled.load() ? 1 : 0);
    xml->setAttribute ("quantise", quantise.load());
    xml->setAttribute ("midicc", MidiControl::toText (midiControl.getAssignments()));

    // The groove's text itself (it names its variation, so it renders the
    // same), not the file it came from.
    if (kitNumber.load() == Catalogue::userGrooveEntry && userGroove != nullptr)
        xml->setAttribute ("groove", GrooveFile::write (*userGroove));
    else
        xml->removeAttribute ("groove");

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void MultiOutSynth::setStateInformation (const void* data, int sizeInBytes)
{
    // A state can come from any file the user picks. What JUCE's XML reader
    // could trip over is refused before it gets there, exactly like a blob
    // that does not parse: nothing changes and nothing reloads.
    if (! SavedStateChecks::isReadableBlob (data, sizeInBytes))
        return;

    // A host may restore from a thread of its own; the labels and buttons
    // updated below are the message thread's.
    const ScopedAccess access;

    std::unique_ptr<juce::XmlElement> xml (getXmlFromBinary (data, sizeInBytes));

    if (xml == nullptr)
        return;

    // Some other program's state: nothing of it is ours to restore, but the
    // selected entry is reloaded all the same.
    if (! xml->hasTagName (valueTreeState.state.getType().toString()))
    {
        pendingLoad.load = [this] { kits(); };
        loadIsPending = true;
        loadRestoredEntryLaterIfPossible();
        return;
    }

    auto restored = readState (*xml, *this);

    instrumentNames = restored.instrumentNames;
    noteSetting = restored.notes;
    keyButtonText = restored.noteTexts;

    for (size_t i = 0; i < keyButtons.size(); ++i)
        keyButtons[i].setButtonText (keyButtonLabel ((int) i));

    // A number that names no entry keeps the entry we have (and its sounds,
    // rebuilt on the restored notes).
    if (restored.kitNumber.has_value())
        kitNumber = *restored.kitNumber;

    // The groove in use (loadedGroove may point to it) lives until the
    // restored entry has loaded.
    if (restored.userGroove.has_value())
    {
        std::shared_ptr<Catalogue::GrooveScore> replaced (std::move (userGroove));
        userGroove = std::make_unique<Catalogue::GrooveScore> (std::move (*restored.userGroove));

        if (replaced.get() == loadedGroove)
            pendingLoad.grooveInUse = std::move (replaced);
    }

    if (restored.userKit.has_value())
        userKit = *restored.userKit;

    // The sounds chosen on the tracks play on the kit restored; a loop set's
    // tracks are its own recordings and take none.
    chosenSounds = canChooseTrackSounds() ? restored.chosenSounds : decltype (chosenSounds) {};
    chosenSoundsEntry = kitNumber.load();

    syncEnabled = restored.sync;
    quantise = restored.quantise;
    midiControl.setAssignments (restored.midiAssignments);

    // The listeners copy every restored parameter into the variables that
    // the audio callback reads.
    valueTreeState.replaceState (restored.tree);
    kitNameLabel.setText (restored.kitName, juce::dontSendNotification);

    // An open editor follows (asynchronously, through the value's listeners).
    editorZoom = restored.editorZoom;

    // Reloading the entry rebuilds the sounds on the restored notes (a number
    // that names no entry loads nothing, and the restored names and kit label
    // stay); then the saved tempo is played (checked against the entry's own
    // recorded tempo). Under SYNC the host's tempo takes over once it reports
    // one. That is the costly part: it runs after the host's call, on the
    // message thread, as a load from the menu does; the tracks play what
    // they had until then. A later restore replaces a load still waiting.
    pendingLoad.load = [this, ratio = restored.stretchRatio]
    {
        kits();
        applyTempoRatio (ratio);
    };

    loadIsPending = true;
    loadRestoredEntryLaterIfPossible();
    announceParametersToHost();
}

void MultiOutSynth::loadRestoredEntryLaterIfPossible()
{
    // On the message thread the load goes to the message loop: the host's
    // call returns at once. A host that restores from a thread of its own
    // (LV2 and VST3 hosts on Linux) may render right after its call, faster
    // than real time, before the message loop gets round to the load, so
    // there the load is done in the call, as it always was.
    if (juce::MessageManager::existsAndIsCurrentThread())
        pendingLoad.triggerAsyncUpdate();
    else
        finishPendingLoad();
}

void MultiOutSynth::finishPendingLoad()
{
    pendingLoad.cancelPendingUpdate();
    pendingLoad.handleAsyncUpdate();
}
