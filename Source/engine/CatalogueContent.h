#pragma once

#include "engine/Catalogue.h"

#include <vector>

/** What the catalogue holds behind each menu item: the kits' instrument
    lists and the loop sets' scores. Used by the engine's loader and the
    loop-set renderer; the rest of the program goes through Catalogue.h. */
namespace Catalogue
{
    struct KitContent
    {
        int menuId;
        const char* name;
        const char* style;
        std::array<const char*, numTracks> instruments;
    };

    /** The kit of a kit-menu id (1 to 24), or nullptr. */
    const KitContent* findKit (int menuId) noexcept;

    //==============================================================================
    /** A style's feel: where its strokes fall against the grid (per position
        in the beat and per kind of instrument), how hard its accents stand
        over its ghost strokes, and how much touch and timing breathe from
        stroke to stroke. The tables are in GrooveFeel.cpp; a score written
        with 12 steps a bar is on a triplet grid and uses the feel's triplet
        row. */
    enum class Feel
    {
        samba,              // batucada, samba lento, samba de roda (measured)
        sambaReggae,        // samba-reggae and the blocos afro
        bossa,              // the straightest of them
        ijexa,              // ijexá / afoxé: laid back
        baiao,              // baião, xaxado, rastapé
        maracatu,           // baque virado
        capoeiraLilt,       // Angola, São Bento Pequeno
        capoeiraDriving,    // São Bento Grande, Cavalaria: faster, a lighter lilt
        cuban,              // son, salsa, bolero
        funk,               // samba-funk
        sixEight            // 12/8 toques on the triplet grid
    };

    /** One player: an instrument from the instrument table and a pattern,
        one symbol per step, bars separated by '|' (spaces are ignored):
            X accent   x stroke   o soft stroke   g ghost stroke   . rest */
    struct VoiceScore
    {
        juce::String instrument;
        juce::String pattern;
        float gainDb = 0.0f;
        float pan = 0.0f;     // -1 left … +1 right
    };

    /** One of tracks 2 to 7: a track name and the players it holds. Each
        player sits where the style's feel puts its kind of instrument; the
        part's pocket moves all of them a few milliseconds more (a section
        that leans ahead or lies back). */
    struct PartScore
    {
        juce::String trackName;
        float pocketMs = 0.0f;
        std::vector<VoiceScore> voices;
    };

    struct GrooveScore
    {
        int menuId = 0;
        juce::String name;        // kitNameLabel
        juce::String style;       // styleLabel
        double bpm = 120.0;
        int bars = 1;             // 1, 2 or 4 bars of 4/4
        Feel feel = Feel::samba;
        juce::String mixName;     // track 1, the full mix
        std::vector<PartScore> parts;   // tracks 2 to 7
        juce::String oneShot;     // track 8: an instrument name
        juce::String oneShotName;

        // Felt at half the written tempo: the written eighths are the
        // sixteenths the players lilt, and two written beats make one felt
        // beat (the fast blocos' grooves written at a marching tempo).
        bool halfTime = false;

        // Seeds the small drift of touch and timing from stroke to stroke,
        // so that a groove always plays the same way. The catalogue's sets
        // use their menu id; a groove file its own content, unless it
        // names a number (as one written out from the catalogue does).
        int variation = 0;
    };

    /** The score of a loop-menu id (25 to 60, not the recorded set 36), or
        nullptr. */
    const GrooveScore* findGroove (int menuId);

    /** Every scored loop set, in menu order. */
    const std::vector<GrooveScore>& allGrooves();

    /** The recorded loop set (entry 2): its track names and tempo. */
    extern const std::array<const char*, numTracks> muzenzaTrackNames;
    constexpr double muzenzaBpm = 103.0;
}
