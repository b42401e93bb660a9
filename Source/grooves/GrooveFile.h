#pragma once

#include "engine/CatalogueContent.h"

#include <juce_core/juce_core.h>

#include <optional>

/** Groove files: one loop set written as text, the way the catalogue's own
    scores are written, so that users can write the grooves they play and
    start from any built-in one. The format is in the README's user's guide;
    in short:

        ritmolux-groove 1
        name "Samba Lento"
        tempo 76
        bars 2
        feel samba
        one-shot Cuica2 Cuica
        part Surdos
        player Surdo level 0 pan -0.1  ....X.......X... | ....X.......X...

    A file is read whole and checked before anything uses it: every fault is
    reported with its line and column, and the score that comes out owns its
    texts and names only instruments the table knows. Nothing in a file can
    make the reader use more than a few times its (limited) size. */
namespace GrooveFile
{
    constexpr int formatVersion = 1;
    constexpr int maxBytes = 64 * 1024;
    constexpr int maxLineChars = 1000;
    constexpr int maxNameChars = 40;
    constexpr int maxParts = 6;             // tracks 2 to 7
    constexpr int maxPlayersPerPart = 8;
    constexpr double minTempo = 40.0, maxTempo = 240.0;
    constexpr double minLevelDb = -60.0, maxLevelDb = 12.0;
    constexpr double maxPocketMs = 50.0;

    /** What keeps the largest groove a file may hold within the time a
        built-in set takes to load (BM_LoadUserGroove): at most this many
        strokes a cycle, all players together (the busiest set of the
        catalogue has 277), in a loop of at most this many seconds (the
        longest of the catalogue lasts 9.6: four bars from 80 BPM, two from
        40). */
    constexpr int maxStrokes = 384;
    constexpr double maxCycleSeconds = 12.0;

    /** What is wrong with a file, and where: line and column count from 1
        (the column in characters); 0 for the file as a whole. */
    struct Error
    {
        int line = 0;
        int column = 0;
        juce::String message;

        /** "source:line:column: message", the form compilers use, which
            editors can jump to. */
        juce::String describe (const juce::String& source) const;
    };

    struct Result
    {
        std::optional<Catalogue::GrooveScore> score;
        Error error;

        bool ok() const noexcept { return score.has_value(); }
    };

    /** Reads a groove from the bytes of a file (UTF-8, with or without a
        byte-order mark, any line ends). */
    Result parse (const void* data, size_t size);
    Result parse (const juce::String& text);

    /** Reads a file, refusing one larger than maxBytes before reading it. */
    Result read (const juce::File& file);

    /** The file text of a score: reading it back gives a score that renders
        the same audio, byte for byte. */
    juce::String write (const Catalogue::GrooveScore& score);

    /** The name a feel has in a file ("samba", "samba-reggae" ...), and the
        feel of a name. */
    juce::String nameOfFeel (Catalogue::Feel feel);
    std::optional<Catalogue::Feel> feelNamed (const juce::String& name);
    juce::StringArray feelNames();

    /** The variation of a file that names none: a hash of its bytes, the
        same on every machine. */
    int variationOfContent (const void* data, size_t size) noexcept;
}
