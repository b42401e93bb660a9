// ritmolux_vst3_check: loads the VST3 plug-in the way a host does, through
// JUCE's own VST3 hosting code (Debian has no scriptable VST3 host), and
// checks what a host relies on:
//
//   ritmolux_vst3_check BUNDLE.vst3 REFERENCE.wav
//
// - the bundle holds exactly one plug-in, an instrument by Quendrel with no
//   inputs and a stereo output;
// - an instance, with track 1's volume set to 0.4 through its parameter,
//   plays the loop set's track 1 for a MIDI note 36 at sample 100, sample-
//   accurately and sample for sample as REFERENCE.wav (ritmolux-render
//   --hit 1 --volume 1=0.4 --bits 24: at 16 bits the rounding would move
//   where the sound first crosses the threshold);
// - its state, given to a second instance, brings the volume back, the
//   second instance plays the same, and saves the same state again.
//
// Exit status 0 when every check passes.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int noteAt = 100;
    constexpr int renderedSamples = 44100;

    int failures = 0;

    void check (bool ok, const juce::String& what)
    {
        std::printf ("  %s %s\n", ok ? "ok    " : "FAILED", what.toRawUTF8());

        if (! ok)
            ++failures;
    }

    /** A host transport rolling at a fixed tempo; the caller moves it on. */
    struct RollingTransport : public juce::AudioPlayHead
    {
        juce::int64 time = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (140.0);
            info.setIsPlaying (true);
            info.setTimeInSamples (time);
            info.setTimeInSeconds ((double) time / sampleRate);
            return info;
        }
    };

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (64) == name)
                return p;

        return nullptr;
    }

    /** Plays note 36 at sample noteAt of the first block; returns channel 0. */
    std::vector<float> playNote (juce::AudioPluginInstance& instance, RollingTransport& transport)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), blockSize);

        for (int done = 0; done < renderedSamples; done += blockSize)
        {
            juce::MidiBuffer midi;

            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), noteAt);

            buffer.clear();
            instance.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            transport.time += blockSize;
        }

        return out;
    }

    int firstSound (const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) > 1.0e-4f)
                return (int) i;

        return -1;
    }

    /** Loudness of a against b over the 0.3 s from each one's first sound. */
    double levelRatio (const std::vector<float>& a, const std::vector<float>& b)
    {
        const auto startA = firstSound (a), startB = firstSound (b);
        double sumA = 0.0, sumB = 0.0;

        for (int i = 0; startA >= 0 && startB >= 0 && i < (int) (0.3 * sampleRate); ++i)
        {
            const auto ia = (size_t) (startA + i), ib = (size_t) (startB + i);

            if (ia < a.size() && ib < b.size())
            {
                sumA += (double) a[ia] * a[ia];
                sumB += (double) b[ib] * b[ib];
            }
        }

        return sumB > 0.0 ? std::sqrt (sumA / sumB) : 0.0;
    }

    /** Largest difference over the 0.3 s from each one's first sound. */
    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        const auto startA = firstSound (a), startB = firstSound (b);

        if (startA < 0 || startB < 0)
            return 1.0f;

        float worst = 0.0f;

        for (int i = 0; i < (int) (0.3 * sampleRate); ++i)
        {
            const auto ia = (size_t) (startA + i), ib = (size_t) (startB + i);

            if (ia >= a.size() || ib >= b.size())
                return 1.0f;

            worst = juce::jmax (worst, std::abs (a[ia] - b[ib]));
        }

        return worst;
    }

    std::vector<float> readReference (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format,
                                                            const juce::PluginDescription& description,
                                                            juce::AudioPlayHead& transport)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        check (instance != nullptr, "instantiated" + (error.isEmpty() ? juce::String() : ": " + error));

        if (instance != nullptr)
        {
            instance->setPlayHead (&transport);
            instance->prepareToPlay (sampleRate, blockSize);
        }

        return instance;
    }

    int run (const juce::File& bundle, const juce::File& referenceFile)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());

        std::printf ("%s\n", bundle.getFullPathName().toRawUTF8());
        check (found.size() == 1, "the bundle holds one plug-in (" + juce::String (found.size()) + ")");

        if (found.isEmpty())
            return 1;

        const auto& d = *found[0];
        std::printf ("  %s by %s, version %s, %s, %d in / %d out\n", d.name.toRawUTF8(), d.manufacturerName.toRawUTF8(),
                     d.version.toRawUTF8(), d.category.toRawUTF8(), d.numInputChannels, d.numOutputChannels);
        check (d.name == "Ritmolux" && d.manufacturerName == "Quendrel", "named Ritmolux, by Quendrel");
        check (d.isInstrument, "an instrument");
        check (d.numInputChannels == 0 && d.numOutputChannels == 2, "no inputs, a stereo output");

        const auto reference = readReference (referenceFile);
        check (! reference.empty(), "reference " + referenceFile.getFileName() + " read");

        RollingTransport transport;
        auto first = instantiate (format, d, transport);

        if (first == nullptr)
            return 1;

        check (first->getTotalNumInputChannels() == 0 && first->getTotalNumOutputChannels() == 2,
               "the instance has no inputs and two outputs");

        auto* volume = findParameter (*first, "vol 1");
        check (volume != nullptr, "parameter \"vol 1\" found among " + juce::String (first->getParameters().size()));

        if (volume == nullptr)
            return 1;

        volume->setValueNotifyingHost (0.4f);

        const auto played = playNote (*first, transport);
        const auto start = firstSound (played);
        check (start == noteAt + firstSound (reference),
               "the note sounds from sample " + juce::String (start) + " (sent at " + juce::String (noteAt)
                   + ", the recording's first " + juce::String (firstSound (reference)) + " samples are near silence)");
        const auto difference = largestDifference (played, reference);
        check (difference < 1.0e-4f, "it plays the reference sample for sample (largest difference "
                                         + juce::String (difference, 6) + ", level x"
                                         + juce::String (levelRatio (played, reference), 3) + ")");

        juce::MemoryBlock state;
        first->getStateInformation (state);
        check (state.getSize() > 0, "state saved (" + juce::String ((int) state.getSize()) + " bytes)");

        auto second = instantiate (format, d, transport);

        if (second == nullptr)
            return 1;

        auto* restoredVolume = findParameter (*second, "vol 1");
        check (restoredVolume != nullptr && std::abs (restoredVolume->getValue() - 0.8f) < 1.0e-3f,
               "a new instance starts at volume 0.8");
        second->setStateInformation (state.getData(), (int) state.getSize());
        check (restoredVolume != nullptr && std::abs (restoredVolume->getValue() - 0.4f) < 1.0e-3f,
               "the state brings volume 0.4 back");
        const auto replayed = playNote (*second, transport);
        check (largestDifference (replayed, played) < 1.0e-6f, "the restored instance plays the same");

        juce::MemoryBlock stateAgain;
        second->getStateInformation (stateAgain);
        check (stateAgain == state, "and saves the same state");

        first->releaseResources();
        second->releaseResources();
        return failures == 0 ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: ritmolux_vst3_check BUNDLE.vst3 REFERENCE.wav\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]),
                             juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    std::printf (result == 0 ? "passed\n" : "FAILED\n");
    return result;
}
