// ritmolux-render: plays a groove through the engine offline and writes it to
// a WAV file. Users export grooves with it; the benchmarks and end-to-end
// checks use it as a device-free way to run the real audio callback.

#include "RenderOptions.h"
#include "RenderOutput.h"
#include "RenderSchedule.h"
#include "WavStreamWriter.h"
#include "engine/BlockRenderer.h"
#include "engine/GrooveExport.h"
#include "engine/MultiOutSynth.h"
#include "engine/CatalogueContent.h"
#include "grooves/GrooveFile.h"

#include <csignal>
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

    //==============================================================================
    /** Ctrl-C or a termination request: the render stops at the next block
        and removes its unfinished temporary file, so the target is either
        the finished WAV or what it was before. A second request ends the
        program at once (the handler is reset after the first). */
    volatile std::sig_atomic_t stopSignal = 0;

    void requestStop (int signalNumber)
    {
        stopSignal = signalNumber;
    }

    void installSignalHandlers()
    {
       #if JUCE_WINDOWS
        std::signal (SIGINT, requestStop);
        std::signal (SIGTERM, requestStop);
       #else
        // No SA_RESTART: a write blocked on a pipe or an open() waiting for
        // a pipe's reader returns, and the stop is seen.
        struct sigaction action {};
        action.sa_handler = requestStop;
        action.sa_flags = SA_RESETHAND;
        sigemptyset (&action.sa_mask);

        for (auto signalNumber : { SIGINT, SIGTERM })
        {
            // A signal ignored from the start (a shell's background job and
            // Ctrl-C) stays ignored, as the caller wants.
            struct sigaction previous {};

            if (sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
                continue;

            sigaction (signalNumber, &action, nullptr);
        }

        // A reader that goes away, or a file-size limit, is a write error to
        // report, not a silent death that leaves a temporary file behind.
        std::signal (SIGPIPE, SIG_IGN);
        std::signal (SIGXFSZ, SIG_IGN);
       #endif
    }

    int interruptedStatus (const RenderOutput& output)
    {
        const auto what = output.getKind() == RenderOutput::Kind::replaceFile
                              ? output.describe() + " is left as it was"
                              : "the WAV written to " + output.describe() + " stops short";
        std::fprintf (stderr, "ritmolux-render: interrupted; %s\n", what.toRawUTF8());
        return 128 + (int) stopSignal;
    }

    //==============================================================================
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
            if (active && lastPercent >= 0)
                std::fprintf (stderr, "\n");

            lastPercent = -1;
        }

    private:
        bool active;
        int lastPercent = -1;
    };

    void warn (const juce::String& message)
    {
        std::fprintf (stderr, "ritmolux-render: warning: %s\n", message.toRawUTF8());
    }

    void reportSchedule (const StrikeSchedule& schedule, const RenderOptions& options)
    {
        if (schedule.pastTheEnd > 0)
            warn (juce::String ((juce::int64) schedule.pastTheEnd) + (schedule.pastTheEnd == 1 ? " hit lies" : " hits lie")
                  + " at or after the end of the render (the first at " + juce::String (schedule.firstPastTheEnd)
                  + " s, the render ends at " + juce::String (options.seconds) + " s) and will not sound");

        if (schedule.merged > 0)
            warn (juce::String ((juce::int64) schedule.merged) + " strikes were left out where a track is struck more than "
                  + juce::String (maxStrikesOfANoteAtOneInstant) + " times at one instant: only the last ones can sound");
    }

    /** Writes the loaded loop set's groove as the panel's export does:
        one cycle at the tempo and feel the engine plays. */
    int exportMidi (const MultiOutSynth& engine, const RenderOptions& options, bool wavToStandardOutput)
    {
        const auto groove = engine.grooveToExport();
        juce::String error;

        if (! groove.has_value())
        {
            std::fprintf (stderr, "ritmolux-render: --export-midi needs a written loop set\n");
            return 2;
        }

        if (! GrooveExport::writeMidiFile (*groove, options.midiOutput, error))
        {
            std::fprintf (stderr, "ritmolux-render: %s\n", error.toRawUTF8());
            return 1;
        }

        if (! options.quiet)
        {
            const auto summary = "ritmolux-render: wrote " + options.midiOutput.getFullPathName() + ": "
                               + juce::String ((juce::int64) GrooveExport::notesOf (*groove).size()) + " notes, "
                               + juce::String (groove->score.bars) + (groove->score.bars == 1 ? " bar" : " bars") + " at "
                               + juce::String (groove->bpm) + " BPM, feel " + juce::String (groove->feelAmount * 100.0) + " %\n";
            std::fputs (summary.toRawUTF8(), wavToStandardOutput ? stderr : stdout);
        }

        return 0;
    }

    /** Writes the loop set asked for as a groove file; false with a message
        when there is none to write or the file cannot be written. */
    bool exportGroove (const RenderOptions& options, const Catalogue::GrooveScore* groove)
    {
        if (groove == nullptr)
            groove = Catalogue::findGroove (Catalogue::menuIdForEntry (options.entry));

        if (groove == nullptr)
        {
            std::fprintf (stderr, "ritmolux-render: --export-groove needs a written loop set (--entry 25-60 but 36, "
                                  "which is a recording, or --groove FILE)\n");
            return false;
        }

        if (! options.exportGroove.replaceWithText (GrooveFile::write (*groove)))
        {
            std::fprintf (stderr, "ritmolux-render: cannot write %s\n", options.exportGroove.getFullPathName().toRawUTF8());
            return false;
        }

        return true;
    }

    /** Renders the WAV into `output`, and the MIDI file first when asked for;
        without an output only the MIDI file is written. A groove read from
        a file plays instead of the entry when one is given. */
    int render (const RenderOptions& options, RenderOutput* wavOutput, const Catalogue::GrooveScore* groove)
    {
        const auto startTime = juce::Time::getMillisecondCounterHiRes();
        // Built with the entry it plays (or none, for a groove of the
        // user's), so that nothing is loaded only to be replaced.
        MultiOutSynth engine (groove != nullptr ? Catalogue::userGrooveEntry : options.entry);

        engine.stretchRatio = 1.0;

        if (groove != nullptr)
            engine.loadUserGroove (*groove);

        if (options.feel.has_value())
        {
            setParameter (engine, "feel", *options.feel);
            engine.renderLoopSetAtFeel (*options.feel);
        }

        engine.prepareToPlay (options.sampleRate, options.blockSize);

        if (options.bpm.has_value() && ! stepTempoTo (engine, *options.bpm))
        {
            std::fprintf (stderr, "ritmolux-render: --bpm %d is outside the tempo range the player allows\n", *options.bpm);
            return 2;
        }

        if (options.midiOutput != juce::File())
        {
            const auto wavToStandardOutput = wavOutput != nullptr && wavOutput->getKind() == RenderOutput::Kind::standardOutput;

            if (const auto status = exportMidi (engine, options, wavToStandardOutput); status != 0 || wavOutput == nullptr)
                return status;
        }

        auto& output = *wavOutput;

        // A tempo change reaches the samplers at the start of the next block
        // and cuts whatever they play then (as on stage, where a step restarts
        // the loops). Let one silent block carry it before the first strike,
        // so that nothing of the groove meets the change.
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

        if (! options.latched.empty())
        {
            engine.setTriggerModes (true, true);
        }

        std::array<int, 8> noteOfTrack {};

        for (size_t t = 0; t < noteOfTrack.size(); ++t)
            noteOfTrack[t] = engine.currentNote[t].load();

        const auto totalSamples = totalSamplesOf (options);
        const auto schedule = scheduleStrikes (options, noteOfTrack, totalSamples);
        reportSchedule (schedule, options);

        if (stopSignal != 0)
            return interruptedStatus (output);

        juce::String error;

        if (! output.open (error))
        {
            if (stopSignal != 0)
                return interruptedStatus (output);

            std::fprintf (stderr, "ritmolux-render: %s\n", error.toRawUTF8());
            return 1;
        }

        WavStreamWriter writer (output.stream(), options.sampleRate, 2, options.bitDepth, totalSamples);
        ProgressBar progress (! options.quiet && RITMOLUX_ISATTY (RITMOLUX_FILENO (stderr)) != 0
                              && options.seconds >= 5.0);

        auto failWriting = [&]
        {
            progress.finish();

            if (stopSignal != 0)
            {
                output.abandon();
                return interruptedStatus (output);
            }

            std::fprintf (stderr, "ritmolux-render: %s\n", output.abandonAfterFailure().toRawUTF8());
            return 1;
        };

        if (! writer.writeHeader())
            return failWriting();

        size_t nextStrike = 0;
        bool writeFailed = false;

        const auto complete = BlockRenderer::run (engine, totalSamples, options.blockSize, 2,
            [&] (juce::MidiBuffer& midi, juce::int64 start, int length)
            {
                // The schedule is sorted by time.
                for (; nextStrike < schedule.strikes.size() && schedule.strikes[nextStrike].sample < start + length; ++nextStrike)
                {
                    const auto& strike = schedule.strikes[nextStrike];
                    midi.addEvent (juce::MidiMessage::noteOn (1, strike.note, strike.velocity), (int) (strike.sample - start));
                }
            },
            [&] (const juce::AudioBuffer<float>& block, juce::int64 start, int length)
            {
                if (! writer.write (block, length))
                {
                    writeFailed = true;
                    return false;
                }

                progress.show ((double) (start + length) / (double) totalSamples);
                return stopSignal == 0;
            });

        if (writeFailed)
            return failWriting();

        progress.finish();

        if (! complete || stopSignal != 0)
        {
            output.abandon();
            return interruptedStatus (output);
        }

        if (! output.finish (error))
        {
            std::fprintf (stderr, "ritmolux-render: %s\n", error.toRawUTF8());
            return 1;
        }

        if (! options.quiet)
        {
            // On standard error when the WAV itself goes to standard output.
            const auto summary = "ritmolux-render: wrote " + output.describe() + ": "
                               + juce::String (options.seconds) + " s, " + juce::String (options.sampleRate) + " Hz, "
                               + juce::String (options.bitDepth) + "-bit stereo, "
                               + juce::String ((juce::int64) schedule.strikes.size()) + " strikes, "
                               + juce::String (writer.getTotalBytes()) + " bytes in "
                               + juce::String ((juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0, 2) + " s\n";
            std::fputs (summary.toRawUTF8(), output.getKind() == RenderOutput::Kind::standardOutput ? stderr : stdout);
        }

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

    if (options->showVersion)
    {
        std::printf ("ritmolux-render %s\n", JucePlugin_VersionString);
        return 0;
    }

    std::optional<Catalogue::GrooveScore> groove;

    if (options->grooveFile != juce::File())
    {
        auto read = GrooveFile::read (options->grooveFile);

        if (! read.ok())
        {
            std::fprintf (stderr, "ritmolux-render: %s\n", read.error.describe (options->grooveFile.getFullPathName()).toRawUTF8());
            return 2;
        }

        groove = std::move (read.score);
    }

    if (options->exportGroove != juce::File())
    {
        if (! exportGroove (*options, groove.has_value() ? &*groove : nullptr))
            return 2;

        if (! options->writesWav && options->midiOutput == juce::File())
            return 0;
    }

    // Without -o only a MIDI file is wanted.
    const auto wavWanted = options->toStandardOutput || options->output != juce::File();
    std::optional<RenderOutput::Kind> kind;

    if (wavWanted)
    {
        kind = RenderOutput::classify (options->output, options->toStandardOutput, options->hitsFile, error);

        if (! kind.has_value())
        {
            std::fprintf (stderr, "ritmolux-render: %s\n", error.toRawUTF8());
            return 2;
        }
    }

    for (auto& warning : options->warnings)
        warn (warning);

    installSignalHandlers();

   #if defined (__GLIBC__)
    tuneAllocatorForLargeBuffers();
   #endif

    // The engine's labels and buttons need JUCE's GUI support, never a window.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<RenderOutput> output;

    if (kind.has_value())
        output = std::make_unique<RenderOutput> (*kind, options->output);

    return render (*options, output.get(), groove.has_value() ? &*groove : nullptr);
}
