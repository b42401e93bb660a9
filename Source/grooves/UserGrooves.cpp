// The user's groove files, as the loop menu lists them.

#include "grooves/UserGrooves.h"

#include <algorithm>

juce::String UserGrooves::Item::menuName() const
{
    return result.ok() ? result.score->name : file.getFileNameWithoutExtension();
}

juce::String UserGrooves::Item::problem() const
{
    return result.ok() ? juce::String() : result.error.describe (file.getFileName());
}

void UserGrooves::rescan (const juce::File& folder)
{
    auto previous = std::move (items);
    items.clear();
    leftOut = 0;

    if (! folder.isDirectory())
        return;

    auto files = folder.findChildFiles (juce::File::findFiles, false, wildcard);

    // Sorted by name, case aside, so the menu does not depend on the file
    // system's order.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });

    for (auto& file : files)
    {
        if ((int) items.size() == maxFiles)
        {
            ++leftOut;
            continue;
        }

        const auto modified = file.getLastModificationTime();
        const auto size = file.getSize();
        const auto same = std::find_if (previous.begin(), previous.end(), [&] (const Item& item)
                                        { return item.file == file && item.modified == modified && item.size == size; });

        if (same != previous.end())
            items.push_back (std::move (*same));
        else
            items.push_back ({ file, GrooveFile::read (file), modified, size });
    }
}
