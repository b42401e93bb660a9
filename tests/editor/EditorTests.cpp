// The editor, driven headless over a real engine the way a user drives it:
// buttons are clicked through JUCE's own click path (Button::triggerClick and
// the message loop), sliders are moved, and the test looks at what is on the
// panel and what the engine's flags and parameters became.
//
// The key buttons and the two menu buttons open modal menus, which cannot run
// without a window: for those the tests apply the menu's choice through the
// engine and then run the editor's own post-menu steps.

#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "AudioTestSupport.h"
#include "engine/CatalogueContent.h"
#include "state/UserFolders.h"

#include <BinaryData.h>
#include <Pictures2x.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace
{
    using Editor = NewProject2AudioProcessorEditor;

    // Groups of display-area components that the pages show together.
    enum Group
    {
        catalogue  = 1 << 0,   // kitNameLabel, styleLabel, kitIdLabel, "Drum:", "Style:"
        tempo      = 1 << 1,   // bpmLabel, "bpm"
        mixer      = 1 << 2,   // faders, their track numbers and their M and S, the feel knob
        effects    = 1 << 3,   // track effect buttons, "Tracks"
        cutoffs    = 1 << 4,   // the two cutoff knobs and their captions
        reverbKnob = 1 << 5,
        keyMap     = 1 << 6,   // the engine's track and key buttons
    };

    constexpr int displayPage = catalogue | tempo;
    constexpr int kitsView    = catalogue;
    constexpr int mixerPage   = mixer;
    constexpr int filterPage  = effects | cutoffs;
    constexpr int reverbPage  = effects | reverbKnob;
    constexpr int keyMapPage  = keyMap;

    /** Runs the message loop until everything posted so far (clicks, async
        slider notifications, attachment updates) has been handled, and what
        those handlers posted in turn, a few generations deep: a click posts
        the button's handler, which may set sliders that post their own
        notifications. A marker posted behind a message is only handled
        after it, so each round drains the generation before it; how many
        messages one dispatch call handles differs between platforms. */
    void settle()
    {
        for (int generation = 0; generation < 4; ++generation)
        {
            bool done = false;
            juce::MessageManager::callAsync ([&done] { done = true; });

            while (! done)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    /** A user's click: only what is on the panel can be clicked. */
    void click (juce::Button& button)
    {
        if (! button.isVisible())
        {
            ADD_FAILURE() << "clicked a hidden button";
            return;
        }

        button.triggerClick();
        settle();
    }

    struct ScratchFolderForExports
    {
        ScratchFolderForExports()   { folder.createDirectory(); }
        ~ScratchFolderForExports()  { folder.deleteRecursively(); }
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("panel-export-" + juce::Uuid().toString());
    };

    bool isWhite (const juce::Label& l)  { return l.findColour (juce::Label::textColourId) == juce::Colours::white; }
    bool isBlack (const juce::Label& l)  { return l.findColour (juce::Label::textColourId) == juce::Colours::black; }
}

//==============================================================================
class EditorFixture : public ::testing::Test
{
protected:
    // Prepared as by a running device: the keys' presses are queued only
    // while audio runs.
    EditorFixture()  { engine.prepareToPlay (44100.0, 512); }

    MultiOutSynth engine;                  // outlives every editor, as in a host
    std::unique_ptr<Editor> editor;

    void open()   { editor.reset (dynamic_cast<Editor*> (engine.createEditor())); ASSERT_NE (editor, nullptr); }
    void close()  { editor.reset(); settle(); }

    Editor& ed()  { return *editor; }

    /** The tabs drawn white; every other tab must be black. */
    std::set<juce::String> whiteTabs()
    {
        std::set<juce::String> white;

        for (auto* tab : { &ed().kitsTab, &ed().loopsTab, &ed().filterTab, &ed().reverbTab, &ed().mixerTab, &ed().displayTab })
        {
            if (isWhite (*tab))
                white.insert (tab->getText());
            else
                EXPECT_TRUE (isBlack (*tab)) << tab->getText() << " is neither white nor black";
        }

        return white;
    }

    /** Which groups of the display area are showing. A group that is only
        partly visible is a fault of its own. */
    int visibleGroups()
    {
        std::vector<std::pair<Group, std::vector<juce::Component*>>> groups {
            { catalogue, { &engine.kitNameLabel, &engine.styleLabel, &engine.kitIdLabel, &ed().drumCaption, &ed().styleCaption } },
            { tempo, { &engine.bpmLabel, &ed().bpmCaption } },
            { mixer, { &ed().feelKnob, &ed().feelCaption } },
            { effects, { &ed().tracksCaption } },
            { cutoffs, { &ed().highKnob, &ed().notchKnob, &ed().highKnobCaption, &ed().notchKnobCaption } },
            { reverbKnob, { &ed().reverbKnob } },
            { keyMap, {} },
        };

        for (size_t i = 0; i < 8; ++i)
        {
            groups[2].second.push_back (&ed().volumeFaders[i]);
            groups[2].second.push_back (&ed().trackNumberLabels[i]);
            groups[2].second.push_back (&ed().muteButtons[i]);
            groups[2].second.push_back (&ed().soloButtons[i]);
            groups[6].second.push_back (&engine.trackButtons[i]);
            groups[6].second.push_back (&engine.keyButtons[i]);
        }

        for (auto& fx : ed().fxButtons)
            groups[3].second.push_back (&fx);

        int result = 0;

        for (auto& [group, members] : groups)
        {
            const auto shown = std::count_if (members.begin(), members.end(), [] (auto* c) { return c->isVisible(); });

            if (shown == (long) members.size())
                result |= group;
            else
                EXPECT_EQ (shown, 0) << "group " << group << " is only partly visible";
        }

        return result;
    }

    /** What the keyboards and the panel hand the next audio block. */
    std::vector<TriggerStage::Bytes> liveEvents()
    {
        return AudioTestSupport::takeLiveEvents (engine.keyboardBridge);
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = engine.valueTreeState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float parameterValue (const char* id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    void setParameter (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        settle();
    }

    void loadKit()      { engine.getDkits();  ASSERT_EQ (engine.kitNumber.load(), 1); }
    void loadLoopSet()  { engine.getDloops(); ASSERT_EQ (engine.kitNumber.load(), 2); }

    void TearDown() override { close(); }
};

//==============================================================================
// Construction
//==============================================================================
TEST_F (EditorFixture, OpensAsTheDisplayPageOnA997By159Panel)
{
    open();

    EXPECT_EQ (ed().getWidth(), 997);
    EXPECT_EQ (ed().getHeight(), 159);
    EXPECT_EQ (visibleGroups(), displayPage);

    // Every Off look shows and its On partner hides.
    using Pair = std::pair<juce::ImageButton*, juce::ImageButton*>;

    for (auto [off, on] : std::initializer_list<Pair> { { &ed().playButton, &ed().playingButton }, { &ed().keyboardOffLed, &ed().keyboardOnLed },
                            { &ed().keymapOffLed, &ed().keymapOnLed }, { &ed().latchOffLed, &ed().latchOnLed },
                            { &ed().loopOffLed, &ed().loopOnLed }, { &ed().syncOffLed, &ed().syncOnLed } })
    {
        EXPECT_TRUE (off->isVisible());
        EXPECT_FALSE (on->isVisible());
        EXPECT_EQ (off->getY(), on->getY()) << "a pair shares one place";
    }

    // The picture buttons stand where the layout puts them, not at their
    // pictures' sizes.
    EXPECT_EQ (ed().playButton.getBounds(), juce::Rectangle<int> (639, 132, 45, 25));
    EXPECT_EQ (ed().syncOffLed.getX() - ed().syncOnLed.getX(), 1);

    // The keyboard exists below the panel, out of view.
    EXPECT_TRUE (engine.keyboardComponent.isVisible());
    EXPECT_EQ (engine.keyboardComponent.getParentComponent(), editor.get());
    EXPECT_EQ (engine.keyboardComponent.getBounds(), juce::Rectangle<int> (220, 159, 560, 70));
    EXPECT_FALSE (ed().getLocalBounds().intersects (engine.keyboardComponent.getBounds()));
}

TEST_F (EditorFixture, TheLayoutTablesPlaceEveryComponentOnce)
{
    open();

    std::set<juce::Component*> placed;
    size_t rows = 0;

    const auto place = [&] (juce::Component& c)
    {
        placed.insert (&c);
        ++rows;
    };

    for (const auto& row : panelLayout::kPictureButtons)  place (ed().componentFor (row.item));
    for (const auto& row : panelLayout::kTexts)           place (ed().componentFor (row.item, row.index));
    for (const auto& row : panelLayout::kControls)        place (ed().componentFor (row.item, row.index));

    EXPECT_EQ (placed.size(), rows) << "two rows place the same component";
    EXPECT_EQ (placed.count (editor.get()), 0u) << "a row names no component";

    // Every other child has a place of its own: the level knob, the
    // keyboard's row, the no-audio notice over the display, the tap button
    // over the printed "BPM" and the layer that hosts the faders' pop-ups,
    // which covers the whole panel.
    const auto& notice = panelLayout::kNoAudioNotice;
    EXPECT_EQ (ed().noAudioNotice.getBounds(), juce::Rectangle<int> (notice.x, notice.y, notice.w, notice.h));

    const auto& tap = panelLayout::kTapTempo;
    EXPECT_EQ (ed().tapButton.getBounds(), juce::Rectangle<int> (tap.x, tap.y, tap.w, tap.h));

    for (auto* child : ed().getChildren())
    {
        if (placed.count (child) != 0 || child == &ed().levelKnob || child == &engine.keyboardComponent
            || child == &ed().noAudioNotice || child == &ed().tapButton)
            continue;

        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (0, 0, 997, 230))
            << "a component outside the layout tables: " << child->getTitle() << " " << child->getName();
    }
}

struct CatalogueTabCase { const char* name; int kitNumber; const char* whiteTab; };

void PrintTo (const CatalogueTabCase& c, std::ostream* os) { *os << c.name; }

class EditorCatalogueTabs : public EditorFixture, public ::testing::WithParamInterface<CatalogueTabCase> {};

TEST_P (EditorCatalogueTabs, MarkTheLoadedKindAndShowTheTempoEitherWay)
{
    GetParam().kitNumber == 1 ? loadKit() : loadLoopSet();
    open();

    EXPECT_EQ (whiteTabs(), std::set<juce::String> { GetParam().whiteTab });
    EXPECT_EQ (visibleGroups(), displayPage);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorCatalogueTabs,
                          ::testing::Values (CatalogueTabCase { "Kit", 1, "KITS" }, CatalogueTabCase { "LoopSet", 2, "LOOPS" }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorFixture, ControlsStartFromTheEnginesValues)
{
    setParameter ("level", 1.2f);
    setParameter ("high", 4000.0f);
    setParameter ("reverb", 0.25f);
    setParameter ("vol3", 0.4f);
    setParameter ("ef5", 1.0f);

    open();
    settle();

    EXPECT_NEAR (ed().levelKnob.getValue(), 1.2, 1.0e-6);
    EXPECT_NEAR (ed().highKnob.getValue(), 4000.0, 1.0e-3);
    EXPECT_NEAR (ed().reverbKnob.getValue(), 0.25, 1.0e-6);
    EXPECT_NEAR (ed().volumeFaders[2].getValue(), 0.4, 1.0e-6);
    EXPECT_NEAR (ed().volumeFaders[0].getValue(), 0.8, 1.0e-6);
    EXPECT_TRUE (ed().fxButtons[2].getToggleState());
    EXPECT_FALSE (ed().fxButtons[0].getToggleState());
    EXPECT_EQ (engine.bpmLabel.getText(), juce::String (engine.nativeBpm / engine.stretchRatio.load()));
}

TEST_F (EditorFixture, KnobsHaveTheirRangesAndFeel)
{
    open();

    EXPECT_EQ (ed().levelKnob.getMaximum(), 1.5);
    EXPECT_EQ (ed().levelKnob.getInterval(), 0.01);
    EXPECT_EQ (ed().levelKnob.getMouseDragSensitivity(), 120);
    EXPECT_EQ (&ed().levelKnob.getLookAndFeel(), &ed().knobLookAndFeel);
    EXPECT_NE (&ed().highKnob.getLookAndFeel(), &ed().knobLookAndFeel);

    // Cutoffs: 1 kHz at the middle of the travel, continuous.
    for (auto* knob : { &ed().highKnob, &ed().notchKnob })
    {
        EXPECT_NEAR (knob->proportionOfLengthToValue (0.5), 1000.0, 1.0e-6);
        EXPECT_EQ (knob->getInterval(), 0.0);
    }

    EXPECT_EQ (ed().reverbKnob.getMaximum(), 0.3);
    EXPECT_EQ (ed().volumeFaders[7].getInterval(), 0.01);
}

//==============================================================================
// The page state table
//==============================================================================
struct PageCase
{
    const char* name;
    int kitBefore;                                  // 1 kit, 2 loop set
    bool fromKeyMap;                                // start on the key map (else on the mixer page)
    std::function<void (EditorFixture&, Editor&)> act;
    std::set<juce::String> whiteTabs;
    int groups;
    int kitAfter;
    bool keymapLedOnAfter;                          // only while the key map shows
};

void PrintTo (const PageCase& c, std::ostream* os) { *os << c.name; }

class EditorPages : public EditorFixture, public ::testing::WithParamInterface<PageCase>
{
public:
    void run()
    {
        const auto& c = GetParam();
        c.kitBefore == 1 ? loadKit() : loadLoopSet();
        open();

        click (c.fromKeyMap ? ed().keymapOffLed : ed().mixerPageButton);
        ASSERT_EQ (visibleGroups(), c.fromKeyMap ? keyMapPage : mixerPage);

        c.act (*this, ed());

        EXPECT_EQ (whiteTabs(), c.whiteTabs);
        EXPECT_EQ (visibleGroups(), c.groups);
        EXPECT_EQ (engine.kitNumber.load(), c.kitAfter);
        EXPECT_EQ (ed().keymapOnLed.isVisible(), c.keymapLedOnAfter);
        EXPECT_NE (ed().keymapOffLed.isVisible(), ed().keymapOnLed.isVisible());
    }
};

TEST_P (EditorPages, ReplaceWhateverTheDisplayAreaShowed) { run(); }

namespace
{
    auto clickOn (juce::ImageButton Editor::* button)
    {
        return [button] (EditorFixture&, Editor& e) { click (e.*button); };
    }

    // What the kit and loop-set menu buttons do once their menu returns.
    auto chooseFromKitMenu (int id)
    {
        return [id] (EditorFixture&, Editor& e) { e.processorRef.applyKitMenuChoice (id); e.afterCatalogueChange(); settle(); };
    }

    auto chooseFromLoopMenu (int id)
    {
        return [id] (EditorFixture&, Editor& e) { e.processorRef.applyLoopMenuChoice (id); e.afterCatalogueChange(); settle(); };
    }

    using S = std::set<juce::String>;

    const PageCase pageCases[] = {
        { "DisplayWithLoopSet",   2, true,  clickOn (&Editor::displayPageButton), S { "DISPLAY" }, displayPage, 2, false },
        { "DisplayWithKit",       1, true,  clickOn (&Editor::displayPageButton), S { "DISPLAY" }, kitsView,    1, false },
        { "KitsLoadsTheKit",      2, true,  clickOn (&Editor::kitsPageButton),    S { "KITS" },    kitsView,    1, false },
        { "LoopsFromKit",         1, true,  clickOn (&Editor::loopsPageButton),   S { "LOOPS" },   displayPage, 2, false },
        { "LoopsAgain",           2, false, clickOn (&Editor::loopsPageButton),   S { "LOOPS" },   displayPage, 2, false },
        { "Mixer",                2, true,  clickOn (&Editor::mixerPageButton),   S { "MIXER" },   mixerPage,   2, false },
        { "Filter",               2, true,  clickOn (&Editor::filterPageButton),  S { "FILTER" },  filterPage,  2, false },
        { "HighPassSwitch",       2, true,  clickOn (&Editor::hpfSwitch),         S { "FILTER" },  filterPage,  2, false },
        { "LowPassSwitch",        2, false, clickOn (&Editor::lpfSwitch),         S { "FILTER" },  filterPage,  2, false },
        { "Reverb",               2, true,  clickOn (&Editor::reverbPageButton),  S { "REVERB" },  reverbPage,  2, false },
        { "ReverbSwitch",         1, false, clickOn (&Editor::revSwitch),         S { "REVERB" },  reverbPage,  1, false },
        { "KeyMapOn",             2, false, clickOn (&Editor::keymapOffLed),      S {},            keyMapPage,  2, true },
        { "KeyMapOffWithKit",     1, true,  clickOn (&Editor::keymapOnLed),       S {},            kitsView,    1, false },
        { "KeyMapOffWithLoopSet", 2, true,  clickOn (&Editor::keymapOnLed),       S {},            displayPage, 2, false },
        { "KitsUpFromTheLoopSet", 2, true,  clickOn (&Editor::kitsUpButton),      S { "DISPLAY", "LOOPS" }, displayPage, 137, false },
        { "KitsDownAtTheFirstKit", 1, true, clickOn (&Editor::kitsDownButton),    S { "DISPLAY", "KITS" },  kitsView,    1, false },
        { "KitsUpToTheNextKit",   1, false, clickOn (&Editor::kitsUpButton),      S { "DISPLAY", "KITS" },  kitsView,    102, false },
        { "KitMenuChoice",        2, true,  chooseFromKitMenu (3),                S { "DISPLAY", "KITS" },  kitsView,    103, false },
        { "LoopMenuChoice",       1, true,  chooseFromLoopMenu (30),              S { "DISPLAY", "LOOPS" }, displayPage, 130, false },
        { "MenuDismissed",        1, false, chooseFromKitMenu (0),                S { "DISPLAY", "KITS" },  kitsView,    1, false },
    };
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorPages, ::testing::ValuesIn (pageCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorFixture, SteppingTheEntryUnlatchesAndGoesBackToTheRecordedTempo)
{
    open();
    click (ed().bpmUpButton);
    ASSERT_NE (engine.stretchRatio.load(), 1.0);

    liveEvents();
    click (ed().kitsUpButton);

    EXPECT_EQ (liveEvents(), std::vector<TriggerStage::Bytes> { TriggerStage::stopCommand (true) }) << "every loop stops at once";
    EXPECT_EQ (engine.stretchRatio.load(), 1.0);
}

TEST_F (EditorFixture, KitsDoesNothingAtAllWithAKitLoaded)
{
    loadKit();
    open();
    click (ed().mixerPageButton);
    engine.kitNameLabel.setText ("untouched", juce::dontSendNotification);

    click (ed().kitsPageButton);

    EXPECT_EQ (visibleGroups(), mixerPage);
    EXPECT_EQ (whiteTabs(), std::set<juce::String> { "MIXER" });
    EXPECT_EQ (engine.kitNameLabel.getText(), "untouched") << "the kit must not be loaded again";
}

TEST_F (EditorFixture, TheMixerPageNamesEachFadersInstrument)
{
    open();
    click (ed().mixerPageButton);

    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (ed().volumeFaders[i].getTextFromValue (0.8), "0.8 " + engine.instrumentNames[i]);
}

TEST_F (EditorFixture, EachFadersMAndSSwitchItsTracksMuteAndSolo)
{
    open();
    click (ed().mixerPageButton);

    click (ed().muteButtons[2]);
    click (ed().soloButtons[6]);
    EXPECT_FLOAT_EQ (parameterValue ("mute3"), 1.0f);
    EXPECT_FLOAT_EQ (parameterValue ("solo7"), 1.0f);
    EXPECT_TRUE (engine.parameters.mute[2].load());
    EXPECT_TRUE (engine.parameters.solo[6].load());

    // A host (or a restored session) switching them shows on the panel.
    setParameter ("mute3", 0.0f);
    setParameter ("solo1", 1.0f);
    EXPECT_FALSE (ed().muteButtons[2].getToggleState());
    EXPECT_TRUE (ed().soloButtons[0].getToggleState());

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (ed().muteButtons[i].isToggleable());
        EXPECT_EQ (ed().muteButtons[i].getTitle(), "Mute track " + juce::String ((int) i + 1) + ", " + engine.instrumentNames[i]);
        EXPECT_EQ (ed().soloButtons[i].getTitle(), "Solo track " + juce::String ((int) i + 1) + ", " + engine.instrumentNames[i]);
    }

    // Another entry: the names follow when the mixer shows again.
    engine.applyKitMenuChoice (3);
    ed().afterCatalogueChange();
    click (ed().mixerPageButton);
    EXPECT_EQ (ed().muteButtons[7].getTitle(), "Mute track 8, " + engine.instrumentNames[7]);
    EXPECT_TRUE (ed().muteButtons[7].getTitle().endsWith (Catalogue::findKit (3)->instruments[7]));
}

TEST_F (EditorFixture, TheFeelKnobSetsTheFeelAmountAndADoubleClickBringsTheStylesBack)
{
    open();
    click (ed().mixerPageButton);
    EXPECT_EQ (ed().feelKnob.getMinimum(), 0.0);
    EXPECT_EQ (ed().feelKnob.getMaximum(), 150.0);
    EXPECT_EQ (ed().feelKnob.getValue(), 100.0);
    EXPECT_EQ (ed().feelKnob.getDoubleClickReturnValue(), 100.0);

    ed().feelKnob.setValue (40.0, juce::sendNotificationSync);
    settle();
    EXPECT_FLOAT_EQ (parameterValue ("feel"), 40.0f);
    EXPECT_FLOAT_EQ (engine.parameters.feel.load(), 40.0f);

    setParameter ("feel", 150.0f);
    EXPECT_EQ (ed().feelKnob.getValue(), 150.0);
    EXPECT_EQ (ed().feelKnob.getTitle(), "Feel amount");
}

//==============================================================================
// Switches, sliders and parameters
//==============================================================================
struct SwitchParameterCase { const char* id; juce::ImageButton Editor::* button; const char* tab; int groups; };

void PrintTo (const SwitchParameterCase& c, std::ostream* os) { *os << c.id; }

class EditorSwitchParameters : public EditorFixture, public ::testing::WithParamInterface<SwitchParameterCase> {};

TEST_P (EditorSwitchParameters, OpenTheirPageWhenTheParameterChanges)
{
    open();
    ASSERT_EQ (visibleGroups(), displayPage);

    // As a restored state or the host's automation would.
    setParameter (GetParam().id, 1.0f);

    EXPECT_TRUE ((ed().*GetParam().button).getToggleState());
    EXPECT_EQ (whiteTabs(), std::set<juce::String> { GetParam().tab });
    EXPECT_EQ (visibleGroups(), GetParam().groups);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorSwitchParameters,
                          ::testing::Values (SwitchParameterCase { "hpf", &Editor::hpfSwitch, "FILTER", filterPage },
                                             SwitchParameterCase { "lpf", &Editor::lpfSwitch, "FILTER", filterPage },
                                             SwitchParameterCase { "rev", &Editor::revSwitch, "REVERB", reverbPage }),
                          [] (const auto& info) { return std::string (info.param.id); });

TEST_F (EditorFixture, ClickingASwitchSetsItsParameter)
{
    open();

    click (ed().revSwitch);
    EXPECT_TRUE (engine.parameters.isRev.load());
    EXPECT_EQ (parameterValue ("rev"), 1.0f);

    click (ed().revSwitch);
    EXPECT_FALSE (engine.parameters.isRev.load());
    EXPECT_EQ (whiteTabs(), std::set<juce::String> { "REVERB" }) << "switching off opens the page too";
}

TEST_F (EditorFixture, MovingControlsReachesTheEnginesVariables)
{
    open();
    click (ed().filterPageButton);

    ed().highKnob.setValue (5000.0);
    ed().notchKnob.setValue (300.0);
    ed().levelKnob.setValue (1.1);
    settle();

    EXPECT_FLOAT_EQ (engine.parameters.high.load(), 5000.0f);
    EXPECT_FLOAT_EQ (engine.parameters.notch.load(), 300.0f);
    EXPECT_FLOAT_EQ (engine.parameters.level.load(), 1.1f);
    EXPECT_NEAR (parameterValue ("high"), 5000.0f, 0.01f);

    click (ed().fxButtons[1]);
    EXPECT_TRUE (engine.parameters.eff4.load());
    EXPECT_EQ (parameterValue ("ef4"), 1.0f);
    click (ed().fxButtons[1]);
    EXPECT_FALSE (engine.parameters.eff4.load());

    click (ed().reverbPageButton);
    ed().reverbKnob.setValue (0.05);
    settle();
    EXPECT_FLOAT_EQ (engine.parameters.rev.load(), 0.05f);

    click (ed().mixerPageButton);
    ed().volumeFaders[5].setValue (0.33);
    settle();
    EXPECT_FLOAT_EQ (engine.parameters.vol[5].load(), 0.33f);
    EXPECT_NEAR (parameterValue ("vol6"), 0.33f, 1.0e-6f);
}

//==============================================================================
// initMix after a catalogue change
//==============================================================================
struct InitMixCase
{
    const char* name;
    std::vector<juce::ImageButton Editor::*> switchesOn;
    std::set<juce::String> whiteTabs;
    int groups;
    bool effectsCleared;
};

void PrintTo (const InitMixCase& c, std::ostream* os) { *os << c.name; }

class EditorInitMix : public EditorFixture, public ::testing::WithParamInterface<InitMixCase> {};

TEST_P (EditorInitMix, ResetsTheFadersAndSwitchesTheEffectsOffOnlyIfOneWasOn)
{
    const auto& c = GetParam();
    // The second kit, one step above the first.
    engine.kitNumber = 102;
    engine.kits();
    open();

    click (ed().filterPageButton);
    click (ed().fxButtons[0]);
    click (ed().fxButtons[2]);

    for (auto s : c.switchesOn)
        click (ed().*s);

    click (ed().mixerPageButton);
    for (auto& fader : ed().volumeFaders)
        fader.setValue (0.3);

    click (ed().kitsDownButton);   // a user stepping to the kit

    ASSERT_EQ (engine.kitNumber.load(), 1);
    EXPECT_EQ (whiteTabs(), c.whiteTabs);
    EXPECT_EQ (visibleGroups(), c.groups);

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ (ed().volumeFaders[i].getValue(), 0.8);
        EXPECT_FLOAT_EQ (engine.parameters.vol[i].load(), 0.8f);
    }

    EXPECT_FALSE (ed().hpfSwitch.getToggleState() || ed().lpfSwitch.getToggleState() || ed().revSwitch.getToggleState());
    EXPECT_FALSE (engine.parameters.isHi.load() || engine.parameters.isNo.load() || engine.parameters.isRev.load());

    EXPECT_EQ (ed().fxButtons[0].getToggleState(), ! c.effectsCleared);
    EXPECT_EQ (ed().fxButtons[2].getToggleState(), ! c.effectsCleared);
    EXPECT_EQ (engine.parameters.eff3.load(), ! c.effectsCleared);
    EXPECT_EQ (engine.parameters.eff5.load(), ! c.effectsCleared);
    EXPECT_EQ (parameterValue ("ef5"), c.effectsCleared ? 0.0f : 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorInitMix, ::testing::Values (
    InitMixCase { "NoSwitchOn", {}, { "DISPLAY", "KITS" }, kitsView, false },
    InitMixCase { "HighPassOn", { &Editor::hpfSwitch }, { "FILTER" }, filterPage, true },
    InitMixCase { "LowPassOn", { &Editor::lpfSwitch }, { "FILTER" }, filterPage, true },
    InitMixCase { "ReverbOn", { &Editor::revSwitch }, { "REVERB" }, reverbPage, true },
    // The switches go off in the order reverb, high-pass, low-pass: the last
    // page opened wins.
    InitMixCase { "ReverbAndHighPassOn", { &Editor::revSwitch, &Editor::hpfSwitch }, { "FILTER" }, filterPage, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorFixture, InitMixGivesEntryFoursFirstTrackFullVolume)
{
    open();
    engine.kitNumber = 4;
    ed().initMix();
    settle();

    EXPECT_DOUBLE_EQ (ed().volumeFaders[0].getValue(), 1.0);
    EXPECT_FLOAT_EQ (engine.parameters.vol[0].load(), 1.0f);
    EXPECT_DOUBLE_EQ (ed().volumeFaders[1].getValue(), 0.8);
    engine.kitNumber = 2;
}

//==============================================================================
// Tempo, trigger modes, loop preview, track buttons
//==============================================================================
TEST_F (EditorFixture, SyncLocksTheTempoButtons)
{
    open();

    click (ed().syncOffLed);
    EXPECT_TRUE (engine.syncEnabled);
    EXPECT_TRUE (ed().syncOnLed.isVisible());
    EXPECT_FALSE (ed().syncOffLed.isVisible());

    const auto offset = engine.bpmOffset;
    const auto ratio = engine.stretchRatio.load();
    const auto shown = engine.bpmLabel.getText();

    click (ed().bpmUpButton);
    click (ed().bpmDownButton);
    click (ed().bpmDownButton);

    EXPECT_EQ (engine.bpmOffset, offset);
    EXPECT_EQ (engine.stretchRatio.load(), ratio);
    EXPECT_EQ (engine.bpmLabel.getText(), shown);

    click (ed().syncOnLed);
    EXPECT_FALSE (engine.syncEnabled);
    EXPECT_TRUE (ed().syncOffLed.isVisible());

    const auto unlocked = engine.bpmOffset;
    click (ed().bpmUpButton);
    click (ed().bpmUpButton);
    EXPECT_EQ (engine.bpmOffset, unlocked + 2);
    click (ed().bpmDownButton);
    EXPECT_EQ (engine.bpmOffset, unlocked + 1);
}

TEST (EditorStandalone, SyncLocksNothingWithNoHostTempoToFollow)
{
    // The switch is kept (and saved), the tempo buttons still step, and the
    // switch says why it does nothing.
    AudioTestSupport::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    MultiOutSynth engine;
    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (engine.createEditor()));
    ASSERT_NE (editor, nullptr);

    click (editor->syncOffLed);
    EXPECT_TRUE (engine.syncEnabled);
    EXPECT_FALSE (engine.isFollowingHost());

    const auto offset = engine.bpmOffset;
    click (editor->bpmUpButton);
    EXPECT_EQ (engine.bpmOffset, offset + 1);
    click (editor->bpmDownButton);
    click (editor->bpmDownButton);
    EXPECT_EQ (engine.bpmOffset, offset - 1);

    EXPECT_TRUE (editor->syncOnLed.getTooltip().contains ("standalone"));
    editor.reset();
    settle();
}

TEST_F (EditorFixture, LatchLoopAndStopSwitchTheTriggerModesTogether)
{
    open();

    struct Step { juce::ImageButton Editor::* button; bool loop, latch; };

    const Step steps[] = {
        { &Editor::latchOffLed, true,  true  },   // LATCH implies LOOP
        { &Editor::latchOnLed,  true,  false },   // LATCH off leaves LOOP on
        { &Editor::loopOnLed,   false, false },
        { &Editor::loopOffLed,  true,  false },
        { &Editor::latchOffLed, true,  true  },
        { &Editor::loopOnLed,   false, false },   // LOOP off takes LATCH with it
        { &Editor::latchOffLed, true,  true  },
        { &Editor::stopButton,  false, false },   // STOP ends both
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (std::distance (std::begin (steps), &step));
        click (ed().*step.button);

        EXPECT_EQ (engine.loopMode.load(), step.loop);
        EXPECT_EQ (engine.latchMode.load(), step.latch);

        // The audio thread gets the change in order with the key presses.
        const auto events = liveEvents();
        ASSERT_FALSE (events.empty());
        EXPECT_EQ (events.back(), TriggerStage::setModesCommand (step.loop, step.latch));

        EXPECT_EQ (ed().loopOnLed.isVisible(), step.loop);
        EXPECT_EQ (ed().loopOffLed.isVisible(), ! step.loop);
        EXPECT_EQ (ed().latchOnLed.isVisible(), step.latch);
        EXPECT_EQ (ed().latchOffLed.isVisible(), ! step.latch);
    }
}

TEST_F (EditorFixture, PlayAndStopPreviewTrackOnesLoop)
{
    loadLoopSet();
    open();
    const auto note = engine.currentNote[0].load();

    click (ed().playButton);

    EXPECT_TRUE (engine.loopMode.load());
    EXPECT_TRUE (ed().loopOnLed.isVisible());
    EXPECT_TRUE (ed().playingButton.isVisible());
    EXPECT_FALSE (ed().playButton.isVisible());

    // Track 1 struck as by a key that nobody holds: no key of the
    // keyboard stays down.
    EXPECT_EQ (liveEvents(), (std::vector<TriggerStage::Bytes> { TriggerStage::setModesCommand (true, false),
                                                                 TriggerStage::strikeCommand (0, 127) }));
    EXPECT_FALSE (engine.keyboardState.isNoteOn (1, note));

    click (ed().latchOffLed);
    liveEvents();
    click (ed().stopButton);

    EXPECT_FALSE (engine.loopMode.load());
    EXPECT_FALSE (engine.latchMode.load());
    EXPECT_TRUE (ed().playButton.isVisible());
    EXPECT_FALSE (ed().playingButton.isVisible());
    EXPECT_TRUE (ed().loopOffLed.isVisible());
    EXPECT_TRUE (ed().latchOffLed.isVisible());

    EXPECT_EQ (liveEvents(), (std::vector<TriggerStage::Bytes> { TriggerStage::stopCommand (false),
                                                                 TriggerStage::setModesCommand (false, false) }));
}

TEST_F (EditorFixture, PlayDoesNothingWithAKitLoaded)
{
    loadKit();
    open();

    click (ed().playButton);

    EXPECT_FALSE (engine.loopMode.load());
    EXPECT_TRUE (ed().loopOffLed.isVisible());
    EXPECT_TRUE (ed().playButton.isVisible());
    EXPECT_FALSE (ed().playingButton.isVisible());
    EXPECT_TRUE (liveEvents().empty());
}

TEST_F (EditorFixture, ATrackButtonStrikesItsTrackSoftlyWithoutHoldingAKey)
{
    open();

    // Track 3 reassigned to note 60 through the key menu's apply step.
    engine.keyTrack = 3;
    engine.applyKeyMenuChoice (60 - 34);
    ASSERT_EQ (engine.currentNote[2].load(), 60);

    click (ed().keymapOffLed);
    click (engine.trackButtons[2]);

    EXPECT_EQ (liveEvents(), std::vector<TriggerStage::Bytes> { TriggerStage::strikeCommand (2, juce::MidiMessage::floatValueToMidiByte (0.2f)) });
    EXPECT_FALSE (engine.keyboardState.isNoteOn (1, 60));
    EXPECT_EQ (visibleGroups(), keyMapPage) << "the page stays";
}

TEST_F (EditorFixture, KeyButtonsHaveTheirMenuHandlerWhileTheEditorIsOpen)
{
    // Clicking one would open the modal key menu, which needs a screen.
    open();

    for (auto& key : engine.keyButtons)
        EXPECT_TRUE (key.onClick != nullptr);

    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (engine.keyButtons[i].getButtonText(), engine.keyButtonLabel ((int) i));
}

TEST_F (EditorFixture, TheKeyboardLedShowsTheKeyboardRow)
{
    open();

    click (ed().keyboardOffLed);
    EXPECT_EQ (ed().getHeight(), 230);
    EXPECT_TRUE (ed().getLocalBounds().contains (engine.keyboardComponent.getBounds()));
    EXPECT_TRUE (ed().keyboardOnLed.isVisible());

    click (ed().keyboardOnLed);
    EXPECT_EQ (ed().getHeight(), 159);
    EXPECT_TRUE (ed().keyboardOffLed.isVisible());
}

//==============================================================================
// Editors come and go; the engine stays
//==============================================================================
TEST_F (EditorFixture, ReopeningKeepsTheEnginesTextsAndResetsTheLeds)
{
    open();
    click (ed().kitsPageButton);
    engine.keyTrack = 2;
    engine.applyKeyMenuChoice (20);
    click (ed().latchOffLed);
    click (ed().syncOffLed);
    click (ed().keyboardOffLed);
    click (ed().bpmUpButton);

    const auto kitName = engine.kitNameLabel.getText();
    const auto keyText = engine.keyButtons[1].getButtonText();
    const auto tempoText = engine.bpmLabel.getText();

    close();
    EXPECT_EQ (engine.keyboardComponent.getParentComponent(), nullptr);

    open();

    EXPECT_EQ (ed().getHeight(), 159);
    EXPECT_EQ (engine.kitNameLabel.getText(), kitName);
    EXPECT_EQ (engine.keyButtons[1].getButtonText(), keyText);
    EXPECT_EQ (engine.trackButtons[0].getButtonText(), engine.instrumentNames[0]);
    EXPECT_EQ (engine.bpmLabel.getText(), tempoText);
    EXPECT_EQ (whiteTabs(), std::set<juce::String> { "KITS" });

    // LATCH, LOOP and SYNC show the engine's modes; the keyboard row and the
    // key map start closed.
    EXPECT_TRUE (engine.latchMode.load());
    EXPECT_TRUE (engine.syncEnabled);
    for (auto* on : { &ed().latchOnLed, &ed().loopOnLed, &ed().syncOnLed, &ed().keyboardOffLed, &ed().keymapOffLed })
        EXPECT_TRUE (on->isVisible());
    for (auto* off : { &ed().latchOffLed, &ed().loopOffLed, &ed().syncOffLed, &ed().keyboardOnLed, &ed().keymapOnLed })
        EXPECT_FALSE (off->isVisible());
}

TEST_F (EditorFixture, ANewEditorShowsEachModeTheEngineIsIn)
{
    for (const auto& [loop, latch, sync] : { std::tuple { true, false, false }, std::tuple { true, true, false },
                                            std::tuple { false, false, true } })
    {
        engine.setTriggerModes (loop, latch);
        engine.syncEnabled = sync;
        open();

        EXPECT_EQ (ed().loopOnLed.isVisible(), loop);
        EXPECT_EQ (ed().loopOffLed.isVisible(), ! loop);
        EXPECT_EQ (ed().latchOnLed.isVisible(), latch);
        EXPECT_EQ (ed().latchOffLed.isVisible(), ! latch);
        EXPECT_EQ (ed().syncOnLed.isVisible(), sync);
        EXPECT_EQ (ed().syncOffLed.isVisible(), ! sync);
        close();
    }
}

TEST_F (EditorFixture, OnlyTheKeyboardTakesTheKeyboardFocus)
{
    // Whatever is clicked, keys A to K must keep playing: no control but the
    // on-screen keyboard may take the focus from it.
    open();
    std::vector<juce::Component*> pending { editor.get() };
    int checked = 0;

    while (! pending.empty())
    {
        auto* c = pending.back();
        pending.pop_back();

        for (auto* child : c->getChildren())
        {
            if (child == &engine.keyboardComponent)
                continue;

            ++checked;
            EXPECT_FALSE (child->getWantsKeyboardFocus() && child->getMouseClickGrabsKeyboardFocus())
                << child->getName() << " " << typeid (*child).name()
                << (dynamic_cast<juce::Button*> (child) != nullptr ? " button " + dynamic_cast<juce::Button*> (child)->getButtonText() : juce::String());
            pending.push_back (child);
        }
    }

    EXPECT_GT (checked, 60);
    EXPECT_TRUE (engine.keyboardComponent.getWantsKeyboardFocus());
}

TEST_F (EditorFixture, TabReachesEveryControlAndTheComputerKeysPlayFromAnyOfThem)
{
    open();
    EXPECT_TRUE (ed().isKeyboardFocusContainer());

    // Every button and slider on the panel takes the focus from Tab (never
    // from a click: see OnlyTheKeyboardTakesTheKeyboardFocus).
    int controls = 0;

    for (auto* child : ed().getChildren())
    {
        const bool isControl = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr;

        if (! isControl || child == &ed().noAudioNotice)
            continue;

        ++controls;
        EXPECT_TRUE (child->getWantsKeyboardFocus()) << child->getTitle();
        EXPECT_GT (child->getExplicitFocusOrder(), 0) << child->getTitle();
    }

    EXPECT_GT (controls, 50);

    // A key the focused control leaves unused reaches the computer keyboard:
    // A plays track 1.
    auto& keyboard = engine.keyboardComponent;
    bool aIsDown = true;
    keyboard.isKeyDown = [&] (const juce::KeyPress& key) { return aIsDown && key.getKeyCode() == 'a'; };

    EXPECT_TRUE (ed().handleUnusedKey (juce::KeyPress ('a', 0, 'a'), &ed().levelKnob));
    EXPECT_TRUE (ed().keyStateChanged (true));
    auto notes = AudioTestSupport::takeKeyboardNotes (engine.keyboardBridge);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_TRUE (notes[0].isNoteOn());
    EXPECT_EQ (notes[0].getNoteNumber(), engine.currentNote[0].load());

    aIsDown = false;
    ed().keyStateChanged (false);
    keyboard.sendDueReleases();

    // Space presses a focused button; in a text field, keys are typing.
    click (ed().displayPageButton);
    EXPECT_TRUE (ed().handleUnusedKey (juce::KeyPress (juce::KeyPress::spaceKey), &ed().keymapOffLed));
    settle();
    EXPECT_EQ (visibleGroups(), keyMapPage);

    juce::TextEditor field;
    EXPECT_FALSE (Editor::letsKeysPlay (&field));
    EXPECT_FALSE (ed().handleUnusedKey (juce::KeyPress ('a', 0, 'a'), &field));
    EXPECT_TRUE (Editor::letsKeysPlay (&ed().levelKnob));
}

TEST_F (EditorFixture, MovingOneControlWritesOnlyItsOwnVariable)
{
    // The host has just automated track 3's volume and the master level; the
    // faders have not caught up yet when the user turns another control.
    open();
    engine.parameters.vol[2] = 0.3f;
    engine.parameters.level = 1.2f;

    ed().highKnob.setValue (900.0, juce::sendNotificationSync);
    ed().volumeFaders[5].setValue (0.5, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (engine.parameters.vol[2].load(), 0.3f);
    EXPECT_FLOAT_EQ (engine.parameters.level.load(), 1.2f);
    EXPECT_FLOAT_EQ (engine.parameters.vol[5].load(), 0.5f);
}

TEST_F (EditorFixture, ADestroyedEditorLeavesNoHandlerOnTheEnginesButtons)
{
    loadLoopSet();
    open();
    click (ed().keymapOffLed);
    close();

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (engine.trackButtons[i].onClick == nullptr);
        EXPECT_TRUE (engine.keyButtons[i].onClick == nullptr);
    }

    // The engine's button outlives the editor; clicking it reaches nothing.
    engine.trackButtons[0].triggerClick();
    settle();
    EXPECT_TRUE (liveEvents().empty());

    EXPECT_EQ (engine.parameters.getNumAttachments(), 0);
}

//==============================================================================
// Look and feel
//==============================================================================
TEST (EditorLookAndFeel, EachFontIsBuiltOnceAndSharedByEveryHeight)
{
    const auto bea = OtherLookAndFeel::getBeaFont().getTypefacePtr();
    const auto wacky = OtherLookAndFeel::getWackyFont().getTypefacePtr();

    ASSERT_NE (bea, nullptr);
    ASSERT_NE (wacky, nullptr);
    EXPECT_NE (bea, wacky);
    EXPECT_NE (bea, juce::Font (10.0f).getTypefacePtr());

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (OtherLookAndFeel::getBeaFont().getTypefacePtr(), bea);
        EXPECT_EQ (OtherLookAndFeel::getWackyFont().withHeight (30.0f).getTypefacePtr(), wacky);
    }
}

TEST_F (EditorFixture, LabelsUseTheEmbeddedFacesAtTheirHeights)
{
    open();
    const auto bea = OtherLookAndFeel::getBeaFont().getTypefacePtr();

    EXPECT_EQ (ed().kitsTab.getFont().getTypefacePtr(), bea);
    EXPECT_EQ (ed().drumCaption.getFont().getTypefacePtr(), bea);
    EXPECT_EQ (engine.kitIdLabel.getFont().getTypefacePtr(), bea);
    EXPECT_FLOAT_EQ (ed().kitsTab.getFont().getHeight(), 8.0f);
    EXPECT_FLOAT_EQ (ed().bpmCaption.getFont().getHeight(), 9.0f);
    EXPECT_FLOAT_EQ (ed().drumCaption.getFont().getHeight(), 10.0f);

    EXPECT_EQ (engine.kitNameLabel.getFont().getTypefacePtr(), OtherLookAndFeel::getWackyFont().getTypefacePtr());
    EXPECT_FLOAT_EQ (engine.kitNameLabel.getFont().getHeight(), 30.0f);
}

namespace
{
    juce::Image drawKnob (OtherLookAndFeel& lnf, juce::Slider& slider, float proportion, int x = 0, int y = 0)
    {
        juce::Image image (juce::Image::ARGB, 61, 61, true);
        juce::Graphics g (image);
        constexpr auto pi = juce::MathConstants<float>::pi;
        lnf.drawRotarySlider (g, x, y, 61, 61, proportion, -0.8f * pi, 0.8f * pi, slider);
        return image;
    }

    /** Mean channel difference (0 to 255) between b and a turned a quarter
        turn clockwise about (30, 30). Resampling rounds a little differently
        at different angles, so identical pictures differ by a few levels at
        their edges. */
    double quarterTurnDifference (const juce::Image& a, const juce::Image& b)
    {
        double total = 0.0;

        for (int y = 0; y < 60; ++y)
        {
            for (int x = 0; x < 60; ++x)
            {
                // Turning by +90 degrees about (30, 30) takes the pixel whose
                // centre is (x, y) + 0.5 to (59 - y, x).
                const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (59 - y, x);
                total += std::abs (pa.getRed() - pb.getRed()) + std::abs (pa.getGreen() - pb.getGreen())
                       + std::abs (pa.getBlue() - pb.getBlue()) + std::abs (pa.getAlpha() - pb.getAlpha());
            }
        }

        return total / (60.0 * 60.0 * 4.0);
    }
}

TEST (EditorLookAndFeel, TheKnobCapTurnsAboutItsCentreWithTheValue)
{
    OtherLookAndFeel lnf;
    juce::Slider slider;

    const auto atStart = drawKnob (lnf, slider, 0.0f);
    const auto quarterOn = drawKnob (lnf, slider, 0.5f / 1.6f);   // 90 of the 288 degrees of travel
    const auto atEnd = drawKnob (lnf, slider, 1.0f);

    const auto sameAngle = quarterTurnDifference (atStart, quarterOn);
    const auto otherAngle = quarterTurnDifference (atStart, atEnd);
    EXPECT_LT (sameAngle, 0.25);
    EXPECT_GT (otherAngle, 1.0) << "the cap must show where it points";

    // Always at the slider's origin, whatever area it is given.
    EXPECT_EQ (quarterTurnDifference (atStart, drawKnob (lnf, slider, 0.5f / 1.6f, 10, 10)), sameAngle);

    // Nothing beyond the 60 x 60 picture is drawn.
    for (int i = 0; i < 61; ++i)
    {
        EXPECT_EQ (atEnd.getPixelAt (60, i).getAlpha(), 0);
        EXPECT_EQ (atEnd.getPixelAt (i, 60).getAlpha(), 0);
    }
}

//==============================================================================
// Zoom
//==============================================================================
namespace
{
    /** Where every component of the panel lies, in the editor's coordinates
        (that is, as drawn, with the zoom). */
    std::vector<juce::Rectangle<int>> drawnBounds (Editor& editor)
    {
        std::vector<juce::Rectangle<int>> bounds;

        for (auto* child : editor.getChildren())
            bounds.push_back (editor.getLocalArea (child, child->getLocalBounds()));

        return bounds;
    }

    /** Writes a picture into RITMOLUX_SNAPSHOT_DIR when that is set (that is
        how docs/ is refreshed). */
    void saveSnapshot (const juce::Image& image, const char* name)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("RITMOLUX_SNAPSHOT_DIR", {});

        if (dir.isEmpty())
            return;

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (dir).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    juce::Image embeddedPicture (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int differing = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return differing;
    }
}

TEST_F (EditorFixture, TheZoomMenuOffersFourSizesAndTicksTheCurrentOne)
{
    open();
    ed().applyZoomChoice (150);

    std::vector<std::tuple<int, juce::String, bool>> items;

    const auto menu = ed().createZoomMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().text, it.getItem().isTicked);

    const std::vector<std::tuple<int, juce::String, bool>> expected {
        { 100, "100 %", false }, { 125, "125 %", false }, { 150, "150 %", true }, { 200, "200 %", false } };
    EXPECT_EQ (items, expected);
}

TEST_F (EditorFixture, TrackButtonsAndKeysLightWhileTheirTrackPlays)
{
    using Activity = TriggerStage::Activity;
    using trackLights::Light;
    open();

    struct Case { Activity activity; bool sounding; Light light; };

    const Case cases[] = {
        { Activity::idle,     false, Light::off },
        { Activity::idle,     true,  Light::sounding },   // a one-shot, or a loop's last pass
        { Activity::held,     true,  Light::held },
        { Activity::latched,  true,  Light::latched },
        { Activity::starting, false, Light::waiting },
        { Activity::stopping, true,  Light::waiting },
    };

    const auto note = engine.currentNote[2].load();

    for (const auto& c : cases)
    {
        engine.trackActivity[2] = (juce::uint8) c.activity;
        engine.trackSounding[2] = c.sounding;
        ed().updateTrackLights();

        EXPECT_EQ (ed().getTrackLight (2), c.light) << (int) c.activity;
        EXPECT_EQ (ed().getTrackLight (3), Light::off);

        const auto shown = engine.trackButtons[2].findColour (juce::TextButton::buttonColourId);
        EXPECT_EQ (shown.isTransparent(), c.light == Light::off) << (int) c.activity;
        EXPECT_EQ (engine.keyboardComponent.keyLight (note).isTransparent(), c.light == Light::off) << (int) c.activity;
    }

    // Latched and held look different, and so do a waiting light's two phases.
    EXPECT_NE (trackLights::colourOf (Light::latched, true), trackLights::colourOf (Light::held, true));
    EXPECT_NE (trackLights::colourOf (Light::waiting, true), trackLights::colourOf (Light::waiting, false));

    // The keyboard belongs to the engine: no light of a closed editor stays.
    close();
    EXPECT_TRUE (engine.keyboardComponent.keyLight == nullptr);
}

TEST_F (EditorFixture, HoldingATempoButtonCountsOnAndChangesTheTempoOnceAtTheRelease)
{
    loadLoopSet();
    open();
    ASSERT_EQ (engine.playingBpm.load(), 103.0);

    ed().bpmUpButton.setState (juce::Button::buttonDown);
    const auto now = KeyboardBridge::nowMs();   // just after the press

    // Before the hold delay nothing counts; then one BPM per repeat.
    ed().updateTempoGestures (now + 100.0);
    EXPECT_EQ (ed().getPendingBpm(), 103);

    for (int i = 0; i < 5; ++i)
        ed().updateTempoGestures (now + Editor::holdDelayMs + 1.0 + i * Editor::holdRepeatMs);

    EXPECT_EQ (ed().getPendingBpm(), 108);
    EXPECT_EQ (engine.bpmLabel.getText(), "108");
    EXPECT_EQ (engine.playingBpm.load(), 103.0) << "nothing changes while held";

    // The release applies it; the click that ends the hold adds no step.
    ed().bpmUpButton.setState (juce::Button::buttonNormal);
    ed().bpmUpButton.onClick();
    EXPECT_EQ (engine.playingBpm.load(), 108.0);
    EXPECT_EQ (engine.bpmLabel.getText(), "108");

    // A short click is still one step.
    click (ed().bpmDownButton);
    EXPECT_EQ (engine.playingBpm.load(), 107.0);
}

TEST_F (EditorFixture, EveryEntrysTextsFitTheirPlacesWithTheirWordsApart)
{
    open();
    auto& name = engine.kitNameLabel;
    ASSERT_EQ (&name.getLookAndFeel(), &ed().displayLook);

    // The display keeps the words of a name apart ("SAMBA LENTO", not
    // "SAMBALENTO"): its face's own space has no width.
    const auto face = name.getFont();
    EXPECT_GT (DisplayLook::naturalWidth (face, "A B"), face.getStringWidthFloat ("AB") + 0.3f * face.getHeight());

    const auto room = (float) name.getBorderSize().subtractedFrom (name.getLocalBounds()).getWidth();
    const auto styleRoom = (float) engine.styleLabel.getBorderSize().subtractedFrom (engine.styleLabel.getLocalBounds()).getWidth();

    for (int id = Catalogue::firstKitMenuId; id <= Catalogue::lastLoopMenuId; ++id)
    {
        const auto info = Catalogue::describe (id);

        // Names fit on one line, narrowed no further than the look allows
        // (also with the widest tempo a name can carry).
        for (const auto& shown : { info.name, Catalogue::nameAtTempo (info.name, info.nativeBpm, MultiOutSynth::maxBpm) })
            EXPECT_LE (DisplayLook::naturalWidth (face, shown) * DisplayLook::scaleToFit (face, shown, room), room) << shown;

        EXPECT_LE (engine.styleLabel.getFont().getStringWidthFloat (info.style), styleRoom) << info.style;

        // Track buttons: JUCE narrows button texts to 70 % at most, inside
        // an indent of 6 pixels each side.
        auto& button = engine.trackButtons[0];
        const auto font = button.getLookAndFeel().getTextButtonFont (button, button.getHeight());

        for (const auto& track : info.trackNames)
            EXPECT_LE (font.getStringWidthFloat (track) * 0.7f, (float) button.getWidth() - 12.0f) << info.name << ": " << track;
    }

    // A closed editor leaves the engine's label its default look.
    close();
    EXPECT_NE (&name.getLookAndFeel(), static_cast<juce::LookAndFeel*> (nullptr));
    EXPECT_EQ (dynamic_cast<DisplayLook*> (&name.getLookAndFeel()), nullptr);
}

TEST_F (EditorFixture, KnobsSayTheirValuesInTheirOwnUnits)
{
    open();

    const std::tuple<juce::Slider*, double, const char*> cases[] = {
        { &ed().highKnob,    150.0,  "150 Hz" },
        { &ed().highKnob,    2500.0, "2.5 kHz" },
        { &ed().notchKnob,   999.6,  "1000 Hz" },
        { &ed().reverbKnob,  0.126,  "Reverb 0.13" },
        { &ed().levelKnob,   1.0,    "0.0 dB" },
        { &ed().levelKnob,   0.5,    "-6.0 dB" },
        { &ed().levelKnob,   0.0,    "-inf dB" },
    };

    for (auto& [knob, value, text] : cases)
        EXPECT_EQ (knob->getTextFromValue (value), text) << knob->getTitle();
}

TEST_F (EditorFixture, TapsAndTypingSetTheTempo)
{
    loadLoopSet();
    open();
    const auto now = KeyboardBridge::nowMs();

    // Four taps half a second apart: 120 BPM, applied once the taps pause.
    for (int i = 0; i < 4; ++i)
        ed().tapTempoAt (now + 500.0 * i);

    EXPECT_EQ (ed().getPendingBpm(), 120);
    EXPECT_EQ (engine.playingBpm.load(), 103.0);
    ed().updateTempoGestures (now + 1500.0 + Editor::tapSettleMs);
    EXPECT_EQ (engine.playingBpm.load(), 120.0);

    struct Case { const char* typed; double expected; };
    const Case cases[] = {
        { "96", 96.0 }, { "97.6", 98.0 }, { "500", MultiOutSynth::maxBpm }, { "abc", MultiOutSynth::maxBpm },
        { "", MultiOutSynth::maxBpm }, { "12", MultiOutSynth::minBpm },
    };

    for (const auto& c : cases)
    {
        engine.bpmLabel.setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (engine.playingBpm.load(), c.expected) << c.typed;
        EXPECT_EQ (engine.bpmLabel.getText(), juce::String (c.expected)) << c.typed;
    }

    // A kit has no tempo to set.
    loadKit();
    EXPECT_FALSE (engine.setTempoBpm (90.0));
}

TEST (TapTempo, AveragesTheLastIntervalsAndStartsAgainAfterAPause)
{
    TapTempo taps;
    EXPECT_FALSE (taps.getBpm().has_value());

    taps.tap (0.0);
    taps.tap (500.0);
    EXPECT_FALSE (taps.getBpm().has_value()) << "one interval is no tempo yet";

    taps.tap (1000.0);
    EXPECT_NEAR (*taps.getBpm(), 120.0, 1.0e-9);

    // Uneven taps: the mean of the last four intervals (480, 520, 500, 500 ms).
    taps.tap (1480.0);
    taps.tap (2000.0);
    taps.tap (2500.0);
    EXPECT_NEAR (*taps.getBpm(), 120.0, 1.0e-9);

    // After a pause the count starts again.
    taps.tap (2500.0 + TapTempo::resetAfterMs + 1.0);
    EXPECT_FALSE (taps.getBpm().has_value());
}

TEST_F (EditorFixture, TrackAndKeyButtonsAreNamedByTheirInstrument)
{
    loadLoopSet();
    open();
    const auto first = engine.instrumentNames[2];
    EXPECT_EQ (engine.trackButtons[2].getTitle(), "Play track 3, " + first);
    EXPECT_EQ (engine.keyButtons[2].getTitle(), "Note of track 3, " + first);

    // Another entry, other instruments: the names follow.
    engine.applyKitMenuChoice (Catalogue::firstKitMenuId);
    ASSERT_NE (engine.instrumentNames[2], first);
    EXPECT_EQ (engine.trackButtons[2].getTitle(), "Play track 3, " + engine.instrumentNames[2]);
}

TEST_F (EditorFixture, TheStandaloneProgramSaysWhenNoAudioRunsAndOpensItsSettings)
{
    open();
    int opened = 0;
    const auto now = KeyboardBridge::nowMs();

    struct Case { bool canOpenSettings; double lastBlockAgoMs; bool shown; };

    const Case cases[] = {
        { true,  10.0,    false },    // audio runs
        { true,  5000.0,  true },     // none for five seconds
        { false, 5000.0,  false },    // a plug-in: its host may pause it
        { true,  10.0,    false },    // audio back
    };

    for (const auto& c : cases)
    {
        engine.openAudioSettings = c.canOpenSettings ? std::function<void()> ([&opened] { ++opened; }) : nullptr;
        engine.lastBlockMs = now - c.lastBlockAgoMs;
        ed().updateNoAudioNotice (now);
        EXPECT_EQ (ed().noAudioNotice.isVisible(), c.shown) << c.lastBlockAgoMs;
    }

    // Never started at all counts as silent.
    engine.openAudioSettings = [&opened] { ++opened; };
    engine.lastBlockMs = 0.0;
    ed().updateNoAudioNotice (now);
    ASSERT_TRUE (ed().noAudioNotice.isVisible());

    click (ed().noAudioNotice);
    EXPECT_EQ (opened, 1);
    engine.openAudioSettings = nullptr;
}

TEST_F (EditorFixture, ThePanelMenuChoosesWhereLatchedLoopsStartAndStop)
{
    open();
    using Quantise = MultiOutSynth::Quantise;

    for (const auto choice : { Quantise::bar, Quantise::beat, Quantise::off })
    {
        ed().applyPanelMenuChoice (Editor::quantiseMenuIdBase + (int) choice);
        EXPECT_EQ (engine.quantise.load(), (int) choice);

        std::vector<int> ticked;
        const auto menu = ed().createPanelMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ticked.push_back (it.getItem().itemID);

        EXPECT_EQ (ticked, (std::vector<int> { 100, Editor::quantiseMenuIdBase + (int) choice }));
    }

    ed().applyPanelMenuChoice (Editor::quantiseMenuIdBase + 1);
    EXPECT_TRUE (ed().stopButton.getTooltip().contains ("on the next beat"));
    EXPECT_TRUE (ed().latchOffLed.getTooltip().contains ("on the next beat"));

    // Zoom choices still zoom; a dismissed menu changes nothing.
    ed().applyPanelMenuChoice (125);
    EXPECT_EQ (ed().getZoomPercent(), 125);
    ed().applyPanelMenuChoice (0);
    EXPECT_EQ (engine.quantise.load(), (int) Quantise::beat);
    EXPECT_EQ (ed().getZoomPercent(), 125);
}

namespace
{
    /** The item of an id in a menu or its sub-menus. */
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return &it.getItem();

        return nullptr;
    }

    juce::MemoryBlock midiBytesOf (const GrooveExport::Groove& groove)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (GrooveExport::midiFileOf (groove).writeTo (out, 1));
        return out.getMemoryBlock();
    }
}

TEST_F (EditorFixture, ThePanelMenuOffersExportsOnlyForAWrittenLoopSet)
{
    open();
    const std::pair<int, bool> entries[] = { { 1, false }, { Catalogue::muzenzaMenuId, false }, { 31, true }, { 25, true } };

    for (auto [menuId, written] : entries)
    {
        if (menuId <= Catalogue::lastKitMenuId)
            engine.applyKitMenuChoice (menuId);
        else
            engine.applyLoopMenuChoice (menuId);

        SCOPED_TRACE (Catalogue::menuName (menuId));
        const auto menu = ed().createPanelMenu();
        const auto bars = ed().exportBarChoices();
        ASSERT_FALSE (bars.empty());

        std::vector<int> ids { Editor::exportMidiMenuId };

        for (auto b : bars)
        {
            ids.push_back (Editor::exportMixMenuIdBase + b);
            ids.push_back (Editor::exportStemsMenuIdBase + b);
        }

        for (auto id : ids)
        {
            const auto* item = findItem (menu, id);
            ASSERT_NE (item, nullptr) << id;
            EXPECT_EQ (item->isEnabled, written) << id;
            EXPECT_EQ (ed().exportRequestFor (id).has_value(), written) << id;
        }

        if (written)
        {
            // The loop's own length first, then whole cycles up to 16 bars.
            const auto loopBars = engine.loadedGroove->bars;
            EXPECT_EQ (bars.front(), loopBars);
            EXPECT_EQ (bars.back(), 16);
            EXPECT_FALSE (ed().exportRequestFor (Editor::exportMixMenuIdBase + 3).has_value());
        }
    }
}

TEST_F (EditorFixture, AnExportWritesTheSetAsItPlayedWhenItWasChosen)
{
    open();
    ScratchFolderForExports scratch;
    engine.applyLoopMenuChoice (31);
    ASSERT_TRUE (engine.setTempoBpm (engine.nativeBpm.load() + 6.0));
    const auto asked = engine.grooveToExport();
    ASSERT_TRUE (asked.has_value());

    const auto midi = ed().exportRequestFor (Editor::exportMidiMenuId);
    const auto mix = ed().exportRequestFor (Editor::exportMixMenuIdBase + 8);
    const auto stems = ed().exportRequestFor (Editor::exportStemsMenuIdBase + 4);
    ASSERT_TRUE (midi && mix && stems);

    // Another entry while the dialog is open changes nothing of it.
    engine.applyKitMenuChoice (1);
    juce::String error;

    const auto midiFile = scratch.folder.getChildFile ("groove.mid");
    ASSERT_TRUE (ed().applyExportChoice (*midi, midiFile, error)) << error;
    juce::MemoryBlock written;
    ASSERT_TRUE (midiFile.loadFileAsData (written));
    EXPECT_TRUE (written == midiBytesOf (*asked));

    const auto mixFile = scratch.folder.getChildFile ("mix.wav");
    ASSERT_TRUE (ed().applyExportChoice (*mix, mixFile, error)) << error;
    const auto cycles = 8 / asked->score.bars;
    EXPECT_EQ (mixFile.getSize(), 44 + 4 * (juce::int64) cycles * GrooveExport::cycleFramesOf (*asked));

    ASSERT_TRUE (ed().applyExportChoice (*stems, scratch.folder.getChildFile ("parts.wav"), error)) << error;
    const auto stemFiles = GrooveExport::stemFilesFor (*asked, scratch.folder.getChildFile ("parts.wav"));
    ASSERT_EQ (stemFiles.size(), (int) asked->score.parts.size());

    for (auto& f : stemFiles)
        EXPECT_EQ (f.getSize(), 44 + 4 * (juce::int64) (4 / asked->score.bars) * GrooveExport::cycleFramesOf (*asked)) << f.getFileName();

    // A file that cannot be written is an error that names it.
    error.clear();
    EXPECT_FALSE (ed().applyExportChoice (*mix, scratch.folder, error));
    EXPECT_TRUE (error.contains (scratch.folder.getFullPathName())) << error;
}

TEST_F (EditorFixture, DraggingTheNameOutWritesTheGrooveToATemporaryMidiFile)
{
    open();
    engine.applyKitMenuChoice (1);
    EXPECT_EQ (ed().writeGrooveForDrag(), juce::File());

    engine.applyLoopMenuChoice (31);
    const auto file = ed().writeGrooveForDrag();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
    EXPECT_EQ (file.getFileExtension(), ".mid");

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_TRUE (written == midiBytesOf (*engine.grooveToExport()));
    file.deleteFile();
}

TEST (EditorZoom, OnlySizesThatFitTheScreenAreOffered)
{
    struct Case { int percent, unitsHigh, screenWidth, screenHeight; bool fits; };

    const Case cases[] = {
        { 200, 159, 1920, 1050, false },   // 1994 pixels wide
        { 150, 159, 1920, 1050, true },
        { 150, 230, 1920, 1050, true },
        { 200, 159, 2560, 1400, true },
        { 150, 230, 1366, 728,  false },   // a small laptop: 1496 wide
        { 125, 230, 1366, 728,  true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Editor::zoomFits (c.percent, c.unitsHigh, { 0, 0, c.screenWidth, c.screenHeight }), c.fits)
            << c.percent << " % on " << c.screenWidth << " x " << c.screenHeight;
}

struct ZoomCase { int chosenId, expectedPercent, width, height; };

void PrintTo (const ZoomCase& c, std::ostream* os) { *os << "choice " << c.chosenId; }

class EditorZoomChoices : public EditorFixture, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P (EditorZoomChoices, ScaleThePanelAndAreKeptByTheEngine)
{
    open();
    const auto& c = GetParam();
    ed().applyZoomChoice (125);
    ed().applyZoomChoice (c.chosenId);

    EXPECT_EQ (ed().getZoomPercent(), c.expectedPercent);
    EXPECT_EQ ((int) engine.editorZoom.getValue(), c.expectedPercent);
    EXPECT_EQ (ed().getWidth(), c.width);
    EXPECT_EQ (ed().getHeight(), c.height);

    // A new editor opens at the kept zoom.
    close();
    open();
    EXPECT_EQ (ed().getZoomPercent(), c.expectedPercent);
    EXPECT_EQ (ed().getWidth(), c.width);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorZoomChoices, ::testing::Values (
    ZoomCase { 100, 100, 997, 159 },
    ZoomCase { 150, 150, 1496, 239 },
    ZoomCase { 200, 200, 1994, 318 },
    ZoomCase { 0, 125, 1246, 199 },      // dismissed: no change
    ZoomCase { 175, 125, 1246, 199 }));  // no such entry

TEST_F (EditorFixture, At200PercentEveryControlLiesWhereTheLayoutPutsItTimesTwo)
{
    open();
    settle();
    const auto atFull = drawnBounds (ed());

    ed().applyZoomChoice (200);
    settle();

    const auto snapshot = ed().createComponentSnapshot (ed().getLocalBounds());
    EXPECT_EQ (snapshot.getBounds(), juce::Rectangle<int> (0, 0, 1994, 318));
    saveSnapshot (snapshot, "panel-200.png");

    const auto atDouble = drawnBounds (ed());
    ASSERT_EQ (atDouble.size(), atFull.size());

    for (size_t i = 0; i < atFull.size(); ++i)
        EXPECT_EQ (atDouble[i], atFull[i] * 2) << ed().getChildComponent ((int) i)->getTitle();

    // The layout itself keeps its panel coordinates.
    EXPECT_EQ (ed().playButton.getBounds(), juce::Rectangle<int> (639, 132, 45, 25));

    // The keyboard row comes into view zoomed too.
    click (ed().keyboardOffLed);
    EXPECT_EQ (ed().getHeight(), 460);
    EXPECT_TRUE (ed().getLocalBounds().contains (ed().getLocalArea (&engine.keyboardComponent, engine.keyboardComponent.getLocalBounds())));
    click (ed().keyboardOnLed);
    EXPECT_EQ (ed().getHeight(), 318);
}

TEST_F (EditorFixture, ZoomedPicturesAreDrawnFromTheirSharpTwins)
{
    // The top-left corner of the panel holds no control: only the background.
    const juce::Rectangle<int> corner (0, 0, 30, 30);
    const auto coarse = embeddedPicture (BinaryData::resource_Images_vexorback_png, BinaryData::resource_Images_vexorback_pngSize);
    const auto fine = embeddedPicture (Pictures2x::vexorback_png, Pictures2x::vexorback_pngSize);

    open();
    EXPECT_EQ (differingPixels (ed().createComponentSnapshot (ed().getLocalBounds()), coarse, corner), 0);

    ed().applyZoomChoice (200);
    const auto zoomed = ed().createComponentSnapshot (ed().getLocalBounds());
    EXPECT_EQ (differingPixels (zoomed, fine, corner * 2), 0);

    // A host's or the display's scale gets the sharp pictures as well.
    ed().applyZoomChoice (100);
    EXPECT_EQ (differingPixels (ed().createComponentSnapshot (ed().getLocalBounds(), true, 2.0f), fine, corner * 2), 0);
}

TEST (EditorSharpPictures, APictureButtonShowsTheTwinWhereAUnitCoversMorePixels)
{
    const auto coarse = embeddedPicture (BinaryData::resource_Images_ledon_png, BinaryData::resource_Images_ledon_pngSize);
    const auto fine = embeddedPicture (Pictures2x::ledon_png, Pictures2x::ledon_pngSize);
    ASSERT_EQ (fine.getBounds(), coarse.getBounds() * 2);

    for (bool withTwin : { false, true })
    {
        SCOPED_TRACE (withTwin ? "with its twin" : "without");
        SharpPictures sharpPictures;

        if (withTwin)
            sharpPictures.addTwin (coarse, fine);

        juce::ImageButton button;
        button.setImages (false, true, true, coarse, 1.0f, {}, coarse, 1.0f, {}, coarse, 1.0f, {}, 0.0f);
        button.setLookAndFeel (&sharpPictures);
        button.setBounds (coarse.getBounds());

        EXPECT_EQ (differingPixels (button.createComponentSnapshot (button.getLocalBounds()), coarse, coarse.getBounds()), 0);

        const auto doubled = button.createComponentSnapshot (button.getLocalBounds(), true, 2.0f);
        const auto differing = differingPixels (doubled, fine, fine.getBounds());

        if (withTwin)
            EXPECT_EQ (differing, 0);
        else
            EXPECT_GT (differing, fine.getWidth() * fine.getHeight() / 10) << "an enlarged picture is no sharp one";

        button.setLookAndFeel (nullptr);
    }
}

TEST_F (EditorFixture, AHostsScaleFactorMultipliesWithTheZoom)
{
    open();
    ed().setScaleFactor (1.5f);
    ed().applyZoomChoice (200);

    // The host's transform is the editor's own and stays as the host set it;
    // the zoom makes the editor itself larger.
    EXPECT_EQ (ed().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (ed().getWidth(), 1994);
    EXPECT_EQ (ed().getScreenBounds().getWidth(), 2991);
}

TEST_F (EditorFixture, AnOpenEditorFollowsARestoredZoom)
{
    open();
    ed().applyZoomChoice (150);

    juce::MemoryBlock saved;
    engine.getStateInformation (saved);

    ed().applyZoomChoice (200);
    engine.setStateInformation (saved.getData(), (int) saved.getSize());
    settle();

    EXPECT_EQ (ed().getZoomPercent(), 150);
    EXPECT_EQ (ed().getWidth(), 1496);
}

//==============================================================================
// MIDI control
//==============================================================================
namespace
{
    /** The texts of a menu's items, section headers included, and which of
        them can be chosen. */
    std::vector<std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<juce::String, bool>> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.emplace_back (it.getItem().text, it.getItem().isEnabled && ! it.getItem().isSectionHeader);

        return items;
    }

    juce::MouseEvent mouseEvent (juce::Component& c, juce::ModifierKeys mods)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false };
    }

    /** A click as JUCE delivers it: each event to the component first, then
        to its mouse listeners. */
    void clickWith (juce::Component& c, juce::MouseListener& listener, juce::ModifierKeys mods)
    {
        const auto e = mouseEvent (c, mods);
        c.mouseDown (e);
        listener.mouseDown (e);
        c.mouseUp (e);
        listener.mouseUp (e);
    }

    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
}

TEST_F (EditorFixture, EachLearnableControlKnowsWhatItsControllerMoves)
{
    open();

    const std::pair<juce::Component*, const char*> controls[] = {
        { &ed().volumeFaders[0], "vol1" }, { &ed().volumeFaders[7], "vol8" }, { &ed().muteButtons[2], "mute3" },
        { &ed().soloButtons[5], "solo6" }, { &ed().levelKnob, "level" }, { &ed().bpmUpButton, "tempo" },
        { &ed().bpmDownButton, "tempo" }, { &ed().feelKnob, "feel" }, { &ed().highKnob, nullptr },
        { &ed().stopButton, nullptr },
    };

    for (auto [control, id] : controls)
        EXPECT_EQ (ed().midiTargetOf (*control), id != nullptr ? MidiControl::findTarget (id) : MidiControl::none)
            << control->getTitle();
}

TEST_F (EditorFixture, TheMidiMenuLearnsForgetsAndRestoresTheDefaults)
{
    open();
    auto& control = engine.midiControl;
    const auto mute3 = MidiControl::findTarget ("mute3");
    const auto level = MidiControl::findTarget ("level");

    using Items = std::vector<std::pair<juce::String, bool>>;
    EXPECT_EQ (itemsOf (ed().createMidiMenu (mute3)),
               (Items { { "Mute track 3: MIDI CC 104", false }, { "Learn MIDI CC", true }, { "Forget MIDI CC", true },
                        { "Every MIDI CC back to its default", true } }));

    ed().applyMidiMenuChoice (mute3, Editor::midiMenuForget);
    EXPECT_EQ (control.controllerOf (mute3), MidiControl::none);
    EXPECT_EQ (itemsOf (ed().createMidiMenu (mute3))[0].first, "Mute track 3: no MIDI CC");
    EXPECT_FALSE (itemsOf (ed().createMidiMenu (mute3))[2].second) << "nothing to forget";

    ed().applyMidiMenuChoice (level, Editor::midiMenuLearn);
    EXPECT_EQ (control.learningTarget(), level);
    EXPECT_EQ (itemsOf (ed().createMidiMenu (level))[1].first, "Cancel MIDI learn (move a controller to assign it)");

    ed().applyMidiMenuChoice (level, Editor::midiMenuCancelLearning);
    EXPECT_EQ (control.learningTarget(), MidiControl::none);

    ed().applyMidiMenuChoice (level, 0);
    EXPECT_EQ (control.learningTarget(), MidiControl::none) << "a dismissed menu does nothing";

    ed().applyMidiMenuChoice (level, Editor::midiMenuDefaults);
    EXPECT_EQ (control.getAssignments(), MidiControl::defaultAssignments());
}

TEST (EditorMidiLearnClicks, ARightClickOpensTheMenuAndPressesNothing)
{
    juce::TextButton toggle;
    toggle.setClickingTogglesState (true);
    MenuClickSlider fader;
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 1.0);
    fader.setValue (0.8);

    for (auto* c : std::initializer_list<juce::Component*> { &toggle, &fader })
    {
        c->setBounds (0, 0, 20, 100);
        c->setVisible (true);
    }

    std::vector<juce::Component*> menusOpened;
    MidiLearnClicks clicks ([&] (juce::Component& c) { menusOpened.push_back (&c); });
    clicks.watch (toggle);
    clicks.watch (fader);

    clickWith (toggle, clicks, rightButton);
    clickWith (fader, clicks, rightButton);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (fader.getValue(), 0.8) << "the fader jumped to the click";
    EXPECT_EQ (menusOpened, (std::vector<juce::Component*> { &toggle, &fader }));

    // A left click is the control's own.
    clickWith (toggle, clicks, leftButton);
    clickWith (fader, clicks, leftButton);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_NEAR (fader.getValue(), 0.5, 0.05) << "a left click on a linear fader moves it to the click";
    EXPECT_EQ (menusOpened.size(), 2u);
}

TEST_F (EditorFixture, AnEntryAProgramChangeLoadsShowsOnThePanelAndTheMixStays)
{
    open();
    click (ed().mixerPageButton);
    ed().volumeFaders[3].setValue (0.3, juce::sendNotificationSync);
    settle();

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 0), 0);   // the first kit
    engine.processBlock (audio, midi);
    engine.applyMidiControl();
    settle();

    EXPECT_EQ (whiteTabs(), (std::set<juce::String> { "DISPLAY", "KITS" }));
    EXPECT_EQ (visibleGroups(), kitsView);
    EXPECT_EQ (engine.kitNameLabel.getText(), Catalogue::describe (1).name);
    EXPECT_NEAR (ed().volumeFaders[3].getValue(), 0.3, 1.0e-6);
}

//==============================================================================
// Accessibility
//==============================================================================
TEST_F (EditorFixture, EveryControlHasATitleAndLedsNameTheirState)
{
    open();

    for (auto* child : ed().getChildren())
    {
        const bool isControl = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr
                            || dynamic_cast<juce::MidiKeyboardComponent*> (child) != nullptr;

        if (isControl)
        {
            EXPECT_TRUE (child->getTitle().isNotEmpty()) << "a control at " << child->getBounds().toString();
        }
    }

    using Pair = std::pair<juce::Button*, juce::Button*>;

    for (auto [off, on] : std::initializer_list<Pair> { { &ed().keyboardOffLed, &ed().keyboardOnLed }, { &ed().keymapOffLed, &ed().keymapOnLed },
                            { &ed().latchOffLed, &ed().latchOnLed }, { &ed().loopOffLed, &ed().loopOnLed },
                            { &ed().syncOffLed, &ed().syncOnLed } })
    {
        EXPECT_TRUE (off->getTitle().endsWith (", off")) << off->getTitle();
        EXPECT_EQ (on->getTitle(), off->getTitle().upToLastOccurrenceOf (", off", false, false) + ", on");
    }

    EXPECT_EQ (ed().latchOnLed.getTitle(), "LATCH, on");

    // The switches and track effect buttons toggle, so their state is
    // reported with them.
    for (juce::Button* b : { (juce::Button*) &ed().hpfSwitch, (juce::Button*) &ed().lpfSwitch, (juce::Button*) &ed().revSwitch,
                             (juce::Button*) &ed().fxButtons[0], (juce::Button*) &ed().fxButtons[3] })
        EXPECT_TRUE (b->isToggleable()) << b->getTitle();
}

TEST_F (EditorFixture, FocusRunsLeftToRightAcrossThePanel)
{
    loadLoopSet();
    open();
    click (ed().keymapOffLed);

    std::vector<juce::Component*> order;

    for (auto* c : juce::FocusTraverser().getAllComponents (editor.get()))
        if (c->getParentComponent() == editor.get() && c->isAccessible())
            order.push_back (c);

    ASSERT_GT (order.size(), 40u);

    for (size_t i = 1; i < order.size(); ++i)
    {
        const auto a = order[i - 1]->getPosition(), b = order[i]->getPosition();
        EXPECT_TRUE (a.x < b.x || (a.x == b.x && a.y <= b.y)) << a.toString() << " before " << b.toString();
    }

    // The menus at the left edge come first, the loop set's above the kit's.
    EXPECT_EQ (order[0], &ed().loopMenuButton);
    EXPECT_EQ (order[1], &ed().kitMenuButton);
}

//==============================================================================
// Pictures of the panel
//==============================================================================
// Renders the panel as the window shows it. With RITMOLUX_SNAPSHOT_DIR set,
// the pictures are written there as panel.png and panel-keyboard.png (that is
// how docs/ is refreshed).
TEST_F (EditorFixture, RendersThePanelAndTheKeyboardRow)
{
    open();
    settle();

    const auto panel = ed().createComponentSnapshot (ed().getLocalBounds());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 997, 159));
    saveSnapshot (panel, "panel.png");

    // The knob's cap turns with the master volume.
    const juce::Rectangle<int> knobArea (655, 35, 61, 61);
    ed().levelKnob.setValue (0.0);
    const auto low = ed().createComponentSnapshot (knobArea);
    ed().levelKnob.setValue (1.5);
    const auto high = ed().createComponentSnapshot (knobArea);
    int differing = 0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 61; ++x)
            differing += low.getPixelAt (x, y) != high.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 50);
    ed().levelKnob.setValue (engine.parameters.level.load());

    click (ed().keyboardOffLed);
    const auto withKeyboard = ed().createComponentSnapshot (ed().getLocalBounds());
    EXPECT_EQ (withKeyboard.getHeight(), 230);

    // The keyboard row shows both white and black keys.
    std::set<juce::uint32> shades;
    for (int x = 220; x < 780; x += 3)
        shades.insert (withKeyboard.getPixelAt (x, 200).getARGB());
    EXPECT_GE (shades.size(), 2u);

    saveSnapshot (withKeyboard, "panel-keyboard.png");
}

//==============================================================================
// Kits of one's own
//==============================================================================
namespace
{
    /** A data folder of the test's own, gone afterwards. */
    struct ScratchKitFolder
    {
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ritmolux-editor-kits-" + juce::Uuid().toString()) };
        UserFolders::ScopedDataFolder scoped { folder };
        ~ScratchKitFolder() { folder.deleteRecursively(); }
    };

    int soundMenuId (const juce::String& id)
    {
        const auto& all = Catalogue::oneShots();
        const auto found = std::find_if (all.begin(), all.end(), [&id] (const auto& o) { return o.id == id; });
        return MultiOutSynth::trackSoundMenuIdBase + (int) std::distance (all.begin(), found);
    }

    /** Draws a menu's items the way its pop-up window does, through the
        look and feel, at the top left of `area`; returns the menu's size.
        The item at `highlighted` (an index, or -1) is drawn as under the
        mouse. */
    juce::Rectangle<int> drawMenu (juce::Graphics& g, juce::LookAndFeel& look, const juce::PopupMenu& menu,
                                   juce::Point<int> origin, int highlighted, std::vector<int>* rowTops = nullptr)
    {
        std::vector<std::pair<const juce::PopupMenu::Item*, int>> rows;
        int width = 0, height = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, item.isSeparator, -1, w, h);
            width = juce::jmax (width, w);
            rows.emplace_back (&item, h);
            height += h;
        }

        const auto border = look.getPopupMenuBorderSize();
        const juce::Rectangle<int> bounds (origin.x, origin.y, width + 2 * border, height + 2 * border);

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (origin);
        g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());   // the background fills all it may
        look.drawPopupMenuBackground (g, bounds.getWidth(), bounds.getHeight());

        int y = border;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& [item, h] = rows[i];
            const juce::Rectangle<int> area (border, y, width, h);

            if (rowTops != nullptr)
                rowTops->push_back (origin.y + y);

            if (item->isSectionHeader)
                look.drawPopupMenuSectionHeader (g, area, item->text);
            else
                look.drawPopupMenuItem (g, area, item->isSeparator, item->isEnabled, (int) i == highlighted, item->isTicked,
                                        item->subMenu != nullptr, item->text, item->shortcutKeyDescription, nullptr, nullptr);

            y += h;
        }

        return bounds;
    }
}

TEST_F (EditorFixture, ASoundChosenForATrackPlaysThereAndNamesItsMixerControls)
{
    ScratchKitFolder data;
    open();
    loadKit();
    click (ed().mixerPageButton);

    ed().applyTrackSoundMenuChoice (4, soundMenuId ("Campana"));
    EXPECT_EQ (engine.instrumentNames[4], "Campana");
    EXPECT_EQ (engine.trackButtons[4].getButtonText(), "Campana");
    EXPECT_EQ (ed().muteButtons[4].getTitle(), "Mute track 5, Campana");
    EXPECT_EQ (ed().volumeFaders[4].getTextFromValue (0.8), "0.8 Campana");
    EXPECT_EQ (engine.trackButtons[4].getTooltip(), "Plays track 5, Campana; a right-click chooses its sound");
    EXPECT_TRUE (engine.keyButtons[4].getTooltip().endsWith ("a right-click chooses the track's sound"));

    // Dismissed: nothing changes.
    const auto names = engine.instrumentNames;
    ed().applyTrackSoundMenuChoice (4, 0);
    EXPECT_EQ (engine.instrumentNames, names);

    // A loop set's tracks offer nothing, and their tooltips say nothing of it.
    loadLoopSet();
    EXPECT_FALSE (engine.trackButtons[4].getTooltip().contains ("right-click"));
    EXPECT_FALSE (engine.keyButtons[4].getTooltip().contains ("right-click"));
}

TEST_F (EditorFixture, SavingAsMyKitShowsTheKitOrChangesNothing)
{
    ScratchKitFolder data;
    open();
    loadKit();
    engine.setTrackSound (2, "Repiq");

    EXPECT_TRUE (ed().applySaveKitName ("   ").failed());
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::kitEntry);
    EXPECT_FALSE (UserFolders::kitFolder().exists());

    ASSERT_TRUE (ed().applySaveKitName ("Ala das baianas").wasOk());
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::userKitEntry);
    EXPECT_EQ (engine.kitNameLabel.getText(), "Ala das baianas");
    EXPECT_EQ (whiteTabs(), (std::set<juce::String> { "DISPLAY", "KITS" }));
    EXPECT_EQ (visibleGroups(), kitsView);
    EXPECT_TRUE (UserKits::fileFor ("Ala das baianas", UserFolders::kitFolder()).existsAsFile());

    // The saved kit opens from the kit menu like any other.
    engine.applyKitMenuChoice (3);
    engine.rebuildMenus();
    ASSERT_EQ (engine.userKits.size(), 1u);
    engine.applyKitMenuChoice (Catalogue::firstUserKitMenuId);
    ed().afterCatalogueChange();
    EXPECT_EQ (engine.kitNameLabel.getText(), "Ala das baianas");
    EXPECT_EQ (engine.instrumentNames[2], "Repiq");
    EXPECT_EQ (whiteTabs(), (std::set<juce::String> { "DISPLAY", "KITS" }));
}

// Draws the track-sound menu of track 3 as its window shows it, with the
// family of the sound it plays open beside it. With RITMOLUX_SNAPSHOT_DIR
// set, the picture is written there as track-sounds.png.
TEST_F (EditorFixture, RendersTheTrackSoundMenu)
{
    open();
    engine.applyKitMenuChoice (2);   // track 3 plays the caixa
    const auto menu = engine.createTrackSoundMenu (2);
    auto& look = ed().getLookAndFeel();

    int familyRow = -1, row = 0;
    const juce::PopupMenu* family = nullptr;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++row)
    {
        if (it.getItem().subMenu != nullptr && it.getItem().isTicked)
        {
            familyRow = row;
            family = it.getItem().subMenu.get();
        }
    }

    ASSERT_NE (family, nullptr);
    EXPECT_EQ (row, 1 + 8 + 2) << "header, the families, a separator and the save item";

    // Sized in a first pass, drawn in a second.
    juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    juce::Graphics measure (scratch);
    std::vector<int> tops;
    const auto main = drawMenu (measure, look, menu, {}, familyRow, &tops);
    const auto sub = drawMenu (measure, look, *family, {}, -1);
    const juce::Point<int> subOrigin (main.getRight() - 4, tops[(size_t) familyRow] - look.getPopupMenuBorderSize());

    juce::Image picture (juce::Image::ARGB, subOrigin.x + sub.getWidth(), juce::jmax (main.getBottom(), subOrigin.y + sub.getHeight()), true);
    {
        juce::Graphics g (picture);
        drawMenu (g, look, menu, {}, familyRow);
        drawMenu (g, look, *family, subOrigin, -1);
    }

    // Both menus are drawn where they were measured: their backgrounds
    // cover their corners.
    for (const auto& corner : { main.getTopLeft(), main.getBottomLeft() - juce::Point<int> (0, 1),
                                subOrigin + sub.getBottomRight() - juce::Point<int> (1, 1) - sub.getTopLeft() })
        EXPECT_GT (picture.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

    // ... and nowhere else: below the open family nothing is drawn.
    EXPECT_EQ (picture.getPixelAt (picture.getWidth() - 1, picture.getHeight() - 1).getAlpha(), 0);

    saveSnapshot (picture, "track-sounds.png");
}
