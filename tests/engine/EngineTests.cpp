#include <gtest/gtest.h>

#include <algorithm>

#include "engine/MultiOutSynth.h"

#include <SoundTouch.h>

#include <atomic>
#include <thread>

namespace
{
    std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.emplace_back (it.getItem().itemID, it.getItem().text);

        return items;
    }

    /** The entries of a menu and its sub-menus, by id. */
    std::vector<std::pair<int, juce::String>> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().subMenu == nullptr && it.getItem().itemID != 0)
                items.emplace_back (it.getItem().itemID, it.getItem().text);

        std::sort (items.begin(), items.end());
        return items;
    }
}

TEST (Engine, AnswersTheHostsFixedQuestions)
{
    MultiOutSynth engine;

    EXPECT_EQ (engine.getName(), "Multi Out Synth PlugIn");
    EXPECT_EQ (engine.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (engine.acceptsMidi()) << "the plug-ins are built as needing MIDI input";
    EXPECT_FALSE (engine.producesMidi());
    EXPECT_FALSE (engine.isMidiEffect());
    EXPECT_TRUE (engine.hasEditor());
    EXPECT_EQ (engine.getNumPrograms(), 1);
    EXPECT_EQ (engine.getCurrentProgram(), 0);
    engine.setCurrentProgram (3);
    EXPECT_EQ (engine.getCurrentProgram(), 0);
    // Hosts list the one program by this name (an LV2 bundle's preset too).
    EXPECT_EQ (engine.getProgramName (0), "Default");
}

TEST (Engine, HasOneStereoOutputBusAndTakesUpToSixteenOutputs)
{
    MultiOutSynth engine;

    ASSERT_EQ (engine.getBusCount (false), 1);
    EXPECT_EQ (engine.getBusCount (true), 0);
    EXPECT_EQ (engine.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (engine.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (engine.getBus (false, 0)->isEnabled());

    EXPECT_FALSE (engine.canAddBus (true));
    EXPECT_FALSE (engine.addBus (true));
    EXPECT_FALSE (engine.canRemoveBus (false)) << "the last output bus must stay";

    while (engine.addBus (false)) {}
    EXPECT_EQ (engine.getBusCount (false), 16);
    EXPECT_FALSE (engine.canAddBus (false));

    EXPECT_TRUE (engine.canRemoveBus (false));
    while (engine.removeBus (false)) {}
    EXPECT_EQ (engine.getBusCount (false), 1);
    EXPECT_FALSE (engine.canRemoveBus (true));
}

TEST (Engine, StartsWithTheLoopSetAtItsRecordedTempoAndTheFactoryNotes)
{
    MultiOutSynth engine;

    EXPECT_EQ (engine.kitNumber.load(), 2);
    EXPECT_EQ (engine.stretchRatio.load(), 1.0);
    EXPECT_EQ (engine.bpmOffset, 0);
    EXPECT_EQ (engine.nativeBpm, 103.0);
    EXPECT_FALSE (engine.loopMode.load());
    EXPECT_FALSE (engine.latchMode.load());
    EXPECT_FALSE (engine.syncEnabled);

    const int factoryNotes[] = { 36, 38, 40, 41, 43, 45, 47, 48 };
    const char* keyNames[] = { "C1", "D1", "E1", "F1", "G1", "A2", "B2", "C2" };

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (engine.noteSetting[i], factoryNotes[i]);
        EXPECT_EQ (engine.currentNote[i].load(), factoryNotes[i]);
        EXPECT_EQ (engine.keyButtonText[i], keyNames[i]);
        EXPECT_EQ (engine.synths[i].getNumVoices(), 2) << "track " << i + 1;
        EXPECT_EQ (engine.synths[i].getNumSounds(), 1) << "track " << i + 1;
        EXPECT_EQ (engine.triggerStage.getActivity ((int) i), TriggerStage::Activity::idle);
    }

    EXPECT_EQ (engine.getWidth(), 560);
    EXPECT_EQ (engine.getHeight(), 70);
    EXPECT_EQ (engine.keyboardComponent.getRangeStart(), 24);
    EXPECT_EQ (engine.keyboardComponent.getRangeEnd(), 83);
    EXPECT_EQ (engine.valueTreeState.state.getType().toString(), "Ritmolux");
}

TEST (Engine, NoteNamesRaiseTheOctaveDigitAtA)
{
    ASSERT_EQ (MultiOutSynth::noteNames.size(), 48);

    const std::pair<int, const char*> cases[] = { { 36, "C1" }, { 44, "G#1" }, { 45, "A2" }, { 47, "B2" },
                                                  { 48, "C2" }, { 60, "C3" }, { 82, "A#5" }, { 83, "B5" } };

    for (auto& [note, name] : cases)
        EXPECT_EQ (MultiOutSynth::noteNames[note - 36], name) << note;
}

TEST (Engine, MenusHoldTheirIdsAndTexts)
{
    MultiOutSynth engine;

    const auto keys = itemsOf (engine.keyMenu);
    ASSERT_EQ (keys.size(), 49u);
    EXPECT_EQ (keys.front(), std::make_pair (1, juce::String ("Default")));
    EXPECT_EQ (keys[1], std::make_pair (2, juce::String ("C1")));
    EXPECT_EQ (keys.back(), std::make_pair (49, juce::String ("B5")));

    juce::PopupMenu::MenuItemIterator first (engine.keyMenu);
    ASSERT_TRUE (first.next());
    EXPECT_EQ (first.getItem().colour, juce::Colours::orange);
    EXPECT_TRUE (first.getItem().isEnabled);
    EXPECT_FALSE (first.getItem().isTicked);

    // Every note shows its MIDI number beside its name.
    for (juce::PopupMenu::MenuItemIterator note (engine.keyMenu); note.next();)
    {
        if (note.getItem().itemID >= 2)
        {
            EXPECT_EQ (note.getItem().shortcutKeyDescription, juce::String (note.getItem().itemID + 34)) << note.getItem().text;
        }
    }

    // The catalogue menus keep their ids and texts, grouped in sub-menus;
    // the kit menu's own items (the user's kits, "Save as my kit…") follow
    // with ids from 2000.
    auto kitItems = entriesOf (engine.kitMenu);
    EXPECT_TRUE (std::any_of (kitItems.begin(), kitItems.end(),
                              [] (const auto& item) { return item.first == Catalogue::saveKitMenuId; }));
    kitItems.erase (std::remove_if (kitItems.begin(), kitItems.end(),
                                    [] (const auto& item) { return item.first >= Catalogue::saveKitMenuId; }),
                    kitItems.end());
    ASSERT_EQ (kitItems.size(), 24u);
    EXPECT_EQ (kitItems.front(), std::make_pair (1, juce::String ("Samba 1")));
    EXPECT_EQ (kitItems[18], std::make_pair (19, juce::String ("Salsa")));
    EXPECT_EQ (kitItems.back(), std::make_pair (24, juce::String ("Misc 5")));

    auto loopItems = entriesOf (engine.loopMenu);

    // After the catalogue, the user's own grooves (none here) and the way to
    // their folder.
    ASSERT_GE (loopItems.size(), 3u);
    EXPECT_EQ (loopItems.front(), std::make_pair (-1, juce::String ("No groove files yet")));
    EXPECT_EQ (loopItems.end()[-2], std::make_pair (MultiOutSynth::openGrooveFolderMenuId, juce::String ("Open my grooves folder")));
    EXPECT_EQ (loopItems.back(), std::make_pair (MultiOutSynth::copyLoopSetMenuId, juce::String ("Copy this loop set to my grooves")));
    loopItems = { loopItems.begin() + 1, loopItems.end() - 2 };

    ASSERT_EQ (loopItems.size(), 36u);
    EXPECT_EQ (loopItems.front(), std::make_pair (25, juce::String ("Samba Lento")));
    EXPECT_EQ (loopItems[11], std::make_pair (36, juce::String ("Muz 103")));
    EXPECT_EQ (loopItems.back(), std::make_pair (60, juce::String ("Sao Bento P")));
}

TEST (Engine, CatalogueMenusGroupTheEntriesByStyleAndTickTheLoadedOne)
{
    MultiOutSynth engine;
    engine.applyLoopMenuChoice (37);   // Maracatu 120
    engine.rebuildMenus();

    // Top level: families in their order, each a sub-menu; the one holding
    // the loaded entry ticked.
    std::vector<juce::String> families;
    juce::String tickedFamily;

    for (juce::PopupMenu::MenuItemIterator it (engine.loopMenu); it.next();)
    {
        if (it.getItem().isSeparator)
            continue;

        ASSERT_NE (it.getItem().subMenu, nullptr) << it.getItem().text;
        families.push_back (it.getItem().text);

        if (it.getItem().isTicked)
            tickedFamily = it.getItem().text;
    }

    const std::vector<juce::String> expected { "Samba", "Samba-reggae and blocos afro", "Afro-Brazilian and ijexa", "Maracatu",
                                               "Baiao and forro", "Bossa nova", "Capoeira", "Cuban", "My grooves" };
    EXPECT_EQ (families, expected);
    EXPECT_EQ (tickedFamily, "Maracatu");

    std::vector<int> ticked;

    for (juce::PopupMenu::MenuItemIterator it (engine.loopMenu, true); it.next();)
        if (it.getItem().isTicked && it.getItem().subMenu == nullptr)
            ticked.push_back (it.getItem().itemID);

    EXPECT_EQ (ticked, std::vector<int> { 37 });

    // Each entry sits under its style's family.
    const std::pair<int, const char*> placed[] = { { 29, "Samba" }, { 30, "Samba" }, { 33, "Samba-reggae and blocos afro" },
                                                   { 46, "Afro-Brazilian and ijexa" }, { 44, "Baiao and forro" },
                                                   { 59, "Capoeira" }, { 55, "Cuban" } };

    for (auto& [id, family] : placed)
        EXPECT_EQ (Catalogue::styleFamilyOf (Catalogue::describe (id).style), family) << id;

    EXPECT_EQ (Catalogue::styleFamilyOf ("Misc"), "Other");
}

TEST (Engine, PrepareToPlaySizesTheScratchBuffersAndFlushesTheShifter)
{
    MultiOutSynth engine;

    engine.prepareToPlay (44100.0, 256);
    EXPECT_EQ (engine.trackBuffer.getNumChannels(), 2);
    EXPECT_EQ (engine.trackBuffer.getNumSamples(), 256);
    EXPECT_GE (engine.stretchBuffer.size(), (int) (2 * 256 * PitchCorrector::highestRatio)) << "what a block at the slowest ratio reads, both channels";
    EXPECT_EQ (engine.loopLength.load(), 205535);

    std::vector<float> frames (2 * 1000, 0.25f);
    engine.soundTouch->putSamples (frames.data(), 1000);

    engine.prepareToPlay (48000.0, 1024);
    EXPECT_EQ (engine.trackBuffer.getNumChannels(), 2);
    EXPECT_EQ (engine.trackBuffer.getNumSamples(), 1024);
    EXPECT_GE (engine.stretchBuffer.size(), (int) (2 * 1024 * PitchCorrector::highestRatio));
    EXPECT_EQ (engine.soundTouch->numUnprocessedSamples(), 0u) << "input still waiting inside the shifter";
    EXPECT_DOUBLE_EQ (engine.sampleRate.load(), 48000.0);
    EXPECT_DOUBLE_EQ (engine.sampleRateRatio.load(), 48000.0 / 44100.0);
    EXPECT_EQ (engine.loopLength.load(), 223711);

    for (auto& synth : engine.synths)
        EXPECT_DOUBLE_EQ (synth.getSampleRate(), 48000.0);
}

namespace
{
    std::vector<float> impulseResponseOf (juce::Reverb& reverb)
    {
        juce::Reverb::Parameters p;
        p.roomSize = 0.8f;
        p.damping = 1.0f;
        p.dryLevel = 0.0f;
        reverb.setParameters (p);

        std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
        left[0] = right[0] = 1.0f;

        // The first block lets the smoothed gains settle.
        std::vector<float> warmL (4096, 0.0f), warmR (4096, 0.0f);
        reverb.processStereo (warmL.data(), warmR.data(), (int) warmL.size());
        reverb.reset();
        reverb.processStereo (left.data(), right.data(), (int) left.size());
        return left;
    }
}

TEST (Engine, OnlyTheFirstReverbFollowsTheDeviceRate)
{
    MultiOutSynth engine;
    engine.prepareToPlay (48000.0, 512);

    juce::Reverb tunedTo48k, tunedTo44k;
    tunedTo48k.setSampleRate (48000.0);

    const auto reference48 = impulseResponseOf (tunedTo48k);
    const auto reference44 = impulseResponseOf (tunedTo44k);
    ASSERT_NE (reference48, reference44) << "the two tunings must be distinguishable";

    EXPECT_EQ (impulseResponseOf (engine.reverbs[0]), reference48);

    for (size_t i = 1; i < engine.reverbs.size(); ++i)
        EXPECT_EQ (impulseResponseOf (engine.reverbs[i]), reference44) << "reverb " << i;
}

TEST (Engine, CreatesItsPanelAtTheFixedSize)
{
    MultiOutSynth engine;
    std::unique_ptr<juce::AudioProcessorEditor> editor (engine.createEditor());

    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 997);
    EXPECT_EQ (editor->getHeight(), 159);
}

TEST (Engine, FactoryBuildsAFreshEngine)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<MultiOutSynth*> (processor.get()), nullptr);
}

// Plug-in hosts build, save, restore and destroy the engine on a thread of
// their own while JUCE's message thread runs its timers and repaints beside
// it. JUCE reports every component or timer touched that way without the
// message-manager lock, which is how a half-destroyed timer gets called.
TEST (Engine, AHostThreadCanBuildRestoreAndDestroyItWhileTheMessageThreadRuns)
{
    std::atomic<bool> finished { false };
    juce::MemoryBlock saved, savedAgain;

    testing::internal::CaptureStderr();

    std::thread host ([&]
    {
        for (int round = 0; round < 3; ++round)
        {
            MultiOutSynth first;
            first.valueTreeState.getParameter ("vol1")->setValueNotifyingHost (0.25f);
            first.getStateInformation (saved);

            MultiOutSynth second;
            second.setStateInformation (saved.getData(), (int) saved.getSize());
            second.getStateInformation (savedAgain);
        }

        finished = true;
    });

    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    host.join();
    const auto output = testing::internal::GetCapturedStderr();

    EXPECT_EQ (output.find ("JUCE Assertion failure"), std::string::npos) << output;
    EXPECT_GT (saved.getSize(), 8u);
    EXPECT_EQ (saved, savedAgain);
}
