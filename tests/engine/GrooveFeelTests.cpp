// The styles' feels and the strokes that are never copies, on small scores
// of our own so that they hold whatever the catalogue's grooves become.

#include "engine/LoopSetTestSupport.h"
#include "engine/GrooveFeel.h"

#include <cmath>
#include <map>

using namespace LoopSetTestSupport;
using Catalogue::Feel;

namespace
{
    /** A score of one player of `instrument` playing `pattern`, `bars` long. */
    Catalogue::GrooveScore oneVoice (Feel feel, double bpm, const char* instrument, const char* pattern,
                                     int bars = 1)
    {
        Catalogue::GrooveScore score { 999, "Test", "Test", bpm, bars, feel, "All", {}, "Clave", "Clave" };
        score.parts.push_back ({ "Part", 0.0f, { { instrument, pattern, 0.0f, 0.0f } } });
        return score;
    }

    /** Where each stroke of the schedule falls against its grid point, in
        ms, indexed by step. */
    std::map<int, double> offsetsMs (const Catalogue::GrooveScore& score)
    {
        const auto strokes = LoopSetRenderer::schedule (score);
        const auto steps = score.bars * LoopSetRenderer::stepsPerBar (score.parts[0].voices[0].pattern, score.bars);
        const auto stepFrames = (double) LoopSetRenderer::cycleFrames (score) / steps;
        std::map<int, double> offsets;

        for (auto& stroke : strokes)
        {
            const auto step = (int) std::lround (stroke.frame / stepFrames);
            offsets[step] = (stroke.frame - step * stepFrames) / 44.1;
        }

        return offsets;
    }

    /** The mean offset of one place in the beat (0 to 3) over the loop. */
    double meanAt (const std::map<int, double>& offsets, int place)
    {
        double sum = 0.0;
        int n = 0;

        for (auto& [step, ms] : offsets)
            if (step % 4 == place)
            {
                sum += ms;
                ++n;
            }

        return n > 0 ? sum / n : 0.0;
    }
}

//==============================================================================
TEST (GrooveFeel, EachStylePlacesTheSixteenthsOfTheBeatItsOwnWay)
{
    // A shaker on every sixteenth shows the style's lilt: where the third
    // and fourth sixteenths fall against the first, in ms.
    struct Case { const char* what; Feel feel; double bpm; double thirdLo, thirdHi, fourthLo, fourthHi; };
    const Case cases[] = {
        // Measured in recorded samba: third and fourth early, ~10-20 ms.
        { "samba at 76",       Feel::samba,       76.0,  -16.0, -6.0, -25.0, -12.0 },
        { "samba at 136",      Feel::samba,      136.0,  -14.0, -6.0, -22.0, -12.0 },
        // Lighter than samba: the fourth a little early.
        { "samba-reggae",      Feel::sambaReggae, 100.0,  -6.0,  0.0, -14.0, -6.0 },
        // The straightest of them.
        { "bossa",             Feel::bossa,      128.0,  -1.0,  3.0,  -4.0,  0.0 },
        // Pairs of sixteenths swung towards triplets: the second and fourth late.
        { "capoeira lilt",     Feel::capoeiraLilt, 70.0, -2.5,  2.5,  14.0, 30.0 },
        // São Bento Grande and Cavalaria lilt too, about half as much.
        { "capoeira driving",  Feel::capoeiraDriving, 126.0, -2.5, 2.5, 2.5, 10.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto offsets = offsetsMs (oneVoice (c.feel, c.bpm, "Shaker", "xxxxxxxxxxxxxxxx|xxxxxxxxxxxxxxxx", 2));
        ASSERT_EQ (offsets.size(), 32u);

        const auto first = meanAt (offsets, 0);
        EXPECT_GE (meanAt (offsets, 2) - first, c.thirdLo);
        EXPECT_LE (meanAt (offsets, 2) - first, c.thirdHi);
        EXPECT_GE (meanAt (offsets, 3) - first, c.fourthLo);
        EXPECT_LE (meanAt (offsets, 3) - first, c.fourthHi);
    }
}

TEST (GrooveFeel, SambaLiltGrowsWithTheTempo)
{
    // Relative to the beat, the uneven sixteenths grow as the tempo rises.
    auto fourthInBeats = [] (double bpm)
    {
        return GrooveFeel::offsetMs (Feel::samba, GrooveFeel::Role::shaker, 16, 3, bpm) * bpm / 60000.0;
    };

    EXPECT_LT (fourthInBeats (130.0), fourthInBeats (80.0));
    EXPECT_LT (fourthInBeats (80.0), 0.0);
}

TEST (GrooveFeel, SectionsSitWhereTheirStyleSitsThem)
{
    // Ijexá lays its drums back behind the bell; the samba-reggae surdos lie
    // behind the caixa; in the Cuban styles the bell leads the congas.
    struct Case { const char* what; Feel feel; double bpm; const char* behind; const char* ahead; double atLeastMs; };
    const Case cases[] = {
        { "ijexa rum behind the bell",    Feel::ijexa,       103.0, "Atabaq", "AgoIxe", 5.0 },
        // Measured in recorded samba: the low end 10-20 ms behind the high.
        { "samba surdo behind the caixa", Feel::samba,       100.0, "Surdo",  "Caixa",  10.0 },
        { "samba-reggae surdo behind",    Feel::sambaReggae, 100.0, "Surdo",  "Caixa",  2.0 },
        { "cuban conga behind the bell",  Feel::cuban,       180.0, "Conga1", "Clave",  2.0 },
        { "bossa bass behind the rim",    Feel::bossa,       128.0, "BDIxexa", "Clave", 1.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto late = GrooveFeel::offsetMs (c.feel, GrooveFeel::roleOf (c.behind), 16, 0, c.bpm);
        const auto early = GrooveFeel::offsetMs (c.feel, GrooveFeel::roleOf (c.ahead), 16, 0, c.bpm);
        EXPECT_GE (late - early, c.atLeastMs);
    }
}

TEST (GrooveFeel, AtHalfTimeTheWrittenEighthsAreTheLiltedSixteenths)
{
    // A bloco groove written at 138 is felt at 69: its written eighths are
    // the sixteenths the players lilt, so the "a" of the felt beat (written
    // step 6 of 8) comes early by the style's full amount, not by the small
    // offset of a written "and".
    const auto at = [] (int step, bool halfTime)
    {
        return GrooveFeel::offsetMs (Feel::sambaReggae, GrooveFeel::Role::shaker, 16, step, 138.0, halfTime)
             - GrooveFeel::offsetMs (Feel::sambaReggae, GrooveFeel::Role::shaker, 16, 0, 138.0, halfTime);
    };

    EXPECT_LT (at (6, true), -10.0);
    EXPECT_GT (at (6, false), -5.0);
    EXPECT_NEAR (at (8, true), 0.0, 1.0e-9) << "the next felt beat is on the grid";
}

TEST (GrooveFeel, TheFeelIsTheSameEveryBarAndOnlyTheTouchVaries)
{
    // Feel, not jitter: one place in the beat lands within the style's small
    // spread in every bar, while no two strokes are exactly alike.
    const auto score = oneVoice (Feel::samba, 100.0, "Shaker",
                                 "xxxxxxxxxxxxxxxx|xxxxxxxxxxxxxxxx|xxxxxxxxxxxxxxxx|xxxxxxxxxxxxxxxx", 4);
    const auto offsets = offsetsMs (score);
    ASSERT_EQ (offsets.size(), 64u);

    for (int place = 0; place < 4; ++place)
    {
        const auto mean = meanAt (offsets, place);

        for (auto& [step, ms] : offsets)
        {
            if (step % 4 == place)
            {
                EXPECT_NEAR (ms, mean, 2.0 * GrooveFeel::timingSpreadMs (Feel::samba)) << step;
            }
        }
    }

    std::set<float> levels;

    for (auto& stroke : LoopSetRenderer::schedule (score))
        levels.insert (stroke.level);

    EXPECT_GT (levels.size(), 50u) << "the touch varies from stroke to stroke";
}

TEST (GrooveFeel, AccentsStandOverGhostStrokesByTheStylesContrast)
{
    struct Case { Feel feel; double atLeastDb, atMostDb; };
    const Case cases[] = {
        { Feel::sambaReggae, 9.0, 13.0 },   // the caixa's strong accents
        { Feel::samba,       8.0, 12.0 },
        { Feel::bossa,       5.0, 9.0 },    // gentle
    };

    for (auto& c : cases)
    {
        const auto contrast = 20.0 * std::log10 (GrooveFeel::levelOf (c.feel, 'X') / GrooveFeel::levelOf (c.feel, 'g'));
        EXPECT_GE (contrast, c.atLeastDb);
        EXPECT_LE (contrast, c.atMostDb);
    }
}

//==============================================================================
namespace
{
    /** A rendered track from `from` for `length` frames, channel 0, as
        floats. */
    std::vector<float> excerpt (const Pcm& pcm, int from, int length)
    {
        std::vector<float> x;

        for (int f = from; f < from + length && f < pcm.frames; ++f)
            x.push_back ((float) pcm.at (f, 0) / 32768.0f);

        return x;
    }

    double rms (const std::vector<float>& x)
    {
        double sum = 0.0;

        for (auto v : x)
            sum += (double) v * v;

        return std::sqrt (sum / juce::jmax<size_t> (1, x.size()));
    }

    /** The share of energy above ~3 kHz: the first difference weighs the
        high partials, so a darker stroke scores lower. */
    /** How much of a sound's energy is in its steepest changes: the RMS of
        its first difference over its own RMS, which a low-pass lowers. */
    double brightness (const std::vector<float>& x)
    {
        std::vector<float> d;

        for (size_t i = 1; i < x.size(); ++i)
            d.push_back (x[i] - x[i - 1]);

        return rms (d) / juce::jmax (1.0e-9, rms (x));
    }

    /** The spectral centroid (Hz) of a stroke's first 50 ms, where a harder
        stroke excites more of the head's and the wires' high partials (the
        buzz after it is much the same at any strength): a Hann-windowed
        Fourier sum every 50 Hz up to 16 kHz. */
    double attackCentroid (const std::vector<float>& x)
    {
        const auto n = juce::jmin ((int) x.size(), 2205);
        double weighted = 0.0, total = 0.0;

        for (double f = 50.0; f <= 16000.0; f += 50.0)
        {
            double re = 0.0, im = 0.0;

            for (int i = 0; i < n; ++i)
            {
                const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
                const auto phase = juce::MathConstants<double>::twoPi * f * i / 44100.0;
                re += w * x[(size_t) i] * std::cos (phase);
                im -= w * x[(size_t) i] * std::sin (phase);
            }

            const auto magnitude = std::sqrt (re * re + im * im);
            weighted += f * magnitude;
            total += magnitude;
        }

        return weighted / juce::jmax (1.0e-12, total);
    }
}

TEST (GrooveFeel, RepeatedStrokesAreNotCopiesAndSoftStrokesAreDarker)
{
    // Four strokes two seconds apart, so that each rings out alone: two
    // accents, then two ghost strokes. Each must differ from the one before
    // in more than level (another take; copies of one file scaled to the
    // same level would match at some lag to within the rounding), and the
    // ghost strokes must be duller than the accents, not just quieter: the
    // caixa from its own soft recordings, the drum kit's snare (recorded
    // hard only) through the dark colour.
    struct Case
    {
        const char* instrument;
        double (*colour) (const std::vector<float>&);
        double ghostAtMost;   // of the accent's
    };

    const Case cases[] = {
        { "Caixa", attackCentroid, 0.85 },
        { "Snare", brightness, 0.9 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        const auto score = oneVoice (Feel::sambaReggae, 60.0, c.instrument, "X.......X.......|g.......g.......", 2);
        const auto part = renderPcm (score)[1];
        const auto strokes = LoopSetRenderer::schedule (score);
        ASSERT_EQ (strokes.size(), 4u);

        const auto length = 44100 / 2;
        std::vector<std::vector<float>> heard;

        for (auto& stroke : strokes)
        {
            const auto around = excerpt (part, juce::jmax (0, (int) stroke.frame - 441), 2 * length);
            float peak = 0.0f;

            for (auto v : around)
                peak = juce::jmax (peak, std::abs (v));

            size_t onset = 0;

            while (onset < around.size() && std::abs (around[onset]) < 0.02f * peak)
                ++onset;

            heard.emplace_back (around.begin() + (long) onset, around.begin() + (long) juce::jmin (around.size(), onset + (size_t) length));
        }

        for (size_t i = 1; i < heard.size(); ++i)
        {
            const auto& a = heard[i - 1];
            const auto& b = heard[i];
            const auto scale = rms (a) / juce::jmax (1.0e-9, rms (b));
            auto best = 1.0e9;

            for (int lag = -4; lag <= 4; ++lag)
            {
                double diff = 0.0;

                for (int k = 8; k < (int) juce::jmin (a.size(), b.size()) - 8; ++k)
                    diff += std::pow ((double) a[(size_t) k] - scale * b[(size_t) (k + lag)], 2.0);

                best = juce::jmin (best, std::sqrt (diff / (double) a.size()) / rms (a));
            }

            EXPECT_GT (best, 0.05) << "strokes " << i - 1 << " and " << i;
        }

        EXPECT_LT (c.colour (heard[2]), c.ghostAtMost * c.colour (heard[0]));
        EXPECT_LT (c.colour (heard[3]), c.ghostAtMost * c.colour (heard[1]));
    }
}

TEST (GrooveFeel, NoStrokeSoundsAsThePlayersStrokeBeforeItRoundTheLoop)
{
    // The tamborim is recorded at three dynamics in two takes each, the
    // claves once; odd counts of strokes make the join the hard case.
    for (auto* instrument : { "Tamb", "Clave" })
        for (auto pattern : { "x...x...x...x...", "xx..x...x.......", "xxxxxxxxxxxxxxxx", "X.g.x.gXgg.X.xg.", "X...g...X......." })
        {
            const auto strokes = LoopSetRenderer::schedule (oneVoice (Feel::samba, 100.0, instrument, pattern));
            const auto recordings = Catalogue::findStrokes (juce::String (instrument));

            for (size_t i = 0; i < strokes.size(); ++i)
            {
                const auto& a = strokes[i];
                const auto& b = strokes[(i + 1) % strokes.size()];
                EXPECT_FALSE (a.dynamic == b.dynamic && a.recording == b.recording && a.take == b.take)
                    << instrument << " " << pattern << " stroke " << i;
                EXPECT_LT (a.recording, (int) recordings[(size_t) a.dynamic].size()) << instrument << " " << pattern;
            }
        }

    // Where the instrument has them, accents play its hard recordings and
    // ghost strokes its soft ones, each alternating between two takes.
    const auto strokes = LoopSetRenderer::schedule (oneVoice (Feel::samba, 100.0, "Tamb", "X.X.X.X.g.g.g.g."));
    std::vector<int> dynamics, recordings;

    for (auto& stroke : strokes)
    {
        dynamics.push_back (stroke.dynamic);
        recordings.push_back (stroke.recording);
    }

    EXPECT_EQ (dynamics, (std::vector<int> { 2, 2, 2, 2, 0, 0, 0, 0 }));
    EXPECT_EQ (recordings, (std::vector<int> { 0, 1, 0, 1, 0, 1, 0, 1 }));
}
