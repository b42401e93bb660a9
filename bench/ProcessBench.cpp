#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <ctime>

// The audio callback at 44.1 kHz in 512-frame blocks with the loop set loaded
// and all eight tracks latched. "pct_of_realtime" is the CPU time of one block
// over the block's duration (11.6 ms), in percent of one core: process CPU
// time, which a busy machine hardly disturbs (wall time it does).

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    void processBlocks (benchmark::State& state, bool effects, int tempoSteps)
    {
        MultiOutSynth engine;
        engine.prepareToPlay (rate, blockSize);

        if (effects)
            BenchSupport::switchEffectsOn (engine);

        for (int i = 0; i < tempoSteps; ++i)
            engine.bpmUp();

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        BenchSupport::latchEveryTrack (engine, audio, midi, 100);

        const auto cpuStart = std::clock();

        for (auto _ : state)
        {
            engine.processBlock (audio, midi);
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        }

        const auto cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;

        if (audio.getMagnitude (0, blockSize) == 0.0f)
            state.SkipWithError ("the latched tracks were silent");

        if (tempoSteps > 0 && engine.pitchCorrector.getRatioInUse() == 1.0)
            state.SkipWithError ("the pitch corrector was not in use");

        const auto audioSeconds = (double) state.iterations() * blockSize / rate;
        state.counters["pct_of_realtime"] = 100.0 * cpuSeconds / audioSeconds;
    }
}

BENCHMARK_CAPTURE (processBlocks, latched_no_effects, false, 0)
    ->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (processBlocks, latched_effects, true, 0)
    ->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (processBlocks, latched_effects_tempo_104, true, 1)
    ->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3)->ReportAggregatesOnly (true);
