#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AudioTestSupport.h"

using namespace AudioTestSupport;

namespace
{
    struct AnyNoteSound : public juce::SynthesiserSound
    {
        bool appliesToNote (int) override     { return true; }
        bool appliesToChannel (int) override  { return true; }
    };

    /** Sounds until stopped without tail-off; a released voice rings on, so
        that every voice is soon busy and each new note has to steal one. */
    struct RingingVoice : public juce::SynthesiserVoice
    {
        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int, float, juce::SynthesiserSound*, int) override {}
        void stopNote (float, bool allowTailOff) override { if (! allowTailOff) clearCurrentNote(); }
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    };
}

TEST (TrackSynthesiser, StealsTheVoiceJuceWould)
{
    // Two voices, as every track has, and three, where the oldest unprotected
    // voice is also in play.
    for (const auto numVoices : { 2, 3 })
    {
        juce::Synthesiser juceOwn;
        TrackSynthesiser ours;

        for (auto* synth : { static_cast<juce::Synthesiser*> (&juceOwn), static_cast<juce::Synthesiser*> (&ours) })
        {
            synth->setCurrentPlaybackSampleRate (44100.0);
            synth->addSound (new AnyNoteSound());

            for (int i = 0; i < numVoices; ++i)
                synth->addVoice (new RingingVoice());
        }

        juce::Random random (7);

        for (int step = 0; step < 2000; ++step)
        {
            const auto note = 36 + random.nextInt (8);
            const auto message = random.nextInt (3) == 0 ? juce::MidiMessage::noteOff (1, note)
                                                         : juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            juce::AudioBuffer<float> audio (2, 1);

            juceOwn.renderNextBlock (audio, midi, 0, 1);
            ours.renderNextBlock (audio, midi, 0, 1);

            for (int v = 0; v < numVoices; ++v)
            {
                ASSERT_EQ (ours.getVoice (v)->getCurrentlyPlayingNote(), juceOwn.getVoice (v)->getCurrentlyPlayingNote())
                    << numVoices << " voices: voice " << v << " after step " << step << ": " << message.getDescription();
                ASSERT_EQ (ours.getVoice (v)->isKeyDown(), juceOwn.getVoice (v)->isKeyDown())
                    << numVoices << " voices: voice " << v << " after step " << step;
            }
        }
    }
}

namespace
{
    /** Counts the releases it is asked for; rings on after them. */
    struct CountingVoice : public RingingVoice
    {
        void stopNote (float velocity, bool allowTailOff) override
        {
            ++stops;
            RingingVoice::stopNote (velocity, allowTailOff);
        }

        int stops = 0;
    };
}

TEST (TrackSynthesiser, AllNotesOffOnOneChannelLeavesTheOtherChannelsPedalsDown)
{
    // A keyboard on channel 1 holds its sustain pedal; another controller
    // sends all-notes-off (or all-sound-off) on channel 2. JUCE's synthesiser
    // forgets every channel's pedal there while the voices on channel 1 keep
    // theirs: the next note on channel 1 was released at its note-off though
    // the pedal was still down (and a debug build asserted at that note-off).
    for (const auto controller : { 123, 120 })
    {
        TrackSynthesiser synth;
        synth.setCurrentPlaybackSampleRate (44100.0);
        synth.addSound (new AnyNoteSound());
        auto* first = new CountingVoice();
        auto* second = new CountingVoice();
        synth.addVoice (first);
        synth.addVoice (second);

        const auto send = [&synth] (const juce::MidiMessage& message)
        {
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            juce::AudioBuffer<float> audio (2, 1);
            synth.renderNextBlock (audio, midi, 0, 1);
        };

        send (juce::MidiMessage::controllerEvent (1, 64, 127));
        send (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
        send (juce::MidiMessage::controllerEvent (2, controller, 0));
        send (juce::MidiMessage::noteOff (1, 40));
        send (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100));
        send (juce::MidiMessage::noteOff (1, 41));

        EXPECT_EQ (first->stops + second->stops, 0) << "controller " << controller << ": the pedal sustains both notes";
        EXPECT_TRUE (second->isSustainPedalDown()) << "controller " << controller;

        send (juce::MidiMessage::controllerEvent (1, 64, 0));
        EXPECT_EQ (first->stops, 1) << "controller " << controller << ": the pedal's release lets both go";
        EXPECT_EQ (second->stops, 1) << "controller " << controller;
    }
}

//==============================================================================
// The track voice against JUCE's sampler voice
//==============================================================================
namespace
{
    struct VoiceCase
    {
        const char* name;
        int sourceChannels;
        double deviceRate;
        std::vector<int> notes;    // played; the sound's root note is 60
        double attackSeconds;
        int blockSize;
        int outputChannels;
    };

    void PrintTo (const VoiceCase& c, std::ostream* os) { *os << c.name; }

    /** A short recording (so voices run out and get stolen often) as a
        32-bit float WAV, every frame different on each channel. */
    juce::MemoryBlock makeRecording (int channels)
    {
        constexpr int frames = 3000;
        juce::AudioBuffer<float> audio (channels, frames);
        juce::Random random (11);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                audio.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (1.0f - (float) i / frames));

        juce::MemoryBlock block;
        juce::WavAudioFormat wav;

        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0, (unsigned int) channels, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
        }

        return block;
    }
}

class TrackVoiceAgainstJuce : public ::testing::TestWithParam<VoiceCase> {};

TEST_P (TrackVoiceAgainstJuce, RendersTheSameSamplesAndFreesTheSameVoices)
{
    const auto& c = GetParam();
    const auto recording = makeRecording (c.sourceChannels);
    juce::WavAudioFormat wav;

    juce::BigInteger notes;
    notes.setRange (0, 128, true);

    TrackSynthesiser juceOwn, ours;

    for (auto* synth : { &juceOwn, &ours })
    {
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (recording, false), true));
        ASSERT_NE (reader, nullptr);

        if (synth == &juceOwn)
            synth->addSound (new juce::SamplerSound ("s", *reader, notes, 60, c.attackSeconds, 0.01, 7.0));
        else
            synth->addSound (new TrackSound ("s", *reader, notes, 60, c.attackSeconds, 0.01, 7.0));

        for (int v = 0; v < 2; ++v)
        {
            if (synth == &juceOwn)
                synth->addVoice (new juce::SamplerVoice());
            else
                synth->addVoice (new TrackVoice());
        }

        synth->setCurrentPlaybackSampleRate (c.deviceRate);
    }

    // Strikes at random offsets, now and then released (the release fades
    // out well before the recording ends) or all cut at once.
    juce::Random random (3);
    juce::AudioBuffer<float> expected (c.outputChannels, c.blockSize), actual (c.outputChannels, c.blockSize);

    for (int block = 0; block < 600; ++block)
    {
        juce::MidiBuffer midi;
        const auto roll = random.nextInt (10);
        const auto note = c.notes[(size_t) random.nextInt ((int) c.notes.size())];
        const auto offset = random.nextInt (c.blockSize);

        if (roll < 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), offset);
        else if (roll < 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), offset);
        else if (roll == 5 && random.nextInt (8) == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), offset);

        // Something already in the buffer, as the other tracks leave there.
        for (auto* buffer : { &expected, &actual })
            for (int ch = 0; ch < c.outputChannels; ++ch)
                juce::FloatVectorOperations::fill (buffer->getWritePointer (ch), 0.25f, c.blockSize);

        juceOwn.renderNextBlock (expected, midi, 0, c.blockSize);
        ours.renderNextBlock (actual, midi, 0, c.blockSize);

        for (int ch = 0; ch < c.outputChannels; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                    << "block " << block << ", channel " << ch << ", sample " << i;

        for (int v = 0; v < 2; ++v)
            ASSERT_EQ (ours.getVoice (v)->getCurrentlyPlayingNote(), juceOwn.getVoice (v)->getCurrentlyPlayingNote())
                << "block " << block << ", voice " << v;
    }
}

INSTANTIATE_TEST_SUITE_P (TrackVoice, TrackVoiceAgainstJuce, ::testing::Values (
    VoiceCase { "RecordedPitchStereo", 2, 44100.0, { 60 }, 0.0, 512, 2 },
    VoiceCase { "RecordedPitchMonoSource", 1, 44100.0, { 60 }, 0.0, 512, 2 },
    VoiceCase { "OddBlocks", 2, 44100.0, { 60 }, 0.0, 97, 2 },
    VoiceCase { "OtherNotes", 2, 44100.0, { 55, 60, 62, 67 }, 0.0, 512, 2 },
    VoiceCase { "DeviceAt48k", 2, 48000.0, { 60 }, 0.0, 512, 2 },
    VoiceCase { "WithAttack", 2, 44100.0, { 60 }, 0.005, 512, 2 },
    VoiceCase { "MonoOutput", 2, 44100.0, { 60, 62 }, 0.0, 256, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    // The lock juce::Synthesiser renders under, reached through a pointer to
    // its protected member.
    struct SynthesiserLock : TrackSynthesiser
    {
        static constexpr auto member = &SynthesiserLock::lock;
    };
}

TEST (TrackSynthesiser, ASoundIsReplacedWithoutWaitingForTheAudioThread)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    auto& renderLock = engine.synths[0].*SynthesiserLock::member;

    // The audio thread in the middle of rendering track 1, for up to 5 s.
    std::atomic<bool> holding { false }, letGo { false };
    std::thread audioThread ([&]
    {
        const juce::ScopedLock sl (renderLock);
        holding = true;

        for (int i = 0; i < 500 && ! letGo; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    });

    while (! holding)
        std::this_thread::yield();

    const auto start = std::chrono::steady_clock::now();
    engine.noteSetting[0] = 50;
    engine.updateReader1();
    const auto waited = std::chrono::steady_clock::now() - start;

    letGo = true;
    audioThread.join();

    EXPECT_LT (waited, std::chrono::seconds (1));
    EXPECT_EQ (engine.synths[0].getSound (0).get(), engine.sounds[0].get());

    // The next block plays the new sound, on the new note.
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
    engine.processBlock (audio, midi);

    EXPECT_GT (audio.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (engine.synths[0].getVoice (0)->isPlayingChannel (1));
    EXPECT_EQ (engine.synths[0].getVoice (0)->getCurrentlyPlayingSound().get(), engine.sounds[0].get());
}

namespace
{
    /** A reader of a one-sample recording whose value names it. */
    std::unique_ptr<juce::AudioFormatReader> namedRecording (juce::MemoryBlock& storage, float value, double rate = 44100.0)
    {
        storage = makeWav ({ value, 0.0f, 0.0f, 0.0f }, rate);
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (
            new juce::MemoryInputStream (storage, false), true));
    }

    /** A track of two voices playing a sound with the given takes per
        dynamic (the hard stroke's first take is the sound's own recording). */
    struct LayeredTrack
    {
        explicit LayeredTrack (const std::array<std::vector<float>, Catalogue::numDynamics>& takes)
        {
            juce::BigInteger notes;
            notes.setBit (60);
            juce::MemoryBlock storage;
            auto own = namedRecording (storage, takes[Catalogue::hard].front());
            auto sound = std::make_unique<TrackSound> ("layered", *own, notes, 60, 0.0, 0.1, 1.0);

            for (int d = 0; d < Catalogue::numDynamics; ++d)
                for (size_t t = (d == Catalogue::hard ? 1 : 0); t < takes[(size_t) d].size(); ++t)
                    sound->addTake (d, *namedRecording (storage, takes[(size_t) d][t]));

            // Another rate would play at another pitch: never a take.
            sound->addTake (Catalogue::soft, *namedRecording (storage, 0.9f, 48000.0));

            layered = sound.get();
            synth.setCurrentPlaybackSampleRate (44100.0);
            synth.addVoice (new TrackVoice());
            synth.addVoice (new TrackVoice());
            synth.setTrackSound (juce::SynthesiserSound::Ptr (sound.release()));
        }

        /** Strikes once and returns the recording heard, by its value. */
        float strike (float velocity)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, velocity), 0);
            juce::AudioBuffer<float> audio (2, 8);
            audio.clear();
            synth.renderTrack (audio, midi, 0, audio.getNumSamples());
            return audio.getSample (0, 0) / juce::MidiMessage::floatValueToMidiByte (velocity) * 127.0f;
        }

        TrackSynthesiser synth;
        const TrackSound* layered = nullptr;
    };
}

TEST (TrackSound, TheVelocityPicksTheDynamicAndRepeatedStrokesTakeTurns)
{
    struct Case
    {
        const char* what;
        std::array<std::vector<float>, Catalogue::numDynamics> takes;   // soft, medium, hard
        std::vector<float> velocities;
        std::vector<float> heard;
    };

    const Case cases[] = {
        { "three dynamics",
          { { { 0.5f }, { 0.3f, 0.4f }, { 0.1f, 0.2f } } },
          { 1.0f, 1.0f, 1.0f, 0.6f, 0.6f, 0.2f, 0.2f, 0.79f, 0.8f },
          { 0.1f, 0.2f, 0.1f, 0.3f, 0.4f, 0.5f, 0.5f, 0.3f, 0.2f } },
        { "no medium: the louder neighbour",
          { { { 0.5f }, {}, { 0.1f } } },
          { 0.6f, 0.39f, 1.0f },
          { 0.1f, 0.5f, 0.1f } },
        { "hard only",
          { { {}, {}, { 0.1f } } },
          { 0.1f, 0.5f, 1.0f },
          { 0.1f, 0.1f, 0.1f } },
    };

    for (auto& c : cases)
    {
        LayeredTrack track (c.takes);
        EXPECT_EQ (track.layered->getNumTakes (Catalogue::soft), (int) c.takes[Catalogue::soft].size()) << c.what;

        for (size_t i = 0; i < c.velocities.size(); ++i)
            EXPECT_NEAR (track.strike (c.velocities[i]), c.heard[i], 2.0e-3f) << c.what << ", stroke " << i;
    }
}
