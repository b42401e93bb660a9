// Kits of one's own: any one-shot on any track of a kit (the track-sound
// menu), and the user's named kits (their files, the kit menu's "My kits").

#include <gtest/gtest.h>

#include "engine/CatalogueContent.h"
#include "engine/MultiOutSynth.h"
#include "state/UserFolders.h"
#include "state/UserKits.h"

#include <BinaryData.h>

#include <map>
#include <set>

namespace
{
    /** The leaves of a menu and its sub-menus: id, text, enabled, ticked. */
    struct Leaf
    {
        int id;
        juce::String text;
        bool enabled, ticked;
    };

    std::vector<Leaf> leavesOf (const juce::PopupMenu& menu)
    {
        std::vector<Leaf> leaves;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu == nullptr && ! item.isSeparator && ! item.isSectionHeader)
                leaves.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
        }

        return leaves;
    }

    int menuIdOfSound (const juce::String& id)
    {
        const auto& all = Catalogue::oneShots();

        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].id == id)
                return MultiOutSynth::trackSoundMenuIdBase + (int) i;

        ADD_FAILURE() << "no one-shot " << id;
        return 0;
    }

    std::array<juce::String, 8> kitInstruments (int menuId)
    {
        std::array<juce::String, 8> names;
        const auto* kit = Catalogue::findKit (menuId);

        for (size_t i = 0; i < names.size(); ++i)
            names[i] = kit->instruments[i];

        return names;
    }

    UserKits::Kit aKit (const juce::String& name)
    {
        return { name, "Samba", { "Surdo3", "Surdo3M", "Caixa", "Tamb", "Agogo1", "Choc", "Triang", "Berim1" } };
    }

    /** A data folder of the test's own, gone afterwards. */
    struct ScratchDataFolder
    {
        ScratchDataFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ritmolux-kits-" + juce::Uuid().toString()))
        {
        }

        ~ScratchDataFolder() { folder.deleteRecursively(); }

        juce::File folder;
        UserFolders::ScopedDataFolder scoped { folder };
    };

    class TrackSounds : public ::testing::Test
    {
    protected:
        TrackSounds()
        {
            engine.prepareToPlay (44100.0, 512);
            engine.getDkits();
        }

        ScratchDataFolder data;
        MultiOutSynth engine;
    };
}

//==============================================================================
TEST (TrackSoundFamilies, HoldEveryInstrumentExactlyOnceUnderANameOfItsOwn)
{
    std::multiset<juce::String> listed, table;
    std::set<juce::String> menuNames;
    std::map<int, int> perFamily;

    for (const auto& shot : Catalogue::oneShots())
    {
        listed.insert (shot.id);
        EXPECT_TRUE (menuNames.insert (shot.menuName).second) << "two sounds called " << shot.menuName;
        EXPECT_TRUE (juce::isPositiveAndBelow (shot.family, Catalogue::soundFamilies().size())) << shot.id;
        EXPECT_TRUE (shot.menuName.isNotEmpty()) << shot.id;
        ++perFamily[shot.family];
    }

    for (int i = 0; i < Catalogue::getNumInstruments(); ++i)
        table.insert (Catalogue::instrumentName (i));

    EXPECT_EQ (listed, table);
    EXPECT_EQ ((int) perFamily.size(), Catalogue::soundFamilies().size()) << "a family without a sound";

    // The menu a track opens offers each of them once, under its family.
    MultiOutSynth engine;
    engine.getDkits();
    const auto menu = engine.createTrackSoundMenu (0);
    std::multiset<juce::String> offered;

    for (const auto& leaf : leavesOf (menu))
        if (leaf.id != Catalogue::saveKitMenuId)
            offered.insert (Catalogue::oneShots().at ((size_t) (leaf.id - MultiOutSynth::trackSoundMenuIdBase)).id);

    EXPECT_EQ (offered, table);
}

TEST_F (TrackSounds, TheMenuTicksTheSoundPlayingAndItsFamilyAndOffersToSave)
{
    const auto menu = engine.createTrackSoundMenu (3);   // PanL in the first kit

    juce::StringArray header, tickedFamilies;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isSectionHeader)
            header.add (it.getItem().text);

        if (it.getItem().subMenu != nullptr && it.getItem().isTicked)
            tickedFamilies.add (it.getItem().text);
    }

    EXPECT_EQ (header, juce::StringArray ("Track 4: Pandeiro, low thumb"));
    EXPECT_EQ (tickedFamilies, juce::StringArray ("Tamborins, pandeiros and frame drums"));

    std::vector<int> ticked;
    bool offersToSave = false;

    for (const auto& leaf : leavesOf (menu))
    {
        if (leaf.ticked)
            ticked.push_back (leaf.id);

        offersToSave = offersToSave || (leaf.id == Catalogue::saveKitMenuId && leaf.enabled);
    }

    EXPECT_EQ (ticked, std::vector<int> { menuIdOfSound ("PanL") });
    EXPECT_TRUE (offersToSave);
    EXPECT_TRUE (engine.createTrackSoundMenu (8).getNumItems() == 0) << "no track 9";
}

TEST_F (TrackSounds, ChoosingASoundReloadsThatTrackOnlyWhileTheOthersPlayOn)
{
    // Track 1 rings while track 3 changes.
    engine.keyboardState.noteOn (1, engine.noteSetting[0], 1.0f);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    engine.processBlock (audio, midi);

    const auto before = engine.sounds;
    engine.applyTrackSoundChoice (2, menuIdOfSound ("Agogo1"));

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (engine.sounds[i] == before[i], i != 2) << "track " << i + 1;

    EXPECT_EQ (engine.instrumentNames[2], "Agogo1");
    EXPECT_EQ (engine.sampleData[2], BinaryData::resource_Images_agogo1_wav);
    EXPECT_EQ (engine.trackButtons[2].getButtonText(), "Agogo1");
    EXPECT_EQ (engine.chosenSounds[2], "Agogo1");
    EXPECT_TRUE (engine.synths[2].getSound (0)->appliesToNote (engine.noteSetting[2]));

    engine.processBlock (audio, midi);
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.0f) << "track 1 stopped";
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::kitEntry);

    // Going back to the kit's own sound is no choice to keep.
    engine.applyTrackSoundChoice (2, menuIdOfSound ("Tamb"));
    EXPECT_EQ (engine.instrumentNames[2], "Tamb");
    EXPECT_EQ (engine.chosenSounds[2], juce::String());

    // Dismissed, or an id that is no sound: nothing changes.
    for (const auto id : { 0, -1, Catalogue::saveKitMenuId, MultiOutSynth::trackSoundMenuIdBase + Catalogue::getNumInstruments() })
    {
        const auto sounds = engine.sounds;
        engine.applyTrackSoundChoice (2, id);
        EXPECT_EQ (engine.sounds, sounds) << id;
    }

    EXPECT_FALSE (engine.setTrackSound (2, "NoSuchDrum"));
    EXPECT_EQ (engine.instrumentNames[2], "Tamb");
}

TEST_F (TrackSounds, ALoopSetOffersNoSoundsAndSaysWhy)
{
    engine.getDloops();
    const auto leaves = leavesOf (engine.createTrackSoundMenu (2));

    ASSERT_EQ (leaves.size(), 1u);
    EXPECT_FALSE (leaves[0].enabled);
    EXPECT_TRUE (leaves[0].text.contains ("loop set")) << leaves[0].text;

    const auto names = engine.instrumentNames;
    EXPECT_FALSE (engine.setTrackSound (2, "Agogo1"));
    EXPECT_EQ (engine.instrumentNames, names);
    EXPECT_TRUE (engine.saveUserKit ("Loops").failed());
    EXPECT_FALSE (UserFolders::kitFolder().exists());
}

TEST_F (TrackSounds, ChosenSoundsStayWithTheirKitAndAKitFromTheMenuComesAsItIs)
{
    engine.setTrackSound (0, "Alfaia");

    // Reloaded (a restored state, the arrow at the first kit) it keeps them.
    engine.kitsDown();
    EXPECT_EQ (engine.instrumentNames[0], "Alfaia");

    engine.applyKitMenuChoice (2);
    EXPECT_EQ (engine.instrumentNames, kitInstruments (2));
    engine.applyKitMenuChoice (1);
    EXPECT_EQ (engine.instrumentNames, kitInstruments (1));
    EXPECT_EQ (engine.chosenSounds, (std::array<juce::String, 8> {}));
}

//==============================================================================
TEST (UserKitFiles, AKitWrittenReadsBackTheSameAndTheSameNameReplacesIt)
{
    ScratchDataFolder data;
    const auto folder = UserFolders::kitFolder();
    auto kit = aKit ("Bloco da esquina");

    ASSERT_TRUE (UserKits::writeFile (kit, folder).wasOk());
    const auto file = UserKits::fileFor (kit.name, folder);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("Ritmolux kit 1\n"));

    auto listing = UserKits::readFolder (folder);
    ASSERT_EQ (listing.kits.size(), 1u);
    EXPECT_EQ (listing.kits[0], kit);
    EXPECT_TRUE (listing.problems.isEmpty());

    kit.instruments[7] = "Apito2";
    ASSERT_TRUE (UserKits::writeFile (kit, folder).wasOk());
    listing = UserKits::readFolder (folder);
    ASSERT_EQ (listing.kits.size(), 1u);
    EXPECT_EQ (listing.kits[0], kit);

    // Comments, blank lines, any order, CRLF, spaces around the values; a
    // missing style reads as "Misc".
    const auto reading = UserKits::fromText ("Ritmolux kit 1\r\n# mine\r\n\r\ntrack8: Berim1\r\n  name :  Roda  \r\nstyle:\r\n"
                                             "track1: Surdo3\ntrack2: Surdo3M\ntrack3: Caixa\ntrack4: Tamb\n"
                                             "track5: Agogo1\ntrack6: Choc\ntrack7: Triang\n");
    ASSERT_TRUE (reading.kit.has_value()) << reading.problem;
    EXPECT_EQ (reading.kit->name, "Roda");
    EXPECT_EQ (reading.kit->style, "Misc");
    EXPECT_EQ (reading.kit->instruments, aKit ("Roda").instruments);

    // What could not be read back is not written.
    for (const auto& bad : { aKit (""), aKit (juce::String::repeatedString ("x", UserKits::maxNameLength + 1)),
                             aKit ("Tab\there"), [] { auto k = aKit ("Odd"); k.instruments[4] = "agogo1"; return k; }() })
    {
        const auto empty = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ritmolux-nokit-" + juce::Uuid().toString());
        EXPECT_TRUE (UserKits::writeFile (bad, empty).failed()) << bad.name;
        EXPECT_FALSE (empty.exists());
    }
}

TEST (UserKitFiles, BadFilesAreSkippedWithAMessageAndTheGoodOnesListed)
{
    ScratchDataFolder data;
    const auto folder = UserFolders::kitFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (UserKits::writeFile (aKit ("Good"), folder).wasOk());

    const auto good = UserKits::toText (aKit ("Bad"));
    const auto replaced = [&good] (const char* from, const char* to) { return good.replace (from, to); };

    struct Case
    {
        const char* file;
        juce::MemoryBlock bytes;
        const char* problem;
    };

    const auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    juce::MemoryBlock zeroByte (text (good));
    zeroByte[20] = 0;
    juce::MemoryBlock notUtf8 (text (good));
    notUtf8[20] = (char) 0xff;

    const Case cases[] = {
        { "blank",         text ("\n\n"),                                              "not a kit file" },
        { "other text",    text ("Hello\nname: x\n"),                                  "not a kit file" },
        { "later version", text (replaced ("kit 1", "kit 2")),                         "later version" },
        { "no version",    text (replaced ("kit 1", "kit one")),                       "not a kit file" },
        { "no track",      text (replaced ("track5: Agogo1\n", "")),                   "no track5" },
        { "no name",       text (replaced ("name: Bad\n", "")),                        "no name" },
        { "empty name",    text (replaced ("name: Bad", "name:")),                     "name" },
        { "unknown sound", text (replaced ("Agogo1", "Agogo9")),                       "track5 names no sound" },
        { "twice",         text (good + "track2: Caixa\n"),                            "track2 is given twice" },
        { "unknown key",   text (good + "track9: Caixa\n"),                            "unknown key" },
        { "no colon",      text (good + "Caixa\n"),                                    "not \"key: value\"" },
        { "too large",     text (good + juce::String::repeatedString ("#", UserKits::maxFileBytes)), "too large" },
        { "zero byte",     zeroByte,                                                   "not a kit file" },
        { "not utf-8",     notUtf8,                                                    "not a kit file" },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (folder.getChildFile (juce::String (c.file) + UserKits::extension).replaceWithData (c.bytes.getData(), c.bytes.getSize()));

    // A byte order mark is no fault.
    ASSERT_TRUE (folder.getChildFile (juce::String ("With mark") + UserKits::extension).replaceWithText (UserKits::toText (aKit ("Marked")), false, true));

    // Not a kit file by its name: not even looked at.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("Ritmolux kit 1"));

    const auto listing = UserKits::readFolder (folder);
    ASSERT_EQ (listing.kits.size(), 2u);
    EXPECT_EQ (listing.kits[0], aKit ("Good"));
    EXPECT_EQ (listing.kits[1], aKit ("Marked"));
    EXPECT_EQ (listing.problems.size(), (int) std::size (cases)) << listing.problems.joinIntoString ("\n");

    for (const auto& c : cases)
    {
        const auto line = juce::String (c.file) + UserKits::extension + ": ";
        const auto found = std::find_if (listing.problems.begin(), listing.problems.end(),
                                         [&line] (const juce::String& p) { return p.startsWith (line); });
        ASSERT_NE (found, listing.problems.end()) << c.file;
        EXPECT_TRUE (found->contains (c.problem)) << *found;
    }
}

//==============================================================================
TEST (UserKitMenu, ListsTheUsersKitsAndChoosingOneLoadsItLikeABuiltInKit)
{
    ScratchDataFolder data;
    const auto folder = UserFolders::kitFolder();
    auto second = aKit ("Zabumbada");
    second.style = "Forro";
    second.instruments[0] = "Bacalh";
    ASSERT_TRUE (UserKits::writeFile (aKit ("Arrastao"), folder).wasOk());
    ASSERT_TRUE (UserKits::writeFile (second, folder).wasOk());
    ASSERT_TRUE (folder.getChildFile (juce::String ("Broken") + UserKits::extension).replaceWithText ("nonsense"));

    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    engine.rebuildMenus();

    // Under their heading, after the catalogue's kits, with the file that
    // was skipped said and "Save as my kit…" last.
    std::vector<std::pair<int, juce::String>> mine;
    bool underHeading = false;

    for (juce::PopupMenu::MenuItemIterator it (engine.kitMenu); it.next();)
    {
        const auto& item = it.getItem();
        underHeading = underHeading || (item.isSectionHeader && item.text == "My kits");

        if (underHeading && ! item.isSectionHeader && ! item.isSeparator)
            mine.emplace_back (item.isEnabled ? item.itemID : -1, item.text);
    }

    ASSERT_EQ (mine.size(), 4u);
    EXPECT_EQ (mine[0], std::make_pair (Catalogue::firstUserKitMenuId, juce::String ("Arrastao")));
    EXPECT_EQ (mine[1], std::make_pair (Catalogue::firstUserKitMenuId + 1, juce::String ("Zabumbada")));
    EXPECT_EQ (mine[2].first, -1);
    EXPECT_TRUE (mine[2].second.startsWith ("Skipped: Broken")) << mine[2].second;
    EXPECT_EQ (mine[3].first, -1) << "a loop set is loaded: nothing to save";

    engine.applyKitMenuChoice (Catalogue::firstUserKitMenuId + 1);
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::userKitEntry);
    EXPECT_TRUE (Catalogue::playsAsKit (engine.kitNumber.load()));
    EXPECT_EQ (engine.instrumentNames, second.instruments);
    EXPECT_EQ (engine.sampleData[0], BinaryData::resource_Images_bacalh_wav);
    EXPECT_EQ (engine.trackButtons[0].getButtonText(), "Bacalh");
    EXPECT_EQ (engine.kitNameLabel.getText(), "Zabumbada");
    EXPECT_EQ (engine.styleLabel.getText(), "Forro");
    EXPECT_EQ (engine.kitIdLabel.getText(), "My kit");
    EXPECT_EQ (engine.loopBars.load(), 0);

    // Ticked when the menu opens again; its sounds can be changed like any kit's.
    engine.rebuildMenus();
    std::vector<int> ticked;

    for (const auto& leaf : leavesOf (engine.kitMenu))
        if (leaf.ticked)
            ticked.push_back (leaf.id);

    EXPECT_EQ (ticked, std::vector<int> { Catalogue::firstUserKitMenuId + 1 });
    EXPECT_TRUE (engine.setTrackSound (1, "Alfaia"));

    // A kit file that went away while the menu was closed is not offered.
    ASSERT_TRUE (UserKits::fileFor ("Arrastao", folder).deleteFile());
    engine.rebuildMenus();
    EXPECT_EQ (engine.userKits.size(), 1u);
}

TEST_F (TrackSounds, SavingMakesTheKitPlayingTheUsersOwnWithoutInterruptingIt)
{
    engine.applyKitMenuChoice (3);
    engine.setTrackSound (7, "Cuica2");
    const auto names = engine.instrumentNames;
    const auto sounds = engine.sounds;

    ASSERT_TRUE (engine.saveUserKit ("  Minha bateria ").wasOk());

    EXPECT_EQ (engine.kitNumber.load(), Catalogue::userKitEntry);
    EXPECT_EQ (engine.instrumentNames, names);
    EXPECT_EQ (engine.sounds, sounds) << "saving reloads nothing";
    EXPECT_EQ (engine.kitNameLabel.getText(), "Minha bateria");
    EXPECT_EQ (engine.styleLabel.getText(), Catalogue::describe (3).style);
    EXPECT_EQ (engine.chosenSounds, (std::array<juce::String, 8> {})) << "the kit's own sounds now";

    const auto reading = UserKits::readFile (UserKits::fileFor ("Minha bateria", UserFolders::kitFolder()));
    ASSERT_TRUE (reading.kit.has_value()) << reading.problem;
    EXPECT_EQ (reading.kit->instruments, names);
    ASSERT_EQ (engine.userKits.size(), 1u);
    EXPECT_EQ (engine.userKits[0], engine.userKit);

    EXPECT_TRUE (engine.saveUserKit ("   ").failed());
    EXPECT_EQ (engine.kitNameLabel.getText(), "Minha bateria");
}
