#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// JUCE needs its message manager and platform support set up before any
// component, processor or image exists. No window is ever put on screen here.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();

    return result;
}
