#include <benchmark/benchmark.h>

#include "MultiOutSynth.h"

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

static void BM_LoadCatalogueEntry (benchmark::State& state)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    const auto entry = (int) state.range (0);

    for (auto _ : state)
    {
        engine.kitNumber = entry;
        engine.kits();
    }

    state.SetLabel (entry == 1 ? "kit" : "loop set");
}
BENCHMARK (BM_LoadCatalogueEntry)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
