#include <gtest/gtest.h>

#include "engine/MultiOutSynth.h"
#include "state/SavedStateChecks.h"
#include "state/StateFiles.h"
#include "state/UserFolders.h"

#include <BinaryData.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace
{
    juce::MemoryBlock saveOf (MultiOutSynth& engine)
    {
        juce::MemoryBlock block;
        engine.getStateInformation (block);
        return block;
    }

    void restore (MultiOutSynth& engine, const juce::MemoryBlock& block)
    {
        engine.setStateInformation (block.getData(), (int) block.getSize());
        engine.finishPendingLoad();
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    juce::MemoryBlock blobOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** Wraps text as JUCE's binary XML does: magic, length, text, zero. */
    juce::MemoryBlock frame (const std::string& text, std::optional<juce::uint32> statedLength = {})
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) statedLength.value_or ((juce::uint32) text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** A saved state of the engine with some root attributes replaced. */
    juce::MemoryBlock savedWith (MultiOutSynth& engine, std::initializer_list<std::pair<const char*, juce::String>> attributes)
    {
        auto xml = xmlOf (saveOf (engine));

        for (auto& [name, value] : attributes)
            xml->setAttribute (name, value);

        return blobOf (*xml);
    }

    juce::MemoryBlock savedWithout (MultiOutSynth& engine, const char* attribute)
    {
        auto xml = xmlOf (saveOf (engine));
        xml->removeAttribute (attribute);
        return blobOf (*xml);
    }

    juce::RangedAudioParameter& parameter (MultiOutSynth& engine, const char* id)
    {
        auto* p = engine.valueTreeState.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    bool answersTo (MultiOutSynth& engine, size_t track, int note)
    {
        auto& synth = engine.synths[track];
        return synth.getNumSounds() == 1 && synth.getSound (0)->appliesToNote (note);
    }

    /** A restore must never leave the engine unable to save or play: its state
        reads back, its numbers are finite, and a block with every track's key
        down renders finite samples. */
    void expectEngineWorks (MultiOutSynth& engine)
    {
        auto xml = xmlOf (saveOf (engine));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("Ritmolux"));

        const auto ratio = engine.stretchRatio.load();
        EXPECT_TRUE (std::isfinite (ratio) && ratio > 0.0) << ratio;
        EXPECT_GE (engine.loopLength.load(), 0);

        for (auto* p : engine.getParameters())
            EXPECT_TRUE (std::isfinite (p->getValue())) << p->getName (20);

        EXPECT_TRUE (std::isfinite (engine.parameters.level.load()));

        for (auto note : engine.noteSetting)
            engine.keyboardState.noteOn (1, note, 1.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            engine.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block;
        }

        engine.keyboardState.allNotesOff (1);
    }

    class State : public ::testing::Test
    {
    protected:
        MultiOutSynth engine;

        void SetUp() override
        {
            engine.prepareToPlay (44100.0, 512);
        }

        /** A name that only survives if kits() does not run. */
        void markInstrumentNames()
        {
            engine.instrumentNames[0] = "Marker";
        }

        void expectRestoredNothing (const juce::MemoryBlock& before)
        {
            EXPECT_EQ (engine.instrumentNames[0], "Marker") << "the entry was reloaded";
            EXPECT_EQ (saveOf (engine), before);
        }
    };

    const char* const parameterIds[] = { "level", "high", "notch", "reverb", "ef3", "ef4", "ef5", "ef6", "hpf", "lpf",
                                         "rev", "vol1", "vol2", "vol3", "vol4", "vol5", "vol6", "vol7", "vol8",
                                         "mute1", "mute2", "mute3", "mute4", "mute5", "mute6", "mute7", "mute8",
                                         "solo1", "solo2", "solo3", "solo4", "solo5", "solo6", "solo7", "solo8", "feel" };
}

//==============================================================================
TEST_F (State, TwoSavesWithoutChangesAreByteIdentical)
{
    const auto first = saveOf (engine);
    const auto second = saveOf (engine);

    EXPECT_EQ (first, second);

    // The framing and the order of our attributes after the parameter tree's.
    ASSERT_GT (first.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (first.getData()), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (first.getData(), 4)), first.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (first.getData())[first.getSize() - 1], 0);

    auto xml = xmlOf (first);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Ritmolux");
    EXPECT_EQ (xml->getNumChildElements(), (int) PluginParameters::numParameters);

    juce::StringArray expectedOrder;

    for (int i = 0; i < 8; ++i)
        expectedOrder.addArray ({ "inst" + juce::String (i), "note" + juce::String (i), "tec" + juce::String (i) });

    expectedOrder.addArray ({ "disKit", "reskit", "resrat", "zoom", "sync", "quantise", "midicc" });

    juce::StringArray order;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        order.add (xml->getAttributeName (i));

    EXPECT_EQ (order, expectedOrder);
}

TEST_F (State, RestoreBringsBackWhatWasSaved)
{
    // The state to keep: the kit, a stepped tempo, moved notes, every
    // parameter away from its default.
    engine.getDkits();
    engine.stretchRatio = 103.0 / 110.0;

    const int noteMenuIds[] = { 26, 11, 49, 3, 30, 2, 40, 26 };

    for (int track = 1; track <= 8; ++track)
    {
        engine.keyTrack = track;
        engine.applyKeyMenuChoice (noteMenuIds[track - 1]);
    }

    std::vector<float> keptValues;

    for (auto* id : parameterIds)
    {
        auto& p = parameter (engine, id);
        p.setValueNotifyingHost (p.getNumSteps() == 2 ? 1.0f : 0.3f);
        keptValues.push_back (p.getValue());
        ASSERT_NE (p.getValue(), p.getDefaultValue()) << id;
    }

    const auto keptNotes = engine.noteSetting;
    const auto keptTexts = engine.keyButtonText;
    const auto saved = saveOf (engine);

    // Change everything.
    engine.getDloops();
    engine.stretchRatio = 1.0;

    for (int track = 1; track <= 8; ++track)
    {
        engine.keyTrack = track;
        engine.applyKeyMenuChoice (1);
    }

    for (auto* id : parameterIds)
        parameter (engine, id).setValueNotifyingHost (parameter (engine, id).getDefaultValue());

    restore (engine, saved);

    for (size_t k = 0; k < std::size (parameterIds); ++k)
        EXPECT_NEAR (parameter (engine, parameterIds[k]).getValue(), keptValues[k], 1.0e-6f) << parameterIds[k];

    // The audio callback's copies follow the parameters.
    EXPECT_NEAR (engine.parameters.level.load(), parameter (engine, "level").convertFrom0to1 (keptValues[0]), 1.0e-5f);
    EXPECT_TRUE (engine.parameters.isRev.load());
    EXPECT_TRUE (engine.parameters.eff3.load());
    EXPECT_NEAR (engine.parameters.vol[7].load(), parameter (engine, "vol8").convertFrom0to1 (keptValues[18]), 1.0e-5f);

    EXPECT_EQ (engine.noteSetting, keptNotes);
    EXPECT_EQ (engine.keyButtonText, keptTexts);

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (engine.currentNote[i].load(), keptNotes[i]);
        EXPECT_TRUE (answersTo (engine, i, keptNotes[i])) << "track " << i + 1;
    }

    EXPECT_EQ (engine.kitNumber.load(), 1);
    EXPECT_DOUBLE_EQ (engine.stretchRatio.load(), 103.0 / 110.0);

    // What kits() leaves for the kit.
    EXPECT_EQ (engine.kitNameLabel.getText(), "Samba1 Kit");
    EXPECT_EQ (engine.instrumentNames[0], "Surdo");
    EXPECT_EQ (engine.instrumentNames[7], "Cuica2");
    EXPECT_EQ (engine.bpmLabel.getText(), "110");
    EXPECT_EQ (engine.loopLength.load(), MultiOutSynth::computeLoopLength (engine.sampleSize[0], 103.0 / 110.0, 1.0));
}

TEST_F (State, SoundsChosenOnTracksComeBackWithTheirKitAndOnlyTheirTracksAreSaved)
{
    engine.applyKitMenuChoice (2);
    ASSERT_TRUE (engine.setTrackSound (3, "Cuica1"));
    ASSERT_TRUE (engine.setTrackSound (6, "Berim1"));
    const auto names = engine.instrumentNames;
    const auto saved = saveOf (engine);

    auto xml = xmlOf (saved);
    juce::StringArray soundAttributes;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        if (xml->getAttributeName (i).startsWith ("sound"))
            soundAttributes.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));

    EXPECT_EQ (soundAttributes, juce::StringArray ({ "sound3=Cuica1", "sound6=Berim1" }));

    MultiOutSynth other;
    other.prepareToPlay (44100.0, 512);
    restore (other, saved);
    EXPECT_EQ (other.kitNumber.load(), Catalogue::entryForMenuId (2));
    EXPECT_EQ (other.instrumentNames, names);
    EXPECT_EQ (other.trackButtons[3].getButtonText(), "Cuica1");
    EXPECT_EQ (other.sampleData[6], BinaryData::resource_Images_berimbau1_wav);
    EXPECT_EQ (saveOf (other), saved);

    // Once another entry plays, the state says nothing of them any more,
    // though the tree held them since the restore.
    other.getDloops();
    xml = xmlOf (saveOf (other));

    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE (xml->hasAttribute ("sound" + juce::String (i))) << i;
}

TEST_F (State, ASoundAStateNamesThatIsNoneOfOursKeepsTheKitsOwn)
{
    // Track 4 of the first kit plays "PanL".
    engine.getDkits();
    engine.setTrackSound (0, "Alfaia");

    const juce::String unusable[] = { "Nope", "panl", " ", "Agogo1\x01", juce::String::repeatedString ("A", 100), "1e9" };

    for (const auto& value : unusable)
    {
        restore (engine, savedWith (engine, { { "sound3", value } }));
        EXPECT_EQ (engine.instrumentNames[3], "PanL") << value;
        EXPECT_EQ (engine.instrumentNames[0], "Alfaia") << "the other track's choice stays";
        EXPECT_EQ (engine.sampleData[3], BinaryData::resource_Images_panlow_wav);
        EXPECT_FALSE (xmlOf (saveOf (engine))->hasAttribute ("sound3")) << value;
    }

    // A state of a loop set naming sounds plays the loop set's own tracks.
    engine.getDloops();
    const auto loopNames = engine.instrumentNames;
    restore (engine, savedWith (engine, { { "sound2", "Caixa" } }));
    EXPECT_EQ (engine.instrumentNames, loopNames);
    EXPECT_FALSE (xmlOf (saveOf (engine))->hasAttribute ("sound2"));
}

TEST_F (State, AUsersKitInUsePlaysAgainWithoutItsFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ritmolux-state-kits-" + juce::Uuid().toString());
    juce::MemoryBlock saved;

    {
        UserFolders::ScopedDataFolder data (folder);
        engine.applyKitMenuChoice (13);
        engine.setTrackSound (5, "Campana");
        ASSERT_TRUE (engine.saveUserKit ("Terreiro").wasOk());
        saved = saveOf (engine);
    }

    const auto names = engine.instrumentNames;
    ASSERT_TRUE (folder.deleteRecursively());

    MultiOutSynth other;
    other.prepareToPlay (44100.0, 512);
    restore (other, saved);

    EXPECT_EQ (other.kitNumber.load(), Catalogue::userKitEntry);
    EXPECT_EQ (other.instrumentNames, names);
    EXPECT_EQ (other.kitNameLabel.getText(), "Terreiro");
    EXPECT_EQ (other.styleLabel.getText(), Catalogue::describe (13).style);
    EXPECT_EQ (other.kitIdLabel.getText(), "My kit");
    EXPECT_EQ (saveOf (other), saved);
    expectEngineWorks (other);

    // A sound of the kit that this program does not have: the first kit's
    // sound of that track.
    restore (other, savedWith (other, { { "mykit2", "Gongue" } }));
    EXPECT_EQ (other.instrumentNames[2], "Tamb");
    EXPECT_EQ (other.instrumentNames[5], "Campana");

    // Without a usable name the state names no kit: the entry loaded stays.
    other.getDloops();

    for (const auto& name : { juce::String(), juce::String ("Bad\nname"), juce::String::repeatedString ("x", 49) })
    {
        auto xml = xmlOf (saved);
        xml->setAttribute ("mykit", name);
        restore (other, blobOf (*xml));
        EXPECT_EQ (other.kitNumber.load(), Catalogue::loopSetEntry) << name;
    }

    restore (other, savedWithout (other, "mykit"));
    EXPECT_EQ (other.kitNumber.load(), Catalogue::loopSetEntry);
}

TEST_F (State, UnknownAttributesAndParametersSurviveRestoreThenSave)
{
    auto xml = xmlOf (saveOf (engine));
    // JUCE writes everything beyond printable ASCII as numeric references.
    xml->setAttribute ("laterFeature", juce::String::fromUTF8 ("on & \"quoted\" <x>\tAgog\xC3\xB4 \xF0\x9F\xA5\x81"));
    auto* unknown = xml->createNewChildElement ("PARAM");
    unknown->setAttribute ("id", "wah");
    unknown->setAttribute ("value", 0.25);
    const auto extended = blobOf (*xml);

    MultiOutSynth other;
    restore (other, extended);

    EXPECT_EQ (saveOf (other), extended);
}

TEST_F (State, RestoredRatioShowsItsTempo)
{
    restore (engine, savedWith (engine, { { "resrat", juce::String (103.0 / 110.0, 17) } }));

    EXPECT_DOUBLE_EQ (engine.stretchRatio.load(), 103.0 / 110.0);
    EXPECT_EQ (engine.bpmLabel.getText(), "110");

    // The first block plays it corrected.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    engine.processBlock (block, midi);
    EXPECT_EQ (engine.pitchCorrector.getRatioInUse(), 103.0 / 110.0);
}

TEST_F (State, EmptyOrShortBlobsRestoreNothing)
{
    markInstrumentNames();
    const auto before = saveOf (engine);
    const auto valid = saveOf (engine);

    engine.setStateInformation (nullptr, 0);
    expectRestoredNothing (before);

    for (int size = 0; size <= 8; ++size)
    {
        SCOPED_TRACE (size);
        engine.setStateInformation (valid.getData(), size);
        expectRestoredNothing (before);
    }
}

namespace
{
    /** Runs the message loop until nothing of ours is waiting in it. */
    void runMessageLoopBriefly()
    {
        bool done = false;
        juce::MessageManager::callAsync ([&done] { done = true; });

        for (int i = 0; i < 100 && ! done; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

TEST_F (State, ARestoreSetsParametersAtOnceAndLoadsItsEntryAfterTheHostsCall)
{
    // Saved: the kit, a stepped tempo, a moved fader.
    engine.getDkits();
    engine.stretchRatio = 103.0 / 110.0;
    parameter (engine, "vol2").setValueNotifyingHost (0.25f);
    const auto saved = saveOf (engine);
    const auto savedVolume = parameter (engine, "vol2").getValue();

    engine.getDloops();
    parameter (engine, "vol2").setValueNotifyingHost (1.0f);
    const auto* loopSetSound = engine.sounds[0].get();
    const auto loopSetBars = engine.loopBars.load();
    ASSERT_GT (loopSetBars, 0);

    engine.setStateInformation (saved.getData(), (int) saved.getSize());

    // What a host reads right after its call is restored...
    EXPECT_FLOAT_EQ (parameter (engine, "vol2").getValue(), savedVolume);
    EXPECT_NEAR (engine.parameters.vol[1].load(), parameter (engine, "vol2").convertFrom0to1 (savedVolume), 1.0e-5f);
    EXPECT_EQ (engine.kitNumber.load(), Catalogue::kitEntry);

    // ...while the decoding waits for the message thread.
    EXPECT_TRUE (engine.hasPendingLoad());
    EXPECT_EQ (engine.sounds[0].get(), loopSetSound);
    EXPECT_EQ (engine.loopBars.load(), loopSetBars) << "the loop set's, until the kit loads";

    runMessageLoopBriefly();

    EXPECT_FALSE (engine.hasPendingLoad());
    EXPECT_NE (engine.sounds[0].get(), loopSetSound);
    EXPECT_EQ (engine.loopBars.load(), 0);
    EXPECT_EQ (engine.instrumentNames[0], "Surdo");
    EXPECT_DOUBLE_EQ (engine.stretchRatio.load(), 103.0 / 110.0);
    EXPECT_EQ (engine.bpmLabel.getText(), "110");
}

TEST_F (State, WhatWaitsForALoadIsCompletedOnRequestAndReplacedByALaterLoad)
{
    engine.getDkits();
    const auto kitState = saveOf (engine);
    engine.getDloops();

    struct Case
    {
        const char* name;
        std::function<void (MultiOutSynth&)> after;
        int entry;
        const char* trackOne;
    };

    const Case cases[] = {
        { "waited for", [] (MultiOutSynth& e) { e.finishPendingLoad(); }, Catalogue::kitEntry, "Surdo" },
        { "saved at once", [] (MultiOutSynth& e) { saveOf (e); }, Catalogue::kitEntry, "Surdo" },
        // An entry the user picks before the restore's load ran wins: the
        // load waiting is dropped, not run over the user's choice.
        { "replaced by a menu load", [] (MultiOutSynth& e) { e.getDloops(); }, Catalogue::loopSetEntry, "Muz4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.getDloops();
        engine.setStateInformation (kitState.getData(), (int) kitState.getSize());
        ASSERT_TRUE (engine.hasPendingLoad());

        c.after (engine);
        EXPECT_FALSE (engine.hasPendingLoad());
        EXPECT_EQ (engine.instrumentNames[0], c.trackOne);

        runMessageLoopBriefly();
        EXPECT_EQ (engine.kitNumber.load(), c.entry);
        EXPECT_EQ (engine.instrumentNames[0], c.trackOne);
    }
}

TEST_F (State, ForeignRootRestoresNothingButReloadsTheEntry)
{
    markInstrumentNames();
    const auto notes = engine.noteSetting;

    restore (engine, frame (R"(<?xml version="1.0" encoding="UTF-8"?>)"
                            R"(<OtherSynth inst0="X" note0="60" tec0="C3" disKit="Other" reskit="1" resrat="0.5">)"
                            R"(<PARAM id="level" value="0.1"/></OtherSynth>)"));

    EXPECT_EQ (engine.instrumentNames[0], "Muz4") << "the loop set was not reloaded";
    EXPECT_EQ (engine.noteSetting, notes);
    EXPECT_EQ (engine.kitNumber.load(), 2);
    EXPECT_EQ (engine.stretchRatio.load(), 1.0);
    EXPECT_FLOAT_EQ (engine.parameters.level.load(), 0.75f);
    EXPECT_EQ (engine.kitNameLabel.getText(), "Muzenza 103");
}

TEST_F (State, EntryNumbersOutsideTheCatalogueKeepTheLoadedEntry)
{
    // Nothing sensible can play for a number that names no entry (a state
    // from elsewhere, or one saved without "reskit"): the entry loaded stays.
    engine.getDkits();
    const char* const cases[] = { "7", "0", "-5", "101", "136", "161", "2147483647", "-2147483648", "99999999999", "abc", "1.5", "" };

    for (auto* text : cases)
    {
        SCOPED_TRACE (text);
        restore (engine, savedWith (engine, { { "reskit", text }, { "disKit", "Elsewhere" } }));
        EXPECT_EQ (engine.kitNumber.load(), 1);
        expectEngineWorks (engine);
    }

    restore (engine, savedWithout (engine, "reskit"));
    EXPECT_EQ (engine.kitNumber.load(), 1);

    restore (engine, savedWith (engine, { { "reskit", "2" } }));
    EXPECT_EQ (engine.kitNumber.load(), 2);
}

TEST_F (State, EntryNumbersRestoreTheirEntryAndOldOnesMeanWhatTheyAlwaysMeant)
{
    struct Case { const char* reskit; const char* name; const char* idLabel; double bpm; };
    const Case cases[] = {
        { "1",   "Samba1 Kit",  "Kit-01",  103.0 },   // old sessions: the kit keeps the tempo
        { "2",   "Muzenza 103", "Loop-12", 103.0 },   // and the recorded loop set
        { "119", "Salsa Kit",   "Kit-19",  103.0 },
        { "131", "PA 91",       "Loop-07",  91.0 },
        { "160", "SaoBento Pq", "Loop-36",  92.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.reskit);
        MultiOutSynth fresh;
        restore (fresh, savedWith (fresh, { { "reskit", c.reskit }, { "disKit", "Elsewhere" }, { "resrat", "1" } }));

        EXPECT_EQ (fresh.kitNumber.load(), juce::String (c.reskit).getIntValue());
        EXPECT_EQ (fresh.kitNameLabel.getText(), c.name);
        EXPECT_EQ (fresh.kitIdLabel.getText(), c.idLabel);
        EXPECT_EQ (fresh.nativeBpm, c.bpm);
    }
}

TEST_F (State, ALoopSetPlayedAtAnotherTempoComesBackAtIt)
{
    engine.applyLoopMenuChoice (31);   // PA 91
    engine.bpmUp();
    engine.bpmUp();
    const auto saved = saveOf (engine);

    MultiOutSynth other;
    restore (other, saved);

    EXPECT_EQ (other.kitNumber.load(), 131);
    EXPECT_EQ (other.nativeBpm, 91.0);
    EXPECT_DOUBLE_EQ (other.stretchRatio.load(), 91.0 / 93.0);
    EXPECT_EQ (other.bpmLabel.getText(), "93");
    EXPECT_EQ (other.loopLength.load(), MultiOutSynth::computeLoopLength (other.sampleSize[0], 91.0 / 93.0, 1.0));
}

TEST_F (State, RestoredKeysAreNamedOnTheKeyButtons)
{
    MultiOutSynth saver;
    saver.keyTrack = 3;
    saver.applyKeyMenuChoice (2 + 60 - 36);
    juce::MemoryBlock saved;
    saver.getStateInformation (saved);

    restore (engine, saved);

    EXPECT_EQ (engine.currentNote[2].load(), 60);
    EXPECT_EQ (engine.keyButtons[2].getButtonText(), saver.keyButtons[2].getButtonText());
    EXPECT_EQ (engine.keyButtonText[2], MultiOutSynth::nameOfNote (60));
    EXPECT_TRUE (engine.keyButtons[2].getButtonText().startsWith (MultiOutSynth::nameOfNote (60)));
    EXPECT_TRUE (engine.keyButtons[2].getButtonText().endsWith ("60"));
    EXPECT_EQ (engine.keyButtons[0].getButtonText(), engine.keyButtonLabel (0));
}

TEST_F (State, SyncIsSavedAndOldStatesRestoreItOff)
{
    const auto on = savedWith (engine, { { "sync", "1" } });
    const auto old = savedWithout (engine, "sync");

    restore (engine, on);
    EXPECT_TRUE (engine.syncEnabled.load());

    juce::MemoryBlock again;
    engine.getStateInformation (again);
    EXPECT_EQ (xmlOf (again)->getStringAttribute ("sync"), "1");

    restore (engine, old);
    EXPECT_FALSE (engine.syncEnabled.load());
}

TEST_F (State, TheQuantiseChoiceIsSavedAndOddValuesRestoreItOff)
{
    for (const auto choice : { MultiOutSynth::Quantise::bar, MultiOutSynth::Quantise::beat, MultiOutSynth::Quantise::off })
    {
        engine.quantise = (int) choice;
        MultiOutSynth other;
        restore (other, saveOf (engine));
        EXPECT_EQ (other.quantise.load(), (int) choice);
    }

    for (auto* text : { "3", "-1", "1.5", "abc", "" })
    {
        SCOPED_TRACE (text);
        engine.quantise = (int) MultiOutSynth::Quantise::bar;
        restore (engine, savedWith (engine, { { "quantise", text } }));
        EXPECT_EQ (engine.quantise.load(), 0);
    }

    engine.quantise = (int) MultiOutSynth::Quantise::bar;
    restore (engine, savedWithout (engine, "quantise"));
    EXPECT_EQ (engine.quantise.load(), 0);
}

TEST_F (State, LearntMidiControllersAreSavedAndOldStatesRestoreTheDefaults)
{
    auto& control = engine.midiControl;
    control.assign (MidiControl::findTarget ("vol1"), 74);
    control.assign (MidiControl::findTarget ("tempo"), MidiControl::none);
    const auto learnt = control.getAssignments();

    MultiOutSynth other;
    restore (other, saveOf (engine));
    EXPECT_EQ (other.midiControl.getAssignments(), learnt);

    // Before controllers could be learnt: the defaults. Unreadable parts of
    // the text are skipped (MidiControl::fromText has the cases), and none
    // of it keeps the rest of the state from being restored.
    restore (engine, savedWithout (engine, "midicc"));
    EXPECT_EQ (control.getAssignments(), MidiControl::defaultAssignments());

    engine.stretchRatio = 103.0 / 110.0;
    restore (engine, savedWith (engine, { { "midicc", "level:30 vol1:&lt;\x01 feel:" } }));
    EXPECT_EQ (control.controllerOf (MidiControl::findTarget ("level")), 30);
    EXPECT_EQ (control.controllerOf (MidiControl::findTarget ("vol1")), MidiControl::none);
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / 110.0);
}

TEST_F (State, UnplayableRatiosRestoreTheRecordedTempo)
{
    // 0.1 would be 1030 BPM and 5 would be 20.6 BPM.
    const char* const cases[] = { "0", "-1", "-0.5", "nan", "inf", "-inf", "1e999", "1e-320", "1e99999999999",
                                  "abc", "0x1p-2", "0.1", "5", "" };

    for (auto* text : cases)
    {
        SCOPED_TRACE (text);
        engine.stretchRatio = 0.9;
        restore (engine, savedWith (engine, { { "resrat", text } }));

        EXPECT_EQ (engine.stretchRatio.load(), 1.0);
        EXPECT_EQ (engine.bpmLabel.getText(), "103");
        EXPECT_EQ (engine.loopLength.load(), MultiOutSynth::computeLoopLength (engine.sampleSize[0], 1.0, 1.0));
    }

    engine.stretchRatio = 0.9;
    restore (engine, savedWithout (engine, "resrat"));
    EXPECT_EQ (engine.stretchRatio.load(), 1.0);
}

TEST_F (State, TheEditorsZoomSurvivesSaveAndRestore)
{
    for (int percent : { 125, 150, 200, 100 })
    {
        SCOPED_TRACE (percent);
        engine.editorZoom = percent;
        const auto saved = saveOf (engine);

        MultiOutSynth other;
        restore (other, saved);
        EXPECT_EQ ((int) other.editorZoom.getValue(), percent);
        EXPECT_EQ (saveOf (other), saved);
    }
}

TEST_F (State, StatesWithoutAZoomOrWithAnUnknownOneOpenAt100Percent)
{
    engine.editorZoom = 150;
    restore (engine, savedWithout (engine, "zoom"));
    EXPECT_EQ ((int) engine.editorZoom.getValue(), 100);

    for (auto* text : { "0", "175", "-200", "2000", "150.5", "1e2", "abc", "", "99999999999999999999" })
    {
        SCOPED_TRACE (text);
        engine.editorZoom = 200;
        const auto blob = savedWith (engine, { { "zoom", text } });
        ASSERT_TRUE (SavedStateChecks::isReadableBlob (blob.getData(), (int) blob.getSize()));

        restore (engine, blob);
        EXPECT_EQ ((int) engine.editorZoom.getValue(), 100);
        expectEngineWorks (engine);
    }
}

TEST_F (State, RatiosAtTheEndsOfTheTempoRangeAreKept)
{
    const std::pair<double, const char*> cases[] = { { MultiOutSynth::maxBpm, "240" }, { MultiOutSynth::minBpm, "40" } };

    for (auto& [bpm, label] : cases)
    {
        const auto ratio = 103.0 / bpm;
        restore (engine, savedWith (engine, { { "resrat", juce::String (ratio, 17) } }));

        EXPECT_DOUBLE_EQ (engine.stretchRatio.load(), ratio);
        EXPECT_EQ (engine.bpmLabel.getText(), label);
    }
}

TEST_F (State, NotesThatAreNoMidiNoteKeepTheFactoryNote)
{
    const char* const cases[] = { "-1", "128", "99999999999999999999", "-2147483648", "abc", "12.5", "6O", "" };

    for (auto* text : cases)
    {
        SCOPED_TRACE (text);
        engine.keyTrack = 3;
        engine.applyKeyMenuChoice (26); // track 3 away to note 60 first

        restore (engine, savedWith (engine, { { "note2", text }, { "tec2", "Saved" } }));

        EXPECT_EQ (engine.noteSetting[2], 40);
        EXPECT_EQ (engine.currentNote[2].load(), 40);
        EXPECT_EQ (engine.keyButtonText[2], "E1");
        EXPECT_TRUE (answersTo (engine, 2, 40));
    }

    restore (engine, savedWithout (engine, "note5"));
    EXPECT_EQ (engine.noteSetting[5], 45);
    EXPECT_EQ (engine.keyButtonText[5], "A2");
}

TEST_F (State, MidiNotesTheMenuDoesNotOfferAreKept)
{
    struct Case { const char* note; const char* text; int expectedNote; const char* expectedText; };
    const Case cases[] = {
        { "30",  "Pad 1", 30,  "Pad 1" },  // a text saved elsewhere stays
        { "0",   "",      0,   "C-2" },    // without one the note is named
        { "127", "",      127, "G8" },
        { " 60 ", "C3",   60,  "C3" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        restore (engine, savedWith (engine, { { "note0", c.note }, { "tec0", c.text } }));

        EXPECT_EQ (engine.noteSetting[0], c.expectedNote);
        EXPECT_EQ (engine.currentNote[0].load(), c.expectedNote);
        EXPECT_EQ (engine.keyButtonText[0], c.expectedText);
        EXPECT_TRUE (answersTo (engine, 0, c.expectedNote));
    }
}

TEST_F (State, PlainHandWrittenXmlIsRead)
{
    restore (engine, frame ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<Ritmolux note0='60' tec0=\"C3\" reskit=\"2\" resrat=\"1.0\" disKit=\"&lt;&amp;&#233;&#x1F600;&quot;&apos;&gt;\">\n"
                            "  <PARAM id=\"level\" value=\"5e-1\"/>\n"
                            "  <PARAM id=\"vol2\" value=\"0.3\"></PARAM>\n"
                            "</Ritmolux>\n"));

    EXPECT_EQ (engine.noteSetting[0], 60);
    EXPECT_EQ (engine.keyButtonText[0], "C3");
    EXPECT_FLOAT_EQ (engine.parameters.level.load(), 0.5f);
    EXPECT_FLOAT_EQ (engine.parameters.vol[1].load(), 0.3f);
}

TEST_F (State, BlobsOutsidePlainXmlAreIgnoredWhole)
{
    const std::string prolog = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const std::string deep = [] {
        std::string s = "<Ritmolux note0=\"60\">";
        for (int i = 0; i < 32; ++i) s += "<a>";
        for (int i = 0; i < 32; ++i) s += "</a>";
        return s + "</Ritmolux>";
    }();
    const std::string veryDeep = [] {
        std::string s = "<Ritmolux note0=\"60\">";
        for (int i = 0; i < 200000; ++i) s += "<a>";
        return s;
    }();

    const std::pair<const char*, std::string> cases[] = {
        { "entity from a DTD", R"(<!DOCTYPE r [<!ENTITY a "&a;&a;">]><Ritmolux note0="&a;"/>)" },
        { "comment", R"(<Ritmolux note0="60"><!-- hi --></Ritmolux>)" },
        { "CDATA", R"(<Ritmolux note0="60"><![CDATA[x]]></Ritmolux>)" },
        { "processing instruction inside", R"(<Ritmolux note0="60"><?pi x?></Ritmolux>)" },
        { "character past Unicode", R"(<Ritmolux note0="60" a="&#xFFFFFFFF;"/>)" },
        { "long decimal reference", R"(<Ritmolux note0="60" a="&#99999999999;"/>)" },
        { "reference to zero", R"(<Ritmolux note0="60" a="&#0;"/>)" },
        { "reference to a surrogate", R"(<Ritmolux note0="60" a="&#xD800;"/>)" },
        { "empty reference", R"(<Ritmolux note0="60" a="&#x;"/>)" },
        { "unknown entity", R"(<Ritmolux note0="60" a="&foo;"/>)" },
        { "unterminated entity", R"(<Ritmolux note0="60" a="&amp"/>)" },
        { "text", R"(<Ritmolux note0="60">hello</Ritmolux>)" },
        { "unquoted value", R"(<Ritmolux note0=60/>)" },
        { "name starting with a digit", R"(<Ritmolux note0="60" 1a="x"/>)" },
        { "tag starting with a dot", R"(<.Ritmolux note0="60"/>)" },
        { "name beyond ASCII", "<Ritmolux note0=\"60\" n\xC3\xB6te=\"x\"/>" },
        { "same attribute twice", R"(<Ritmolux note0="60" note0="61"/>)" },
        { "binary and plain form of one name", R"(<Ritmolux note0="60" base64:x="1.AA" x="y"/>)" },
        { "binary attribute without a name", R"(<Ritmolux note0="60" base64:="1.AA"/>)" },
        { "mismatched end tag", R"(<Ritmolux note0="60"><PARAM></PARAMS></Ritmolux>)" },
        { "unterminated tag", R"(<Ritmolux note0="60")" },
        { "unclosed root", R"(<Ritmolux note0="60"><PARAM/>)" },
        { "trailing text", R"(<Ritmolux note0="60"/>junk)" },
        { "space after <", R"(< Ritmolux note0="60"/>)" },
        { "33 levels", deep },
        { "200000 levels", veryDeep },
        { "byte order mark", "\xEF\xBB\xBF<Ritmolux note0=\"60\"/>" },
        { "cut-off character", "<Ritmolux note0=\"60\"/>\xC3" },
        { "overlong encoding", "<Ritmolux note0=\"60\" a=\"\xC0\xAF\"/>" },
        { "encoded surrogate", "<Ritmolux note0=\"60\" a=\"\xED\xA0\x80\"/>" },
        { "past U+10FFFF", "<Ritmolux note0=\"60\" a=\"\xF4\x90\x80\x80\"/>" },
        { "stray continuation byte", "<Ritmolux note0=\"60\" a=\"\x80\"/>" },
        { "zero byte", std::string ("<Ritmolux note0=\"60\" a=\"x\0y\"/>", 30) },
        { "vertical tab", "<Ritmolux\vnote0=\"60\"/>" },
    };

    for (auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        markInstrumentNames();
        const auto before = saveOf (engine);

        restore (engine, frame (prolog + text));
        expectRestoredNothing (before);
    }

    // The same document without a flaw is read.
    restore (engine, frame (prolog + R"(<Ritmolux note0="60"/>)"));
    EXPECT_EQ (engine.noteSetting[0], 60);
}

TEST_F (State, BadFramingIsIgnoredWhole)
{
    const std::string text = R"(<Ritmolux note0="60"/>)";
    auto wrongMagic = frame (text);
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;

    const std::string huge = "<Ritmolux note0=\"60\" big=\"" + std::string ((size_t) SavedStateChecks::maxTextBytes, 'x') + "\"/>";

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "wrong magic number", wrongMagic },
        { "zero length", frame (text, 0u) },
        { "length past an int", frame (text, 0x80000000u) },
        { "longer than we read", frame (huge) },
        { "length taking in the zero byte", frame (text, (juce::uint32) text.size() + 1) },
    };

    for (auto& [what, blob] : cases)
    {
        SCOPED_TRACE (what);
        markInstrumentNames();
        const auto before = saveOf (engine);

        restore (engine, blob);
        expectRestoredNothing (before);
    }

    // A length shorter than the blob reads only that much, as JUCE does.
    restore (engine, frame (text + "ignored", (juce::uint32) text.size()));
    EXPECT_EQ (engine.noteSetting[0], 60);
}

TEST_F (State, ParameterValuesThatAreNoNumberGiveTheDefault)
{
    const char* const cases[] = { "nan", "inf", "-inf", "1e999", "1e99999999999", "-3.5e38", "abc", "" };

    for (auto* text : cases)
    {
        SCOPED_TRACE (text);
        parameter (engine, "level").setValueNotifyingHost (0.1f);

        auto xml = xmlOf (saveOf (engine));
        xml->getChildByAttribute ("id", "level")->setAttribute ("value", text);
        restore (engine, blobOf (*xml));

        EXPECT_FLOAT_EQ (engine.parameters.level.load(), 0.75f);
        expectEngineWorks (engine);
    }

    // A number far out of range is limited to the range, as always.
    auto xml = xmlOf (saveOf (engine));
    xml->getChildByAttribute ("id", "level")->setAttribute ("value", "1e30");
    restore (engine, blobOf (*xml));
    EXPECT_FLOAT_EQ (engine.parameters.level.load(), 1.5f);
}

TEST_F (State, BinaryAttributesAreKeptOnlyWhenTheirSizeMatchesTheirData)
{
    const std::pair<const char*, bool> cases[] = {
        { "3.AAAA", true },
        { "no dot, so plain text", true },
        { "2000000000.AAAA", false },
        { "-1.AAAA", false },
        { "4.AAAA", false },
        { " 3.AAAA", false },
    };

    for (auto& [value, kept] : cases)
    {
        SCOPED_TRACE (value);
        auto xml = xmlOf (saveOf (engine));
        xml->removeAttribute ("base64:blob");
        xml->setAttribute ("base64:blob", value);
        restore (engine, blobOf (*xml));

        auto saved = xmlOf (saveOf (engine));
        EXPECT_EQ (saved->hasAttribute ("base64:blob"), kept);
        expectEngineWorks (engine);
    }
}

TEST (StateChecks, NamesAreShortTextsWithoutControlCharacters)
{
    using SavedStateChecks::parseName;

    EXPECT_EQ (parseName ("  Bloco  ", 8), juce::String ("Bloco"));
    EXPECT_EQ (parseName (juce::String::fromUTF8 ("Maracatu na\xc3\xa7\xc3\xa3o"), 16), juce::String::fromUTF8 ("Maracatu na\xc3\xa7\xc3\xa3o"));
    EXPECT_EQ (parseName ("12345678", 8), juce::String ("12345678"));

    for (auto* text : { "", "   ", "123456789", "a\tb", "a\nb", "\x7f", "\xc2\x85" })
        EXPECT_FALSE (parseName (juce::String::fromUTF8 (text), 8).has_value()) << text;
}

TEST (StateChecks, ParseOnlyPlainNumbers)
{
    using SavedStateChecks::parseInteger;
    using SavedStateChecks::parseNumber;

    EXPECT_EQ (parseInteger ("45"), 45);
    EXPECT_EQ (parseInteger (" -7 "), -7);
    EXPECT_EQ (parseInteger ("999999999999999999"), 999999999999999999LL);

    for (auto* text : { "", "-", "+5", "4 5", "45abc", "1e2", "0x10", "1234567890123456789", "\xD9\xA3" })
        EXPECT_FALSE (parseInteger (juce::String::fromUTF8 (text)).has_value()) << text;

    EXPECT_EQ (parseNumber ("0.9363636363636364"), 0.9363636363636364);
    EXPECT_EQ (parseNumber ("-2.5e-3"), -2.5e-3);
    EXPECT_EQ (parseNumber (".5"), 0.5);
    EXPECT_EQ (parseNumber ("5."), 5.0);
    EXPECT_EQ (parseNumber ("1E+2"), 100.0);

    for (auto* text : { "", ".", "e5", "1e", "1e12345", "1.2.3", "nan", "inf", "1e400", "0x1p3", "1,5", "\xD9\xA3" })
        EXPECT_FALSE (parseNumber (juce::String::fromUTF8 (text)).has_value()) << text;
}

#if JUCE_LINUX
namespace
{
    /** Points the user's home folder, and with it the application-data
        folder, somewhere else for the life of the object. */
    struct ScopedHome
    {
        explicit ScopedHome (const juce::String& path)
        {
            if (const char* old = std::getenv ("HOME"))
                previous = old;

            setenv ("HOME", path.toRawUTF8(), 1);
        }

        ~ScopedHome()
        {
            if (previous.has_value())
                setenv ("HOME", previous->c_str(), 1);
            else
                unsetenv ("HOME");
        }

        std::optional<std::string> previous;
    };
}

TEST (UserFolder, TheEngineWritesNothingIntoTheHomeFolder)
{
    // Sessions live in the host's or the standalone wrapper's files; the
    // engine itself keeps nothing on disk.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ritmolux-home", "");
    ASSERT_TRUE (home.createDirectory());

    {
        ScopedHome scopedHome (home.getFullPathName());
        MultiOutSynth engine;
        engine.prepareToPlay (44100.0, 512);
        const auto saved = saveOf (engine);
        restore (engine, saved);
    }

    // Hidden entries (".config/...") count too. System libraries loaded on
    // the way may keep caches of their own there (".cache/dconf"); nothing
    // may carry the program's name.
    juce::StringArray ours;

    for (const auto& entry : home.findChildFiles (juce::File::findFilesAndDirectories, true))
        if (entry.getRelativePathFrom (home).containsIgnoreCase ("ritmolux"))
            ours.add (entry.getRelativePathFrom (home));

    EXPECT_TRUE (ours.isEmpty()) << ours.joinIntoString (", ");
    home.deleteRecursively();
}

TEST (UserFolder, AnUnusableHomeChangesNothing)
{
    // A home "folder" that is a file: nothing can be created under it.
    const juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().create());

    ScopedHome scopedHome (blocker.getFile().getFullPathName());
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    EXPECT_FALSE (blocker.getFile().getChildFile (".config").exists());
    EXPECT_EQ (engine.kitNumber.load(), 2);
    EXPECT_EQ (engine.synths[0].getNumSounds(), 1);

    const auto saved = saveOf (engine);
    restore (engine, saved);
    EXPECT_EQ (saveOf (engine), saved);
    expectEngineWorks (engine);
}
#endif

// Inputs the fuzzers once crashed on (tests/state-corpus): each restores
// without a fault and leaves an engine that saves, restores and plays.
TEST_F (State, FuzzerFindingsRestoreSafely)
{
    const auto files = juce::File (RITMOLUX_STATE_CORPUS_DIR).findChildFiles (juce::File::findFiles, false, "*.state");
    ASSERT_FALSE (files.isEmpty());

    for (auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock blob;
        ASSERT_TRUE (file.loadFileAsData (blob));
        engine.setStateInformation (blob.getData(), (int) blob.getSize());
        engine.finishPendingLoad();
        expectEngineWorks (engine);
    }
}

//==============================================================================
TEST (StateFiles, ASaveIsSuggestedWithANameAndTheSessionType)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("docs");
    const auto sessions = documents.getSiblingFile ("sessions");

    struct Case { juce::File last; const char* entry; juce::File expected; };

    const Case cases[] = {
        // Nothing saved yet: the documents folder, named after the entry.
        { juce::File(), "Muzenza 103",  documents.getChildFile ("Muzenza 103.ritmolux") },
        // Beside the last session, whatever it was called.
        { sessions.getChildFile ("gig.ritmolux"), "Samba Reg", sessions.getChildFile ("Samba Reg.ritmolux") },
        // Characters no file system takes are left out; nothing left: "Session".
        { juce::File(), "Cap SR 3/4: \"live\"", documents.getChildFile ("Cap SR 34 live.ritmolux") },
        { juce::File(), "  ",           documents.getChildFile ("Session.ritmolux") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateFiles::suggestedFile (c.last, c.entry, documents).getFullPathName(), c.expected.getFullPathName()) << c.entry;

    EXPECT_EQ (StateFiles::pattern(), "*.ritmolux");
}

TEST (StateFiles, AChosenNameWithoutATypeGetsTheSessionType)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    const std::pair<const char*, const char*> cases[] = {
        { "groove", "groove.ritmolux" },
        { "groove.ritmolux", "groove.ritmolux" },
        { "groove.xml", "groove.xml" },          // a type the user chose is kept
    };

    for (auto& [chosen, expected] : cases)
        EXPECT_EQ (StateFiles::withExtension (folder.getChildFile (chosen)).getFileName(), expected) << chosen;
}
