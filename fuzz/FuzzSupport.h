// What both fuzz targets count as a finding besides the sanitizers' reports:
// a broken promise (require) and a JUCE assertion.

#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz
{
    /** The target's name, printed before every finding; each target defines it. */
    extern const char* const targetName;

    inline void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "%s: %s\n", targetName, what);
            std::abort();
        }
    }

    /** Turns JUCE's assertions (logged through the current Logger when
        JUCE_LOG_ASSERTIONS is on, as in the fuzz build) into crashes. */
    struct AssertionsAbort : juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            if (message.startsWith ("JUCE Assertion failure"))
                std::abort();
        }
    };
}
