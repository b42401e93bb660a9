// Kits of the user's own: writing and reading their small text files.

#include "state/UserKits.h"
#include "state/SavedStateChecks.h"

#include <cstring>

namespace
{
    const char* const header = "Ritmolux kit";

    juce::String trackKey (size_t track)
    {
        return "track" + juce::String ((int) track + 1);
    }

    /** What is wrong with a kit, or nothing: the same rules for a kit about
        to be written as for one read back. */
    juce::String problemOf (const UserKits::Kit& kit)
    {
        if (! SavedStateChecks::parseName (kit.name, UserKits::maxNameLength).has_value())
            return "its name must be 1 to " + juce::String (UserKits::maxNameLength) + " characters, none of them a control character";

        if (kit.style.isNotEmpty() && ! SavedStateChecks::parseName (kit.style, UserKits::maxStyleLength).has_value())
            return "its style must be at most " + juce::String (UserKits::maxStyleLength) + " characters, none of them a control character";

        for (size_t t = 0; t < kit.instruments.size(); ++t)
            if (! Catalogue::isInstrument (kit.instruments[t]))
                return trackKey (t) + " names no sound of this program (\"" + kit.instruments[t].substring (0, 40) + "\")";

        return {};
    }

    UserKits::Reading refused (const juce::String& problem)
    {
        return { std::nullopt, problem };
    }
}

juce::String UserKits::toText (const Kit& kit)
{
    juce::String text;
    text << header << " " << formatVersion << "\n"
         << "name: " << kit.name << "\n"
         << "style: " << kit.style << "\n";

    for (size_t t = 0; t < kit.instruments.size(); ++t)
        text << trackKey (t) << ": " << kit.instruments[t] << "\n";

    return text;
}

UserKits::Reading UserKits::fromText (const juce::String& text)
{
    const auto lines = juce::StringArray::fromLines (text);
    const auto first = lines.isEmpty() ? juce::String() : lines[0].trim();

    if (! first.startsWith (juce::String (header) + " "))
        return refused ("not a kit file");

    const auto version = SavedStateChecks::parseInteger (first.substring ((int) std::strlen (header) + 1));

    if (! version.has_value() || *version < 1)
        return refused ("not a kit file");

    if (*version > formatVersion)
        return refused ("written by a later version of the program (kit format " + juce::String (*version) + ")");

    juce::StringPairArray values;

    for (int i = 1; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        if (! line.containsChar (':'))
            return refused ("line " + juce::String (i + 1) + " is not \"key: value\"");

        const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        const bool known = key == "name" || key == "style"
                        || (key.startsWith ("track") && key.length() == 6 && key.getLastCharacter() >= '1'
                            && key.getLastCharacter() <= '0' + Catalogue::numTracks);

        if (! known)
            return refused ("line " + juce::String (i + 1) + " has an unknown key (\"" + key.substring (0, 20) + "\")");

        if (values.containsKey (key))
            return refused (key + " is given twice");

        values.set (key, value);
    }

    for (juce::String key : { "name", "style" })
        if (! values.containsKey (key))
            return refused ("it has no " + key);

    Kit kit;
    kit.name = values["name"];
    kit.style = values["style"].isEmpty() ? juce::String ("Misc") : values["style"];

    for (size_t t = 0; t < kit.instruments.size(); ++t)
    {
        if (! values.containsKey (trackKey (t)))
            return refused ("it has no " + trackKey (t));

        kit.instruments[t] = values[trackKey (t)];
    }

    if (const auto problem = problemOf (kit); problem.isNotEmpty())
        return refused (problem);

    return { kit, {} };
}

UserKits::Reading UserKits::readFile (const juce::File& file)
{
    // Checked before reading, and again on what was read: the file may grow
    // in between.
    if (! file.existsAsFile())
        return refused ("the file is missing");

    if (file.getSize() > maxFileBytes)
        return refused ("too large for a kit file");

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return refused ("the file cannot be read");

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, maxFileBytes + 1);

    if (bytes.getSize() > (size_t) maxFileBytes)
        return refused ("too large for a kit file");

    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    // Some editors start a UTF-8 text with a byte order mark.
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }

    if (size == 0 || ! SavedStateChecks::isStrictUtf8WithoutZeros (reinterpret_cast<const juce::uint8*> (data), size))
        return refused ("not a kit file");

    return fromText (juce::String::fromUTF8 (data, (int) size));
}

juce::File UserKits::fileFor (const juce::String& name, const juce::File& folder)
{
    // A name the file system would not take whole still gets a file of its
    // own; one it leaves nothing of (or only dots) gets a plain name.
    auto legal = juce::File::createLegalFileName (name.trim()).trim();

    if (legal.isEmpty() || legal.containsOnly ("."))
        legal = "Kit";

    return folder.getChildFile (legal + extension);
}

juce::Result UserKits::writeFile (const Kit& kit, const juce::File& folder)
{
    if (const auto problem = problemOf (kit); problem.isNotEmpty())
        return juce::Result::fail ("The kit was not saved: " + problem + ".");

    if (const auto made = folder.createDirectory(); made.failed())
        return juce::Result::fail ("The folder for your kits cannot be made (" + folder.getFullPathName() + "): "
                                   + made.getErrorMessage());

    const auto file = fileFor (kit.name, folder);

    if (! file.replaceWithText (toText (kit), false, false, "\n"))
        return juce::Result::fail ("The kit could not be written to " + file.getFullPathName() + ".");

    return juce::Result::ok();
}

UserKits::Listing UserKits::readFolder (const juce::File& folder)
{
    Listing listing;

    if (! folder.isDirectory())
        return listing;

    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension);
    files.sort();

    for (const auto& file : files)
    {
        if ((int) listing.kits.size() == Catalogue::maxUserKits)
        {
            listing.problems.add ("Only the first " + juce::String (Catalogue::maxUserKits) + " kits are listed");
            break;
        }

        auto reading = readFile (file);

        if (reading.kit.has_value())
            listing.kits.push_back (std::move (*reading.kit));
        else
            listing.problems.add (file.getFileName() + ": " + reading.problem);
    }

    return listing;
}
