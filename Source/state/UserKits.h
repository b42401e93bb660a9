#pragma once

#include "engine/Catalogue.h"

#include <array>
#include <optional>
#include <vector>

/** Kits of the user's own: eight instruments of the catalogue under a name,
    kept as small text files in UserFolders::kitFolder().

    The file format, version 1 (UTF-8 text, at most maxFileBytes bytes):

        Ritmolux kit 1
        name: Bloco da esquina
        style: Samba
        track1: Surdo
        track2: Surdo2
        ...
        track8: Apito1

    The first line names the format and its version. Then one "key: value"
    line for each of name, style and track1 to track8, in any order, each
    exactly once; blank lines and lines starting with '#' are comments. A
    name is 1 to maxNameLength characters, a style up to maxStyleLength (an
    empty one reads as "Misc"), neither with control characters. The tracks
    name instruments of the catalogue's table by their ids (the names the
    built-in kits use), exactly as they are written there.

    A file that breaks any of this (or says it is of a later version) is
    not a kit: the listing skips it and says why, and nothing else changes.
*/
namespace UserKits
{
    constexpr int formatVersion = 1;
    constexpr int maxFileBytes = 4096;
    constexpr int maxNameLength = 48;
    constexpr int maxStyleLength = 32;

    /** The extension of a kit file, dot included. */
    inline const char* const extension = ".ritmoluxkit";

    struct Kit
    {
        juce::String name, style;
        std::array<juce::String, Catalogue::numTracks> instruments;

        bool operator== (const Kit& other) const
        {
            return name == other.name && style == other.style && instruments == other.instruments;
        }

        bool operator!= (const Kit& other) const   { return ! operator== (other); }
    };

    /** A kit file's text. */
    juce::String toText (const Kit&);

    /** A kit read back, or nothing and what was wrong with it. */
    struct Reading
    {
        std::optional<Kit> kit;
        juce::String problem;
    };

    Reading fromText (const juce::String& text);

    /** Reads a kit file; one that is larger than maxFileBytes, not UTF-8 text
        or not a kit is refused without reading further. */
    Reading readFile (const juce::File&);

    /** Writes a kit into the folder (made if need be), named after the kit;
        a kit of the same name is replaced. Fails, writing nothing, for a
        name or style the format does not allow or an unknown instrument. */
    juce::Result writeFile (const Kit&, const juce::File& folder);

    /** The file a kit of that name is written to. */
    juce::File fileFor (const juce::String& name, const juce::File& folder);

    /** The kits of a folder in the order of their file names (at most
        Catalogue::maxUserKits), and a line for each file that was skipped. */
    struct Listing
    {
        std::vector<Kit> kits;
        juce::StringArray problems;
    };

    Listing readFolder (const juce::File& folder);
}
