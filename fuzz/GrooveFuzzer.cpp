// libFuzzer target: any bytes read as a groove file, as any file a user drops
// into the grooves folder could be.
//
// Besides the sanitizers' findings, an input counts as a crash when
// - JUCE asserts anywhere on the way,
// - a refused file gets no message, or a place outside the file,
// - an accepted file gives a score the renderer could not play as written
//   (parts, players, instruments, patterns or numbers out of bounds),
// - an accepted score written out does not read back, or reads back as a
//   different text when written again, or
// - its stroke schedule holds a stroke outside its cycle's reach.

#include "grooves/GrooveFile.h"
#include "engine/LoopSetRenderer.h"
#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

const char* const fuzz::targetName = "groove fuzzer";

namespace
{
    using fuzz::require;

    struct Harness
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        fuzz::AssertionsAbort logger;

        Harness()  { juce::Logger::setCurrentLogger (&logger); }
        ~Harness() { juce::Logger::setCurrentLogger (nullptr); }
    };

    void checkScore (const Catalogue::GrooveScore& score)
    {
        require (score.bpm >= GrooveFile::minTempo && score.bpm <= GrooveFile::maxTempo, "tempo out of range");
        require (score.bars == 1 || score.bars == 2 || score.bars == 4, "bars out of range");
        require (! score.parts.empty() && (int) score.parts.size() <= GrooveFile::maxParts, "number of parts");
        require (score.name.isNotEmpty() && score.name.length() <= GrooveFile::maxNameChars, "name");
        require (score.bars * 240.0 / score.bpm <= GrooveFile::maxCycleSeconds + 1.0e-9, "a loop longer than allowed");
        require (LoopSetRenderer::schedule (score).size() <= (size_t) GrooveFile::maxStrokes, "more strokes than allowed");

        require (Catalogue::isInstrument (score.oneShot), "unknown one-shot accepted");

        for (auto& part : score.parts)
        {
            require (! part.voices.empty() && (int) part.voices.size() <= GrooveFile::maxPlayersPerPart, "number of players");
            require (std::abs (part.pocketMs) <= GrooveFile::maxPocketMs, "pocket");

            for (auto& voice : part.voices)
            {
                require (Catalogue::isInstrument (voice.instrument), "unknown instrument accepted");
                require (LoopSetRenderer::stepsPerBar (voice.pattern, score.bars) != 0, "a pattern the renderer would skip");
                require (std::isfinite (voice.gainDb) && std::abs (voice.pan) <= 1.0f, "level or pan");
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static Harness harness;

    const auto result = GrooveFile::parse (data, size);

    if (! result.ok())
    {
        require (result.error.message.isNotEmpty(), "a refusal without a message");
        require (result.error.line >= 0 && result.error.column >= 0, "a negative place");
        const auto lines = 1 + (int) std::count (data, data + size, (std::uint8_t) '\n');
        require (result.error.line <= lines, "a line past the end of the file");

        if (result.error.line > 0)
        {
            // The column lies on its line (counted in bytes here, which are
            // at least as many as its characters), or just past its end.
            const auto* start = data;

            for (int l = 1; l < result.error.line; ++l)
                start = std::find (start, data + size, (std::uint8_t) '\n') + 1;

            const auto lineBytes = (int) (std::find (start, data + size, (std::uint8_t) '\n') - start);
            require (result.error.column >= 1 && result.error.column <= lineBytes + 1, "a column past the end of its line");
        }

        return 0;
    }

    const auto& score = *result.score;
    checkScore (score);

    const auto text = GrooveFile::write (score);
    const auto back = GrooveFile::parse (text);
    require (back.ok(), "a written score that does not read back");
    require (GrooveFile::write (*back.score) == text, "writing is not stable");
    require (back.score->variation == score.variation, "the variation is lost");

    const auto cycle = LoopSetRenderer::cycleFrames (score);

    for (auto& stroke : LoopSetRenderer::schedule (score))
        require (std::isfinite (stroke.frame) && std::abs (stroke.frame) < 2.0 * cycle, "a stroke out of reach");

    return 0;
}
