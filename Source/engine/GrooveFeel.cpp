// The styles' feels. Offsets are fractions of a beat for each place in the
// beat (the four sixteenths, or the three triplet eighths of 12/8), plus a
// pocket in milliseconds for each kind of instrument.
//
// Where the numbers come from:
// - Samba is the one style whose microtiming has been measured on many
//   recordings: the third and fourth sixteenths of each beat come early
//   (Gouyon 2007, samba de roda; Naveda, Gouyon, Guedes & Leman 2011, 106
//   samba excerpts), the low end sits a little late on the first sixteenth
//   (Naveda et al.), and the uneven pattern grows relatively stronger as
//   the tempo rises (Haugen & Danielsen 2020). We use about 10-20 ms at
//   common tempi, interpolated between a slow and a fast table.
// - For the other styles only players' descriptions exist: samba-reggae is
//   lighter and straighter than samba (its second sixteenth a hair late, the
//   fourth a little early, as our own recorded Muzenza set is played), bossa
//   nova is nearly straight and gentle, ijexá lays back behind its bell, the
//   forró triangle pushes while the zabumba sits, maracatu is heavy with the
//   caixa on top, the capoeira toques swing their pairs of sixteenths
//   towards triplets (the faster São Bento Grande and Cavalaria about half
//   as much as Angola), the Cuban bell drives slightly ahead of the drums,
//   and samba-funk swings its sixteenths lightly with a laid-back backbeat.
// - Whole sections sit apart as well: measurements of recorded samba find
//   whole parts 10-20 ms ahead of or behind the others, and we sit the low
//   drums behind the sticks; the other Brazilian batterias are described
//   the same way, less strongly.

#include "engine/GrooveFeel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstring>

namespace
{
    using Catalogue::Feel;
    using GrooveFeel::Role;

    constexpr size_t numRoles = 5;

    // Offsets of the four sixteenths of a beat, in beats, at slowBpm and at
    // fastBpm; in between they are interpolated, outside held.
    struct Lilt
    {
        std::array<double, 4> slow;
        std::array<double, 4> fast;
        double slowBpm, fastBpm;
    };

    // A lilt that stays the same at every tempo: all that has been measured
    // to move with the tempo is samba's.
    constexpr Lilt steady (std::array<double, 4> offsets) noexcept
    {
        return { offsets, offsets, 0.0, 1.0 };
    }

    struct FeelTable
    {
        Lilt sixteenths;

        // Offsets of the three eighths of a dotted-quarter beat (12/8), in
        // beats of the score's quarter-note tempo.
        std::array<double, 3> triplet;

        // How much of the lilt each role plays (1 = all of it), and where it
        // sits as a whole, in ms (positive is behind the beat).
        std::array<double, numRoles> liltWeight;
        std::array<double, numRoles> pocketMs;

        // The low drums' downbeats, in beats late.
        double lowDownbeatDelay;

        // Levels of X, x, o and g.
        std::array<float, 4> levels;

        double velocitySpread;
        double timingSpreadMs;
    };

    //                                     low   drum  snare bell  shaker
    const FeelTable samba {
        { { 0.0, -0.005, -0.015, -0.025 }, { 0.0, -0.008, -0.022, -0.038 }, 80.0, 130.0 },
        { 0.0, 0.0, 0.0 },
        { 0.5, 1.0, 1.0, 1.0, 1.0 },  { 6.0, 0.0, -4.0, -1.0, -3.0 },
        0.010, { 1.0f, 0.68f, 0.5f, 0.3f }, 0.07, 1.8 };

    const FeelTable sambaReggae {
        steady ({ 0.0, 0.004, -0.006, -0.018 }),
        { 0.0, 0.0, 0.0 },
        { 0.5, 1.0, 1.0, 1.0, 1.0 },  { 6.0, 1.0, -2.0, 0.0, 0.0 },
        0.0, { 1.0f, 0.62f, 0.45f, 0.28f }, 0.06, 1.5 };

    const FeelTable bossa {
        steady ({ 0.0, 0.0, 0.003, -0.004 }),
        { 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0, 1.0 },  { 3.0, 1.0, 0.0, 0.0, 0.0 },
        0.0, { 0.85f, 0.68f, 0.52f, 0.38f }, 0.05, 1.2 };

    const FeelTable ijexa {
        steady ({ 0.0, 0.006, 0.012, -0.006 }),
        { 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 0.5, 1.0 },  { 10.0, 8.0, 4.0, 0.0, 4.0 },
        0.0, { 1.0f, 0.7f, 0.5f, 0.32f }, 0.08, 2.2 };

    const FeelTable baiao {
        steady ({ 0.0, 0.012, 0.0, -0.015 }),
        { 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0, 1.0 },  { 3.0, 0.0, 0.0, -2.0, -1.0 },
        0.0, { 1.0f, 0.66f, 0.48f, 0.3f }, 0.07, 1.8 };

    const FeelTable maracatu {
        steady ({ 0.0, 0.004, 0.0, -0.008 }),
        { 0.0, 0.0, 0.0 },
        { 0.5, 1.0, 1.0, 1.0, 1.0 },  { 8.0, 2.0, -3.0, -1.0, 0.0 },
        0.0, { 1.0f, 0.66f, 0.48f, 0.3f }, 0.07, 2.0 };

    const FeelTable capoeiraLilt {
        steady ({ 0.0, 0.025, 0.0, 0.025 }),
        { 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0, 1.0 },  { 2.0, 3.0, 2.0, 0.0, 1.0 },
        0.0, { 1.0f, 0.7f, 0.5f, 0.3f }, 0.08, 2.5 };

    const FeelTable capoeiraDriving {
        steady ({ 0.0, 0.012, 0.0, 0.012 }),
        { 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0, 1.0 },  { 2.0, 3.0, 2.0, 0.0, 1.0 },
        0.0, { 1.0f, 0.7f, 0.5f, 0.3f }, 0.07, 1.8 };

    const FeelTable cuban {
        steady ({ 0.0, 0.004, 0.006, -0.004 }),
        { 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0, 1.0 },  { 4.0, 2.0, 0.0, -2.0, -1.0 },
        0.0, { 1.0f, 0.7f, 0.5f, 0.32f }, 0.06, 1.5 };

    const FeelTable funk {
        steady ({ 0.0, 0.02, 0.0, 0.02 }),
        { 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0, 1.0 },  { 0.0, 0.0, 4.0, 0.0, -1.0 },
        0.0, { 1.0f, 0.65f, 0.45f, 0.25f }, 0.06, 1.5 };

    const FeelTable sixEight {
        steady ({ 0.0, 0.0, 0.0, 0.0 }),
        { 0.0, 0.012, -0.006 },
        { 1.0, 1.0, 1.0, 1.0, 1.0 },  { 4.0, 3.0, 1.0, 0.0, 1.0 },
        0.0, { 1.0f, 0.7f, 0.5f, 0.3f }, 0.07, 2.0 };

    const FeelTable& tableOf (Feel feel) noexcept
    {
        switch (feel)
        {
            case Feel::samba:            return samba;
            case Feel::sambaReggae:      return sambaReggae;
            case Feel::bossa:            return bossa;
            case Feel::ijexa:            return ijexa;
            case Feel::baiao:            return baiao;
            case Feel::maracatu:         return maracatu;
            case Feel::capoeiraLilt:     return capoeiraLilt;
            case Feel::capoeiraDriving:  return capoeiraDriving;
            case Feel::cuban:            return cuban;
            case Feel::funk:             return funk;
            case Feel::sixEight:         return sixEight;
        }

        return sambaReggae;
    }

    struct RoleOf
    {
        const char* instrument;
        Role role;
    };

    const RoleOf roles[] = {
        { "Surdo", Role::low }, { "Surdo2", Role::low }, { "Surdo3", Role::low }, { "Surdo3M", Role::low },
        { "Cmar", Role::low }, { "Bdrum", Role::low }, { "BDIxexa", Role::low }, { "Alfaia", Role::low },
        { "Cajon", Role::low }, { "Cajon2", Role::low },

        { "Caixa", Role::snare }, { "SDSam", Role::snare }, { "Snare", Role::snare }, { "Tamb", Role::snare },
        { "Brush", Role::snare }, { "Cloop", Role::snare }, { "Claps", Role::snare }, { "Clap2", Role::snare },
        { "Cajon3", Role::snare }, { "Castan", Role::snare },

        { "Agogo1", Role::bell }, { "Agogo2", Role::bell }, { "Ago3", Role::bell }, { "Ago4", Role::bell },
        { "AgoIxe", Role::bell }, { "AgoLow", Role::bell }, { "Campana", Role::bell }, { "Clave", Role::bell },
        { "Casc", Role::bell }, { "Madei", Role::bell }, { "Berim1", Role::bell }, { "Berim2", Role::bell },
        { "BerimChi", Role::bell }, { "Triang", Role::bell }, { "TriMut", Role::bell }, { "Trilp", Role::bell },
        { "Cowgui", Role::bell }, { "Apito1", Role::bell }, { "Apito2", Role::bell },

        { "Shaker", Role::shaker }, { "Choc", Role::shaker }, { "Maraca", Role::shaker }, { "Zab1", Role::shaker },
        { "Zab2", Role::shaker }, { "HiHat", Role::shaker }, { "HHh", Role::shaker }, { "HHixe", Role::shaker },
        { "HHb", Role::shaker }, { "OpenH", Role::shaker }, { "Reco", Role::shaker }, { "Guiro", Role::shaker },
        { "Hat", Role::shaker }, { "Crash", Role::shaker },
    };
}

namespace GrooveFeel
{
    Role roleOf (const juce::String& instrument) noexcept
    {
        for (auto& entry : roles)
            if (instrument == entry.instrument)
                return entry.role;

        return Role::drum;
    }

    double offsetMs (Catalogue::Feel feel, Role role, int stepsPerBar, int stepInBar, double bpm, bool halfTime) noexcept
    {
        const auto& t = tableOf (feel);
        const auto r = (size_t) role;
        double beats = 0.0;
        bool onTheBeat = false;

        if (stepsPerBar == 12)
        {
            beats = t.triplet[(size_t) (stepInBar % 3)];
            onTheBeat = stepInBar % 3 == 0;
        }
        else
        {
            // At half time a felt sixteenth is two written steps; a step in
            // between sits with the felt sixteenth it follows.
            const auto span = halfTime ? 2 : 1;
            const auto place = (size_t) ((stepInBar / span) % 4);
            const auto feltBpm = bpm / span;
            const auto& lilt = t.sixteenths;
            const auto mix = juce::jlimit (0.0, 1.0, (feltBpm - lilt.slowBpm) / juce::jmax (1.0, lilt.fastBpm - lilt.slowBpm));
            beats = (lilt.slow[place] + mix * (lilt.fast[place] - lilt.slow[place])) * span;
            onTheBeat = stepInBar % (4 * span) == 0;
        }

        beats *= t.liltWeight[r];

        if (role == Role::low && onTheBeat)
            beats += t.lowDownbeatDelay * (halfTime ? 2 : 1);

        return beats * 60000.0 / bpm + t.pocketMs[r];
    }

    float levelOf (Catalogue::Feel feel, char symbol) noexcept
    {
        const auto& levels = tableOf (feel).levels;

        switch (symbol)
        {
            case 'X': return levels[0];
            case 'x': return levels[1];
            case 'o': return levels[2];
            case 'g': return levels[3];
            default:  return 0.0f;
        }
    }

    double velocitySpread (Catalogue::Feel feel) noexcept  { return tableOf (feel).velocitySpread; }
    double timingSpreadMs (Catalogue::Feel feel) noexcept  { return tableOf (feel).timingSpreadMs; }

    bool isSymbol (char c) noexcept
    {
        return c == '.' || c == 'X' || c == 'x' || c == 'o' || c == 'g';
    }
}
