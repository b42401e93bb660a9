#include <benchmark/benchmark.h>

#include "engine/Catalogue.h"
#include "BenchSupport.h"
#include "engine/MultiOutSynth.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined (__linux__)
 #include <pthread.h>
 #include <sched.h>
 #include <sys/resource.h>
 #include <time.h>
#endif

// The worst block, not the mean one: an audio device waits for no block, so a
// single slow callback is a dropout whatever the average.
//
// A second thread plays the part of the audio thread and times every
// processBlock call with a steady clock, while this thread (JUCE's message
// thread in this binary) does what the user does in each mode: steps the
// tempo, steps through catalogue entries, gives tracks other keys, and runs
// its dispatch loop in between so that the engine's timers run as they do in
// the program. Any lock the two threads share, any page the audio thread
// touches first and any uneven work of the pitch corrector shows up in the
// percentiles. See bench/README.md for the counters.
//
// The timed thread asks for real-time scheduling, as an audio thread gets it
// from JACK or the system's audio service, so that other programs on a busy
// machine do not stand in front of it; it then sleeps after each block as long
// as the block took, leaving the message thread and everyone else at least
// half of its core.

namespace
{
    using BenchSupport::trackNotes;

    enum Mode
    {
        latched,            // the loop set, all eight tracks latched
        effects,            // ... and the effect chains of tracks 3 to 6
        stretched,          // ... and one BPM faster: the pitch corrector runs
        tempoSteps,         // effects, tempo stepped up and down while playing
        kitLoopSteps,       // effects, kit and recorded loop set in turn
        loopLoopSteps,      // effects, two scored loop sets in turn
        keyChanges,         // effects, tracks given other keys and back
        keyPresses,         // effects, track 8's key pressed and released on the keyboard
        machine,            // no engine: fixed arithmetic, timed the same way
        numModes
    };

    const char* const modeNames[] = { "latched", "effects", "stretched", "tempo_steps",
                                      "kit_loop_steps", "loop_loop_steps", "key_changes", "key_presses", "machine" };

    // How long the message thread runs its dispatch loop between two steps.
    int stepIntervalMs (Mode mode)
    {
        switch (mode)
        {
            case tempoSteps:    return 40;
            case keyChanges:    return 20;
            case keyPresses:    return 5;
            case kitLoopSteps:
            case loopLoopSteps: return 30;
            default:            return 50;
        }
    }

    int blocksPerRun()
    {
        if (const char* text = std::getenv ("RITMOLUX_WORST_CASE_BLOCKS"))
            return juce::jmax (1000, std::atoi (text));

        return 100000;
    }

    struct BlockRecord
    {
        float wallMicroseconds = 0.0f;
        float cpuMicroseconds = 0.0f;
        int minorFaults = 0;
        int waits = 0;          // voluntary context switches: the thread blocked
        int preemptions = 0;    // involuntary ones: the scheduler took the core
        bool audible = false;
        int stepsDone = 0;      // the message thread's steps finished before the block
    };

    // Per-thread CPU time and fault counts, where the system gives them.
    struct ThreadUsage
    {
        double cpuMicroseconds = 0.0;
        long minorFaults = 0, waits = 0, preemptions = 0;

        static ThreadUsage now() noexcept
        {
            ThreadUsage u;
           #if defined (__linux__)
            timespec ts {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
            u.cpuMicroseconds = (double) ts.tv_sec * 1.0e6 + (double) ts.tv_nsec * 1.0e-3;

            rusage r {};
            getrusage (RUSAGE_THREAD, &r);
            u.minorFaults = r.ru_minflt;
            u.waits = r.ru_nvcsw;
            u.preemptions = r.ru_nivcsw;
           #endif
            return u;
        }
    };

    // True if the calling thread now runs with real-time priority.
    bool makeThisThreadRealtime() noexcept
    {
       #if defined (__linux__)
        sched_param param {};
        param.sched_priority = juce::jmin (70, sched_get_priority_max (SCHED_FIFO));
        return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
       #else
        return false;
       #endif
    }

    double percentile (std::vector<float> values, double fraction)
    {
        if (values.empty())
            return 0.0;

        const auto rank = (size_t) std::ceil (fraction * (double) values.size());
        const auto index = juce::jlimit ((size_t) 0, values.size() - 1, rank == 0 ? 0 : rank - 1);
        std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) index, values.end());
        return values[index];
    }

    // The ten slowest blocks, each with how many blocks before it the
    // message thread last finished a step: what a slow block follows.
    void printWorstBlocks (const std::vector<BlockRecord>& records, const char* modeName)
    {
        std::vector<size_t> order (records.size());
        std::iota (order.begin(), order.end(), (size_t) 0);
        const auto worst = std::min (order.size(), (size_t) 10);
        std::partial_sort (order.begin(), order.begin() + (std::ptrdiff_t) worst, order.end(), [&] (size_t a, size_t b)
        {
            return records[a].wallMicroseconds > records[b].wallMicroseconds;
        });

        for (size_t k = 0; k < worst; ++k)
        {
            const auto i = order[k];
            auto sinceStep = i;

            for (size_t j = i; j > 0; --j)
                if (records[j - 1].stepsDone != records[i].stepsDone) { sinceStep = i - j; break; }

            std::printf ("%s: block %zu: %.1f us (cpu %.1f us, %d faults, %d waits), %zu blocks after step %d\n",
                         modeName, i, (double) records[i].wallMicroseconds, (double) records[i].cpuMicroseconds,
                         records[i].minorFaults, records[i].waits, sinceStep, records[i].stepsDone);
        }
    }

    void setUp (MultiOutSynth& engine, Mode mode, double rate, int blockSize)
    {
        engine.prepareToPlay (rate, blockSize);

        if (mode != latched)
            BenchSupport::switchEffectsOn (engine);

        if (mode == stretched)
            engine.bpmUp();

        if (mode == loopLoopSteps)
            engine.applyLoopMenuChoice (Catalogue::firstLoopMenuId);

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        BenchSupport::latchEveryTrack (engine, audio, midi, 2000);
    }

    // One step of the user's, on the message thread.
    void stepOnMessageThread (MultiOutSynth& engine, Mode mode, int step)
    {
        const auto even = step % 2 == 0;

        switch (mode)
        {
            case tempoSteps:
                if (even) engine.bpmUp(); else engine.bpmDown();
                break;

            case kitLoopSteps:
                if (even) engine.applyKitMenuChoice (Catalogue::firstKitMenuId);
                else      engine.applyLoopMenuChoice (Catalogue::muzenzaMenuId);
                break;

            case loopLoopSteps:
                engine.applyLoopMenuChoice (even ? Catalogue::firstLoopMenuId + 6 : Catalogue::firstLoopMenuId);
                break;

            case keyChanges:
            {
                // Each track in turn to B3 (menu id 25, no other track's
                // note) and back to its own note (menu id 1).
                engine.keyTrack = (step / 2) % MultiOutSynth::numTracks + 1;
                engine.applyKeyMenuChoice (even ? 25 : 1);
                break;
            }

            case keyPresses:
                // What the on-screen keyboard and the computer keys do.
                if (even) engine.keyboardState.noteOn (1, trackNotes[7], 1.0f);
                else      engine.keyboardState.noteOff (1, trackNotes[7], 0.0f);
                break;

            case latched:
            case effects:
            case stretched:
            case machine:
            case numModes:
                break;
        }
    }

    void worstCaseBlocks (benchmark::State& state)
    {
        const auto mode = (Mode) state.range (0);
        const auto blockSize = (int) state.range (1);
        const auto rate = (double) state.range (2);
        const auto numBlocks = blocksPerRun();

        MultiOutSynth engine;
        setUp (engine, mode, rate, blockSize);

        std::vector<BlockRecord> records ((size_t) numBlocks);
        std::atomic<bool> finished { false };
        std::atomic<bool> realtime { false };
        std::atomic<int> stepsDone { 0 };
        int steps = 0;

        for (auto _ : state)
        {
            finished = false;

            std::thread audioThread ([&]
            {
                juce::AudioBuffer<float> audio (2, blockSize);
                juce::MidiBuffer midi;
                audio.clear();

                // The machine's own noise floor: the same amount of work in
                // every block, so any spread in its times is the system's
                // (interrupts, the hypervisor, caches shared with others).
                juce::AudioBuffer<float> source (2, blockSize);
                source.clear();
                source.setSample (0, 0, 1.0f);
                const auto fixedWork = [&]
                {
                    for (int voice = 0; voice < 8 * MultiOutSynth::numTracks; ++voice)
                        for (int ch = 0; ch < 2; ++ch)
                            juce::FloatVectorOperations::addWithMultiply (audio.getWritePointer (ch), source.getReadPointer (ch),
                                                                          0.5f, blockSize);
                };
                realtime = makeThisThreadRealtime();

                for (auto& record : records)
                {
                    record.stepsDone = stepsDone.load();
                    const auto before = ThreadUsage::now();
                    const auto start = std::chrono::steady_clock::now();
                    if (mode == machine) fixedWork(); else engine.processBlock (audio, midi);
                    const auto end = std::chrono::steady_clock::now();
                    const auto after = ThreadUsage::now();

                    record.wallMicroseconds = (float) std::chrono::duration<double, std::micro> (end - start).count();
                    record.cpuMicroseconds = (float) (after.cpuMicroseconds - before.cpuMicroseconds);
                    record.minorFaults = (int) (after.minorFaults - before.minorFaults);
                    record.waits = (int) (after.waits - before.waits);
                    record.preemptions = (int) (after.preemptions - before.preemptions);
                    record.audible = audio.getMagnitude (0, blockSize) > 0.0f;

                    std::this_thread::sleep_for (end - start);
                }

                finished = true;
            });

            auto* messageManager = juce::MessageManager::getInstance();

            while (! finished)
            {
                stepOnMessageThread (engine, mode, steps++);
                stepsDone = steps;
                messageManager->runDispatchLoopUntil (stepIntervalMs (mode));
            }

            audioThread.join();
        }

        if (std::getenv ("RITMOLUX_WORST_CASE_TRACE") != nullptr)
            printWorstBlocks (records, modeNames[mode]);

        std::vector<float> wall, cpu;
        wall.reserve (records.size());
        cpu.reserve (records.size());
        double wallSum = 0.0, cpuSum = 0.0;
        long faults = 0, faultBlocks = 0, waits = 0, preemptions = 0, audibleBlocks = 0;

        for (const auto& r : records)
        {
            wall.push_back (r.wallMicroseconds);
            cpu.push_back (r.cpuMicroseconds);
            wallSum += r.wallMicroseconds;
            cpuSum += r.cpuMicroseconds;
            faults += r.minorFaults;
            faultBlocks += r.minorFaults > 0 ? 1 : 0;
            waits += r.waits;
            preemptions += r.preemptions;
            audibleBlocks += r.audible ? 1 : 0;
        }

        const auto blockMicroseconds = 1.0e6 * blockSize / rate;
        const auto maxWall = *std::max_element (wall.begin(), wall.end());

        state.counters["p999_us"] = percentile (wall, 0.999);
        state.counters["max_us"] = maxWall;
        state.counters["mean_us"] = wallSum / (double) records.size();
        state.counters["max_pct_block"] = 100.0 * maxWall / blockMicroseconds;
        state.counters["cpu_p999_us"] = percentile (cpu, 0.999);
        state.counters["cpu_max_us"] = *std::max_element (cpu.begin(), cpu.end());
        state.counters["cpu_mean_us"] = cpuSum / (double) records.size();
        state.counters["faults"] = (double) faults;
        state.counters["fault_blocks"] = (double) faultBlocks;
        state.counters["waits"] = (double) waits;
        state.counters["preempted"] = (double) preemptions;
        state.counters["steps"] = (double) steps;
        state.counters["audible_pct"] = 100.0 * (double) audibleBlocks / (double) records.size();
        state.counters["realtime"] = realtime ? 1.0 : 0.0;

        state.SetLabel (std::string (modeNames[mode]) + " " + std::to_string (blockSize) + "@"
                        + std::to_string ((int) rate) + " x" + std::to_string (numBlocks));

        // In the steady modes every block plays the latched loops; a silent
        // one means the benchmark timed something other than it claims.
        if ((mode <= stretched || mode == machine) && audibleBlocks != (long) records.size())
            state.SkipWithError ("a block of the latched loops was silent");
    }
}

BENCHMARK (worstCaseBlocks)
    ->ArgNames ({ "mode", "block", "rate" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, numModes - 1, 1), { 64, 256 }, { 44100, 48000 } })
    ->Iterations (1)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);
