// Loading catalogue entries into the tracks, and the ways the user picks an
// entry: the two menus, the step arrows and the page buttons.

#include "engine/MultiOutSynth.h"
#include "engine/CatalogueContent.h"
#include "engine/LoopSetRenderer.h"
#include "state/UserFolders.h"

#include <BinaryData.h>

namespace
{
    struct Resource
    {
        const char* data;
        int size;
    };

    #define RITMOLUX_RES(file) Resource { BinaryData::resource_Images_##file, BinaryData::resource_Images_##file##Size }

    // The recorded loop set, entry 2: tracks 1 to 7 are 8-beat loops at
    // 103 BPM; track 8 is a one-shot.
    const Resource muzenzaSamples[] = {
        RITMOLUX_RES (muz4full_wav), RITMOLUX_RES (muz4surdo_wav), RITMOLUX_RES (muz4rep_wav),
        RITMOLUX_RES (muz4caixa_wav), RITMOLUX_RES (muz4timb_wav), RITMOLUX_RES (muz4bac_wav),
        RITMOLUX_RES (muz4hh_wav), RITMOLUX_RES (timbal_wav)
    };

    #undef RITMOLUX_RES

    /** A menu of the ids from firstId to lastId in sub-menus by family of
        styles, each entry under its own menu text, the entry currentMenuId
        (and its family) ticked. */
    juce::PopupMenu groupedMenu (int firstId, int lastId, int currentMenuId)
    {
        juce::PopupMenu menu;

        for (const auto& family : Catalogue::styleFamilies())
        {
            juce::PopupMenu sub;
            bool holdsCurrent = false;

            for (int id = firstId; id <= lastId; ++id)
            {
                if (Catalogue::styleFamilyOf (Catalogue::describe (id).style) != family)
                    continue;

                sub.addItem (id, Catalogue::menuName (id), true, id == currentMenuId);
                holdsCurrent = holdsCurrent || id == currentMenuId;
            }

            if (sub.getNumItems() > 0)
                menu.addSubMenu (family, sub, true, nullptr, holdsCurrent);
        }

        return menu;
    }
}

bool Catalogue::isEntry (int entry) noexcept
{
    return menuIdForEntry (entry) != 0;
}

//==============================================================================
void MultiOutSynth::kits()
{
    // A load now replaces a restored state's load still waiting (or is it);
    // the groove that was playing lives until this one is loaded.
    const auto superseded = std::exchange (pendingLoad.load, nullptr);
    const auto grooveInUse = std::exchange (pendingLoad.grooveInUse, nullptr);
    pendingLoad.cancelPendingUpdate();
    loadIsPending = false;

    // The sounds chosen on the tracks belong to the entry they were chosen on.
    if (chosenSoundsEntry != kitNumber.load())
    {
        chosenSounds = {};
        chosenSoundsEntry = kitNumber.load();
    }

    if (kitNumber.load() == Catalogue::userGrooveEntry)
    {
        // Without a groove of the user's (a state from a newer program, say)
        // the number names nothing, and nothing changes.
        if (userGroove != nullptr)
        {
            const auto info = Catalogue::describeScore (*userGroove);
            loopBars = info.bars;
            loadScoredLoopSet (*userGroove, info);
            styleLabel.setText (info.style, juce::sendNotification);
            kitIdLabel.setText ("My groove", juce::sendNotification);
        }

        return;
    }

    if (kitNumber.load() == Catalogue::userKitEntry)
    {
        loadUserKit();
        return;
    }

    const auto menuId = Catalogue::menuIdForEntry (kitNumber.load());

    // A number that names no entry (possible only through a restored state)
    // loads nothing: tracks, names, labels and tempo stay.
    if (menuId == 0)
        return;

    const auto info = Catalogue::describe (menuId);

    // The quantise grid divides a loop into its bars (or their beats).
    loopBars = info.isKit ? 0 : info.bars;
    loadedGroove = nullptr;

    if (auto* kit = Catalogue::findKit (menuId))
    {
        for (size_t i = 0; i < instrumentNames.size(); ++i)
            instrumentNames[i] = kit->instruments[i];

        applyChosenSounds();

        // A kit has no tempo of its own: nativeBpm keeps its value.
        trackPlay();
    }
    else if (menuId == Catalogue::muzenzaMenuId)
    {
        for (size_t i = 0; i < instrumentNames.size(); ++i)
            instrumentNames[i] = Catalogue::muzenzaTrackNames[i];

        for (size_t i = 0; i < sampleData.size(); ++i)
        {
            sampleData[i] = muzenzaSamples[i].data;
            sampleSize[i] = muzenzaSamples[i].size;
        }

        nativeBpm = Catalogue::muzenzaBpm;
        loadKitArray();
        releaseRenderedTracksNotInUse();
    }
    else if (auto* groove = Catalogue::findGroove (menuId))
    {
        loadScoredLoopSet (*groove, info);
    }

    // The name was shown with the tempo (loadKitArray -> applyTempo ->
    // showEntryName), which every kind of entry above sets.
    styleLabel.setText (info.style, juce::sendNotification);
    kitIdLabel.setText (info.id, juce::sendNotification);
}

void MultiOutSynth::showEntryName()
{
    if (kitNumber.load() == Catalogue::userGrooveEntry)
    {
        if (userGroove != nullptr)
        {
            const auto& g = *userGroove;
            kitNameLabel.setText (Catalogue::nameAtTempo (g.name, g.bpm, playingBpm.load()), juce::sendNotification);
            kitNameLabel.setTooltip (g.name + ": my groove, " + g.style + ", " + juce::String (juce::roundToInt (g.bpm)) + " BPM, "
                                     + juce::String (g.bars) + (g.bars == 1 ? " bar" : " bars") + " a loop");
        }

        return;
    }

    if (kitNumber.load() == Catalogue::userKitEntry)
    {
        kitNameLabel.setText (userKit.name, juce::sendNotification);
        kitNameLabel.setTooltip (userKit.name + ": a kit of your own (" + userKit.style + ")");
        return;
    }

    // A number that names no entry (a restored state) keeps the name shown.
    const auto menuId = Catalogue::menuIdForEntry (kitNumber.load());

    if (menuId == 0)
        return;

    const auto info = Catalogue::describe (menuId);
    const auto name = info.isKit ? info.name : Catalogue::nameAtTempo (info.name, info.nativeBpm, playingBpm.load());
    kitNameLabel.setText (name, juce::sendNotification);
    kitNameLabel.setTooltip (Catalogue::fullDescription (menuId));
}

void MultiOutSynth::loadScoredLoopSet (const Catalogue::GrooveScore& groove, const Catalogue::EntryInfo& info)
{
    renderScoredTracks (groove, parameters.feel.load());

    for (size_t i = 0; i < instrumentNames.size(); ++i)
        instrumentNames[i] = info.trackNames[i];

    // Track 8 is a one-shot of the style, straight from the table.
    Catalogue::findInstrument (groove.oneShot, sampleData[numTracks - 1], sampleSize[numTracks - 1]);

    // The loop's length is the score's cycle (loopCycleBytes), set before
    // the tracks load and the tempo is applied.
    nativeBpm = groove.bpm;
    loadedGroove = &groove;
    loadKitArray();
}

int MultiOutSynth::loopCycleBytes() const noexcept
{
    // A written set loops on its score's cycle; a recording on track 1's
    // length (its byte count over 4 is its frames, the header counting as a
    // few more).
    return loadedGroove != nullptr ? LoopSetRenderer::cycleFrames (*loadedGroove) * 4 : sampleSize[0];
}

void MultiOutSynth::loadUserGroove (const Catalogue::GrooveScore& groove)
{
    // The groove in use stays alive until the new one has taken its place:
    // loadedGroove points to it until then.
    auto previous = std::move (userGroove);
    userGroove = std::make_unique<Catalogue::GrooveScore> (groove);
    kitNumber = Catalogue::userGrooveEntry;
    kits();
}

juce::File MultiOutSynth::copyLoopSetToMyGrooves()
{
    if (loadedGroove == nullptr)
        return {};

    const auto folder = UserFolders::grooveFolder();

    if (! folder.createDirectory())
        return {};

    // Named after the set, never over a file already there.
    auto name = juce::File::createLegalFileName (loadedGroove->name).trim();
    const auto file = folder.getNonexistentChildFile (name.isEmpty() ? "groove" : name, UserGrooves::suffix, false);

    return file.replaceWithText (GrooveFile::write (*loadedGroove)) ? file : juce::File();
}

void MultiOutSynth::reportGrooveProblem (const juce::String& title, const juce::String& problem)
{
    if (showGrooveProblem != nullptr)
        showGrooveProblem (problem);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, problem);
}

void MultiOutSynth::renderScoredTracks (const Catalogue::GrooveScore& groove, float feelPercent)
{
    // Rendered completely before any track changes; the samplers then copy
    // the audio, so the audio thread never reads these bytes at all. The
    // previous set's blocks are written over (their sounds already hold their
    // own copies), which spares faulting in megabytes of fresh pages. They
    // are kept for later rebuilds of a track (a new trigger note re-reads
    // them).
    std::array<juce::MemoryBlock, LoopSetRenderer::numLoopTracks> storage;

    for (size_t i = 0; i < storage.size(); ++i)
        std::swap (storage[i], renderedTracks[i]);

    auto rendered = LoopSetRenderer::render (groove, std::move (storage), feelPercent / 100.0, loopSetSounds.get());
    renderedFeel = feelPercent;

    for (size_t i = 0; i < rendered.size(); ++i)
    {
        std::swap (renderedTracks[i], rendered[i]);
        sampleData[i] = renderedTracks[i].getData();
        sampleSize[i] = (int) renderedTracks[i].getSize();
    }
}

void MultiOutSynth::renderLoopSetAtFeel (float percent)
{
    if (loadedGroove == nullptr)
        return;

    renderScoredTracks (*loadedGroove, percent);

    // The tracks take their new sounds as a load hands them over: a voice
    // plays the old one to the end of its pass. The cycle keeps its length
    // whatever the feel, so the loops keep their time, and the tempo stays.
    jassert (loopCycleBytes() == loopSourceBytes.load());

    for (int i = 0; i < LoopSetRenderer::numLoopTracks; ++i)
        updateReader (i);

    ++feelRenders;
}

void MultiOutSynth::followFeelAmount()
{
    // A restored state's entry renders at its own feel amount when it loads.
    if (loadedGroove == nullptr || hasPendingLoad())
        return;

    if (const auto percent = feelDebounce.poll (parameters.feel.load(), renderedFeel, juce::Time::getMillisecondCounter()))
        renderLoopSetAtFeel (*percent);
}

std::optional<GrooveExport::Groove> MultiOutSynth::grooveToExport() const
{
    if (loadedGroove == nullptr)
        return std::nullopt;

    GrooveExport::Groove groove;
    groove.score = *loadedGroove;
    groove.bpm = playingBpm.load();
    groove.feelAmount = renderedFeel / 100.0;

    for (size_t i = 0; i < groove.trackNotes.size(); ++i)
        groove.trackNotes[i] = currentNote[i].load();

    return groove;
}

void MultiOutSynth::releaseRenderedTracksNotInUse()
{
    for (size_t i = 0; i < renderedTracks.size(); ++i)
        if (renderedTracks[i].getSize() > 0 && sampleData[i] != renderedTracks[i].getData())
            renderedTracks[i].reset();
}

void MultiOutSynth::trackPlay()
{
    // A name the table does not know keeps the track's previous sample.
    for (size_t i = 0; i < instrumentNames.size(); ++i)
        Catalogue::findInstrument (instrumentNames[i], sampleData[i], sampleSize[i]);

    loadKitArray();
    releaseRenderedTracksNotInUse();
}

void MultiOutSynth::getDkits()
{
    kitNumber = Catalogue::kitEntry;
    kits();
}

void MultiOutSynth::getDloops()
{
    kitNumber = Catalogue::loopSetEntry;
    kits();
}

void MultiOutSynth::kitsUp()
{
    kitNumber = Catalogue::nextEntry (kitNumber.load());
    kits();
}

void MultiOutSynth::kitsDown()
{
    kitNumber = Catalogue::previousEntry (kitNumber.load());
    kits();
}

int MultiOutSynth::factKits()
{
    rebuildMenus();
    const auto chosenId = kitMenu.show();
    applyKitMenuChoice (chosenId);
    return chosenId;
}

void MultiOutSynth::factLoops()
{
    userGrooves.rescan (UserFolders::grooveFolder());
    rebuildMenus();
    applyLoopMenuChoice (loopMenu.show());
}

void MultiOutSynth::rebuildMenus()
{
    // Grouped by family of styles, the loaded entry ticked.
    const auto current = Catalogue::menuIdForEntry (kitNumber.load());
    kitMenu = groupedMenu (Catalogue::firstKitMenuId, Catalogue::lastKitMenuId, current);

    // The user's own kits under their heading, read afresh: files may have
    // come and gone since the menu last opened.
    readUserKits();
    kitMenu.addSeparator();
    kitMenu.addSectionHeader ("My kits");

    const bool userKitInUse = kitNumber.load() == Catalogue::userKitEntry;

    for (size_t k = 0; k < userKits.size(); ++k)
        kitMenu.addItem (Catalogue::firstUserKitMenuId + (int) k, userKits[k].name, true,
                         userKitInUse && userKits[k] == userKit);

    for (const auto& problem : userKitProblems)
        kitMenu.addItem (menuNoteId, "Skipped: " + problem, false);

    kitMenu.addItem (Catalogue::saveKitMenuId, saveKitItemText(), canChooseTrackSounds());
    loopMenu = groupedMenu (Catalogue::firstLoopMenuId, Catalogue::lastLoopMenuId, current);

    // The user's grooves under their own heading; a file that does not read
    // is listed all the same, and choosing it says why.
    juce::PopupMenu mine;
    const auto& items = userGrooves.getItems();
    const auto inUse = kitNumber.load() == Catalogue::userGrooveEntry && userGroove != nullptr;
    bool holdsCurrent = false;

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto ticked = inUse && item.result.ok() && item.result.score->name == userGroove->name;
        holdsCurrent = holdsCurrent || ticked;
        mine.addItem (firstUserGrooveMenuId + (int) i, item.result.ok() ? item.menuName() : item.menuName() + " (does not read)",
                      true, ticked);
    }

    if (items.empty())
        mine.addItem (-1, "No groove files yet", false);

    if (userGrooves.getNumLeftOut() > 0)
        mine.addItem (-1, "(" + juce::String (userGrooves.getNumLeftOut()) + " more files left out: "
                            + juce::String (UserGrooves::maxFiles) + " are listed)", false);

    mine.addSeparator();
    mine.addItem (copyLoopSetMenuId, "Copy this loop set to my grooves", loadedGroove != nullptr);
    mine.addItem (openGrooveFolderMenuId, "Open my grooves folder");

    loopMenu.addSeparator();
    loopMenu.addSubMenu ("My grooves", mine, true, nullptr, holdsCurrent);
}

void MultiOutSynth::applyKitMenuChoice (int chosenId)
{
    // A kit chosen from the menu comes as it is, without the sounds chosen
    // on its tracks before.
    const auto userKitIndex = chosenId - Catalogue::firstUserKitMenuId;

    if (juce::isPositiveAndBelow (userKitIndex, (int) userKits.size()))
    {
        userKit = userKits[(size_t) userKitIndex];
        kitNumber = Catalogue::userKitEntry;
        chosenSounds = {};
        kits();
        return;
    }

    if (chosenId < Catalogue::firstKitMenuId || chosenId > Catalogue::lastKitMenuId)
        return;

    kitNumber = Catalogue::entryForMenuId (chosenId);
    chosenSounds = {};
    kits();
}

void MultiOutSynth::applyLoopMenuChoice (int chosenId)
{
    if (chosenId == openGrooveFolderMenuId)
    {
        // Made on request, so that the user has a place to put files.
        const auto folder = UserFolders::grooveFolder();
        folder.createDirectory();
        folder.startAsProcess();
        return;
    }

    if (chosenId == copyLoopSetMenuId)
    {
        const auto file = copyLoopSetToMyGrooves();

        if (file == juce::File())
            reportGrooveProblem ("The loop set could not be copied", "It could not be written into " + UserFolders::grooveFolder().getFullPathName());

        return;
    }

    const auto userIndex = chosenId - firstUserGrooveMenuId;

    if (juce::isPositiveAndBelow (userIndex, (int) userGrooves.getItems().size()))
    {
        const auto& item = userGrooves.getItems()[(size_t) userIndex];

        if (item.result.ok())
            loadUserGroove (*item.result.score);
        else
            reportGrooveProblem ("This groove file does not read", item.problem());

        return;
    }

    if (chosenId < Catalogue::firstLoopMenuId || chosenId > Catalogue::lastLoopMenuId)
        return;

    kitNumber = Catalogue::entryForMenuId (chosenId);
    kits();
}
