#pragma once

#include <juce_core/juce_core.h>

/** Where the user's own grooves and kits live: the platform's folder for an
    application's data, which users back up and which survives upgrades.

        Linux and BSD: $XDG_DATA_HOME/ritmolux, or ~/.local/share/ritmolux
        Windows:       %APPDATA%\Ritmolux
        macOS:         ~/Library/Application Support/Ritmolux

    Nothing is created here: the folders are made when something is first
    saved into them, so that merely starting the program leaves no trace. */
namespace UserFolders
{
    inline juce::File& dataFolderOverride()
    {
        static juce::File folder;
        return folder;
    }

    inline juce::File dataFolder()
    {
        if (dataFolderOverride() != juce::File())
            return dataFolderOverride();

       #if JUCE_LINUX || JUCE_BSD
        // Only an absolute path counts, as the XDG rules say.
        const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

        if (juce::File::isAbsolutePath (xdg))
            return juce::File (xdg).getChildFile ("ritmolux");

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/ritmolux");
       #elif JUCE_MAC
        // JUCE's application data folder is ~/Library itself there.
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support/Ritmolux");
       #else
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ritmolux");
       #endif
    }

    inline juce::File grooveFolder()  { return dataFolder().getChildFile ("grooves"); }
    inline juce::File kitFolder()     { return dataFolder().getChildFile ("kits"); }

    /** Points the data folder somewhere else while it lives (tests, and a
        program that wants a portable folder). */
    class ScopedDataFolder
    {
    public:
        explicit ScopedDataFolder (const juce::File& folder) : previous (dataFolderOverride())
        {
            dataFolderOverride() = folder;
        }

        ~ScopedDataFolder() { dataFolderOverride() = previous; }

        ScopedDataFolder (const ScopedDataFolder&) = delete;
        ScopedDataFolder& operator= (const ScopedDataFolder&) = delete;

    private:
        juce::File previous;
    };
}
