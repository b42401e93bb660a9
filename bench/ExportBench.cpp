#include <benchmark/benchmark.h>

#include "engine/CatalogueContent.h"
#include "engine/GrooveExport.h"

namespace
{
    /** The written set with the most strokes in a cycle. */
    const Catalogue::GrooveScore& largestSet()
    {
        const Catalogue::GrooveScore* largest = nullptr;
        size_t most = 0;

        for (auto& score : Catalogue::allGrooves())
        {
            const auto strokes = LoopSetRenderer::schedule (score).size();

            if (strokes > most)
            {
                most = strokes;
                largest = &score;
            }
        }

        return *largest;
    }
}

// The MIDI file of the largest written set, as the panel's export or a drag
// onto a DAW writes it (less the disk): the stroke schedule at the playing
// tempo, one note per stroke and part, the file's bytes. A drag starts only
// once it is written, so it must take a small part of a frame.
static void BM_ExportMidiOfTheLargestSet (benchmark::State& state)
{
    GrooveExport::Groove groove;
    groove.score = largestSet();
    groove.bpm = groove.score.bpm + 5.0;
    const auto cycles = (int) state.range (0);
    size_t bytes = 0;

    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        GrooveExport::midiFileOf (groove, cycles).writeTo (out, 1);
        bytes = out.getDataSize();
        benchmark::DoNotOptimize (out.getData());
    }

    state.SetLabel (groove.score.name.toStdString() + ", " + std::to_string (GrooveExport::notesOf (groove, cycles).size())
                    + " notes, " + std::to_string (bytes) + " bytes");
}
BENCHMARK (BM_ExportMidiOfTheLargestSet)->Arg (1)->Arg (16)->Unit (benchmark::kMicrosecond);
