// Loading catalogue entries into the tracks, and the ways the user picks an
// entry: the two menus, the step arrows and the page buttons.

#include "engine/MultiOutSynth.h"
#include "engine/CatalogueContent.h"
#include "engine/LoopSetRenderer.h"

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
    // The sounds chosen on the tracks belong to the entry they were chosen on.
    if (chosenSoundsEntry != kitNumber.load())
    {
        chosenSounds = {};
        chosenSoundsEntry = kitNumber.load();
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

    nativeBpm = groove.bpm;
    loadKitArray();
    loadedGroove = &groove;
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

    auto rendered = LoopSetRenderer::render (groove, std::move (storage), feelPercent / 100.0);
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
    jassert (sampleSize[0] == loopSourceBytes.load());

    for (int i = 0; i < LoopSetRenderer::numLoopTracks; ++i)
        updateReader (i);

    ++feelRenders;
}

void MultiOutSynth::followFeelAmount()
{
    if (loadedGroove == nullptr)
        return;

    if (const auto percent = feelDebounce.poll (parameters.feel.load(), renderedFeel, juce::Time::getMillisecondCounter()))
        renderLoopSetAtFeel (*percent);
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
    if (chosenId < Catalogue::firstLoopMenuId || chosenId > Catalogue::lastLoopMenuId)
        return;

    kitNumber = Catalogue::entryForMenuId (chosenId);
    kits();
}
