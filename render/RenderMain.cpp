// ritmolux-render: plays a groove through the engine offline and writes it to
// a WAV file. Users export grooves with it; the benchmarks and end-to-end
// checks use it as a device-free way to run the real audio callback.

#include "RenderOptions.h"
#include "MultiOutSynth.h"

#include <cstdio>

#if defined (__GLIBC__)
 #include <malloc.h>
 #include <sys/mman.h>
 #include <unistd.h>
#endif

#if JUCE_WINDOWS
 #include <io.h>
 #define RITMOLUX_ISATTY(fd) _isatty (fd)
 #define RITMOLUX_FILENO(f) _fileno (f)
#else
 #include <unistd.h>
 #define RITMOLUX_ISATTY(fd) isatty (fd)
 #define RITMOLUX_FILENO(f) fileno (f)
#endif

namespace
{
   #if defined (__GLIBC__)
    /** A render lives a fraction of a second, and much of that goes into
        decoding catalogue entries into large sample buffers (the engine
        decodes the loop set at start-up even when the kit is wanted next).
        Served as one mmap each, every 4 KiB of those buffers costs the
        kernel a page fault on first touch. Growing the heap in large steps
        instead, with transparent huge pages asked for where the system
        offers them on request, maps the same memory in 2 MiB pieces; freed
        buffers stay in the heap for the next entry. Nothing else changes:
        a system without huge pages ignores the advice. */
    void tuneAllocatorForLargeBuffers()
    {
        constexpr int heapStep = 32 << 20;

        mallopt (M_MMAP_THRESHOLD, heapStep);
        mallopt (M_TRIM_THRESHOLD, 4 * heapStep);
        mallopt (M_TOP_PAD, heapStep);

        auto* const before = static_cast<char*> (sbrk (0));
        // Grows the heap, which keeps the room (volatile: a compiler may
        // otherwise drop an unused malloc and free pair).
        void* volatile block = malloc (heapStep / 2);
        free (block);
        auto* const after = static_cast<char*> (sbrk (0));

        constexpr std::uintptr_t hugePage = 2 << 20;
        const auto first = (reinterpret_cast<std::uintptr_t> (before) + hugePage - 1) & ~(hugePage - 1);
        const auto last = reinterpret_cast<std::uintptr_t> (after);

        if (before != reinterpret_cast<char*> (-1) && last > first)
            (void) madvise (reinterpret_cast<void*> (first), last - first, MADV_HUGEPAGE);
    }
   #endif

    void setParameter (MultiOutSynth& engine, const juce::String& id, float plainValue)
    {
        if (auto* p = engine.valueTreeState.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    /** Steps the tempo one BPM at a time, as the panel's buttons do. */
    bool stepTempoTo (MultiOutSynth& engine, int bpm)
    {
        const auto native = (int) engine.nativeBpm;

        for (int i = 0; i < std::abs (bpm - native); ++i)
        {
            if (bpm > native)
                engine.bpmUp();
            else
                engine.bpmDown();
        }

        return bpm == native || engine.currentBpm == bpm;
    }

    /** One line per catalogue entry, tab-separated: menu id, kind, menu
        text, the display's name, style and id labels, native BPM and bars
        ("-" for kits, which have neither), then the eight track names. */
    void listCatalogue()
    {
        for (int id = Catalogue::firstKitMenuId; id <= Catalogue::lastLoopMenuId; ++id)
        {
            const auto info = Catalogue::describe (id);
            juce::StringArray fields { juce::String (id), info.isKit ? "kit" : "loops", info.menuName,
                                       info.name, info.style, info.id,
                                       info.isKit ? "-" : juce::String (info.nativeBpm),
                                       info.isKit ? "-" : juce::String (info.bars) };

            for (auto& name : info.trackNames)
                fields.add (name);

            std::printf ("%s\n", fields.joinIntoString ("\t").toRawUTF8());
        }
    }

    class ProgressBar
    {
    public:
        explicit ProgressBar (bool enabled) : active (enabled) {}

        void show (double fraction)
        {
            if (! active)
                return;

            const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));

            if (percent == lastPercent)
                return;

            lastPercent = percent;
            constexpr int width = 40;
            const auto filled = percent * width / 100;
            std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                          juce::String::repeatedString ("-", width - filled).toRawUTF8(), percent);
            std::fflush (stderr);
        }

        void finish()
        {
            if (active)
                std::fprintf (stderr, "\n");
        }

    private:
        bool active;
        int lastPercent = -1;
    };

    int render (const RenderOptions& options)
    {
        MultiOutSynth engine;

        engine.kitNumber = options.entry;
        engine.stretchRatio = 1.0;
        engine.kits();
        engine.prepareToPlay (options.sampleRate, options.blockSize);

        if (options.bpm.has_value() && ! stepTempoTo (engine, *options.bpm))
        {
            std::fprintf (stderr, "ritmolux-render: --bpm %d is outside the tempo range the player allows\n", *options.bpm);
            return 2;
        }

        // A tempo change reaches the samplers at the end of the next block and
        // cuts whatever they play then (as on stage, where a step restarts the
        // loops). Let one silent block carry it before the first strike, so an
        // exported groove starts at its tempo instead of falling silent after
        // a few milliseconds.
        {
            juce::AudioBuffer<float> settle (2, options.blockSize);
            juce::MidiBuffer none;
            engine.processBlock (settle, none);
        }

        for (auto track : options.fxTracks)
            setParameter (engine, "ef" + juce::String (track), 1.0f);

        if (options.highpass) { setParameter (engine, "hpf", 1.0f); setParameter (engine, "high", *options.highpass); }
        if (options.lowpass)  { setParameter (engine, "lpf", 1.0f); setParameter (engine, "notch", *options.lowpass); }
        if (options.reverb)   { setParameter (engine, "rev", 1.0f); setParameter (engine, "reverb", *options.reverb); }
        if (options.level)    setParameter (engine, "level", *options.level);

        for (auto& [track, volume] : options.volumes)
            setParameter (engine, "vol" + juce::String (track), volume);

        // Every strike as a note-on at its sample position.
        struct Event { juce::int64 sample; juce::MidiMessage message; };
        std::vector<Event> events;

        if (! options.latched.empty())
        {
            engine.loopMode = true;
            engine.latchMode = true;

            for (auto track : options.latched)
                events.push_back ({ 0, juce::MidiMessage::noteOn (1, engine.currentNote[(size_t) track - 1].load(),
                                                                  (juce::uint8) 100) });
        }

        for (auto& hit : options.hits)
            events.push_back ({ (juce::int64) std::llround (hit.seconds * options.sampleRate),
                                juce::MidiMessage::noteOn (1, engine.currentNote[(size_t) hit.track - 1].load(),
                                                           (juce::uint8) hit.velocity) });

        std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });

        options.output.deleteFile();
        auto stream = options.output.createOutputStream();

        if (stream == nullptr)
        {
            std::fprintf (stderr, "ritmolux-render: cannot write %s\n", options.output.getFullPathName().toRawUTF8());
            return 1;
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), options.sampleRate, 2, options.bitDepth, {}, 0));

        if (writer == nullptr)
        {
            std::fprintf (stderr, "ritmolux-render: cannot create a WAV writer for %s\n",
                          options.output.getFullPathName().toRawUTF8());
            return 1;
        }

        stream.release(); // the writer owns the stream now

        const auto totalSamples = (juce::int64) std::llround (options.seconds * options.sampleRate);
        juce::AudioBuffer<float> block (2, options.blockSize);
        juce::MidiBuffer midi;
        size_t nextEvent = 0;
        ProgressBar progress (! options.quiet && RITMOLUX_ISATTY (RITMOLUX_FILENO (stderr)) != 0
                              && options.seconds >= 5.0);

        for (juce::int64 start = 0; start < totalSamples; start += options.blockSize)
        {
            const auto numSamples = (int) juce::jmin ((juce::int64) options.blockSize, totalSamples - start);
            block.setSize (2, numSamples, false, false, true);
            midi.clear();

            while (nextEvent < events.size() && events[nextEvent].sample < start + numSamples)
            {
                midi.addEvent (events[nextEvent].message, (int) (events[nextEvent].sample - start));
                ++nextEvent;
            }

            engine.processBlock (block, midi);

            if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
            {
                progress.finish();
                std::fprintf (stderr, "ritmolux-render: writing %s failed\n", options.output.getFullPathName().toRawUTF8());
                return 1;
            }

            progress.show ((double) (start + numSamples) / (double) totalSamples);
        }

        progress.finish();
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseRenderOptions (args, error);

    if (! options.has_value())
    {
        std::fprintf (stderr, "ritmolux-render: %s\n", error.toRawUTF8());
        return 2;
    }

    if (options->showHelp)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }

    if (options->listEntries)
    {
        listCatalogue();
        return 0;
    }

   #if defined (__GLIBC__)
    tuneAllocatorForLargeBuffers();
   #endif

    // The engine's labels and buttons need JUCE's GUI support, never a window.
    juce::ScopedJuceInitialiser_GUI juce;
    return render (*options);
}
