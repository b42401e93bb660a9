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

    /** A host's play head whose tempo the benchmark moves at every block. */
    struct RampingHost : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }

        double bpm = 90.0;
    };

    // SYNC in a plug-in host ramping its tempo between 90 and 130 BPM, a new
    // tempo at every block: what following a ramp costs the audio thread.
    void processHostTempoRamp (benchmark::State& state)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        MultiOutSynth engine;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        RampingHost host;
        engine.setPlayHead (&host);
        engine.prepareToPlay (rate, blockSize);
        BenchSupport::switchEffectsOn (engine);
        engine.syncEnabled = true;
        engine.syncOn();

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        BenchSupport::latchEveryTrack (engine, audio, midi, 100);

        double step = 0.05;
        const auto cpuStart = std::clock();

        for (auto _ : state)
        {
            if (host.bpm + step > 130.0 || host.bpm + step < 90.0)
                step = -step;

            host.bpm += step;
            engine.processBlock (audio, midi);
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        }

        const auto cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;

        if (audio.getMagnitude (0, blockSize) == 0.0f)
            state.SkipWithError ("the latched tracks were silent");

        if (engine.stretchRatio.load() != engine.nativeBpm.load() / host.bpm)
            state.SkipWithError ("the host's tempo was not followed");

        engine.setPlayHead (nullptr);
        const auto audioSeconds = (double) state.iterations() * blockSize / rate;
        state.counters["pct_of_realtime"] = 100.0 * cpuSeconds / audioSeconds;
    }
}

BENCHMARK (processHostTempoRamp)
    ->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3)->ReportAggregatesOnly (true);

BENCHMARK_CAPTURE (processBlocks, latched_no_effects, false, 0)
    ->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (processBlocks, latched_effects, true, 0)
    ->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (processBlocks, latched_effects_tempo_104, true, 1)
    ->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3)->ReportAggregatesOnly (true);
