// The user's groove files in the engine: listed in the loop menu, loaded as a
// loop set, saved with the session as text, and a bad file never hurts.

#include "engine/MultiOutSynth.h"
#include "engine/LoopSetRenderer.h"
#include "state/UserFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
    const char* const goodGroove =
        "ritmolux-groove 1\n"
        "name \"Bloco Test\"\n"
        "style SambaReg\n"
        "tempo 100\n"
        "bars 1\n"
        "feel samba-reggae\n"
        "one-shot Apito1\n"
        "part Fundo\n"
        "player Surdo level 0 X.......X.......\n"
        "part Caixa\n"
        "player Caixa level -6 X.gX.gX.g.X.gX.g\n";

    /** An engine whose data folder is a fresh temporary one. */
    struct UserGrooveFixture : ::testing::Test
    {
        UserGrooveFixture()
        {
            UserFolders::grooveFolder().createDirectory();
            engine.prepareToPlay (44100.0, 512);
            engine.showGrooveProblem = [this] (const juce::String& problem) { problems.add (problem); };
        }

        void writeGroove (const juce::String& fileName, const juce::String& text)
        {
            ASSERT_TRUE (UserFolders::grooveFolder().getChildFile (fileName).replaceWithText (text));
        }

        /** The "My grooves" items of the loop menu, id and text. */
        std::vector<std::pair<int, juce::String>> myGrooves()
        {
            engine.userGrooves.rescan (UserFolders::grooveFolder());
            engine.rebuildMenus();
            std::vector<std::pair<int, juce::String>> items;

            for (juce::PopupMenu::MenuItemIterator it (engine.loopMenu); it.next();)
                if (it.getItem().text == "My grooves" && it.getItem().subMenu != nullptr)
                    for (juce::PopupMenu::MenuItemIterator mine (*it.getItem().subMenu); mine.next();)
                        if (mine.getItem().itemID != 0)
                            items.emplace_back (mine.getItem().itemID, mine.getItem().text);

            return items;
        }

        ~UserGrooveFixture() override { folder.deleteRecursively(); }

        // Unique across the test processes that run side by side.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("ritmolux-data-" + juce::Uuid().toString());
        UserFolders::ScopedDataFolder useFolder { folder };
        MultiOutSynth engine;
        juce::StringArray problems;
    };
}

TEST_F (UserGrooveFixture, ListsTheFolderUnderItsOwnHeadingAndLoadsAGrooveLikeABuiltInSet)
{
    writeGroove ("b-bloco.groove", goodGroove);
    writeGroove ("a-notes.txt", "not a groove file");

    const auto items = myGrooves();
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0], std::make_pair (MultiOutSynth::firstUserGrooveMenuId, juce::String ("Bloco Test")));
    EXPECT_EQ (items[1].first, MultiOutSynth::copyLoopSetMenuId);
    EXPECT_EQ (items[2].first, MultiOutSynth::openGrooveFolderMenuId);

    engine.applyLoopMenuChoice (items[0].first);

    EXPECT_EQ (engine.kitNumber.load(), Catalogue::userGrooveEntry);
    ASSERT_NE (engine.loadedGroove, nullptr);
    EXPECT_EQ (engine.loadedGroove->name, "Bloco Test");
    EXPECT_EQ (engine.kitNameLabel.getText(), "Bloco Test");
    EXPECT_EQ (engine.kitIdLabel.getText(), "My groove");
    EXPECT_EQ (engine.loopBars.load(), 1);
    EXPECT_EQ (engine.instrumentNames[1], "Fundo");
    EXPECT_EQ (engine.instrumentNames[2], "Caixa");
    EXPECT_EQ (engine.instrumentNames[7], "Apito1");
    EXPECT_DOUBLE_EQ (engine.nativeBpm.load(), 100.0);

    // The loop is the score's cycle: one bar at 100 BPM.
    EXPECT_EQ (engine.loopSourceBytes.load(), LoopSetRenderer::cycleFrames (*engine.loadedGroove) * 4);
    EXPECT_EQ (engine.loopSourceBytes.load(), juce::roundToInt (4 * 60.0 / 100.0 * 44100.0) * 4);

    // The engine plays its own copy: the file may go.
    UserFolders::grooveFolder().getChildFile ("b-bloco.groove").deleteFile();
    engine.userGrooves.rescan (UserFolders::grooveFolder());
    engine.renderLoopSetAtFeel (50.0f);
    EXPECT_EQ (engine.loadedGroove->name, "Bloco Test");

    // And the menu ticks it while it plays.
    writeGroove ("b-bloco.groove", goodGroove);
    myGrooves();
    bool ticked = false;

    for (juce::PopupMenu::MenuItemIterator it (engine.loopMenu, true); it.next();)
        ticked = ticked || (it.getItem().text == "Bloco Test" && it.getItem().isTicked);

    EXPECT_TRUE (ticked);
}

TEST_F (UserGrooveFixture, ABadFileIsListedAndSaysWhereItIsWrongWhileEverythingElseGoesOn)
{
    writeGroove ("bad.groove", juce::String (goodGroove).replace ("player Surdo ", "player Surdoo "));
    writeGroove ("good.groove", goodGroove);

    const auto before = engine.kitNumber.load();
    const auto items = myGrooves();
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].second, "bad (does not read)");

    engine.applyLoopMenuChoice (items[0].first);

    ASSERT_EQ (problems.size(), 1);
    EXPECT_EQ (problems[0], "bad.groove:9:8: unknown instrument \"Surdoo\" (the user's guide lists the instruments)");
    EXPECT_EQ (engine.kitNumber.load(), before);

    // The good one beside it still loads, and so do the built-in sets.
    engine.applyLoopMenuChoice (items[1].first);
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::userGrooveEntry);
    engine.applyLoopMenuChoice (Catalogue::firstLoopMenuId);
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::entryForMenuId (Catalogue::firstLoopMenuId));
}

TEST_F (UserGrooveFixture, ASessionCarriesTheGroovesTextAndPlaysItWithoutTheFile)
{
    writeGroove ("bloco.groove", goodGroove);
    engine.applyLoopMenuChoice (myGrooves()[0].first);
    const auto renderedMix = engine.renderedTracks[0];

    juce::MemoryBlock state;
    engine.getStateInformation (state);
    UserFolders::grooveFolder().deleteRecursively();

    MultiOutSynth other;
    other.prepareToPlay (44100.0, 512);
    other.setStateInformation (state.getData(), (int) state.getSize());
    other.finishPendingLoad();

    EXPECT_EQ (other.kitNumber.load(), Catalogue::userGrooveEntry);
    ASSERT_NE (other.getUserGroove(), nullptr);
    EXPECT_EQ (other.kitNameLabel.getText(), "Bloco Test");
    EXPECT_TRUE (other.renderedTracks[0] == renderedMix) << "the same variation, the same audio";

    // Back on a built-in set, the session stops carrying the groove.
    other.applyLoopMenuChoice (Catalogue::firstLoopMenuId);
    juce::MemoryBlock builtIn;
    other.getStateInformation (builtIn);
    EXPECT_FALSE (juce::String::createStringFromData (builtIn.getData(), (int) builtIn.getSize()).contains ("ritmolux-groove"));
}

TEST_F (UserGrooveFixture, ASessionWithAGrooveTextThatDoesNotReadKeepsWhatIsLoaded)
{
    writeGroove ("bloco.groove", goodGroove);
    engine.applyLoopMenuChoice (myGrooves()[0].first);

    juce::MemoryBlock state;
    engine.getStateInformation (state);
    auto xml = engine.getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("groove", xml->getStringAttribute ("groove").replace ("tempo 100", "tempo 999"));
    juce::MemoryBlock broken;
    juce::AudioProcessor::copyXmlToBinary (*xml, broken);

    MultiOutSynth other;
    other.prepareToPlay (44100.0, 512);
    const auto entry = other.kitNumber.load();
    const auto* loaded = other.loadedGroove;
    other.setStateInformation (broken.getData(), (int) broken.getSize());
    other.finishPendingLoad();

    EXPECT_EQ (other.kitNumber.load(), entry);
    EXPECT_EQ (other.getUserGroove(), nullptr);
    EXPECT_EQ (other.loadedGroove, loaded);
}

TEST_F (UserGrooveFixture, ABuiltInSetCopiedToMyGroovesPlaysExactlyAsItDoes)
{
    engine.applyLoopMenuChoice (26);   // Samba PA, four bars
    const auto builtIn = engine.renderedTracks;

    engine.applyLoopMenuChoice (MultiOutSynth::copyLoopSetMenuId);
    engine.applyLoopMenuChoice (MultiOutSynth::copyLoopSetMenuId);   // a second copy beside the first
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    const auto items = myGrooves();
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].second, "Samba PA");
    EXPECT_EQ (items[1].second, "Samba PA");
    EXPECT_TRUE (UserFolders::grooveFolder().getChildFile ("Samba PA.groove").existsAsFile());

    engine.applyLoopMenuChoice (items[0].first);
    ASSERT_EQ (engine.kitNumber.load(), Catalogue::userGrooveEntry);

    for (int t = 0; t < 7; ++t)
        EXPECT_TRUE (engine.renderedTracks[(size_t) t] == builtIn[(size_t) t]) << "track " << t + 1;

    // A kit has no score to copy.
    engine.getDkits();
    EXPECT_EQ (engine.copyLoopSetToMyGrooves(), juce::File());
}

#if JUCE_LINUX || JUCE_BSD
TEST (UserFolders, FollowTheXdgDataHomeWhenItIsAnAbsolutePath)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const bool wasSet = std::getenv ("XDG_DATA_HOME") != nullptr;

    struct Case { const char* value; juce::File folder; };
    const Case cases[] = {
        { "/srv/data", juce::File ("/srv/data/ritmolux") },
        { "relative/data", home.getChildFile (".local/share/ritmolux") },
        { "", home.getChildFile (".local/share/ritmolux") },
    };

    for (const auto& c : cases)
    {
        setenv ("XDG_DATA_HOME", c.value, 1);
        EXPECT_EQ (UserFolders::dataFolder(), c.folder) << c.value;
        EXPECT_EQ (UserFolders::grooveFolder(), c.folder.getChildFile ("grooves")) << c.value;
    }

    if (wasSet)
        setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
    else
        unsetenv ("XDG_DATA_HOME");
}
#endif

TEST_F (UserGrooveFixture, AFileChangedSinceTheLastReadingIsReadAgain)
{
    writeGroove ("bloco.groove", goodGroove);
    ASSERT_EQ (myGrooves()[0].second, "Bloco Test");

    const auto file = UserFolders::grooveFolder().getChildFile ("bloco.groove");
    const auto wasModified = file.getLastModificationTime();
    writeGroove ("bloco.groove", juce::String (goodGroove).replace ("Bloco Test", "Bloco Novo"));
    file.setLastModificationTime (wasModified + juce::RelativeTime::seconds (2));

    EXPECT_EQ (myGrooves()[0].second, "Bloco Novo");

    file.deleteFile();
    EXPECT_EQ (myGrooves()[0], std::make_pair (-1, juce::String ("No groove files yet")));
}

TEST_F (UserGrooveFixture, AFolderOfMoreFilesThanTheMenuListsSaysHowManyAreLeftOut)
{
    for (int i = 0; i < UserGrooves::maxFiles + 2; ++i)
        writeGroove ("g" + juce::String (i).paddedLeft ('0', 4) + ".groove", goodGroove);

    const auto items = myGrooves();
    const auto listed = std::count_if (items.begin(), items.end(), [] (const auto& item)
                                       { return item.first >= MultiOutSynth::firstUserGrooveMenuId && item.first < MultiOutSynth::copyLoopSetMenuId; });

    EXPECT_EQ (listed, UserGrooves::maxFiles);
    EXPECT_TRUE (std::any_of (items.begin(), items.end(), [] (const auto& item)
                              { return item.second == "(2 more files left out: 500 are listed)"; }));
}
