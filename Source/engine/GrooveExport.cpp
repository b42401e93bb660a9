// A written loop set out to a DAW: its strokes as a Standard MIDI File, its
// audio as WAV files.

#include "engine/GrooveExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    using LoopSetRenderer::sampleRate;

    /** The frames of a rendered track that hold sound: one cycle less the
        header's share (LoopSetRenderer.h), after which the engine plays
        silence until the loop comes round. */
    constexpr int silentTailFrames = LoopSetRenderer::headerBytes / 4;

    // Parts beyond the loop tracks after the first are dropped, because part p lives on rendered
    // track p + 1 (track 0 is the mix, as writeWavMix and writeWavStems use it) and plays the note
    // in trackNotes[p + 1]. Every loop over parts here goes through this, so MIDI tracks, notes
    // and stems always agree in count.
    int numPartsOf (const Catalogue::GrooveScore& score) noexcept
    {
        return juce::jmin ((int) score.parts.size(), LoopSetRenderer::numLoopTracks - 1);
    }

    /** Writes a file through a temporary one beside it, which replaces the
        file only once everything is written. */
    template <typename WriteFn>
    bool writeReplacing (const juce::File& file, juce::String& error, WriteFn&& write)
    {
        if (file.isDirectory())
        {
            error = file.getFullPathName() + " is a folder";
            return false;
        }

        // Fails only when the parent folder is neither there already nor can be made.
        if (! file.getParentDirectory().createDirectory())
        {
            error = "cannot create the folder " + file.getParentDirectory().getFullPathName();
            return false;
        }

        // The temporary file sits beside the target, so every early return below leaves the target
        // as it was.
        juce::TemporaryFile temporary (file);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk())
            {
                error = "cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage();
                return false;
            }

            write (out);
            out.flush();

            // The write callback reports nothing, so the stream's status after the flush is the
            // only sign that a write failed.
            if (out.getStatus().failed())
            {
                error = "cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage();
                return false;
            }
        }

        if (! temporary.overwriteTargetFileWithTemporary())
        {
            error = "cannot replace " + file.getFullPathName();
            return false;
        }

        return true;
    }

    /** A canonical 44-byte header of 16-bit stereo PCM at our rate. */
    void writeWavHeader (juce::OutputStream& out, juce::int64 frames)
    {
        // Four bytes per frame: two channels of two bytes each. For 1000 frames, dataBytes is 4000
        // and the RIFF size is 4036. That size is the 44-byte header less the 8 bytes of "RIFF"
        // and the size field itself, plus the data.
        const auto dataBytes = (juce::uint32) (frames * 4);
        out.write ("RIFF", 4);
        out.writeInt ((int) (36u + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);                                  // PCM
        out.writeShort (2);                                  // stereo
        out.writeInt ((int) sampleRate);
        // Byte rate: frames per second times four bytes per frame. JUCE's writeInt and writeShort
        // write little-endian, as WAV needs.
        out.writeInt ((int) sampleRate * 4);
        out.writeShort (4);                                  // bytes per frame
        out.writeShort (16);                                 // bits
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
    }

    /** A rendered track (LoopSetRenderer::render's WAV data) as `cycles`
        cycles, each the track's audio and the silence the engine plays
        after it until the loop comes round: what a loop of that track
        sounds like, frame for frame. */
    void writeCycles (juce::OutputStream& out, const juce::MemoryBlock& track, int cycleFrames, int cycles)
    {
        // The rendered track is a WAV in memory, so its sound starts after its own header of
        // headerBytes.
        const auto* pcm = static_cast<const char*> (track.getData()) + LoopSetRenderer::headerBytes;
        const auto soundBytes = track.getSize() - (size_t) LoopSetRenderer::headerBytes;
        // A track's sound is one cycle less the header's share, so one cycle's bytes equal the
        // whole rendered track's size. The assertion below checks this.
        const auto silentBytes = (size_t) cycleFrames * 4 - soundBytes;
        jassert (silentBytes == (size_t) silentTailFrames * 4);
        // All-zero bytes are silence in signed 16-bit PCM.
        const char silence[4 * silentTailFrames] = {};

        // The header counts whole cycles, which matches the bytes the loop writes when each cycle
        // is soundBytes plus silentBytes.
        writeWavHeader (out, (juce::int64) cycles * cycleFrames);

        for (int c = 0; c < cycles; ++c)
        {
            out.write (pcm, soundBytes);
            out.write (silence, juce::jmin (silentBytes, sizeof (silence)));
        }
    }
}

namespace GrooveExport
{
    Catalogue::GrooveScore playedScore (const Groove& groove)
    {
        // Only a finite tempo above zero replaces the score's own. NaN, infinity, zero or a
        // negative tempo leave the score's tempo in place.
        auto score = groove.score;

        if (std::isfinite (groove.bpm) && groove.bpm > 0.0)
            score.bpm = groove.bpm;

        return score;
    }

    int velocityOf (float level) noexcept
    {
        const auto wanted = Catalogue::dynamicOf (juce::jlimit (0.0f, 1.0f, level));
        // The velocity is kept at 1 or more, because a note-on of velocity 0 acts as a note-off. A
        // level of 0 still sounds at velocity 1.
        auto velocity = juce::jlimit (1, 127, juce::roundToInt (level * 127.0f));

        // Rounding may cross into the next band (0.399 is 51 of 127, which
        // is medium): step back into the level's own.
        const auto dynamicOfVelocity = [] (int v)
        {
            // This maps a velocity back to the level a kit reads from the note-on, so the band is
            // judged as the receiver will judge it.
            return Catalogue::dynamicOf (juce::MidiMessage::noteOn (1, 0, (juce::uint8) v).getFloatVelocity());
        };

        // Both loops stop at 1 and 127, so they always end. When no velocity reaches the wanted
        // band, the result stays at that end.
        while (dynamicOfVelocity (velocity) > wanted && velocity > 1)
            --velocity;

        while (dynamicOfVelocity (velocity) < wanted && velocity < 127)
            ++velocity;

        return velocity;
    }

    std::vector<Note> notesOf (const Groove& groove, int cycles)
    {
        // The cycle count is clamped, not the bar count. Callers pass cycles, as writeMidiFile
        // does.
        cycles = juce::jlimit (1, maxBars, cycles);
        const auto score = playedScore (groove);
        const auto strokes = LoopSetRenderer::schedule (score, groove.feelAmount);
        const auto leadIn = LoopSetRenderer::leadInFrames (strokes);
        const auto cycle = LoopSetRenderer::cycleFrames (score);
        // Beats per second times ticks per beat, over frames per second. At 120 BPM that is 2 ×
        // 960 = 1920 ticks each second.
        const auto ticksPerFrame = score.bpm / 60.0 * ticksPerQuarter / sampleRate;
        // The file is written in 4/4. For example, two bars over three cycles end at 2 × 4 × 960 ×
        // 3 = 23040 ticks.
        const auto endTick = (juce::int64) score.bars * 4 * ticksPerQuarter * cycles;

        // Each stroke where the loop plays its sound: on its frame of the
        // rendered cycle, cycle after cycle.
        struct Placed
        {
            juce::int64 tick;
            float level;
        };

        std::vector<Note> notes;

        for (int p = 0; p < numPartsOf (score); ++p)
        {
            std::vector<Placed> placed;

            for (int c = 0; c < cycles; ++c)
                for (auto& stroke : strokes)
                    if (stroke.part == p)
                    {
                        // The modulo binds before the sum. A stroke whose start runs past the
                        // cycle's end, as the lead-in can push it, wraps to the cycle's start,
                        // where the loop plays it on its next pass.
                        const auto frame = (juce::int64) c * cycle + LoopSetRenderer::startFrame (stroke, leadIn) % cycle;
                        placed.push_back ({ (juce::int64) std::llround ((double) frame * ticksPerFrame), stroke.level });
                    }

            // Wrapping puts strokes out of order, so they are sorted. The stable sort keeps the
            // schedule's order among strokes on one tick.
            std::stable_sort (placed.begin(), placed.end(), [] (const Placed& a, const Placed& b) { return a.tick < b.tick; });

            const auto note = juce::jlimit (0, 127, groove.trackNotes[(size_t) p + 1]);
            // This is where this part's notes begin, so merging and lengths never reach into the
            // previous part.
            const auto first = notes.size();

            for (auto& stroke : placed)
            {
                // Two players of the part on one tick: the louder stroke.
                if (notes.size() > first && notes.back().tick == stroke.tick)
                {
                    notes.back().velocity = juce::jmax (notes.back().velocity, velocityOf (stroke.level));
                    continue;
                }

                notes.push_back ({ p, note, velocityOf (stroke.level), stroke.tick, 0 });
            }

            for (auto i = first; i < notes.size(); ++i)
            {
                // For example, with notes at ticks 0 and 480 and an end at 3840, the lengths are
                // 480 and 3360. The floor of one tick keeps a note on the end tick audible.
                const auto ends = i + 1 < notes.size() ? notes[i + 1].tick : endTick;
                notes[i].lengthTicks = juce::jmax ((juce::int64) 1, ends - notes[i].tick);
            }
        }

        return notes;
    }

    juce::MidiFile midiFileOf (const Groove& groove, int cycles)
    {
        cycles = juce::jlimit (1, maxBars, cycles);
        const auto score = playedScore (groove);
        const auto endTick = (double) score.bars * 4 * ticksPerQuarter * cycles;

        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarter);

        juce::MidiMessageSequence conductor;
        conductor.addEvent (juce::MidiMessage::textMetaEvent (3, score.name), 0.0);
        // The tempo meta event takes microseconds per quarter: 120 BPM gives 500000.
        conductor.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / score.bpm)), 0.0);
        conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
        conductor.addEvent (juce::MidiMessage::endOfTrack(), endTick);
        file.addTrack (conductor);

        const auto notes = notesOf (groove, cycles);
        // A single pass over the notes serves all tracks. This relies on notesOf returning parts
        // in order 0, 1, … up to the same numPartsOf. A part without notes still gets its named,
        // empty track.
        auto next = notes.begin();

        for (int p = 0; p < numPartsOf (score); ++p)
        {
            juce::MidiMessageSequence track;
            track.addEvent (juce::MidiMessage::textMetaEvent (3, score.parts[(size_t) p].trackName), 0.0);
            // The track ends at the written cycles, or later if a note's end runs beyond them.
            auto lastTick = endTick;

            // A note's end comes before the next note's start at one tick:
            // the sequence keeps events of one time in the order added.
            for (; next != notes.end() && next->part == p; ++next)
            {
                const auto on = (double) next->tick;
                const auto off = (double) (next->tick + next->lengthTicks);
                track.addEvent (juce::MidiMessage::noteOn (midiChannel, next->note, (juce::uint8) next->velocity), on);
                track.addEvent (juce::MidiMessage::noteOff (midiChannel, next->note), off);
                lastTick = juce::jmax (lastTick, off);
            }

            track.addEvent (juce::MidiMessage::endOfTrack(), lastTick);
            file.addTrack (track);
        }

        return file;
    }

    bool writeMidiFile (const Groove& groove, const juce::File& file, juce::String& error, int cycles)
    {
        const auto midi = midiFileOf (groove, cycles);
        // The argument 1 writes a type 1 file: the conductor track plus one track per part.
        return writeReplacing (file, error, [&midi] (juce::OutputStream& out) { midi.writeTo (out, 1); });
    }

    int cyclesFor (const Groove& groove, int bars) noexcept
    {
        const auto barsPerCycle = juce::jmax (1, groove.score.bars);
        // This rounds up to whole cycles. For a four-bar set, 6 bars give (6 + 3) / 4 = 2 cycles,
        // which is eight bars. The floor of 1 on barsPerCycle keeps a zero-bar score from dividing
        // by zero.
        return juce::jmax (1, (juce::jlimit (1, maxBars, bars) + barsPerCycle - 1) / barsPerCycle);
    }

    int cycleFramesOf (const Groove& groove)
    {
        return LoopSetRenderer::cycleFrames (playedScore (groove));
    }

    bool writeWavMix (const Groove& groove, int bars, const juce::File& file, juce::String& error)
    {
        const auto score = playedScore (groove);
        const auto tracks = LoopSetRenderer::render (score, {}, groove.feelAmount);
        const auto cycle = LoopSetRenderer::cycleFrames (score);
        const auto cycles = cyclesFor (groove, bars);

        return writeReplacing (file, error, [&] (juce::OutputStream& out) { writeCycles (out, tracks[0], cycle, cycles); });
    }

    bool writeWavStems (const Groove& groove, int bars, const juce::File& baseFile, juce::String& error)
    {
        const auto score = playedScore (groove);
        const auto tracks = LoopSetRenderer::render (score, {}, groove.feelAmount);
        const auto cycle = LoopSetRenderer::cycleFrames (score);
        const auto cycles = cyclesFor (groove, bars);
        // The stems are named and counted by stemFilesFor, so stem p always takes rendered track p
        // + 1, just as the MIDI file's part p does.
        const auto files = stemFilesFor (groove, baseFile);

        // Writing stops at the first stem that fails, leaving its reason in error.
        for (int p = 0; p < files.size(); ++p)
            if (! writeReplacing (files[p], error, [&] (juce::OutputStream& out) { writeCycles (out, tracks[(size_t) p + 1], cycle, cycles); }))
                return false;

        return true;
    }

    juce::Array<juce::File> stemFilesFor (const Groove& groove, const juce::File& baseFile)
    {
        const auto folder = baseFile.getParentDirectory();
        const auto stem = baseFile.getFileNameWithoutExtension();
        juce::Array<juce::File> files;
        juce::StringArray names;

        for (int p = 0; p < numPartsOf (groove.score); ++p)
        {
            const auto part = groove.score.parts[(size_t) p].trackName.trim();
            // A part whose track name is blank is called "Part n", counting from 1.
            auto name = juce::File::createLegalFileName (stem + " - " + (part.isEmpty() ? "Part " + juce::String (p + 1) : part));

            // Two parts of one name must not write over each other.
            for (int n = 2; names.contains (name, true); ++n)
                name = juce::File::createLegalFileName (stem + " - " + part + " " + juce::String (n));

            names.add (name);
            files.add (folder.getChildFile (name + ".wav"));
        }

        return files;
    }

    juce::String suggestedFileName (const Groove& groove, const juce::String& extension)
    {
        // A name that ends in its tempo carries the one playing instead.
        const auto bpm = juce::roundToInt (playedScore (groove).bpm);
        const auto shown = Catalogue::nameAtTempo (groove.score.name, groove.score.bpm, bpm).trim();
        // For example, "Samba" at 120 BPM becomes "Samba 120 BPM", while a name already ending in
        // " 120" is left as it is.
        const auto name = shown.endsWith (" " + juce::String (bpm)) ? shown : shown + " " + juce::String (bpm) + " BPM";
        // Characters a file system cannot take are replaced, extension included.
        return juce::File::createLegalFileName (name.trim() + extension);
    }
}
