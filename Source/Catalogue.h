#pragma once

#include <juce_core/juce_core.h>

/** Lookups into the catalogue of embedded samples. */
namespace Catalogue
{
    /** Catalogue entry numbers with content. Numbers below loopSetEntry play
        as a kit. */
    enum Entry : int
    {
        kitEntry = 1,
        loopSetEntry = 2
    };

    /** Resolves a kit instrument name (exact, case-sensitive) to its
        embedded sample; leaves data and size untouched when the name is
        unknown. */
    bool findInstrument (const juce::String& name, const void*& data, int& size) noexcept;

    int getNumInstruments() noexcept;

    /** True for the entry numbers that load something. */
    bool isEntry (int entry) noexcept;
}
