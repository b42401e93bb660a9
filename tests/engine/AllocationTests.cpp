// Proves that the audio callback neither allocates nor frees heap memory once
// it has warmed up, in every playing mode and after tempo steps.
//
// This binary replaces the global operator new and delete, and on glibc also
// malloc and friends (JUCE's containers allocate through malloc, not new).
// Only calls made on a thread that has switched counting on are counted, so
// JUCE's own threads do not disturb the figures.

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

#include <cstdlib>
#include <functional>
#include <new>

namespace
{
    thread_local bool countingOnThisThread = false;
    long allocationsCounted = 0;
    long releasesCounted = 0;

    void noteAllocation() noexcept
    {
        if (countingOnThisThread)
            ++allocationsCounted;
    }

    void noteRelease (void* p) noexcept
    {
        if (countingOnThisThread && p != nullptr)
            ++releasesCounted;
    }
}

#if defined (__GLIBC__)
 #define RITMOLUX_COUNTS_MALLOC 1

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)                  { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)    { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size)        { noteAllocation(); return __libc_realloc (p, size); }
    void* memalign (size_t align, size_t size)  { noteAllocation(); return __libc_memalign (align, size); }
    void* aligned_alloc (size_t align, size_t size) { noteAllocation(); return __libc_memalign (align, size); }
    void free (void* p)                         { noteRelease (p); __libc_free (p); }

    int posix_memalign (void** result, size_t align, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (align, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}
#else
 #define RITMOLUX_COUNTS_MALLOC 0
#endif

namespace
{
    // With malloc counted, new is counted when it calls malloc.
    void* allocateForNew (std::size_t size)
    {
        if (! RITMOLUX_COUNTS_MALLOC)
            noteAllocation();

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void releaseForDelete (void* p) noexcept
    {
        if (! RITMOLUX_COUNTS_MALLOC)
            noteRelease (p);

        std::free (p);
    }

    // Over-aligned blocks: the address malloc returned sits just before the
    // aligned block.
    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        const auto align = juce::jmax ((std::size_t) alignment, sizeof (void*));
        auto* raw = static_cast<char*> (allocateForNew (size + align + sizeof (void*)));
        auto address = reinterpret_cast<std::uintptr_t> (raw + sizeof (void*));
        address = (address + align - 1) & ~(std::uintptr_t) (align - 1);
        reinterpret_cast<void**> (address)[-1] = raw;
        return reinterpret_cast<void*> (address);
    }

    void releaseAligned (void* p) noexcept
    {
        if (p != nullptr)
            releaseForDelete (static_cast<void**> (p)[-1]);
    }
}

void* operator new (std::size_t size)                                   { return allocateForNew (size); }
void* operator new[] (std::size_t size)                                 { return allocateForNew (size); }
void* operator new (std::size_t size, std::align_val_t a)               { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)             { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocateForNew (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocateForNew (size); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept                                 { releaseForDelete (p); }
void operator delete[] (void* p) noexcept                               { releaseForDelete (p); }
void operator delete (void* p, std::size_t) noexcept                    { releaseForDelete (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { releaseForDelete (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept          { releaseForDelete (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept        { releaseForDelete (p); }
void operator delete (void* p, std::align_val_t) noexcept               { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept             { releaseAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept  { releaseAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }

namespace
{
    struct HeapUse
    {
        long allocations = 0, releases = 0;
    };

    HeapUse heapUseOf (const std::function<void()>& work)
    {
        allocationsCounted = releasesCounted = 0;
        countingOnThisThread = true;
        work();
        countingOnThisThread = false;
        return { allocationsCounted, releasesCounted };
    }

    juce::MidiMessage on (int note, int velocity = 100)  { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    juce::MidiMessage off (int note)                     { return juce::MidiMessage::noteOff (1, note); }

    const int notes[] = { 36, 38, 40, 41, 43, 45, 47, 48 };

    /** An engine playing block after block the way a host drives it: its own
        reserved MIDI buffer, events added between blocks. */
    struct Session
    {
        explicit Session (int preparedBlockSize = 512)
        {
            engine.prepareToPlay (44100.0, preparedBlockSize);
            hostMidi.ensureSize (8192);
        }

        /** Plays numBlocks blocks of blockSize; before each one, `between`
            may change settings and add events (not counted). Returns the heap
            use of the processBlock calls alone. */
        HeapUse play (int numBlocks, int blockSize, int channels,
                      const std::function<void (int block, juce::MidiBuffer&)>& between)
        {
            juce::AudioBuffer<float> audio (channels, blockSize);
            HeapUse total;

            for (int block = 0; block < numBlocks; ++block)
            {
                hostMidi.clear();
                between (block, hostMidi);

                const auto use = heapUseOf ([&] { engine.processBlock (audio, hostMidi); });
                total.allocations += use.allocations;
                total.releases += use.releases;
            }

            return total;
        }

        MultiOutSynth engine;
        juce::MidiBuffer hostMidi;
    };

    /** Every few blocks: presses and releases on all tracks, keyboard notes,
        and now and then a stop request. */
    void busyPlaying (MultiOutSynth& engine, int block, juce::MidiBuffer& midi)
    {
        // Struck at every strength, so that kits' strokes move between
        // their dynamics and takes.
        if (block % 7 == 0)
            for (int i = 0; i < 8; ++i)
                midi.addEvent (on (notes[i], 1 + (block * 5 + i * 41) % 127), (i * 37) % 500);

        if (block % 7 == 3)
            for (int i = 0; i < 8; ++i)
                midi.addEvent (off (notes[i]), (i * 53) % 500);

        if (block % 11 == 0)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 5);
            midi.addEvent (on (60), 9);
        }

        if (block % 13 == 0)
            engine.keyboardState.noteOn (1, notes[block % 8], 0.9f);

        if (block % 13 == 5)
            engine.keyboardState.noteOff (1, notes[block % 8], 0.0f);

        // The message thread shows the host's notes on the keyboard, which
        // makes room for the next block's.
        engine.keyboardBridge.applyHostNotes();

        if (block % 97 == 50)
            engine.stopPlaying (block % 2 == 0);
    }

    void effectsOn (MultiOutSynth& engine)
    {
        auto& p = engine.parameters;
        p.eff3 = p.eff4 = p.eff5 = p.eff6 = true;
        p.isHi = p.isNo = p.isRev = true;
        p.high = 200.0f;
        p.notch = 5000.0f;
    }

    enum class Mode { kit, layeredKit, plainLoop, loop, latch };

    void setMode (MultiOutSynth& engine, Mode mode)
    {
        // The samba kit whose drums are recorded at three strengths.
        if (mode == Mode::layeredKit)
            engine.applyKitMenuChoice (2);

        engine.kitNumber = mode == Mode::kit ? 1 : mode == Mode::layeredKit ? engine.kitNumber.load() : 2;
        engine.setTriggerModes (mode == Mode::loop || mode == Mode::latch, mode == Mode::latch);
        engine.quantise = (int) MultiOutSynth::Quantise::beat;

        // Short loops, so that retriggers come thick and fast.
        engine.loopLength = 3000;
    }

    constexpr int warmUpBlocks = 50;
    constexpr int countedBlocks = 3000;
}

TEST (Allocation, TheCounterSeesNewAndJuceContainers)
{
    const auto viaNew = heapUseOf ([] { delete new int (7); });
    EXPECT_EQ (viaNew.allocations, 1);
    EXPECT_EQ (viaNew.releases, 1);

   #if RITMOLUX_COUNTS_MALLOC
    const auto viaJuce = heapUseOf ([]
    {
        juce::MidiBuffer midi;
        midi.addEvent (on (36), 0);
    });
    EXPECT_GE (viaJuce.allocations, 1) << "JUCE's containers allocate through malloc";
    EXPECT_GE (viaJuce.releases, 1);
   #endif
}

TEST (Allocation, NoneInAnyModeOnceWarmedUp)
{
    struct Case
    {
        const char* name;
        Mode mode;
        bool effects;
        int blockSize, channels;
    };

    const Case cases[] = {
        { "kit",                           Mode::kit,       false, 512,  2 },
        { "kit of layered drums",          Mode::layeredKit, true, 512,  2 },
        { "plain loop",                    Mode::plainLoop, false, 512,  2 },
        { "LOOP",                          Mode::loop,      false, 512,  2 },
        { "LATCH",                         Mode::latch,     false, 512,  2 },
        { "LATCH with effects",            Mode::latch,     true,  512,  2 },
        { "LOOP, host blocks of 2048",     Mode::loop,      true,  2048, 2 },
        { "LATCH, short blocks",           Mode::latch,     true,  100,  2 },
        { "LATCH, mono output",            Mode::latch,     true,  512,  1 },
        { "kit, four output channels",     Mode::kit,       true,  512,  4 },
    };

    for (auto& c : cases)
    {
        Session session;
        setMode (session.engine, c.mode);

        if (c.effects)
            effectsOn (session.engine);

        const auto between = [&] (int block, juce::MidiBuffer& midi) { busyPlaying (session.engine, block, midi); };

        session.play (warmUpBlocks, c.blockSize, c.channels, between);
        const auto use = session.play (countedBlocks, c.blockSize, c.channels, between);

        EXPECT_EQ (use.allocations, 0) << c.name;
        EXPECT_EQ (use.releases, 0) << c.name;
    }
}

TEST (Allocation, NoneAfterTempoSteps)
{
    Session session;
    setMode (session.engine, Mode::latch);
    effectsOn (session.engine);

    // Latch all eight tracks, then step the tempo every 100 blocks: up, up,
    // down, back to the recorded tempo, sync-style jumps. The block right
    // after each step is counted too.
    const int stepsAt[] = { 1, 1, -1, -1, 5, -5, -3, 3, 20, -20 };
    bool corrected = false;

    const auto between = [&] (int block, juce::MidiBuffer& midi)
    {
        corrected = corrected || session.engine.pitchCorrector.getRatioInUse() != 1.0;

        if (block == 0)
            for (auto note : notes)
                midi.addEvent (on (note), 0);

        if (block % 100 == 99)
        {
            const auto steps = stepsAt[(block / 100) % (int) std::size (stepsAt)];

            for (int i = 0; i < std::abs (steps); ++i)
                steps > 0 ? session.engine.bpmUp() : session.engine.bpmDown();
        }

        busyPlaying (session.engine, block, midi);
    };

    session.play (warmUpBlocks, 512, 2, between);
    const auto use = session.play (countedBlocks, 512, 2, between);

    EXPECT_EQ (use.allocations, 0);
    EXPECT_EQ (use.releases, 0);
    EXPECT_TRUE (corrected) << "the shifter was in use";
}

TEST (Allocation, NoneWhileSyncFollowsAHostTempoMapInRealTime)
{
    // The audio thread follows each new host tempo itself, jumps and ramps
    // alike, with the shifter it has.
    struct TempoMap : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }

        double bpm = 140.0;
    };

    const AudioTestSupport::ScopedWrapperType inHost (juce::AudioProcessor::wrapperType_VST3);
    Session session;
    auto& engine = session.engine;
    setMode (engine, Mode::latch);

    TempoMap tempoMap;
    engine.setPlayHead (&tempoMap);
    engine.syncEnabled = true;
    engine.syncOn();

    const double tempos[] = { 120.0, 150.0, 103.0, 97.5 };

    const auto between = [&] (int block, juce::MidiBuffer& midi)
    {
        if (block == 0)
            for (auto note : notes)
                midi.addEvent (on (note), 0);

        // A jump of the host's tempo every 100 blocks, and a ramp up from
        // there at every block; the message thread gets its turn now and then.
        tempoMap.bpm = tempos[(block / 100) % (int) std::size (tempos)] + 0.05 * (block % 100);

        if (block % 100 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);

        busyPlaying (engine, block, midi);
    };

    session.play (warmUpBlocks, 512, 2, between);
    const auto use = session.play (countedBlocks, 512, 2, [&] (int block, juce::MidiBuffer& midi) { between (block + warmUpBlocks, midi); });

    EXPECT_EQ (use.allocations, 0);
    EXPECT_EQ (use.releases, 0);

    const auto lastBlock = warmUpBlocks + countedBlocks - 1;
    const auto lastTempo = tempos[(lastBlock / 100) % (int) std::size (tempos)] + 0.05 * (lastBlock % 100);
    EXPECT_EQ (engine.stretchRatio.load(), 103.0 / lastTempo) << "the host's tempo was followed";
    EXPECT_EQ (engine.pitchCorrector.getRatioInUse(), 103.0 / lastTempo);
    engine.setPlayHead (nullptr);
}

TEST (Allocation, NoneWhenSoundsAreReplacedWhileEveryTrackSounds)
{
    // Every track latched, so every voice is playing a sound when the entry
    // is stepped, a key is changed or a state is restored. The voices finish
    // the replaced sounds inside processBlock; the last reference must not be
    // theirs.
    Session session;
    setMode (session.engine, Mode::latch);
    session.engine.loopLength = 2000;

    juce::MemoryBlock savedState;
    session.engine.getStateInformation (savedState);

    auto& engine = session.engine;
    int changes = 0;

    const auto between = [&] (int block, juce::MidiBuffer& midi)
    {
        if (block == 0)
            for (auto& note : engine.currentNote)
                midi.addEvent (on (note.load()), 0);

        if (block < warmUpBlocks || block % 10 != 5)
            return;

        switch ((block / 10) % 5)
        {
            case 0: engine.kitsDown(); engine.kitsUp(); break;
            case 1: engine.getDloops(); break;
            case 4:
            {
                // A written loop set rendered again at another feel amount,
                // as the housekeeping timer does when the parameter moves.
                if (engine.loadedGroove == nullptr)
                    engine.applyLoopMenuChoice (25);

                auto* feel = engine.valueTreeState.getParameter ("feel");
                const auto percent = (float) (block % 3) * 50.0f;
                feel->setValueNotifyingHost (feel->convertTo0to1 (percent));
                engine.renderLoopSetAtFeel (percent);
                break;
            }
            case 2:
                engine.keyTrack = 1 + (block / 40) % 8;
                engine.pendingNote = 60 + (block / 40) % 8;
                engine.changenote();
                break;
            default: engine.setStateInformation (savedState.getData(), (int) savedState.getSize()); break;
        }

        // What kitsDown loaded is a kit; the audio must keep looping.
        engine.kitNumber = 2;
        engine.loopLength = 2000;
        ++changes;
    };

    session.play (warmUpBlocks, 512, 2, between);
    const auto use = session.play (400, 512, 2, [&] (int block, juce::MidiBuffer& midi) { between (block + warmUpBlocks, midi); });

    ASSERT_GT (changes, 30);
    EXPECT_EQ (use.allocations, 0);
    EXPECT_EQ (use.releases, 0);

    // Once the voices are done with them, the replaced sounds go on the
    // message thread.
    engine.stopPlaying (true);
    session.play (700, 512, 2, [] (int, juce::MidiBuffer&) {});   // longer than any sound
    ASSERT_GT (engine.retiredSounds.size(), 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (engine.retiredSounds.size(), 0);
}

TEST (Allocation, NoneForProgramChangesAndControllers)
{
    // Faders, mutes, solos, the master and the tempo moved by controllers,
    // program changes, controllers nobody assigned and a learnt one, while
    // every track plays; the message thread acts on them now and then
    // between blocks (not counted), loading entries among other things.
    Session session;
    auto& engine = session.engine;
    setMode (engine, Mode::latch);

    const auto between = [&] (int block, juce::MidiBuffer& midi)
    {
        if (block == 0)
            for (auto note : notes)
                midi.addEvent (on (note), 0);

        for (int k = 0; k < 4; ++k)
        {
            const int assigned[] = { 20 + block % 9, 102 + block % 16, 29, 1 + block % 119 };
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + k, assigned[k], (block * 37 + k) % 128), 3 + 60 * k);
        }

        if (block % 50 == 10)
            midi.addEvent (juce::MidiMessage::programChange (1 + block % 16, 24 + block % 36), 100);

        if (block % 50 == 20)
            engine.midiControl.learn (MidiControl::findTarget ("vol4"));

        if (block % 10 == 0)
            engine.applyMidiControl();

        // What a loaded kit would stop: the loops go on.
        engine.kitNumber = 2;
        engine.loopLength = 3000;
    };

    session.play (warmUpBlocks, 512, 2, between);
    const auto use = session.play (countedBlocks, 512, 2, [&] (int block, juce::MidiBuffer& midi) { between (block + warmUpBlocks, midi); });

    EXPECT_EQ (use.allocations, 0);
    EXPECT_EQ (use.releases, 0);
    EXPECT_NE (engine.midiControl.controllerOf (MidiControl::findTarget ("vol4")), 23) << "a controller was learnt";
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
