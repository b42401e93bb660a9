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
// may hold: four bars at the slowest tempo, six parts of eight players, a
// stroke on every step; arg 1 the busiest built-in set written out and read
// back, which must cost what the built-in one does.
static void BM_LoadUserGroove (benchmark::State& state)
{
    juce::String text;

    if (state.range (0) == 0)
    {
        const auto bar = juce::String ("XgxgXgxgXgxgXgxg");
        const auto pattern = bar + "|" + bar + "|" + bar + "|" + bar;
        const char* const instruments[] = { "Surdo", "Caixa", "Tamb", "Agogo1", "Shaker", "Repiq", "Timbal", "Cuica1" };
        text = "ritmolux-groove 1\nname Largest\ntempo 40\nbars 4\nfeel samba\none-shot Apito1\n";

        for (int p = 0; p < GrooveFile::maxParts; ++p)
        {
            text << "part P" << p << "\n";

            for (auto* instrument : instruments)
                text << "player " << instrument << " level -12 " << pattern << "\n";
        }
    }
    else
    {
        text = GrooveFile::write (*Catalogue::findGroove (26));
    }

    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);

    for (auto _ : state)
    {
        const auto groove = GrooveFile::parse (text);
        engine.loadUserGroove (*groove.score);
    }

    state.SetLabel (state.range (0) == 0 ? "largest file" : "Samba PA as a file");
}
BENCHMARK (BM_LoadUserGroove)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
