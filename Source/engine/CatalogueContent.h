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
    /** How the sixteenths of a beat are spaced. Samba pulls the third and
        fourth sixteenth of each beat early (its lilt); the Bahian styles are
        played nearly straight. A score written with 12 steps a bar is on a
        triplet grid and is always even. */
    enum class Feel
    {
        straight,
        samba
    };

    /** One player: an instrument from the instrument table and a pattern,
        one symbol per step, bars separated by '|' (spaces are ignored):
            X accent   x stroke   o soft stroke   g ghost stroke   . rest */
    struct VoiceScore
    {
        const char* instrument;
        const char* pattern;
        float gainDb = 0.0f;
        float pan = 0.0f;     // -1 left … +1 right
    };

    /** One of tracks 2 to 7: a track name and the players it holds, all
        sitting the same few milliseconds off the grid (the part's pocket). */
    struct PartScore
    {
        const char* trackName;
        float pocketMs;
        std::vector<VoiceScore> voices;
    };

    struct GrooveScore
    {
        int menuId;
        const char* name;         // kitNameLabel
        const char* style;        // styleLabel
        double bpm;
        int bars;                 // 1 or 2 bars of 4/4
        Feel feel;
        const char* mixName;      // track 1, the full mix
        std::vector<PartScore> parts;   // tracks 2 to 7
        const char* oneShot;      // track 8: an instrument name
        const char* oneShotName;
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
