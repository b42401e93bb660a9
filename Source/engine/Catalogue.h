#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The catalogue: 24 kits and 36 loop sets, numbered for kitNumber and the
    saved state, and the instrument table that kits resolve their names
    through.

    Entry numbers: the first kit and the Muzenza 103 loop set keep the numbers
    1 and 2 that sessions have always saved; every other menu item is its menu
    id plus 100 (kits 102 to 124, loop sets 125 to 160), so no new number can
    be mistaken for an old one. Numbers outside these name no content.
*/
namespace Catalogue
{
    enum Entry : int
    {
        kitEntry = 1,
        loopSetEntry = 2
    };

    constexpr int numTracks = 8;
    constexpr int firstKitMenuId = 1;
    constexpr int lastKitMenuId = 24;
    constexpr int firstLoopMenuId = 25;
    constexpr int lastLoopMenuId = 60;
    constexpr int muzenzaMenuId = 36;
    constexpr int menuEntryOffset = 100;

    /** The entry number of a groove from the user's own file, which the
        engine holds (its text is saved with the session, so the number
        alone names nothing). */
    constexpr int userGrooveEntry = 1000;

    /** A kit of the user's own is in use: its name, style and eight
        instruments are the engine's (and the saved state's), not the
        catalogue's, so that a session plays it again without its file. */
    constexpr int userKitEntry = 2001;

    /** The kit menu's own items beyond the catalogue: "Save as my kit…",
        then the user's kits in the order they are listed. */
    constexpr int saveKitMenuId = 2000;
    constexpr int firstUserKitMenuId = 2001;
    constexpr int maxUserKits = 500;

    /** The rate every embedded sound and every rendered loop is written at.
        The engine plays them at the device rate over this, so that they keep
        their pitch and tempo on any device. */
    constexpr double soundRate = 44100.0;

    /** Whether a new entry's mix starts with track 1 at full volume rather
        than at the level of the others. Only number 4 has always done so;
        it names no content in this catalogue. */
    constexpr bool startsWithFirstTrackFull (int entry) noexcept
    {
        return entry == 4;
    }

    /** Whether a kitNumber plays as a kit (struck one-shots) rather than as a
        loop set. Numbers below 2 always have; unknown numbers above keep
        playing as a loop set. Safe on the audio thread. */
    constexpr bool playsAsKit (int entry) noexcept
    {
        return entry < loopSetEntry
            || (entry >= menuEntryOffset + firstKitMenuId + 1 && entry <= menuEntryOffset + lastKitMenuId)
            || entry == userKitEntry;
    }

    /** The entry a menu id (1 to 60) selects; 0 for any other id. */
    int entryForMenuId (int menuId) noexcept;

    /** The menu id of an entry; 0 when the number names no entry. */
    int menuIdForEntry (int entry) noexcept;

    /** The entries in the order the step arrows visit them: the kits in menu
        order, then the loop sets in menu order. */
    int nextEntry (int entry) noexcept;
    int previousEntry (int entry) noexcept;

    /** The text of a menu item (ids 1 to 60); empty for other ids. */
    juce::String menuName (int menuId);

    /** What a user sees of an entry, for listings and tests. */
    struct EntryInfo
    {
        int menuId = 0;
        int entry = 0;
        bool isKit = true;
        juce::String menuName, name, style, id;
        double nativeBpm = 0.0;  // loop sets only
        int bars = 0;            // loop sets only
        std::array<juce::String, numTracks> trackNames;
    };

    /** Describes the entry of a menu id; menuId 0 in the result when the id
        is not in either menu. */
    EntryInfo describe (int menuId);

    struct GrooveScore;

    /** Describes a loop set from its score alone (menuId and id left as they
        are given); the catalogue's sets and the user's grooves alike. */
    EntryInfo describeScore (const GrooveScore&);

    /** An entry's name as the display shows it at a tempo: a name that ends
        in its recorded tempo ("Muzenza 103") carries the tempo playing
        instead ("Muzenza 110"), so that it never contradicts the tempo
        readout. Other names stay as they are. */
    juce::String nameAtTempo (const juce::String& name, double nativeBpm, double playingBpm);

    /** What the display's tooltip says of an entry: its name written out
        (the menus' and the display's short names stay as they are), its
        family of styles and, for a loop set, its tempo and length. */
    juce::String fullDescription (int menuId);

    /** The family of styles a menu groups an entry under ("Samba",
        "Samba-reggae and blocos afro", "Cuban" ...), from its style; the
        families come in the order of styleFamilies(). */
    juce::String styleFamilyOf (const juce::String& style);
    const juce::StringArray& styleFamilies();

    /** Resolves a kit instrument name (exact, case-sensitive) to its
        embedded sample; leaves data and size untouched when the name is
        unknown. */
    bool findInstrument (const juce::String& name, const void*& data, int& size) noexcept;

    int getNumInstruments() noexcept;

    /** The name of the instrument table's entry at index (0 to
        getNumInstruments() - 1); empty for any other index. */
    juce::String instrumentName (int index);

    /** Whether a kit may name this instrument (exact, case-sensitive). */
    bool isInstrument (const juce::String& name) noexcept;

    //==============================================================================
    /** The one-shots as the track-sound menu offers them: grouped in
        families (surdos and bass drums, caixas and snares ...), each under a
        name a musician knows ("Surdo 1 (open)", "Surdo 1, muted"), while its
        id stays the instrument table's name. Every instrument is listed
        exactly once, in menu order. */
    struct OneShot
    {
        juce::String id, menuName;
        int family = 0;   // index into soundFamilies()
    };

    const juce::StringArray& soundFamilies();
    const std::vector<OneShot>& oneShots();

    /** The menu name of an instrument; the name itself when it is not one. */
    juce::String oneShotMenuName (const juce::String& name);

    //==============================================================================
    /** An instrument's strokes: a player strikes softly, at medium strength
        or hard, and no two strokes alike. Each dynamic has its own recordings
        (a soft stroke is darker, not only quieter) in one or more takes. The
        file the table names is the hard stroke's first take, so an
        instrument without further recordings plays it at every strength. */
    enum Dynamic : int
    {
        soft = 0,
        medium = 1,
        hard = 2
    };

    constexpr int numDynamics = 3;
    constexpr int maxTakes = 9;

    struct SoundFile
    {
        const void* data = nullptr;
        int size = 0;
    };

    /** The takes of each dynamic, indexed by Dynamic. */
    using Strokes = std::array<std::vector<SoundFile>, numDynamics>;

    /** The dynamic a stroke of this velocity (0 to 1) is played with: below
        0.4 soft, below 0.8 medium, hard above. */
    int dynamicOf (float velocity) noexcept;

    /** The dynamic a stroke of this velocity plays on an instrument with
        these numbers of takes per dynamic: its own, or the nearest that has
        takes (of two as near, the louder); hard when none has any. */
    int playedDynamic (float velocity, const std::array<int, numDynamics>& takesPerDynamic) noexcept;

    /** The strokes of the instrument of that name, or of the one whose
        default file is at defaultData; all empty for anything else (an
        unknown name, a rendered loop). */
    Strokes findStrokes (const juce::String& name);
    Strokes findStrokesOfFile (const void* defaultData);

    /** True for the entry numbers that load something. */
    bool isEntry (int entry) noexcept;
}
