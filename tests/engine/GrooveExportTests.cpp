// Written loop sets out to a DAW: the MIDI file against the stroke schedule
// and against the engine playing it, the WAV files against the loops.

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/CatalogueContent.h"
#include "engine/GrooveExport.h"
#include "engine/LoopSetRenderer.h"
#include "engine/GrooveFeel.h"
#include "engine/LoopSetTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
    using GrooveExport::Groove;

    constexpr double rate = LoopSetRenderer::sampleRate;

    Groove grooveOf (const Catalogue::GrooveScore& score, double bpm, double feel = LoopSetRenderer::fullFeel)
    {
        Groove groove;
        groove.score = score;
        groove.bpm = bpm;
        groove.feelAmount = feel;
        return groove;
    }

    /** The file as a DAW reads it: written out, read back, times in seconds. */
    juce::MidiFile readBack (const juce::MidiFile& written)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (written.writeTo (out, 1));
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        juce::MidiFile file;
        int type = -1;
        EXPECT_TRUE (file.readFrom (in, true, &type));
        EXPECT_EQ (type, 1);
        EXPECT_EQ (file.getTimeFormat(), GrooveExport::ticksPerQuarter);
        file.convertTimestampTicksToSeconds();
        return file;
    }

    struct NoteOn
    {
        double seconds;
        int note, velocity;
    };

    std::vector<NoteOn> noteOnsOf (const juce::MidiMessageSequence& track)
    {
        std::vector<NoteOn> ons;

        for (auto* event : track)
            if (event->message.isNoteOn())
                ons.push_back ({ event->message.getTimeStamp(), event->message.getNoteNumber(), event->message.getVelocity() });

        return ons;
    }

    juce::String trackNameOf (const juce::MidiMessageSequence& track)
    {
        for (auto* event : track)
            if (event->message.isTrackNameEvent())
                return event->message.getTextFromTextMetaEvent();

        return {};
    }

    int recoveredDynamic (int velocity, const juce::String& instrument)
    {
        const auto strokes = Catalogue::findStrokes (instrument);
        std::array<int, Catalogue::numDynamics> recorded {};

        for (size_t d = 0; d < recorded.size(); ++d)
            recorded[d] = (int) strokes[d].size();

        const auto ownDynamics = recorded[Catalogue::soft] > 0 || recorded[Catalogue::medium] > 0;
        const auto v = juce::MidiMessage::noteOn (1, 0, (juce::uint8) velocity).getFloatVelocity();
        return ownDynamics ? Catalogue::playedDynamic (v, recorded) : (int) Catalogue::hard;
    }

    /** Checks every stroke of the schedule against the file: a note-on of its
        track's note within 1 ms of where its sound starts in the loop (3 ms of
        lead-in, and as much again as the earliest stroke is pulled early), and
        the note of the loudest stroke on it giving back that stroke's
        dynamic and level. */
    void expectStrokesInFile (const Groove& groove, int cycles)
    {
        SCOPED_TRACE (groove.score.name + " at " + juce::String (groove.bpm) + " BPM");
        const auto score = GrooveExport::playedScore (groove);
        const auto file = readBack (GrooveExport::midiFileOf (groove, cycles));
        const auto numParts = juce::jmin ((int) score.parts.size(), 6);
        ASSERT_EQ (file.getNumTracks(), numParts + 1);

        // The first track: the tempo playing and 4/4.
        juce::MidiMessageSequence tempos, signatures;
        file.findAllTempoEvents (tempos);
        file.findAllTimeSigEvents (signatures);
        ASSERT_EQ (tempos.getNumEvents(), 1);
        EXPECT_NEAR (60.0 / tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), groove.bpm, 1.0e-3);
        ASSERT_EQ (signatures.getNumEvents(), 1);
        int numerator = 0, denominator = 0;
        signatures.getEventPointer (0)->message.getTimeSignatureInfo (numerator, denominator);
        EXPECT_EQ (numerator * 10 + denominator, 44);

        const auto strokes = LoopSetRenderer::schedule (score, groove.feelAmount);
        const auto cycle = LoopSetRenderer::cycleFrames (score);
        double earliest = 0.0;

        for (auto& s : strokes)
            earliest = std::min (earliest, s.frame);

        const auto leadIn = 0.003 * rate - earliest;

        for (int p = 0; p < numParts; ++p)
        {
            const auto& track = *file.getTrack (p + 1);
            EXPECT_EQ (trackNameOf (track), score.parts[(size_t) p].trackName);
            const auto ons = noteOnsOf (track);
            const auto note = groove.trackNotes[(size_t) p + 1];

            // Of the strokes on each note-on, the loudest.
            std::map<size_t, const LoopSetRenderer::Stroke*> loudest;

            for (int c = 0; c < cycles; ++c)
                for (auto& stroke : strokes)
                {
                    if (stroke.part != p)
                        continue;

                    const auto seconds = (c * cycle + std::fmod (stroke.frame + leadIn, (double) cycle)) / rate;
                    const auto nearest = std::min_element (ons.begin(), ons.end(), [seconds] (const NoteOn& a, const NoteOn& b)
                                                           { return std::abs (a.seconds - seconds) < std::abs (b.seconds - seconds); });
                    ASSERT_NE (nearest, ons.end());
                    EXPECT_NEAR (nearest->seconds, seconds, 0.001) << "part " << p << ", stroke at frame " << stroke.frame;
                    EXPECT_EQ (nearest->note, note);

                    auto& l = loudest[(size_t) (nearest - ons.begin())];

                    if (l == nullptr || stroke.level > l->level)
                        l = &stroke;
                }

            // No note without a stroke.
            EXPECT_EQ (loudest.size(), ons.size()) << "part " << p;

            for (auto& [index, stroke] : loudest)
            {
                const auto velocity = ons[index].velocity;
                const auto& instrument = score.parts[(size_t) p].voices[(size_t) stroke->voice].instrument;
                EXPECT_EQ (recoveredDynamic (velocity, instrument), stroke->dynamic) << instrument << " at level " << stroke->level;
                EXPECT_EQ (Catalogue::dynamicOf (velocity / 127.0f), Catalogue::dynamicOf (std::min (1.0f, stroke->level)));
                EXPECT_NEAR (velocity, 127.0f * std::min (1.0f, stroke->level), 1.5f);
            }
        }
    }

    /** A file written by the export, as 16-bit frames. */
    LoopSetTestSupport::Pcm readWavFile (const juce::File& file)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        return LoopSetTestSupport::readPcm (data);
    }

    struct ScratchFolder
    {
        ScratchFolder()   { folder.createDirectory(); }
        ~ScratchFolder()  { folder.deleteRecursively(); }
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groove-export-" + juce::Uuid().toString());
    };
}

//==============================================================================
TEST (GrooveExportMidi, EveryStrokeOfEveryWrittenSetLandsWhereTheLoopPlaysItWithItsDynamic)
{
    for (auto& score : Catalogue::allGrooves())
    {
        // At its own tempo over two cycles, and re-timed a few BPM faster at
        // a feel amount of its own.
        expectStrokesInFile (grooveOf (score, score.bpm), 2);
        expectStrokesInFile (grooveOf (score, score.bpm + 7.0, 1.3), 1);
    }
}

TEST (GrooveExportMidi, PlayersOfOnePartOnOneTickAreOneNoteAsLoudAsTheLouderStroke)
{
    // Straight, so both players strike their common steps on the same tick.
    const auto& instrument = Catalogue::allGrooves().front().parts[0].voices[0].instrument;
    Catalogue::GrooveScore score;
    score.name = "Two players";
    score.bpm = 100.0;
    score.parts.push_back ({ "Bells", 0.0f, { { instrument, "X...x...X...x...", 0.0f, 0.0f },
                                              { instrument, "g.g.....g.g.....", 0.0f, 0.0f } } });
    auto groove = grooveOf (score, 100.0, 0.0);
    groove.trackNotes[1] = 61;

    const auto notes = GrooveExport::notesOf (groove, 1);
    const auto sixteenth = GrooveExport::ticksPerQuarter / 4;
    const auto level = [&] (char symbol) { return GrooveExport::velocityOf (GrooveFeel::levelOf (score.feel, symbol)); };

    // Steps 0, 2, 4, 8, 10, 12: on 0 and 8 the accent covers the ghost.
    struct Expected { int step; int velocity; };
    const Expected expected[] = { { 0, level ('X') }, { 2, level ('g') }, { 4, level ('x') },
                                  { 8, level ('X') }, { 10, level ('g') }, { 12, level ('x') } };
    ASSERT_EQ (notes.size(), std::size (expected));
    const auto leadInTicks = notes.front().tick;
    EXPECT_NEAR ((double) leadInTicks, 0.003 * 100.0 / 60.0 * GrooveExport::ticksPerQuarter, 1.0);

    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].note, 61);
        EXPECT_NEAR ((double) notes[i].tick, (double) (leadInTicks + expected[i].step * sixteenth), 1.0);
        EXPECT_EQ (notes[i].velocity, expected[i].velocity) << "step " << expected[i].step;

        // Each rings until the next; the last until the cycle's end.
        const auto end = i + 1 < notes.size() ? notes[i + 1].tick : (juce::int64) 4 * GrooveExport::ticksPerQuarter;
        EXPECT_EQ (notes[i].tick + notes[i].lengthTicks, end);
    }
}

TEST (GrooveExportMidi, AVelocityStaysInItsLevelsDynamicAndFollowsTheLevel)
{
    const float levels[] = { 0.0f, 0.05f, 0.2f, 0.395f, 0.399f, 0.4f, 0.41f, 0.6f, 0.797f, 0.799f, 0.8f, 0.9f, 1.0f, 1.2f };
    int previous = 0;

    for (auto level : levels)
    {
        const auto velocity = GrooveExport::velocityOf (level);
        EXPECT_TRUE (velocity >= 1 && velocity <= 127);
        EXPECT_EQ (Catalogue::dynamicOf (juce::MidiMessage::noteOn (1, 0, (juce::uint8) velocity).getFloatVelocity()),
                   Catalogue::dynamicOf (std::min (1.0f, level))) << level;
        EXPECT_GE (velocity, previous) << level;
        previous = velocity;
    }
}

//==============================================================================
TEST (GrooveExportWav, NBarsAtThePlayingTempoThatLoopWithStemsAddingUpToTheMix)
{
    ScratchFolder scratch;

    // A one-bar, a two-bar and a four-bar set, at their tempo and re-timed.
    std::map<int, const Catalogue::GrooveScore*> byBars;

    for (auto& score : Catalogue::allGrooves())
        byBars.emplace (score.bars, &score);

    ASSERT_EQ (byBars.size(), 3u);

    struct Case { int setBars; double bpmOffset; int bars; int writtenBars; };
    const Case cases[] = { { 1, 0.0, 4, 4 }, { 2, 9.0, 8, 8 }, { 4, -11.0, 4, 4 }, { 4, 0.0, 2, 4 }, { 2, 0.0, 3, 4 } };

    for (auto& c : cases)
    {
        const auto& score = *byBars.at (c.setBars);
        const auto groove = grooveOf (score, score.bpm + c.bpmOffset);
        SCOPED_TRACE (score.name + ", " + juce::String (c.bars) + " bars at " + juce::String (groove.bpm));

        const auto mixFile = scratch.folder.getChildFile ("mix.wav");
        juce::String error;
        ASSERT_TRUE (GrooveExport::writeWavMix (groove, c.bars, mixFile, error)) << error;
        ASSERT_TRUE (GrooveExport::writeWavStems (groove, c.bars, mixFile, error)) << error;

        const auto mix = readWavFile (mixFile);
        const auto barFrames = 4 * 60.0 / groove.bpm * rate;
        const auto cycles = c.writtenBars / c.setBars;
        EXPECT_NEAR (mix.frames, c.writtenBars * barFrames, cycles * 0.5);

        // One stem per part, named after it, adding up to the mix.
        const auto stems = GrooveExport::stemFilesFor (groove, mixFile);
        ASSERT_EQ (stems.size(), (int) std::min<size_t> (score.parts.size(), 6));
        std::vector<int> sum (mix.samples.size(), 0);

        for (int p = 0; p < stems.size(); ++p)
        {
            EXPECT_EQ (stems[p].getFileName(), juce::File::createLegalFileName ("mix - " + score.parts[(size_t) p].trackName + ".wav"));
            const auto stem = readWavFile (stems[p]);
            ASSERT_EQ (stem.frames, mix.frames);

            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += stem.samples[i];
        }

        EXPECT_EQ (sum, mix.samples);

        // Each cycle is the loop the engine plays: its rendered track, then
        // silence until it comes round.
        const auto loop = LoopSetTestSupport::readPcm (LoopSetRenderer::render (GrooveExport::playedScore (groove), {}, groove.feelAmount)[0]);
        const auto cycleFrames = mix.frames / cycles;
        ASSERT_EQ (cycleFrames, GrooveExport::cycleFramesOf (groove));

        for (int k = 0; k < cycles; ++k)
            for (int f = 0; f < cycleFrames; ++f)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (mix.at (k * cycleFrames + f, ch), f < loop.frames ? loop.at (f, ch) : 0) << "cycle " << k << " frame " << f;

        for (auto& stem : stems)
            stem.deleteFile();
    }
}

TEST (GrooveExportWav, AFileThatCannotBeWrittenIsAnErrorNamingIt)
{
    ScratchFolder scratch;
    const auto groove = grooveOf (Catalogue::allGrooves().front(), Catalogue::allGrooves().front().bpm);
    juce::String error;

    EXPECT_FALSE (GrooveExport::writeWavMix (groove, 4, scratch.folder, error));
    EXPECT_TRUE (error.contains (scratch.folder.getFullPathName()));

    // A folder where the file's folder should be.
    const auto blocked = scratch.folder.getChildFile ("file");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    error.clear();
    EXPECT_FALSE (GrooveExport::writeMidiFile (groove, blocked.getChildFile ("groove.mid"), error));
    EXPECT_FALSE (error.isEmpty());
}

//==============================================================================
TEST (GrooveExportEngine, AnExportedPartPlayedOnAKitStrikesWhereTheLoopDoes)
{
    // The clave: a dry click a few times a bar, whose onsets stand clear.
    const Catalogue::GrooveScore* score = nullptr;
    int part = -1;

    for (auto& s : Catalogue::allGrooves())
        for (size_t p = 0; p < s.parts.size() && score == nullptr; ++p)
            if (s.parts[p].voices.size() == 1 && s.parts[p].voices[0].instrument == "Clave")
            {
                score = &s;
                part = (int) p;
            }

    ASSERT_NE (score, nullptr);

    int kitMenuId = 0, kitTrack = -1;

    for (int id = Catalogue::firstKitMenuId; id <= Catalogue::lastKitMenuId && kitTrack < 0; ++id)
        if (auto* kit = Catalogue::findKit (id))
            for (int t = 0; t < Catalogue::numTracks; ++t)
                if (juce::String (kit->instruments[(size_t) t]) == "Clave")
                {
                    kitMenuId = id;
                    kitTrack = t;
                    break;
                }

    ASSERT_GE (kitTrack, 0);

    MultiOutSynth engine;
    engine.prepareToPlay (rate, 512);
    engine.applyKitMenuChoice (kitMenuId);

    // The part goes to the note of the kit's track that holds the clave.
    auto groove = grooveOf (*score, score->bpm);
    groove.trackNotes[(size_t) part + 1] = engine.currentNote[(size_t) kitTrack].load();

    const auto file = readBack (GrooveExport::midiFileOf (groove, 2));
    std::vector<AudioTestSupport::TimedMessage> messages;

    for (auto* event : *file.getTrack (part + 1))
        if (event->message.isNoteOnOrOff())
            messages.push_back ({ (int64_t) std::llround (event->message.getTimeStamp() * rate), event->message });

    ASSERT_FALSE (messages.empty());
    const auto cycle = LoopSetRenderer::cycleFrames (*score);
    const auto played = AudioTestSupport::render (engine, 2 * cycle, 512, messages);

    // The loop's part, twice round.
    const auto loop = LoopSetTestSupport::readPcm (LoopSetRenderer::render (*score)[(size_t) part + 1]);
    juce::AudioBuffer<float> looped (1, 2 * cycle);
    looped.clear();

    for (int f = 0; f < 2 * cycle; ++f)
        if (f % cycle < loop.frames)
            looped.setSample (0, f, (float) (loop.at (f % cycle, 0) + loop.at (f % cycle, 1)));

    // An onset: the first sample over a tenth of the peak after 10 ms
    // below it (a clave's click dies away well within a step).
    const auto onsets = [] (const juce::AudioBuffer<float>& audio, int channel)
    {
        std::vector<int> found;
        const auto threshold = 0.1f * audio.getMagnitude (channel, 0, audio.getNumSamples());
        const auto quiet = (int) (0.01 * rate);
        int lastLoud = -quiet;

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (std::abs (audio.getSample (channel, i)) < threshold)
                continue;

            if (i - lastLoud >= quiet)
                found.push_back (i);

            lastLoud = i;
        }

        return found;
    };

    const auto expected = onsets (looped, 0);

    const auto heard = onsets (played, 0);
    const auto strokes = LoopSetRenderer::schedule (*score);
    const auto strokesOfPart = std::count_if (strokes.begin(), strokes.end(), [part] (auto& s) { return s.part == part; });
    ASSERT_EQ ((std::ptrdiff_t) expected.size(), 2 * strokesOfPart);
    ASSERT_EQ (heard.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (heard[i], expected[i], 0.001 * rate) << "stroke " << i;
}
