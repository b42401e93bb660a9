// The North-east's loop sets: what makes each of these loop sets itself, heard in its rendered
// tracks, and the instruments each tradition leaves out.

#include "engine/LoopSetTestSupport.h"

using namespace LoopSetTestSupport;

class NortheastStyles : public ::testing::TestWithParam<StyleFeature> {};

TEST_P (NortheastStyles, HaveTheirDefiningFigureOnTheRightSteps)
{
    expectFeature (GetParam());
}

namespace
{
    // Steps of one bar's figure repeated over a number of bars.
    std::vector<int> everyBar (std::vector<int> figure, int bars, int stepsPerBar = 16)
    {
        std::vector<int> steps;

        for (int bar = 0; bar < bars; ++bar)
            for (auto s : figure)
                steps.push_back (bar * stepsPerBar + s);

        return steps;
    }

    const StyleFeature features[] = {
        // Baiao: the zabumba's low cell, one and the a of one, nothing on two.
        { "BaiaoZabumba",                   28, 2, everyBar ({ 0, 3, 8, 11 }, 2), true },
        // The bacalhau answers on two and the ands, never with the low cell.
        { "BaiaoBacalhauOnTheOffBeats",     28, 3, everyBar ({ 2, 4, 6, 10, 12, 14 }, 2), true },
        // The triangle opens on every and.
        { "BaiaoTriangleOpensOnTheAnds",    28, 4, everyBar ({ 2, 6, 10, 14 }, 2), false },
        // Xaxado strikes beat two as well; rasta-pe marks every beat.
        { "XaxadoZabumbaStrikesTwo",        44, 2, everyBar ({ 0, 3, 4, 8, 11, 12 }, 2), true },
        { "RastaPeZabumbaEveryBeat",        43, 2, everyBar ({ 0, 4, 7, 8, 12, 15 }, 2), true },
        // Maracatu alfaia marcacao, "hey ... you there, you there", in both
        // sets and in every bar.
        { "Maracatu120Marcacao",            37, 2, everyBar ({ 0, 8, 9, 12, 13 }, 4), true },
        { "Maracatu104Marcacao",            38, 2, everyBar ({ 0, 8, 9, 12, 13 }, 2), true },
        // The gongue's own ostinato, not the caixa's accents.
        { "Maracatu120GongueOstinato",      37, 6, everyBar ({ 0, 2, 4, 6, 8, 9, 11, 12, 14, 15 }, 4), true },
        // The virado alfaias turn the phrase round in its fourth bar.
        { "Maracatu120TurnaroundInBarFour", 37, 3, { 48, 50, 52, 54, 56, 57, 59, 60, 62, 63 }, false },
        // Ijexa bell: high on one, its and, two, two-e, the and of three;
        // low on the a of two, the and of three, four.
        { "IjexaAgogo",                     46, 2, everyBar ({ 0, 2, 4, 5, 7, 9, 11, 13 }, 2), true },
        // Ijexa 96: the same bell with its halves swapped.
        { "Ijexa96BellTurnedRound",         47, 2, everyBar ({ 1, 3, 5, 8, 10, 12, 13, 15 }, 2), false },
        // Umbanda: the seven-stroke bell of 12/8 on the triplet grid.
        { "UmbandaTwelveEightBell",         52, 2, everyBar ({ 0, 2, 4, 5, 7, 9, 11 }, 2, 12), true },
        // Capoeira Angola: chi chi dom . dim, twice a bar.
        { "AngolaBerimbau",                 57, 2, { 0, 1, 2, 4, 8, 9, 10, 12 }, false },
        // Sao Bento Pequeno: Angola inverted, dim before dom.
        { "SaoBentoPequenoBerimbau",        60, 2, { 0, 1, 2, 4, 8, 9, 10, 12 }, false },
        // Sao Bento Grande of the Regional: chi chi dom (chi) dim | chi chi
        // dom dom dim; the open and pressed notes on one track, the chi on
        // the next. Bimba's claps are three: two eighths and a quarter.
        { "SaoBentoGrandeRegionalDomDim",   59, 2, { 2, 6, 10, 12, 14 }, false },
        { "SaoBentoGrandeRegionalChi",      59, 3, { 0, 1, 4, 8, 9 }, true },
        { "BimbaClapsAreThree",             59, 7, { 0, 2, 4, 8, 10, 12 }, true },
        // Cavalaria: dom, chi chi, dom dom dom, galloping in every cycle.
        { "CavalariaGallop",                58, 2, everyBar ({ 0, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14 }, 2), false },
    };
}

INSTANTIATE_TEST_SUITE_P (Catalogue, NortheastStyles, ::testing::ValuesIn (features),
                          [] (const auto& info) { return std::string (info.param.what); });

//==============================================================================
// Sounds that have no place in a set: instruments its tradition does not play,
// and stand-ins for the instrument a track names.
struct NotInTheSet
{
    const char* what;
    int menuId;
    std::vector<const char*> instruments;
};

void PrintTo (const NotInTheSet& c, std::ostream* os) { *os << c.what; }

class NortheastBateria : public ::testing::TestWithParam<NotInTheSet> {};

TEST_P (NortheastBateria, LeavesOutWhatTheTraditionDoesNotPlay)
{
    const auto& c = GetParam();
    const auto* groove = Catalogue::findGroove (c.menuId);
    ASSERT_NE (groove, nullptr);

    for (auto& part : groove->parts)
        for (auto& voice : part.voices)
            for (auto* absent : c.instruments)
                EXPECT_NE (voice.instrument, juce::String (absent)) << part.trackName;
}

namespace
{
    const std::vector<const char*> hiHats { "HiHat", "HHh", "HHb", "HHixe", "OpenH", "Trilp" };
    const std::vector<const char*> sticks { "Agui1", "Agui2" };

    const NotInTheSet notInTheSet[] = {
        // An Angola roda does not clap.
        { "AngolaRodaDoesNotClap",            57, { "Claps", "Clap2" } },
        // Bimba's charanga: one berimbau, two pandeiros and the claps.
        { "RegionalHasNoAtabaqueAgogoOrReco", 59, { "Atabaq", "Ago3", "Ago4", "Agogo1", "Agogo2", "Reco" } },
        // The forro triangle is a triangle, not two hi-hat samples.
        { "BaiaoTriangleIsNoHiHat",           28, hiHats },
        { "RastaPeTriangleIsNoHiHat",         43, hiHats },
        { "XaxadoTriangleIsNoHiHat",          44, hiHats },
        // Ijexa is played with the hands.
        { "Ijexa103WithoutSticks",            46, sticks },
        { "Ijexa96WithoutSticks",             47, sticks },
        { "AfroIjexaWithoutSticks",           50, sticks },
        { "UmbandaWithoutSticks",             52, sticks },
    };
}

INSTANTIATE_TEST_SUITE_P (Catalogue, NortheastBateria, ::testing::ValuesIn (notInTheSet),
                          [] (const auto& info) { return std::string (info.param.what); });
