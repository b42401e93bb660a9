// libFuzzer target: any byte sequence handed to setStateInformation, as a
// state file the user picks could be.
//
// Besides the sanitizers' findings, an input counts as a crash when
// - JUCE asserts anywhere on the way,
// - the engine's own save afterwards is not a blob it accepts,
// - the tempo ratio is not a positive finite number,
// - a block with every track's key down renders a non-finite sample, or
// - restoring that save and saving again does not give the same bytes.

#include "engine/MultiOutSynth.h"
#include "state/SavedStateChecks.h"
#include "FuzzSupport.h"

#include <cstdint>

const char* const fuzz::targetName = "state fuzzer";

namespace
{
    constexpr int blockSize = 256;

    using fuzz::require;
    using fuzz::AssertionsAbort;

    /** One engine for the whole run: building one per input would spend the
        run decoding the loop set. Every input starts from the same state (the
        kit, whose reload is cheap), so that a crash reproduces from its input
        alone. */
    struct Harness
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        AssertionsAbort logger;
        std::unique_ptr<MultiOutSynth> engine;
        juce::MemoryBlock startingState;
        bool changedByLastInput = false;

        Harness()
        {
            juce::Logger::setCurrentLogger (&logger);
            engine = std::make_unique<MultiOutSynth>();
            engine->prepareToPlay (44100.0, blockSize);
            engine->getDkits();
            engine->getStateInformation (startingState);
        }

        ~Harness()
        {
            engine.reset();
            juce::Logger::setCurrentLogger (nullptr);
        }
    };

    Harness& harness()
    {
        static Harness h;
        return h;
    }

    void restore (MultiOutSynth& engine, const void* data, size_t size)
    {
        engine.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    }

    void renderWithEveryKeyDown (MultiOutSynth& engine)
    {
        for (auto note : engine.noteSetting)
            engine.keyboardState.noteOn (1, note, 1.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        engine.processBlock (buffer, midi);
        engine.keyboardState.allNotesOff (1);
        engine.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                require (std::isfinite (buffer.getSample (ch, i)), "non-finite audio");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& h = harness();
    auto& engine = *h.engine;

    // Only an input that was restored moved the engine away from the
    // starting state; the reloads this takes are most of the run's time.
    if (h.changedByLastInput)
        restore (engine, h.startingState.getData(), h.startingState.getSize());

    restore (engine, data, size);

    juce::MemoryBlock saved;
    engine.getStateInformation (saved);
    require (SavedStateChecks::isReadableBlob (saved.getData(), (int) saved.getSize()), "own save refused");

    const auto ratio = engine.stretchRatio.load();
    require (std::isfinite (ratio) && ratio > 0.0, "unusable tempo ratio");

    renderWithEveryKeyDown (engine);

    h.changedByLastInput = saved != h.startingState;

    // The starting state is known to come back whole; any other must too.
    if (h.changedByLastInput)
    {
        restore (engine, saved.getData(), saved.getSize());
        juce::MemoryBlock savedAgain;
        engine.getStateInformation (savedAgain);
        require (savedAgain == saved, "save, restore, save changed the state");
    }

    return 0;
}
