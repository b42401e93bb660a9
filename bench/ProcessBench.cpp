#include <benchmark/benchmark.h>

#include "MultiOutSynth.h"

#include <ctime>

// The audio callback at 44.1 kHz in 512-frame blocks with the loop set loaded
// and all eight tracks latched. "pct_of_realtime" is the CPU time of one block
// over the block's duration (11.6 ms), in percent of one core: process CPU
// time, which a busy machine hardly disturbs (wall time it does).

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    const int trackNotes[] = { 36, 38, 40, 41, 43, 45, 47, 48 };

    void processBlocks (benchmark::State& state, bool effects, int tempoSteps)
    {
        MultiOutSynth engine;
        engine.prepareToPlay (rate, blockSize);
        engine.loopMode = true;
        engine.latchMode = true;

        if (effects)
        {
            auto& p = engine.parameters;
            p.eff3 = p.eff4 = p.eff5 = p.eff6 = true;
            p.isHi = p.isNo = p.isRev = true;
            p.high = 150.0f;
            p.notch = 6000.0f;
        }

        for (int i = 0; i < tempoSteps; ++i)
            engine.bpmUp();

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        // The block after a tempo step cuts the voices: latch after it.
        engine.processBlock (audio, midi);

        for (auto note : trackNotes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        engine.processBlock (audio, midi);

        // Past the shifter's latency and the reverbs' ramps.
        for (int i = 0; i < 100; ++i)
            engine.processBlock (audio, midi);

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
