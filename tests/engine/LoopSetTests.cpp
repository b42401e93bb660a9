#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/GrooveFeel.h"
#include "engine/LoopSetTestSupport.h"
#include "engine/MultiOutSynth.h"
#include "engine/RenderDebounce.h"

using namespace LoopSetTestSupport;

//==============================================================================
TEST (LoopSetScores, EveryScoreIsPlayableAsWritten)
{
    ASSERT_EQ (Catalogue::allGrooves().size(), 35u) << "every loop-menu item but the recorded set";

    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        EXPECT_EQ (Catalogue::findGroove (groove.menuId), &groove);
        EXPECT_TRUE (groove.bars == 1 || groove.bars == 2 || groove.bars == 4);
        EXPECT_GE (groove.bpm, MultiOutSynth::minBpm);
        EXPECT_LE (groove.bpm, MultiOutSynth::maxBpm);
        EXPECT_LE (LoopSetRenderer::cycleFrames (groove), 16 * 44100) << "the sampler keeps 16 s of a track";
        ASSERT_EQ (groove.parts.size(), 6u);

        const auto grid = LoopSetRenderer::stepsPerBar (groove.parts[0].voices[0].pattern, groove.bars);

        for (auto& part : groove.parts)
        {
            EXPECT_FALSE (part.voices.empty()) << part.trackName;
            EXPECT_LE (std::abs (part.pocketMs), 5.0f) << part.trackName;

            for (auto& voice : part.voices)
            {
                const void* data = nullptr;
                int size = 0;
                EXPECT_TRUE (Catalogue::findInstrument (voice.instrument, data, size)) << voice.instrument;
                EXPECT_NE (grid, 0);
                EXPECT_EQ (LoopSetRenderer::stepsPerBar (voice.pattern, groove.bars), grid)
                    << part.trackName << " " << voice.instrument << ": " << voice.pattern;
            }
        }

        const void* data = nullptr;
        int size = 0;
        EXPECT_TRUE (Catalogue::findInstrument (groove.oneShot, data, size)) << groove.oneShot;
    }
}

TEST (LoopSetScores, PatternsOutsideTheNotationAreRefused)
{
    struct Case { const char* pattern; int bars; int steps; };
    const Case cases[] = {
        { "X..x..X...x.X...", 1, 16 },          { "x.x.xx.x.x.x|x.x.xx.x.x.x", 2, 12 },
        { "X..x ..X. ..x. X...", 1, 16 },       { "X..x..X...x.X...|X..x", 2, 0 },
        { "X..x..X...x.X...", 2, 0 },           { "X..x..X...x.X..", 1, 0 },
        { "X..y..X...x.X...", 1, 0 },           { "x.x.x.x.x.x.x.x.x.x.", 1, 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (LoopSetRenderer::stepsPerBar (c.pattern, c.bars), c.steps) << c.pattern;
}

//==============================================================================
TEST (LoopSetRendering, TheMixIsTheSumOfThePartsAndEachFileIsOneCycle)
{
    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        const auto files = LoopSetRenderer::render (groove);
        const auto cycle = LoopSetRenderer::cycleFrames (groove);

        std::array<Pcm, 7> tracks;

        for (size_t t = 0; t < files.size(); ++t)
        {
            // The engine loops every (bytes / 4) frames: exactly one cycle.
            EXPECT_EQ ((int) files[t].getSize() / 4, cycle) << t;
            tracks[t] = readPcm (files[t]);
            ASSERT_EQ (tracks[t].frames, cycle - 11) << t;
        }

        int mixPeak = 0;

        for (size_t s = 0; s < tracks[0].samples.size(); ++s)
        {
            int sum = 0;

            for (size_t t = 1; t < tracks.size(); ++t)
                sum += tracks[t].samples[s];

            ASSERT_EQ (tracks[0].samples[s], sum) << "sample " << s;
            mixPeak = juce::jmax (mixPeak, std::abs (sum));
        }

        EXPECT_NEAR (mixPeak, 0.891 * 32767, 0.02 * 32767) << "the mix peaks at -1 dBFS";

        for (size_t t = 1; t < tracks.size(); ++t)
        {
            int peak = 0;

            for (auto s : tracks[t].samples)
                peak = juce::jmax (peak, std::abs (s));

            EXPECT_GT (peak, 32767 / 50) << "part " << groove.parts[t - 1].trackName << " is audible";
        }
    }
}

TEST (LoopSetRendering, EveryTrackMeetsItselfAtTheJoinInSilence)
{
    // The sampler plays a file's frames and is struck again 11 frames after
    // they end. Ends that fade to silence, and folded tails that fade in from
    // it, make that join a smooth dip instead of a step.
    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        const auto tracks = renderPcm (groove);

        for (size_t t = 0; t < tracks.size(); ++t)
        {
            const auto& pcm = tracks[t];
            ASSERT_GT (pcm.frames, 1000);

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ (pcm.at (0, ch), 0) << t;
                EXPECT_EQ (pcm.at (pcm.frames - 1, ch), 0) << t;

                // No step larger than the fades allow near the edges.
                int largestStep = 0;

                for (int f = 1; f < 24; ++f)
                    largestStep = juce::jmax (largestStep, std::abs (pcm.at (f, ch) - pcm.at (f - 1, ch)),
                                              std::abs (pcm.at (pcm.frames - f, ch) - pcm.at (pcm.frames - f - 1, ch)));

                EXPECT_LT (largestStep, 32767 / 20) << t;
            }
        }
    }
}

TEST (LoopSetRendering, TheSameScoreGivesTheSameBytes)
{
    const auto* groove = Catalogue::findGroove (46);
    ASSERT_NE (groove, nullptr);

    const auto first = LoopSetRenderer::render (*groove);
    const auto second = LoopSetRenderer::render (*groove);

    for (size_t t = 0; t < first.size(); ++t)
        EXPECT_TRUE (first[t] == second[t]) << t;
}

//==============================================================================
// The feel amount
//==============================================================================
namespace
{
    /** The written step of every stroke of a schedule: where it falls at no
        feel at all, in steps of its pattern. */
    std::vector<double> gridSteps (const GrooveScore& groove, const std::vector<LoopSetRenderer::Stroke>& straight)
    {
        const auto cycle = (double) LoopSetRenderer::cycleFrames (groove);
        std::vector<double> steps;

        for (auto& stroke : straight)
        {
            const auto& voice = groove.parts[(size_t) stroke.part].voices[(size_t) stroke.voice];
            const auto perBar = LoopSetRenderer::stepsPerBar (voice.pattern, groove.bars);
            steps.push_back (stroke.frame / (cycle / (perBar * groove.bars)));
        }

        return steps;
    }
}

TEST (LoopSetFeel, AtNoFeelEveryStrokeFallsOnItsGridPointAtItsWrittenLevel)
{
    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        const auto straight = LoopSetRenderer::schedule (groove, 0.0);
        const auto felt = LoopSetRenderer::schedule (groove);
        ASSERT_EQ (straight.size(), felt.size()) << "the same strokes, only placed and touched otherwise";

        const auto steps = gridSteps (groove, straight);

        for (size_t i = 0; i < straight.size(); ++i)
        {
            const auto& stroke = straight[i];
            const auto& voice = groove.parts[(size_t) stroke.part].voices[(size_t) stroke.voice];
            const auto k = (int) std::lround (steps[i]);

            ASSERT_NEAR (steps[i], k, 1.0e-9) << "stroke " << i;
            const auto symbol = (char) juce::String (voice.pattern).removeCharacters ("| ")[k];
            ASSERT_EQ (stroke.level, GrooveFeel::levelOf (groove.feel, symbol)) << "stroke " << i;
        }
    }
}

TEST (LoopSetFeel, TheAmountScalesEveryOffsetFromTheGridAndTheSpreadOfTheTouch)
{
    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        const auto straight = LoopSetRenderer::schedule (groove, 0.0);
        const auto full = LoopSetRenderer::schedule (groove, 1.0);
        ASSERT_GT (full.size(), 0u);

        // The style's feel is there to scale: some strokes sit off the grid.
        double largestOffset = 0.0;

        for (size_t i = 0; i < full.size(); ++i)
            largestOffset = juce::jmax (largestOffset, std::abs (full[i].frame - straight[i].frame));

        EXPECT_GT (largestOffset, 0.001 * 44100.0) << "no stroke a millisecond off its grid point";

        for (const auto amount : { 0.5, 1.5 })
        {
            const auto scaled = LoopSetRenderer::schedule (groove, amount);
            ASSERT_EQ (scaled.size(), full.size());

            for (size_t i = 0; i < full.size(); ++i)
            {
                ASSERT_NEAR (scaled[i].frame - straight[i].frame, amount * (full[i].frame - straight[i].frame), 1.0e-6)
                    << "stroke " << i << " at " << amount;
                ASSERT_NEAR (scaled[i].level / straight[i].level - 1.0f, amount * (full[i].level / straight[i].level - 1.0f), 1.0e-5f)
                    << "stroke " << i << " at " << amount;
            }
        }

        // Beyond 150 % the feel goes no further.
        const auto most = LoopSetRenderer::schedule (groove, 1.5);
        const auto beyond = LoopSetRenderer::schedule (groove, 4.0);
        ASSERT_EQ (most.size(), beyond.size());

        for (size_t i = 0; i < most.size(); ++i)
            ASSERT_EQ (most[i].frame, beyond[i].frame) << "stroke " << i;
    }
}

TEST (LoopSetFeel, EveryAmountRendersOneCycleOfTheSameLength)
{
    // The engine's loop length follows from track 1's bytes: a latched loop
    // keeps its time whatever the feel.
    const auto& groove = Catalogue::allGrooves().front();
    const auto full = LoopSetRenderer::render (groove);

    for (const auto amount : { 0.0, 0.37, 1.5 })
    {
        const auto other = LoopSetRenderer::render (groove, {}, amount);

        for (size_t t = 0; t < other.size(); ++t)
            EXPECT_EQ (other[t].getSize(), full[t].getSize()) << "track " << t + 1 << " at " << amount;

        EXPECT_NE (other[0], full[0]) << amount;
    }
}

TEST (RenderDebounce, RendersOnceTheValueHoldsStillOrAtTheLatestAfterAWhile)
{
    struct Step { juce::uint32 ms; float wanted; float renders; };   // renders: the value rendered then, or -1
    struct Case { const char* name; std::vector<Step> steps; };

    constexpr auto quiet = RenderDebounce::quietMs, most = RenderDebounce::maxWaitMs;

    const Case cases[] = {
        { "one change, rendered once it held still",
          { { 0, 50.0f, -1 }, { quiet - 1, 50.0f, -1 }, { quiet, 50.0f, 50.0f } } },
        { "back to what was rendered before it held still: nothing",
          { { 0, 50.0f, -1 }, { 100, 100.0f, -1 }, { 1000, 100.0f, -1 } } },
        { "a sweep: rendered at the latest after the longest wait",
          { { 0, 10.0f, -1 }, { 100, 20.0f, -1 }, { 200, 30.0f, -1 }, { 300, 40.0f, -1 }, { 400, 50.0f, -1 },
            { most, 60.0f, 60.0f } } },
        { "the counter wraps", { { 0xffffff00u, 50.0f, -1 }, { 0xffffff00u + quiet, 50.0f, 50.0f } } },
    };

    for (const auto& c : cases)
    {
        RenderDebounce debounce;
        float rendered = 100.0f;

        for (const auto& step : c.steps)
        {
            const auto now = debounce.poll (step.wanted, rendered, step.ms);
            EXPECT_EQ (now.value_or (-1.0f), step.renders) << c.name << ", at " << step.ms << " ms";

            if (now.has_value())
                rendered = *now;
        }
    }

    // A host's automation changing it every 10 ms for 10 s: about twice a
    // second, and the last value once it stops.
    RenderDebounce debounce;
    float rendered = 100.0f;
    int renders = 0;

    for (juce::uint32 ms = 0; ms <= 10000 + 2 * quiet; ms += 10)
    {
        const auto wanted = ms <= 10000 ? (float) ((ms / 10) % 151) : 42.0f;

        if (const auto now = debounce.poll (wanted, rendered, ms))
        {
            rendered = *now;
            ++renders;
        }
    }

    EXPECT_LE (renders, 10000 / (int) most + 2);
    EXPECT_GE (renders, 10000 / (int) most - 1) << "a sweep is followed as it goes, not only once it stops";
    EXPECT_EQ (rendered, 42.0f);
}

namespace
{
    void setFeel (MultiOutSynth& engine, float percent)
    {
        auto* feel = engine.valueTreeState.getParameter ("feel");
        feel->setValueNotifyingHost (feel->convertTo0to1 (percent));
    }

    void playBlocks (MultiOutSynth& engine, int numBlocks, const std::vector<juce::MidiMessage>& first = {})
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            midi.clear();

            if (block == 0)
                for (auto& m : first)
                    midi.addEvent (m, 0);

            engine.processBlock (audio, midi);
        }
    }

    void pumpFor (double ms)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + ms;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

TEST (LoopSetFeelEngine, ANewAmountRendersTheLoadedSetAgainAndTheLoopsPlayOnInTime)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    const auto& groove = *Catalogue::findGroove (25);
    engine.applyLoopMenuChoice (25);
    engine.bpmUp();
    engine.setTriggerModes (true, true);
    playBlocks (engine, 4, { juce::MidiMessage::noteOn (1, engine.currentNote[1].load(), (juce::uint8) 100) });
    ASSERT_EQ (engine.triggerStage.getActivity (1), TriggerStage::Activity::latched);

    const auto loopLength = engine.loopLength.load();
    const auto bpm = engine.playingBpm.load();
    const auto trackEight = engine.sounds[7];
    const auto trackTwo = engine.sounds[1];

    setFeel (engine, 0.0f);
    engine.followFeelAmount();
    EXPECT_EQ (engine.feelRenders, 0) << "not before the amount has held still a moment";

    pumpFor (RenderDebounce::quietMs + 300.0);
    ASSERT_EQ (engine.feelRenders, 1);
    EXPECT_EQ (engine.renderedFeel, 0.0f);

    const auto expected = LoopSetRenderer::render (groove, {}, 0.0);

    for (size_t t = 0; t < expected.size(); ++t)
        EXPECT_EQ (engine.renderedTracks[t], expected[t]) << "track " << t + 1;

    EXPECT_NE (engine.sounds[1], trackTwo) << "the tracks were handed their new sounds";
    EXPECT_EQ (engine.sounds[7], trackEight) << "track 8's one-shot stays";
    EXPECT_EQ (engine.playingBpm.load(), bpm) << "the tempo stays";
    EXPECT_EQ (engine.loopLength.load(), loopLength);

    playBlocks (engine, 4);
    EXPECT_EQ (engine.triggerStage.getActivity (1), TriggerStage::Activity::latched);

    // Loading an entry renders it at the amount that is set; the state keeps it.
    engine.applyLoopMenuChoice (26);
    EXPECT_EQ (engine.renderedTracks[0], LoopSetRenderer::render (*Catalogue::findGroove (26), {}, 0.0)[0]);

    juce::MemoryBlock saved;
    engine.getStateInformation (saved);
    MultiOutSynth restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.finishPendingLoad();
    EXPECT_EQ (restored.renderedFeel, 0.0f);
    EXPECT_EQ (restored.renderedTracks[3], engine.renderedTracks[3]);
}

TEST (LoopSetFeelEngine, KitsAndTheRecordedSetAreNotRenderedAgain)
{
    for (const auto menuId : { 3, Catalogue::muzenzaMenuId })
    {
        MultiOutSynth engine;
        engine.prepareToPlay (44100.0, 512);
        menuId <= Catalogue::lastKitMenuId ? engine.applyKitMenuChoice (menuId) : engine.applyLoopMenuChoice (menuId);
        const auto before = engine.sounds;

        setFeel (engine, 30.0f);
        pumpFor (RenderDebounce::maxWaitMs + 100.0);

        EXPECT_EQ (engine.feelRenders, 0) << menuId;
        EXPECT_EQ (engine.sounds, before) << menuId;
    }
}

TEST (LoopSetFeelEngine, AHostSweepingTheAmountRendersAFewTimesASecondNotOncePerBlock)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    engine.applyLoopMenuChoice (30);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    int changes = 0;

    for (; juce::Time::getMillisecondCounterHiRes() - start < 1500.0; ++changes)
    {
        setFeel (engine, (float) (changes % 151));
        playBlocks (engine, 1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    // Every render waits for the amount to hold still or for the longest
    // wait: however busy the machine, no more renders than that allows
    // (RenderDebounce's own tests have the exact timing).
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GT (changes, 20);
    EXPECT_GE (engine.feelRenders, 1);
    EXPECT_LE (engine.feelRenders, (int) (elapsed / RenderDebounce::quietMs) + 1) << changes << " changes in " << elapsed << " ms";
    EXPECT_LE (engine.feelRenders * 10, changes) << changes << " changes in " << elapsed << " ms";

    // Once it stops, the last amount is rendered.
    setFeel (engine, 120.0f);
    pumpFor (RenderDebounce::quietMs + 300.0);
    EXPECT_EQ (engine.renderedFeel, 120.0f);
}
