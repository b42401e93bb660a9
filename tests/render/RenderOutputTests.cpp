#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "RenderOutput.h"
#include "engine/CatalogueContent.h"
#include "engine/GrooveExport.h"
#include "RenderSchedule.h"
#include "WavStreamWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    const std::array<int, 8> notes { 36, 38, 40, 41, 43, 45, 47, 48 };

    RenderOptions optionsWithHits (std::vector<RenderOptions::Hit> hits, double seconds = 10.0)
    {
        RenderOptions options;
        options.hits = std::move (hits);
        options.seconds = seconds;
        return options;
    }

    /** A folder of its own under the system's temporary folder. */
    struct ScratchFolder
    {
        ScratchFolder()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("ritmolux-render-test", {}, false);
            folder.createDirectory();
        }

        ~ScratchFolder() { folder.deleteRecursively(); }

        juce::Array<juce::File> contents() const
        {
            // Hidden files too: that is where temporary files go.
            return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        }

        juce::File folder;
    };

    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::MemoryBlock& bytes)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    }
}

//==============================================================================
TEST (RenderSchedule, HitsAtAnyTimeLandWhereTheySayOrNowhere)
{
    struct Case { double seconds; bool plays; juce::int64 sample; };
    const Case cases[] = {
        { 0.0, true, 0 },
        { 1.5, true, 66150 },
        { 9.99998, true, 440999 },   // the last sample
        { 9.99999, false, 0 },       // rounds to the first sample after the end
        { 10.0, false, 0 },          // the first sample after the end
        { 1.0e15, false, 0 },        // would overflow a sample number
        { 1.0e300, false, 0 },
    };

    for (auto& c : cases)
    {
        const auto options = optionsWithHits ({ { c.seconds, 2, 90 } });
        const auto schedule = scheduleStrikes (options, notes, totalSamplesOf (options));

        ASSERT_EQ (schedule.strikes.size(), c.plays ? 1u : 0u) << c.seconds;
        EXPECT_EQ (schedule.pastTheEnd, c.plays ? 0u : 1u) << c.seconds;

        if (c.plays)
        {
            EXPECT_EQ (schedule.strikes[0].sample, c.sample);
            EXPECT_EQ (schedule.strikes[0].note, 38);
            EXPECT_EQ (schedule.strikes[0].velocity, 90);
        }
        else
        {
            EXPECT_EQ (schedule.firstPastTheEnd, c.seconds);
        }
    }
}

TEST (RenderSchedule, SortsOnceKeepingTheGivenOrderAtOneInstantLatchedFirst)
{
    auto options = optionsWithHits ({ { 2.0, 1, 10 }, { 1.0, 3, 20 }, { 0.0, 4, 30 }, { 1.0, 5, 40 } });
    options.latched = { 7 };
    const auto schedule = scheduleStrikes (options, notes, totalSamplesOf (options));

    ASSERT_EQ (schedule.strikes.size(), 5u);
    const std::pair<juce::int64, int> expected[] = { { 0, 47 }, { 0, 41 }, { 44100, 40 }, { 44100, 43 }, { 88200, 36 } };

    for (size_t i = 0; i < schedule.strikes.size(); ++i)
    {
        EXPECT_EQ (schedule.strikes[i].sample, expected[i].first) << i;
        EXPECT_EQ (schedule.strikes[i].note, expected[i].second) << i;
    }
}

TEST (RenderSchedule, ManyStrikesAtOneInstantKeepTheLastOnesAndTheirParity)
{
    for (int count : { 200000, 200001, 5 })
    {
        std::vector<RenderOptions::Hit> hits ((size_t) count, { 1.0, 3, 100 });
        hits.back().velocity = 77;                 // the last one must sound
        hits.push_back ({ 1.0, 4, 50 });           // another track at that instant stays
        const auto options = optionsWithHits (std::move (hits));
        const auto schedule = scheduleStrikes (options, notes, totalSamplesOf (options));

        const auto keptOfTrack3 = (size_t) std::count_if (schedule.strikes.begin(), schedule.strikes.end(),
                                                          [] (const Strike& s) { return s.note == 40; });
        EXPECT_LE (keptOfTrack3, (size_t) maxStrikesOfANoteAtOneInstant + 1) << count;
        EXPECT_EQ ((count - (int) keptOfTrack3) % 2, 0) << count;    // a LATCH toggle ends the same
        EXPECT_EQ (schedule.merged, (size_t) count - keptOfTrack3);
        ASSERT_GE (schedule.strikes.size(), 2u);
        EXPECT_EQ (schedule.strikes[schedule.strikes.size() - 2].velocity, 77);
        EXPECT_EQ (schedule.strikes.back().note, 41);
    }
}

TEST (RenderSchedule, LeavingOutStrikesAtOneInstantDoesNotChangeTheSound)
{
    // 40 strikes of track 3 at one instant, as given and as scheduled, in
    // the kit and in the latched loop set (where each strike toggles).
    for (int entry : { 1, 2 })
    {
        auto options = optionsWithHits (std::vector<RenderOptions::Hit> (40, { 0.05, 3, 100 }), 1.0);
        options.entry = entry;

        if (entry == 2)
            options.latched = { 1 };

        std::vector<juce::AudioBuffer<float>> renders;

        for (bool merged : { false, true })
        {
            MultiOutSynth engine;
            engine.kitNumber = entry;
            engine.stretchRatio = 1.0;
            engine.kits();
            engine.prepareToPlay (44100.0, 512);
            engine.setTriggerModes (entry == 2, entry == 2);

            std::array<int, 8> trackNotes {};

            for (size_t t = 0; t < trackNotes.size(); ++t)
                trackNotes[t] = engine.currentNote[t].load();

            const auto schedule = scheduleStrikes (options, trackNotes, totalSamplesOf (options));
            std::vector<AudioTestSupport::TimedMessage> messages;

            for (auto& strike : schedule.strikes)
                messages.push_back ({ strike.sample, juce::MidiMessage::noteOn (1, strike.note, strike.velocity) });

            if (! merged)
            {
                ASSERT_GT (schedule.merged, 0u);

                // Put back what was left out, where it was: before the rest at that instant.
                for (size_t i = 0; i < schedule.merged; ++i)
                    messages.insert (messages.begin() + (entry == 2 ? 1 : 0),
                                     { 2205, juce::MidiMessage::noteOn (1, trackNotes[2], (juce::uint8) 100) });
            }

            ASSERT_EQ (messages.size(), merged ? schedule.strikes.size() : options.hits.size() + options.latched.size());
            renders.push_back (AudioTestSupport::render (engine, 44100, 512, messages));
        }

        EXPECT_GT (renders[0].getMagnitude (0, 44100), 0.01f) << entry;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 44100; ++i)
                ASSERT_EQ (renders[0].getSample (ch, i), renders[1].getSample (ch, i)) << "entry " << entry << " sample " << i;
    }
}

//==============================================================================
TEST (WavStreamWriter, WritesTheSamplesJuceWouldWithTheLengthInTheHeaderFirst)
{
    for (int bits : { 16, 24 })
    {
        // Edge values, then a sweep over full scale and past it, and the
        // smallest steps around silence, where rounding decides the bits.
        std::vector<float> values { 0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 0.123456f, -0.000031f, 1.0f, -1.0f,
                                    0.99999994f, -0.99999994f, 1.0f / 65536.0f, -1.0f / 65536.0f, -0.0f };
        juce::Random random (5);

        for (int i = 0; i < 3000; ++i)
            values.push_back ((random.nextFloat() * 2.0f - 1.0f) * (i % 3 == 0 ? 1.2f : i % 3 == 1 ? 1.0f : 1.0e-4f));

        const auto frames = (int) values.size();
        juce::AudioBuffer<float> block (2, frames);

        for (int i = 0; i < frames; ++i)
        {
            block.setSample (0, i, values[(size_t) i]);
            block.setSample (1, i, -values[(size_t) i] * 0.7f);
        }

        // Header first, on a stream that cannot seek back.
        juce::MemoryBlock ours;
        {
            juce::MemoryOutputStream out (ours, false);
            WavStreamWriter writer (out, 48000.0, 2, bits, frames);
            ASSERT_TRUE (writer.writeHeader());
            ASSERT_TRUE (writer.write (block, 3));

            // The header already states every frame.
            auto partial = readWav (out.getMemoryBlock());
            ASSERT_NE (partial, nullptr);
            EXPECT_EQ (partial->lengthInSamples, frames);

            juce::AudioBuffer<float> rest (2, frames - 3);
            rest.copyFrom (0, 0, block, 0, 3, frames - 3);
            rest.copyFrom (1, 0, block, 1, 3, frames - 3);
            ASSERT_TRUE (writer.write (rest, frames - 3));
            EXPECT_EQ ((juce::int64) out.getDataSize(), writer.getTotalBytes());
        }

        juce::MemoryBlock theirs;
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (theirs, false), 48000.0, 2, bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (block, 0, frames));
        }

        auto reader = readWav (ours);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);
        EXPECT_EQ ((int) reader->bitsPerSample, bits);
        EXPECT_EQ (reader->sampleRate, 48000.0);

        // The sample data is byte for byte what JUCE's own writer makes.
        const auto dataBytes = (size_t) frames * 2 * (size_t) bits / 8;
        ASSERT_GE (theirs.getSize(), dataBytes);
        EXPECT_EQ (std::memcmp (static_cast<const char*> (ours.getData()) + 44,
                                static_cast<const char*> (theirs.getData()) + theirs.getSize() - dataBytes - (dataBytes & 1),
                                dataBytes), 0) << bits;
    }
}

TEST (WavStreamWriter, LongRendersGetAnRf64Header)
{
    // An hour at 384 kHz in 24 bits: 8.3 GB, more than RIFF can state.
    const juce::int64 frames = 3600LL * 384000;
    juce::MemoryOutputStream out;
    WavStreamWriter writer (out, 384000.0, 2, 24, frames);
    ASSERT_TRUE (writer.writeHeader());

    const auto* h = static_cast<const char*> (out.getData());
    EXPECT_EQ (std::string (h, 4), "RF64");
    EXPECT_EQ (std::string (h + 12, 4), "ds64");
    EXPECT_EQ ((juce::int64) juce::ByteOrder::littleEndianInt64 (h + 28), frames * 6);       // data size
    EXPECT_EQ ((juce::int64) juce::ByteOrder::littleEndianInt64 (h + 20), writer.getTotalBytes() - 8);
    EXPECT_EQ ((int) out.getDataSize(), writer.getHeaderSize());
}

//==============================================================================
TEST (RenderOutput, AFileIsReplacedOnlyWhenTheWavIsComplete)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("groove.wav");
    ASSERT_TRUE (target.replaceWithText ("the previous groove"));

    juce::String error;
    ASSERT_EQ (RenderOutput::classify (target, false, {}, error), RenderOutput::Kind::replaceFile);

    // Given up half way: the old file stays, nothing else is left.
    {
        RenderOutput output (RenderOutput::Kind::replaceFile, target);
        ASSERT_TRUE (output.open (error)) << error;
        EXPECT_EQ (output.getTemporaryFile().getParentDirectory(), scratch.folder);
        ASSERT_TRUE (output.stream().writeText ("half a groove", false, false, nullptr));
        output.abandon();
        EXPECT_EQ (target.loadFileAsString(), "the previous groove");
        EXPECT_EQ (scratch.contents().size(), 1);
    }

    // Finished: the new one takes its place in one step.
    {
        RenderOutput output (RenderOutput::Kind::replaceFile, target);
        ASSERT_TRUE (output.open (error)) << error;
        EXPECT_EQ (target.loadFileAsString(), "the previous groove");
        ASSERT_TRUE (output.stream().writeText ("the new groove", false, false, nullptr));
        ASSERT_TRUE (output.finish (error)) << error;
        EXPECT_EQ (target.loadFileAsString(), "the new groove");
        EXPECT_EQ (scratch.contents().size(), 1);
    }
}

TEST (RenderOutput, RefusesAFolderAndTheHitsFile)
{
    ScratchFolder scratch;
    const auto hits = scratch.folder.getChildFile ("hits.txt");
    ASSERT_TRUE (hits.replaceWithText ("0 1\n", false, false, "\n"));

    struct Case { juce::File target; const char* mentions; };
    const Case cases[] = {
        { scratch.folder, "is a folder" },
        { hits, "is the hits file" },
        { scratch.folder.getChildFile ("sub/../hits.txt"), "is the hits file" },
    };

    for (auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (RenderOutput::classify (c.target, false, hits, error).has_value()) << c.target.getFullPathName();
        EXPECT_TRUE (error.contains (c.mentions)) << error;
    }

    EXPECT_EQ (hits.loadFileAsString(), "0 1\n");
    EXPECT_TRUE (scratch.folder.isDirectory());
}

#if ! JUCE_WINDOWS
//==============================================================================
// The program itself, run as a user would. Named pipes, file-size limits and
// signals are POSIX matters, so these run where they exist.
namespace
{
    struct Run
    {
        int exitCode = -1;
        juce::String output;
    };

    /** Runs a shell command line with $R naming the renderer, collecting
        what it prints (standard error too, unless stdoutOnly). */
    Run runShell (const juce::String& script, const juce::File& folder, bool stdoutOnly = false)
    {
        juce::ChildProcess process;
        juce::StringArray command { "/bin/sh", "-c", "cd \"$1\" || exit 9; R=\"$2\"; " + script, "sh",
                                    folder.getFullPathName(), RITMOLUX_RENDER_PATH };
        Run run;

        if (! process.start (command, stdoutOnly ? juce::ChildProcess::wantStdOut
                                                 : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;

        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        run.exitCode = (int) process.getExitCode();
        return run;
    }

    juce::MemoryBlock runForBytes (const juce::String& script, const juce::File& folder, int& exitCode)
    {
        juce::ChildProcess process;
        juce::MemoryBlock bytes;

        if (process.start (juce::StringArray { "/bin/sh", "-c", "cd \"$1\" || exit 9; R=\"$2\"; " + script, "sh",
                                               folder.getFullPathName(), RITMOLUX_RENDER_PATH },
                           juce::ChildProcess::wantStdOut))
        {
            char buffer[65536];

            for (;;)
            {
                const auto n = process.readProcessOutput (buffer, sizeof (buffer));

                if (n <= 0)
                    break;

                bytes.append (buffer, (size_t) n);
            }

            process.waitForProcessToFinish (120000);
            exitCode = (int) process.getExitCode();
        }

        return bytes;
    }
}

TEST (RenderCommand, ExitStatusAndMessageForEachKindOfRequest)
{
    ScratchFolder scratch;
    ASSERT_TRUE (scratch.folder.getChildFile ("hits.txt").replaceWithText ("0 1\n0.25 3 90\n", false, false, "\n"));
    ASSERT_TRUE (scratch.folder.getChildFile ("sub").createDirectory());

    struct Case { const char* script; int exitCode; const char* mentions; };
    const Case cases[] = {
        { "\"$R\" --version", 0, "ritmolux-render " JucePlugin_VersionString },
        { "\"$R\" --bogus", 2, "unknown option --bogus" },
        { "\"$R\" -o sub", 2, "is a folder" },
        { "\"$R\" -o hits.txt --hits-file hits.txt", 2, "is the hits file" },
        { "\"$R\" -o ./hits.txt --hits-file=hits.txt", 2, "is the hits file" },
        { "\"$R\" -o a.wav --hits-file /dev/zero", 2, "line 1 of the hits file contains a NUL byte" },
        { "\"$R\" -o a.wav --seconds 1.2.3", 2, "--seconds" },
        { "\"$R\" -o a.wav --entry kit --seconds 0.2 --hit 1@5 --reverb 0.1", 0,
          "hit lies at or after the end" },
        { "\"$R\" -o a.wav --entry kit --seconds 0.2 --reverb 0.1", 0, "--reverb does nothing without --fx" },
        { "\"$R\" -o b.wav --entry kit --seconds 0.3 --hits-file hits.txt", 0, "wrote" },
        // A loop set written out as a groove file renders from it; a fault in
        // one is named by file, line and column.
        { "\"$R\" --entry 26 --export-groove spa.groove && \"$R\" --groove spa.groove -o g.wav --latch 1 --seconds 0.3", 0,
          "g.wav: 0.3 s" },
        { "sed 's/player Repiq /player Repik /' spa.groove > bad.groove && \"$R\" --groove bad.groove -o c.wav", 2,
          "bad.groove:27:8: unknown instrument \"Repik\"" },
        { "\"$R\" --entry 36 --export-groove rec.groove", 2, "--export-groove needs a written loop set" },
        { "\"$R\" --groove spa.groove --export-midi spa.mid", 0, "spa.mid: 166 notes, 4 bars at 100 BPM" },
        { "\"$R\" --entry kit", 2, "no output file given" },
    };

    for (auto& c : cases)
    {
        const auto run = runShell (c.script, scratch.folder);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.script << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.mentions)) << c.script << "\n" << run.output;
    }

    EXPECT_TRUE (scratch.folder.getChildFile ("sub").isDirectory());
    EXPECT_EQ (scratch.folder.getChildFile ("hits.txt").loadFileAsString(), "0 1\n0.25 3 90\n");
}

TEST (RenderCommand, ExportsTheMidiFileOfTheGrooveItPlays)
{
    ScratchFolder scratch;

    // Alone, and beside the WAV with the summary of both.
    auto run = runShell ("\"$R\" --export-midi g.mid --entry 31 --bpm 96 --feel 50", scratch.folder);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("at 96 BPM, feel 50 %")) << run.output;
    EXPECT_FALSE (scratch.folder.getChildFile ("g.wav").exists());

    run = runShell ("\"$R\" -o g.wav --export-midi g2.mid --entry 31 --seconds 0.5", scratch.folder);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("g2.mid") && run.output.contains ("g.wav")) << run.output;

    // The file is the export of the set at that tempo and feel.
    GrooveExport::Groove groove;
    groove.score = *Catalogue::findGroove (31);
    groove.bpm = 96.0;
    groove.feelAmount = 0.5;
    juce::MemoryOutputStream expected;
    ASSERT_TRUE (GrooveExport::midiFileOf (groove).writeTo (expected, 1));
    juce::MemoryBlock written;
    ASSERT_TRUE (scratch.folder.getChildFile ("g.mid").loadFileAsData (written));
    EXPECT_TRUE (written == expected.getMemoryBlock());

    run = runShell ("\"$R\" --export-midi k.mid --entry 3", scratch.folder);
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("a kit has no groove")) << run.output;
    EXPECT_FALSE (scratch.folder.getChildFile ("k.mid").exists());
}

TEST (RenderCommand, StandardOutputAndNamedPipesGetACompleteWav)
{
    ScratchFolder scratch;
    struct Case { const char* script; const char* pipe; };
    const Case cases[] = {
        // Not quiet: the summary must go to standard error, not into the WAV.
        { "\"$R\" -o - --entry kit --hit 1 --seconds 0.5", nullptr },
        // The renderer writes into the pipe, cat reads it out on standard output.
        { "mkfifo pipe && { cat pipe & \"$R\" -q -o pipe --entry kit --hit 1 --seconds 0.5; s=$?; wait; exit $s; }", "pipe" },
    };

    for (auto& c : cases)
    {
        int exitCode = -1;
        const auto bytes = runForBytes (c.script, scratch.folder, exitCode);
        EXPECT_EQ (exitCode, 0) << c.script;

        auto reader = readWav (bytes);
        ASSERT_NE (reader, nullptr) << c.script;
        EXPECT_EQ (reader->lengthInSamples, 22050);
        EXPECT_EQ ((juce::int64) bytes.getSize(), 44 + 22050 * 4);

        // Something sounded: the first hit is in the data.
        juce::AudioBuffer<float> audio (2, 22050);
        reader->read (&audio, 0, 22050, 0, true, true);
        EXPECT_GT (audio.getMagnitude (0, 22050), 0.01f);

        if (c.pipe != nullptr)
        {
            struct stat info {};
            ASSERT_EQ (stat (scratch.folder.getChildFile (c.pipe).getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_TRUE (S_ISFIFO (info.st_mode)) << "the pipe was replaced";
        }
    }
}

TEST (RenderCommand, AFullDiskOrAStopLeavesThePreviousFileAndNothingElse)
{
    struct Case { const char* script; int exitCode; const char* mentions; };
    const Case cases[] = {
        // A file-size limit stands in for a full disk: writes fail with EFBIG.
        { "ulimit -f 200 && \"$R\" -q -o groove.wav --entry kit --hit 1 --seconds 10", 1, "writing" },
        // Stopped once the temporary file exists, i.e. while rendering.
        // The renderer runs in the foreground (a background job would ignore
        // SIGINT) under the shell's process id, which the watcher signals.
        { "(i=0; until ls -A | grep -q _temp || [ $i -gt 3000 ]; do sleep 0.02; i=$((i+1)); done; kill -INT $$) & "
          "exec \"$R\" -q -o groove.wav --seconds 3600", 130, "interrupted" },
        { "(i=0; until ls -A | grep -q _temp || [ $i -gt 3000 ]; do sleep 0.02; i=$((i+1)); done; kill -TERM $$) & "
          "exec \"$R\" -q -o groove.wav --seconds 3600", 143, "interrupted" },
    };

    for (auto& c : cases)
    {
        ScratchFolder scratch;
        const auto target = scratch.folder.getChildFile ("groove.wav");
        ASSERT_TRUE (target.replaceWithText ("the previous groove"));

        const auto run = runShell (c.script, scratch.folder);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.script << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.mentions)) << c.script << "\n" << run.output;
        EXPECT_EQ (target.loadFileAsString(), "the previous groove") << c.script;
        EXPECT_EQ (scratch.contents().size(), 1) << c.script;
    }
}
#endif
