#include <benchmark/benchmark.h>

#include "engine/Catalogue.h"
#include "engine/MultiOutSynth.h"
#include "engine/CatalogueContent.h"
#include "grooves/GrooveFile.h"

// Building an engine decodes the loop set into eight sampler sounds.
static void BM_ConstructEngine (benchmark::State& state)
{
    for (auto _ : state)
    {
        MultiOutSynth engine;
        benchmark::DoNotOptimize (engine.sounds[0].get());
    }
}
BENCHMARK (BM_ConstructEngine)->Unit (benchmark::kMillisecond);

// Loading one catalogue entry, by menu id: a kit resolves and decodes eight
// one-shots; a loop set also renders its seven tracks from its score first
// (the recorded set, id 36, decodes its embedded loops instead).
static void BM_LoadCatalogueEntry (benchmark::State& state)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    const auto menuId = (int) state.range (0);
    const auto entry = Catalogue::entryForMenuId (menuId);

    for (auto _ : state)
    {
        engine.kitNumber = entry;
        engine.kits();
    }

    state.SetLabel (Catalogue::menuName (menuId).toStdString());
}
BENCHMARK (BM_LoadCatalogueEntry)->DenseRange (1, 60)->Unit (benchmark::kMillisecond);

// A loop set loaded right after a kit: nothing to write over, so its blocks
// are allocated and faulted in afresh (the kit is loaded outside the timing).
static void BM_LoadLoopSetAfterKit (benchmark::State& state)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    const auto menuId = (int) state.range (0);

    for (auto _ : state)
    {
        state.PauseTiming();
        engine.getDkits();
        state.ResumeTiming();

        engine.kitNumber = Catalogue::entryForMenuId (menuId);
        engine.kits();
    }

    state.SetLabel (Catalogue::menuName (menuId).toStdString());
}
BENCHMARK (BM_LoadLoopSetAfterKit)->Arg (36)->Arg (25)->Arg (31)->Arg (53)->Arg (55)->Arg (60)->Unit (benchmark::kMillisecond);

// The loaded written loop set rendered again at another feel amount, as the
// housekeeping timer does once a change of the "feel" parameter holds still:
// its seven tracks, handed to their samplers. It runs on the message thread,
// at most twice a second while a host sweeps the amount (RenderDebounce), so
// the load budget of 30 ms holds for it too.
static void BM_RenderLoopSetAtAnotherFeel (benchmark::State& state)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    const auto menuId = (int) state.range (0);
    engine.applyLoopMenuChoice (menuId);
    bool straight = false;

    for (auto _ : state)
    {
        straight = ! straight;
        engine.renderLoopSetAtFeel (straight ? 0.0f : 100.0f);
    }

    state.SetLabel (Catalogue::menuName (menuId).toStdString());
}
BENCHMARK (BM_RenderLoopSetAtAnotherFeel)->Arg (25)->Arg (31)->Arg (53)->Arg (55)->Arg (60)->Unit (benchmark::kMillisecond);

// A groove of the user's, loaded as the menu loads one: read from its text
// (as a session restores it) and rendered. Arg 0 is the largest groove a file
// may hold: four bars at the slowest tempo, six parts of eight players of
// long-ringing instruments, as many strokes as a file may have; arg 1 the
// busiest built-in set written out and read back, which must cost what the
// built-in one does; arg 2 the longest cycle with a single stroke a bar.
static void BM_LoadUserGroove (benchmark::State& state)
{
    juce::String text;

    if (state.range (0) == 2)
    {
        text = "ritmolux-groove 1\nname Sparse\ntempo 40\nbars 4\nfeel samba\none-shot Apito1\npart P\n"
               "player Surdo X...............|X...............|X...............|X...............\n";
    }
    else if (state.range (0) == 0)
    {
        // The strokes dealt out over six parts of eight players, each a
        // long-ringing instrument, up to the most a file may hold.
        const char* const instruments[] = { "Surdo", "Surdo2", "Alfaia", "Crash", "Hat", "Cuica2", "Berim1", "Atabaq" };
        constexpr int players = GrooveFile::maxParts * 8, steps = 64;
        std::vector<juce::String> patterns ((size_t) players, juce::String::repeatedString (".", steps));

        for (int stroke = 0; stroke < GrooveFile::maxStrokes; ++stroke)
        {
            auto& pattern = patterns[(size_t) (stroke % players)];
            const auto step = (stroke / players) * 6 + stroke % 6;
            pattern = pattern.replaceSection (step % steps, 1, "X");
        }

        text = "ritmolux-groove 1\nname Largest\ntempo 80\nbars 4\nfeel samba\none-shot Apito1\n";

        for (int p = 0; p < GrooveFile::maxParts; ++p)
        {
            text << "part P" << p << "\n";

            for (int v = 0; v < 8; ++v)
            {
                const auto& pattern = patterns[(size_t) (p * 8 + v)];
                text << "player " << instruments[v] << " level -12 " << pattern.substring (0, 16) << "|"
                     << pattern.substring (16, 32) << "|" << pattern.substring (32, 48) << "|" << pattern.substring (48) << "\n";
            }
        }
    }
    else
    {
        text = GrooveFile::write (*Catalogue::findGroove (26));
    }

    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    if (! GrooveFile::parse (text).ok())
    {
        state.SkipWithError (GrooveFile::parse (text).error.message.toRawUTF8());
        return;
    }

    for (auto _ : state)
    {
        const auto groove = GrooveFile::parse (text);
        engine.loadUserGroove (*groove.score);
    }

    const char* const labels[] = { "largest file", "Samba PA as a file", "longest cycle, one player" };
    state.SetLabel (labels[state.range (0)]);
}
BENCHMARK (BM_LoadUserGroove)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// The first load of an engine that has loaded nothing yet (built with no
// entry, as ritmolux-render builds one for a groove file): no blocks, sounds
// or decoded instruments to reuse. A kit (1), the recorded set (36) and
// written sets.
static void BM_LoadFirstEntry (benchmark::State& state)
{
    const auto menuId = (int) state.range (0);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto engine = std::make_unique<MultiOutSynth> (Catalogue::userGrooveEntry);
        engine->prepareToPlay (44100.0, 512);
        state.ResumeTiming();

        engine->kitNumber = Catalogue::entryForMenuId (menuId);
        engine->kits();

        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }

    state.SetLabel (Catalogue::menuName (menuId).toStdString());
}
BENCHMARK (BM_LoadFirstEntry)->Arg (1)->Arg (6)->Arg (36)->Arg (26)->Arg (49)->Unit (benchmark::kMillisecond);

// A kit loaded right after a loop set (the loop set outside the timing).
static void BM_LoadKitAfterLoopSet (benchmark::State& state)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    const auto menuId = (int) state.range (0);

    for (auto _ : state)
    {
        state.PauseTiming();
        engine.applyLoopMenuChoice (49);
        state.ResumeTiming();

        engine.applyKitMenuChoice (menuId);
    }

    state.SetLabel (Catalogue::menuName (menuId).toStdString());
}
BENCHMARK (BM_LoadKitAfterLoopSet)->Arg (1)->Arg (6)->Arg (14)->Unit (benchmark::kMillisecond);

// A groove of the user's (the busiest built-in set as a file) loaded right
// after a kit.
static void BM_LoadUserGrooveAfterKit (benchmark::State& state)
{
    const auto parsed = GrooveFile::parse (GrooveFile::write (*Catalogue::findGroove (26)));
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    for (auto _ : state)
    {
        state.PauseTiming();
        engine.getDkits();
        state.ResumeTiming();

        engine.loadUserGroove (*parsed.score);
    }
}
BENCHMARK (BM_LoadUserGrooveAfterKit)->Unit (benchmark::kMillisecond);

// A host restoring a session: its call (parameters and everything cheap, the
// load left for the message thread), and the whole restore with the load.
// The saved state is the busiest written set at another tempo; the engine
// plays a kit before each restore.
static void BM_RestoreState (benchmark::State& state)
{
    const auto withLoad = state.range (0) != 0;
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    engine.applyLoopMenuChoice (49);
    engine.bpmUp();
    juce::MemoryBlock saved;
    engine.getStateInformation (saved);

    for (auto _ : state)
    {
        state.PauseTiming();
        engine.getDkits();
        state.ResumeTiming();

        engine.setStateInformation (saved.getData(), (int) saved.getSize());

        if (withLoad)
            engine.finishPendingLoad();

        state.PauseTiming();
        engine.finishPendingLoad();
        state.ResumeTiming();
    }

    state.SetLabel (withLoad ? "restore and load" : "the host's call");
}
BENCHMARK (BM_RestoreState)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
