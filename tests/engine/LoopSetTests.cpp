#include <gtest/gtest.h>

#include "engine/CatalogueContent.h"
#include "engine/LoopSetRenderer.h"
#include "engine/MultiOutSynth.h"

#include <cstring>
#include <set>

namespace
{
    using Catalogue::GrooveScore;

    /** A rendered track's frames as 16-bit samples, read straight from its
        bytes: header fields checked, then the interleaved PCM. */
    struct Pcm
    {
        int frames = 0;
        std::vector<int> samples;   // interleaved L, R

        int at (int frame, int channel) const { return samples[(size_t) (2 * frame + channel)]; }
    };

    Pcm readPcm (const juce::MemoryBlock& wav)
    {
        Pcm pcm;
        const auto* b = static_cast<const juce::uint8*> (wav.getData());

        if (wav.getSize() < 44 || std::memcmp (b, "RIFF", 4) != 0 || std::memcmp (b + 8, "WAVEfmt ", 8) != 0
            || std::memcmp (b + 36, "data", 4) != 0)
            return pcm;

        const auto dataBytes = (int) juce::ByteOrder::littleEndianInt (b + 40);
        pcm.frames = dataBytes / 4;

        for (int i = 0; i < 2 * pcm.frames; ++i)
            pcm.samples.push_back ((juce::int16) juce::ByteOrder::littleEndianShort (b + 44 + 2 * i));

        return pcm;
    }

    /** The steps of the loop at which a track's level jumps: at least 6 dB
        over the moment before, and loud enough to count. The window around
        the grid point allows for the lead-in, the pocket and samba's lilt,
        which pulls a stroke up to a few tens of milliseconds early. */
    std::set<int> onsetSteps (const Pcm& pcm, int cycle, int totalSteps)
    {
        int overallPeak = 1;

        for (auto s : pcm.samples)
            overallPeak = juce::jmax (overallPeak, std::abs (s));

        auto peakIn = [&pcm] (double from, double to)
        {
            int peak = 0;

            for (int f = juce::jmax (0, (int) from); f < juce::jmin (pcm.frames, (int) to); ++f)
                peak = juce::jmax (peak, std::abs (pcm.at (f, 0)), std::abs (pcm.at (f, 1)));

            return peak;
        };

        const auto ms = 44.1;
        std::set<int> onsets;

        for (int k = 0; k < totalSteps; ++k)
        {
            const auto grid = (double) cycle * k / totalSteps;
            const auto before = peakIn (grid - 30.0 * ms, grid - 16.0 * ms);
            const auto after = peakIn (grid - 15.0 * ms, grid + 22.0 * ms);

            if (after > 2 * before && after > overallPeak / 20)
                onsets.insert (k);
        }

        return onsets;
    }

    std::array<Pcm, 7> renderPcm (const GrooveScore& groove)
    {
        const auto files = LoopSetRenderer::render (groove);
        std::array<Pcm, 7> tracks;

        for (size_t t = 0; t < files.size(); ++t)
            tracks[t] = readPcm (files[t]);

        return tracks;
    }

    int totalSteps (const GrooveScore& groove)
    {
        return groove.bars * LoopSetRenderer::stepsPerBar (groove.parts[0].voices[0].pattern, groove.bars);
    }
}

//==============================================================================
TEST (LoopSetScores, EveryScoreIsPlayableAsWritten)
{
    ASSERT_EQ (Catalogue::allGrooves().size(), 35u) << "every loop-menu item but the recorded set";

    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        EXPECT_EQ (Catalogue::findGroove (groove.menuId), &groove);
        EXPECT_TRUE (groove.bars == 1 || groove.bars == 2);
        EXPECT_GE (groove.bpm, MultiOutSynth::minBpm);
        EXPECT_LE (groove.bpm, MultiOutSynth::maxBpm);
        EXPECT_LE (LoopSetRenderer::cycleFrames (groove), 7 * 44100) << "the sampler keeps 7 s of a track";
        ASSERT_EQ (groove.parts.size(), 6u);

        const auto grid = LoopSetRenderer::stepsPerBar (groove.parts[0].voices[0].pattern, groove.bars);

        for (auto& part : groove.parts)
        {
            EXPECT_FALSE (part.voices.empty()) << part.trackName;
            EXPECT_LE (std::abs (part.pocketMs), 5.0f) << part.trackName;

            for (auto& voice : part.voices)
            {
                const void* data = nullptr;
                int size = 0;
                EXPECT_TRUE (Catalogue::findInstrument (voice.instrument, data, size)) << voice.instrument;
                EXPECT_NE (grid, 0);
                EXPECT_EQ (LoopSetRenderer::stepsPerBar (voice.pattern, groove.bars), grid)
                    << part.trackName << " " << voice.instrument << ": " << voice.pattern;
            }
        }

        const void* data = nullptr;
        int size = 0;
        EXPECT_TRUE (Catalogue::findInstrument (groove.oneShot, data, size)) << groove.oneShot;
    }
}

TEST (LoopSetScores, PatternsOutsideTheNotationAreRefused)
{
    struct Case { const char* pattern; int bars; int steps; };
    const Case cases[] = {
        { "X..x..X...x.X...", 1, 16 },          { "x.x.xx.x.x.x|x.x.xx.x.x.x", 2, 12 },
        { "X..x ..X. ..x. X...", 1, 16 },       { "X..x..X...x.X...|X..x", 2, 0 },
        { "X..x..X...x.X...", 2, 0 },           { "X..x..X...x.X..", 1, 0 },
        { "X..y..X...x.X...", 1, 0 },           { "x.x.x.x.x.x.x.x.x.x.", 1, 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (LoopSetRenderer::stepsPerBar (c.pattern, c.bars), c.steps) << c.pattern;
}

//==============================================================================
TEST (LoopSetRendering, TheMixIsTheSumOfThePartsAndEachFileIsOneCycle)
{
    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        const auto files = LoopSetRenderer::render (groove);
        const auto cycle = LoopSetRenderer::cycleFrames (groove);

        std::array<Pcm, 7> tracks;

        for (size_t t = 0; t < files.size(); ++t)
        {
            // The engine loops every (bytes / 4) frames: exactly one cycle.
            EXPECT_EQ ((int) files[t].getSize() / 4, cycle) << t;
            tracks[t] = readPcm (files[t]);
            ASSERT_EQ (tracks[t].frames, cycle - 11) << t;
        }

        int mixPeak = 0;

        for (size_t s = 0; s < tracks[0].samples.size(); ++s)
        {
            int sum = 0;

            for (size_t t = 1; t < tracks.size(); ++t)
                sum += tracks[t].samples[s];

            ASSERT_EQ (tracks[0].samples[s], sum) << "sample " << s;
            mixPeak = juce::jmax (mixPeak, std::abs (sum));
        }

        EXPECT_NEAR (mixPeak, 0.891 * 32767, 0.02 * 32767) << "the mix peaks at -1 dBFS";

        for (size_t t = 1; t < tracks.size(); ++t)
        {
            int peak = 0;

            for (auto s : tracks[t].samples)
                peak = juce::jmax (peak, std::abs (s));

            EXPECT_GT (peak, 32767 / 50) << "part " << groove.parts[t - 1].trackName << " is audible";
        }
    }
}

TEST (LoopSetRendering, EveryTrackMeetsItselfAtTheJoinInSilence)
{
    // The sampler plays a file's frames and is struck again 11 frames after
    // they end. Ends that fade to silence, and folded tails that fade in from
    // it, make that join a smooth dip instead of a step.
    for (auto& groove : Catalogue::allGrooves())
    {
        SCOPED_TRACE (groove.name);
        const auto tracks = renderPcm (groove);

        for (size_t t = 0; t < tracks.size(); ++t)
        {
            const auto& pcm = tracks[t];
            ASSERT_GT (pcm.frames, 1000);

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ (pcm.at (0, ch), 0) << t;
                EXPECT_EQ (pcm.at (pcm.frames - 1, ch), 0) << t;

                // No step larger than the fades allow near the edges.
                int largestStep = 0;

                for (int f = 1; f < 24; ++f)
                    largestStep = juce::jmax (largestStep, std::abs (pcm.at (f, ch) - pcm.at (f - 1, ch)),
                                              std::abs (pcm.at (pcm.frames - f, ch) - pcm.at (pcm.frames - f - 1, ch)));

                EXPECT_LT (largestStep, 32767 / 20) << t;
            }
        }
    }
}

TEST (LoopSetRendering, TheSameScoreGivesTheSameBytes)
{
    const auto* groove = Catalogue::findGroove (46);
    ASSERT_NE (groove, nullptr);

    const auto first = LoopSetRenderer::render (*groove);
    const auto second = LoopSetRenderer::render (*groove);

    for (size_t t = 0; t < first.size(); ++t)
        EXPECT_TRUE (first[t] == second[t]) << t;
}

//==============================================================================
// What makes each style itself, heard in the rendered tracks.
struct StyleFeature
{
    const char* what;
    int menuId;
    int track;                  // 2 to 7
    std::vector<int> steps;     // over the whole loop, counted from 0
    bool exactly;               // the track strikes there and nowhere else
};

void PrintTo (const StyleFeature& f, std::ostream* os) { *os << f.what; }

class LoopSetStyles : public ::testing::TestWithParam<StyleFeature> {};

TEST_P (LoopSetStyles, HaveTheirDefiningFigureOnTheRightSteps)
{
    const auto& feature = GetParam();
    const auto* groove = Catalogue::findGroove (feature.menuId);
    ASSERT_NE (groove, nullptr);

    const auto tracks = renderPcm (*groove);
    const auto onsets = onsetSteps (tracks[(size_t) feature.track - 1], LoopSetRenderer::cycleFrames (*groove),
                                    totalSteps (*groove));

    if (feature.exactly)
    {
        EXPECT_EQ (onsets, std::set<int> (feature.steps.begin(), feature.steps.end()));
    }
    else
    {
        for (auto step : feature.steps)
            EXPECT_EQ (onsets.count (step), 1u) << "no stroke on step " << step;
    }
}

namespace
{
    std::vector<int> everyBeat (int bars)
    {
        std::vector<int> beats;

        for (int s = 0; s < 16 * bars; s += 4)
            beats.push_back (s);

        return beats;
    }

    const StyleFeature styleFeatures[] = {
        // Son clave 3-2: one, the and of two, four | two, three.
        { "SonMontunoThreeTwoSonClave", 56, 2, { 0, 6, 12, 20, 24 }, true },
        // Salsa on the 2-3 son clave.
        { "SalsaTwoThreeClave",         55, 5, { 4, 8, 16, 22, 28 }, true },
        // Tumbao: slap on two, open tones on four and its and.
        { "SonMontunoTumbaoSlapOnTwo",  56, 4, { 4, 12, 14, 20, 28, 30 }, true },
        // Bossa rim: the son clave with its last stroke half a beat later.
        { "BossaRimClave",              39, 3, { 0, 6, 12, 20, 26 }, true },
        // Samba: the surdos sound on every beat.
        { "SambaLentoSurdoEveryBeat",   25, 2, everyBeat (2), false },
        { "BatucadaSurdoEveryBeat",     29, 2, everyBeat (2), false },
        { "SambaRegSurdoEveryBeat",     27, 2, everyBeat (2), false },
        { "Muz121SurdoEveryBeat",       33, 2, everyBeat (2), false },
        { "Afro144SurdoEveryBeat",      45, 2, everyBeat (2), false },
        // Samba-reggae caixa: accents 3-3-4-3-3.
        { "PA91CaixaAccents",           31, 4, { 0, 3, 6, 10, 13, 16, 19, 22, 26, 29 }, false },
        // Baiao: zabumba low on one and on the last sixteenth of the beat.
        { "BaiaoZabumba",               28, 2, { 0, 3, 8, 11, 16, 19, 24, 27 }, false },
        // Ijexa bell: high on one, its and, two, two-e, the and of three;
        // low on the a of two, the and of three, four.
        { "IjexaAgogo",                 46, 2, { 0, 2, 4, 5, 7, 9, 11, 13, 16, 18, 20, 21, 23, 25, 27, 29 }, true },
        // Umbanda: the seven-stroke bell of 12/8 on the triplet grid.
        { "UmbandaTwelveEightBell",     52, 2, { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23 }, true },
        // Maracatu alfaia marcacao: "hey ... you there, you there".
        { "MaracatuMarcacao",           37, 2, { 0, 8, 9, 12, 13, 16, 24, 25, 28, 29 }, true },
        // Capoeira Angola: chi chi dom . dim, twice a bar.
        { "AngolaBerimbau",             57, 2, { 0, 1, 2, 4, 8, 9, 10, 12 }, false },
        // Sao Bento Pequeno: Angola inverted, dim before dom.
        { "SaoBentoPequenoBerimbau",    60, 2, { 0, 1, 2, 4, 8, 9, 10, 12 }, false },
    };
}

INSTANTIATE_TEST_SUITE_P (Catalogue, LoopSetStyles, ::testing::ValuesIn (styleFeatures),
                          [] (const auto& info) { return std::string (info.param.what); });
