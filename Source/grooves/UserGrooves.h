#pragma once

#include "grooves/GrooveFile.h"

#include <vector>

/** The user's groove files: every "*.groove" file in a folder, read and
    checked, in the order of their file names. A file that does not read
    keeps its place with its error, so the menu can say what is wrong with
    it instead of silently leaving it out. */
class UserGrooves
{
public:
    static constexpr int maxFiles = 500;
    static constexpr const char* wildcard = "*.groove";
    static constexpr const char* suffix = ".groove";

    struct Item
    {
        juce::File file;
        GrooveFile::Result result;
        juce::Time modified;
        juce::int64 size = 0;

        /** The groove's name, or for a file that does not read, its file name. */
        juce::String menuName() const;

        /** The error as the user sees it, with the file's name and the place. */
        juce::String problem() const;
    };

    /** Reads the folder again; a missing folder holds no grooves. A file
        whose time and size are those of the last reading is not read again,
        so that opening the menu stays quick with a full folder. */
    void rescan (const juce::File& folder);

    const std::vector<Item>& getItems() const noexcept { return items; }

    /** How many files the folder held beyond maxFiles (left out). */
    int getNumLeftOut() const noexcept { return leftOut; }

private:
    std::vector<Item> items;
    int leftOut = 0;
};
