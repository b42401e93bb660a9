#pragma once

#include "engine/CatalogueContent.h"

/** How a style places and weights its strokes. A written groove says which
    strokes are played and how strongly (accent, stroke, soft, ghost); the
    feel says where each of them falls against the metronome and how loud
    that stroke comes out, the way the players of that style do it.

    Offsets depend on the stroke's place in the beat (one of four sixteenths,
    or one of three triplet eighths), on the kind of instrument playing it
    (the low drums of a bateria lie back, the stick parts ride the beat) and,
    where it has been measured, on the tempo. Everything is deterministic.
    The renderer plays all of it, none of it or more of it as the feel amount
    asks (LoopSetRenderer::schedule scales the offsets and the spreads). */
namespace GrooveFeel
{
    /** The kinds of instrument a feel places differently. */
    enum class Role
    {
        low,      // surdos, bass drums, zabumba, alfaias
        drum,     // hand and stick drums in the middle: repique, timbal, atabaques, congas, bongos, pandeiro
        snare,    // caixa, tarol, tamborim, snare, brush, claps
        bell,     // agogô, gonguê, campana, claves, cáscara, berimbau, triangle
        shaker    // ganzá, chocalho, maracas, xequerê, hi-hats, reco-reco, güiro
    };

    /** The role of an instrument-table name; drum for names it does not
        know. */
    Role roleOf (const juce::String& instrument) noexcept;

    /** How far a stroke falls from its grid point, in milliseconds (negative
        is early): the style's offset for its place in the beat and its
        role, at the given tempo. `stepsPerBar` is 16 or 12; at half time
        (16 only) the beat the players feel lasts two written beats. */
    double offsetMs (Catalogue::Feel, Role, int stepsPerBar, int stepInBar, double bpm, bool halfTime = false) noexcept;

    /** The level of a written symbol under the feel (accent 1.0; 0 for a
        rest): each style has its own contrast between accents and ghost
        strokes. */
    float levelOf (Catalogue::Feel, char symbol) noexcept;

    /** How much touch (as a fraction of the level) and timing (in ms) drift
        from stroke to stroke in the style; the drift is fixed per stroke, so
        a loop plays the same way every time. */
    double velocitySpread (Catalogue::Feel) noexcept;
    double timingSpreadMs (Catalogue::Feel) noexcept;

    /** Whether a symbol is part of the score notation (a rest or a stroke). */
    bool isSymbol (char) noexcept;
}
