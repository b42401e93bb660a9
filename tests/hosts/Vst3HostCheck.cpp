// ritmolux_vst3_check: loads the VST3 or the LV2 plug-in the way a host
// does, through JUCE's own hosting code (Debian has no scriptable VST3 host,
// and JUCE's LV2 host reads parameters as a strict validator does), and
// checks what a host relies on, the way a strict plug-in validator does:
//
//   ritmolux_vst3_check BUNDLE.vst3|BUNDLE.lv2 REFERENCE.wav [--format vst3|lv2]
//                       [--seed N] [--no-editor]
//                       [--only SECTION[,SECTION...]]   (states, rates, random, order, midi, tempo, editor)
//
// 1. The bundle holds exactly one plug-in, an instrument by Quendrel with no
//    inputs and a stereo output.
// 2. An instance, with track 1's volume set to 0.4 through its parameter,
//    plays the loop set's track 1 for a MIDI note 36 at sample 100, sample-
//    accurately and sample for sample as REFERENCE.wav (ritmolux-render
//    --hit 1 --volume 1=0.4 --bits 24: at 16 bits the rounding would move
//    where the sound first crosses the threshold); its state, given to a
//    second instance, brings the volume back, plays the same and saves the
//    same state again.
// 3. States: every parameter set to a random value, saved, and restored into
//    a fresh instance before prepareToPlay and after it, into a used one
//    between two blocks, and in both directions between that state and the
//    defaults; the host reads every parameter back right after the restore,
//    with no block processed in between, and finds what was saved.
// 4. Every device rate from 8 kHz to 384 kHz, each with block sizes from 1 to
//    8192 samples (rateMatrixBlockSizes) at the recorded tempo and at a
//    stretched one (the pitch shifter at work), plus blocks of random size:
//    prepare, a held note, release. The output is finite and the note heard.
// 5. Random parameter changes from the host (seeded: the seed is printed and
//    --seed repeats a run) between blocks full of random notes, at three
//    rates: finite, bounded output, and the plug-in ends up holding the last
//    value the host sent for every parameter.
// 6. In an order the seed picks: host automation, blocks, a state saved,
//    every parameter randomised, that state restored; after each restore
//    every parameter read back reads as saved, at once and after blocks.
// 7. A MIDI controller the plug-in assigns (CC 20, track 1's fader), sent
//    through the controller parameters JUCE's wrapper offers hosts, moves
//    its parameter, and the host hears of it. LV2 (whose host passes MIDI on
//    as it is, and owns each parameter's control port): CC 20 as a MIDI
//    event; the host's control keeps its value while no editor is open,
//    takes the plug-in's when the editor opens, and follows while it is open.
// 7. The host's play head changes tempo while notes play: with SYNC off the
//    loop set keeps its recorded tempo; with SYNC on (restored from a state,
//    as a host reloading a session turns it on) the plug-in follows every
//    change, and says so to the host: the tempo ratio in the state it saves,
//    the latency of its pitch shifter, and a note that sounds within that
//    latency of where it was sent.
// 8. The plug-in's editor opened and closed again and again on the message
//    thread while another thread plays blocks and the message thread moves
//    parameters (needs an X display; --no-editor leaves this out).
//
// No exception may leave a call into the plug-in; each is caught here and
// counted as a failure. Exit status 0 when every check passes.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <limits>
#include <thread>

namespace
{
    constexpr double referenceRate = 44100.0;
    constexpr int referenceBlockSize = 512;
    constexpr int noteAt = 100;
    constexpr int renderedSamples = 44100;

    // Every rate a device or host may run us at, and the block sizes each is
    // played with: the smallest blocks, odd ones, the common powers of two,
    // a frame count of 10 ms at 48 kHz, and the largest a host asks for.
    constexpr double matrixRates[] = { 8000, 11025, 16000, 22050, 32000, 44100, 48000,
                                       88200, 96000, 176400, 192000, 352800, 384000 };
    constexpr int rateMatrixBlockSizes[] = { 1, 2, 17, 64, 256, 480, 1024, 4096, 8192 };

    // The loop's first strike, at any rate and tempo, is heard within this
    // time of the note (plus the latency the plug-in reports).
    constexpr double heardWithinSeconds = 0.25;
    constexpr float audiblePeak = 1.0e-3f;

    // 140 BPM against the loop set's recorded 103: a tempo that runs the pitch
    // shifter.
    constexpr double recordedBpm = 103.0;
    constexpr double stretchedRatio = recordedBpm / 140.0;

    constexpr auto lv2Uri = "urn:quendrel:ritmolux";

    int failures = 0;

    void check (bool ok, const juce::String& what)
    {
        std::printf ("  %s %s\n", ok ? "ok    " : "FAILED", what.toRawUTF8());
        std::fflush (stdout);

        if (! ok)
            ++failures;
    }

    /** Runs one call into the plug-in; an exception that leaves it is a
        failure (a host would abort). */
    template <typename Call>
    bool guarded (const juce::String& what, Call&& call)
    {
        try
        {
            call();
            return true;
        }
        catch (const std::exception& e)
        {
            check (false, what + " threw: " + e.what());
        }
        catch (...)
        {
            check (false, what + " threw an exception");
        }

        return false;
    }

    /** A host transport rolling at the tempo the caller sets (140 BPM unless
        a check changes it); the caller moves it on. */
    struct RollingTransport : public juce::AudioPlayHead
    {
        std::atomic<juce::int64> time { 0 };
        std::atomic<double> rate { referenceRate };
        std::atomic<double> bpm { 140.0 };

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm.load());
            info.setIsPlaying (true);
            info.setTimeInSamples (time.load());
            info.setTimeInSeconds ((double) time.load() / rate.load());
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

    //==============================================================================
    /** What a stretch of played blocks sounded like (channel 0 and 1). */
    struct Played
    {
        std::vector<float> left;
        bool finite = true;
        float peak = 0.0f;
        juce::int64 firstSound = -1;
        bool threw = false;
    };

    /** Called before each block with its index, its size and its MIDI. */
    using BeforeBlock = std::function<void (int, int, juce::MidiBuffer&)>;

    /** Plays `total` samples in blocks whose sizes nextBlockSize gives. */
    Played play (juce::AudioPluginInstance& instance, RollingTransport& transport, juce::int64 total,
                 int maxBlockSize, const std::function<int()>& nextBlockSize, const BeforeBlock& beforeBlock,
                 bool keepLeft = false, juce::int64 stopThisLongAfterSound = -1)
    {
        Played result;
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), maxBlockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int index = 0;

        for (juce::int64 done = 0; done < total; ++index)
        {
            const auto size = (int) juce::jmin ((juce::int64) nextBlockSize(), total - done);
            buffer.setSize (buffer.getNumChannels(), size, false, false, true);
            buffer.clear();
            midi.clear();

            if (beforeBlock)
                beforeBlock (index, size, midi);

            if (! guarded ("processBlock", [&] { instance.processBlock (buffer, midi); }))
            {
                result.threw = true;
                return result;
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* x = buffer.getReadPointer (ch);

                for (int i = 0; i < size; ++i)
                {
                    if (! std::isfinite (x[i]))
                        result.finite = false;
                    else if (std::abs (x[i]) > result.peak)
                        result.peak = std::abs (x[i]);

                    if (result.firstSound < 0 && std::abs (x[i]) > 1.0e-4f)
                        result.firstSound = done + i;
                }
            }

            if (keepLeft)
                result.left.insert (result.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + size);

            done += size;
            transport.time += size;

            if (stopThisLongAfterSound >= 0 && result.firstSound >= 0 && done > result.firstSound + stopThisLongAfterSound)
                break;
        }

        return result;
    }

    Played playFixed (juce::AudioPluginInstance& instance, RollingTransport& transport, juce::int64 total,
                      int blockSize, const BeforeBlock& beforeBlock, bool keepLeft = false)
    {
        return play (instance, transport, total, blockSize, [blockSize] { return blockSize; }, beforeBlock, keepLeft);
    }

    /** Note 36 (track 1) on at the first sample, held. */
    void holdNoteFromStart (int index, int, juce::MidiBuffer& midi)
    {
        if (index == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    }

    /** Plays note 36 at sample noteAt of the first block; returns channel 0. */
    std::vector<float> playNote (juce::AudioPluginInstance& instance, RollingTransport& transport)
    {
        return playFixed (instance, transport, renderedSamples, referenceBlockSize,
                          [] (int index, int, juce::MidiBuffer& midi)
                          {
                              if (index == 0)
                                  midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), noteAt);
                          },
                          true).left;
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

        for (int i = 0; startA >= 0 && startB >= 0 && i < (int) (0.3 * referenceRate); ++i)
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

        for (int i = 0; i < (int) (0.3 * referenceRate); ++i)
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

    //==============================================================================
    struct Host
    {
        /** VST3, or LV2 (--format lv2). */
        explicit Host (bool lv2In) : lv2 (lv2In)
        {
            if (lv2)
                format = std::make_unique<juce::LV2PluginFormat>();
            else
                format = std::make_unique<juce::VST3PluginFormat>();
        }

        bool lv2;
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::PluginDescription description;
        RollingTransport transport;

        /** A new instance, not yet prepared (a host may restore it first). */
        std::unique_ptr<juce::AudioPluginInstance> create (double rate, int blockSize)
        {
            juce::String error;
            std::unique_ptr<juce::AudioPluginInstance> instance;
            guarded ("instantiation", [&]
                     { instance = format->createInstanceFromDescription (description, rate, blockSize, error); });

            if (instance == nullptr)
                check (false, "instantiated" + (error.isEmpty() ? juce::String() : ": " + error));
            else
                instance->setPlayHead (&transport);

            return instance;
        }

        bool prepare (juce::AudioPluginInstance& instance, double rate, int blockSize)
        {
            transport.rate = rate;
            return guarded ("prepareToPlay (" + juce::String (rate) + ", " + juce::String (blockSize) + ")",
                            [&] { instance.prepareToPlay (rate, blockSize); });
        }

        /** A new instance, prepared. */
        std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate, int blockSize)
        {
            auto instance = create (rate, blockSize);

            if (instance != nullptr && ! prepare (*instance, rate, blockSize))
                return nullptr;

            return instance;
        }
    };

    juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        guarded ("getStateInformation", [&] { instance.getStateInformation (state); });
        return state;
    }

    void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
    {
        guarded ("setStateInformation", [&] { instance.setStateInformation (state.getData(), (int) state.getSize()); });
    }

    /** The plug-in's own parameters: JUCE's VST3 wrapper adds one per MIDI
        controller and channel ("MIDI CC 0|64"), which a host turns into MIDI
        events and which no state holds. */
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> own;

        for (auto* p : instance.getParameters())
            if (! p->getName (32).startsWith ("MIDI CC "))
                own.add (p);

        return own;
    }

    std::vector<float> parameterValues (juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;

        for (auto* p : ownParameters (instance))
            values.push_back (p->getValue());

        return values;
    }

    /** Empty when the values agree; else the names of those that do not. */
    juce::String differingParameters (juce::AudioPluginInstance& instance, const std::vector<float>& expected)
    {
        juce::StringArray differing;
        const auto parameters = ownParameters (instance);

        if ((size_t) parameters.size() != expected.size())
            return "a different number of parameters";

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto value = parameters[i]->getValue();

            if (std::abs (value - expected[(size_t) i]) > 1.0e-5f)
                differing.add (parameters[i]->getName (32) + " " + juce::String (value, 4) + " (expected "
                               + juce::String (expected[(size_t) i], 4) + ")");
        }

        return differing.joinIntoString (", ");
    }

    /** A normalised value for the parameter that it can hold exactly: one of
        its steps where it has steps, any value otherwise. */
    float randomValueFor (juce::AudioProcessorParameter& parameter, juce::Random& random)
    {
        const auto steps = parameter.getNumSteps();
        const auto continuous = steps <= 1 || steps >= juce::AudioProcessor::getDefaultNumParameterSteps();
        const auto value = random.nextFloat();

        if (continuous)
        {
            // The volumes' 0.01 steps and the feel amount's whole percents
            // are not announced as steps; keep to them.
            if (parameter.getName (32).startsWith ("vol"))
                return (float) random.nextInt (101) / 100.0f;

            if (parameter.getName (32) == "Feel Amt")
                return (float) random.nextInt (151) / 150.0f;

            return value;
        }

        return (float) random.nextInt (steps) / (float) (steps - 1);
    }

    /** The plug-in's own state inside what the host saves. JUCE's host keeps
        it in an XML of its own ("VST3PluginState"), Base64 in the element
        "IComponent"; there JUCE's wrapper follows the plug-in's XML (JUCE's
        binary XML: magic, length, text, a zero) with data of its own. */
    struct PluginState
    {
        std::unique_ptr<juce::XmlElement> host;
        std::unique_ptr<juce::XmlElement> plugin;
        juce::MemoryBlock wrapperData;

        explicit PluginState (const juce::MemoryBlock& state)
            : host (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        {
            auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
            juce::MemoryBlock blob;

            if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText().trim()) || blob.getSize() < 8)
                return;

            plugin = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
            const auto xmlBytes = 8 + (size_t) blob.getBitRange (32, 32) + 1;

            if (plugin != nullptr && xmlBytes <= blob.getSize())
                wrapperData.append (static_cast<const char*> (blob.getData()) + xmlBytes, blob.getSize() - xmlBytes);
        }

        /** What the host saves with the plug-in's XML as it is now. */
        juce::MemoryBlock save() const
        {
            juce::MemoryBlock blob, state;

            if (plugin == nullptr)
                return state;

            juce::AudioProcessor::copyXmlToBinary (*plugin, blob);
            blob.append (wrapperData.getData(), wrapperData.getSize());
            auto changed = std::make_unique<juce::XmlElement> (*host);
            auto* component = changed->getChildByName ("IComponent");
            component->deleteAllTextElements();
            component->addTextElement (blob.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (*changed, state);
            return state;
        }
    };

    /** The state with one attribute of the plug-in's XML replaced (empty if
        it holds none of the plug-in's XML). */
    juce::MemoryBlock withAttribute (const juce::MemoryBlock& state, const juce::Identifier& name, const juce::var& value)
    {
        PluginState parsed (state);

        if (parsed.plugin == nullptr)
            return {};

        parsed.plugin->setAttribute (name, value.toString());
        return parsed.save();
    }

    /** The engine's state with its tempo ratio replaced: the same
        parameters, played at another tempo. Empty when it is not one. */
    juce::MemoryBlock engineStateWithTempoRatio (const void* data, size_t size, double ratio)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
        juce::MemoryBlock changed;

        if (xml != nullptr)
        {
            xml->setAttribute ("resrat", ratio);
            juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        }

        return changed;
    }

    /** An attribute of the state the instance saves now, as a number; NaN
        when it saves no such attribute. */
    double savedNumber (juce::AudioPluginInstance& instance, const juce::Identifier& name)
    {
        const PluginState state (saveState (instance));

        if (state.plugin == nullptr || ! state.plugin->hasAttribute (name))
            return std::numeric_limits<double>::quiet_NaN();

        return state.plugin->getDoubleAttribute (name);
    }

    /** The host's state with the engine's tempo ratio replaced. A VST3 host's
        wraps the engine's state (see PluginState); an LV2 host's is a Turtle document whose
        StateString property holds the engine's state in JUCE's base64, next
        to the control ports' values. */
    juce::MemoryBlock withTempoRatio (const juce::MemoryBlock& state, double ratio)
    {
        if (PluginState (state).plugin != nullptr)
            return withAttribute (state, "resrat", ratio);

        if (auto changed = engineStateWithTempoRatio (state.getData(), state.getSize(), ratio); ! changed.isEmpty())
            return changed;

        const auto text = state.toString();
        const auto key = text.indexOf ("StateString>");
        const auto start = text.indexOf (key, "\"") + 1;
        const auto end = text.indexOf (start, "\"");

        if (key < 0 || start <= 0 || end < 0)
            return {};

        juce::MemoryBlock engine;

        if (! engine.fromBase64Encoding (text.substring (start, end)))
            return {};

        const auto changed = engineStateWithTempoRatio (engine.getData(), engine.getSize(), ratio);

        if (changed.isEmpty())
            return {};

        const auto replaced = text.replaceSection (start, end - start, changed.toBase64Encoding());
        return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
    }

    //==============================================================================
    bool checkIdentity (Host& host, const juce::File& bundle)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        if (host.lv2)
        {
            // An LV2 host knows plug-ins by URI, from the bundles on its
            // search path: here the folder that holds ours.
            const auto uris = host.format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                                  false, false);
            check (uris.contains (lv2Uri), "the search path offers " + juce::String (lv2Uri));
            host.format->findAllTypesForFile (found, lv2Uri);
        }
        else
        {
            host.format->findAllTypesForFile (found, bundle.getFullPathName());
        }

        std::printf ("%s\n", bundle.getFullPathName().toRawUTF8());
        check (found.size() == 1, "the bundle holds one plug-in (" + juce::String (found.size()) + ")");

        if (found.isEmpty())
            return false;

        const auto& d = *found[0];
        host.description = d;
        std::printf ("  %s by %s, version %s, %s, %d in / %d out\n", d.name.toRawUTF8(), d.manufacturerName.toRawUTF8(),
                     d.version.toRawUTF8(), d.category.toRawUTF8(), d.numInputChannels, d.numOutputChannels);
        check (d.name == "Ritmolux" && d.manufacturerName == "Quendrel", "named Ritmolux, by Quendrel");
        check (d.isInstrument, "an instrument");
        check (d.numInputChannels == 0 && d.numOutputChannels == 2, "no inputs, a stereo output");
        return true;
    }

    bool checkReferenceAndState (Host& host, const juce::File& referenceFile)
    {
        std::printf ("a note through the host, and its state in a second instance\n");
        const auto reference = readReference (referenceFile);
        check (! reference.empty(), "reference " + referenceFile.getFileName() + " read");

        auto first = host.instantiate (referenceRate, referenceBlockSize);

        if (first == nullptr)
            return false;

        check (first->getTotalNumInputChannels() == 0 && first->getTotalNumOutputChannels() == 2,
               "the instance has no inputs and two outputs");

        auto* volume = findParameter (*first, "vol 1");
        check (volume != nullptr, "parameter \"vol 1\" found among " + juce::String (ownParameters (*first).size()));

        if (volume == nullptr)
            return false;

        volume->setValueNotifyingHost (0.4f);

        const auto played = playNote (*first, host.transport);
        const auto start = firstSound (played);
        check (start == noteAt + firstSound (reference),
               "the note sounds from sample " + juce::String (start) + " (sent at " + juce::String (noteAt)
                   + ", the recording's first " + juce::String (firstSound (reference)) + " samples are near silence)");
        const auto difference = largestDifference (played, reference);
        check (difference < 1.0e-4f, "it plays the reference sample for sample (largest difference "
                                         + juce::String (difference, 6) + ", level x"
                                         + juce::String (levelRatio (played, reference), 3) + ")");

        const auto state = saveState (*first);
        check (state.getSize() > 0, "state saved (" + juce::String ((int) state.getSize()) + " bytes)");

        auto second = host.instantiate (referenceRate, referenceBlockSize);

        if (second == nullptr)
            return false;

        auto* restoredVolume = findParameter (*second, "vol 1");
        check (restoredVolume != nullptr && std::abs (restoredVolume->getValue() - 0.8f) < 1.0e-3f,
               "a new instance starts at volume 0.8");
        restoreState (*second, state);
        check (restoredVolume != nullptr && std::abs (restoredVolume->getValue() - 0.4f) < 1.0e-3f,
               "the state brings volume 0.4 back");
        const auto replayed = playNote (*second, host.transport);
        check (largestDifference (replayed, played) < 1.0e-6f, "the restored instance plays the same");
        check (saveState (*second) == state, "and saves the same state");

        first->releaseResources();
        second->releaseResources();
        return true;
    }

    //==============================================================================
    /** Random values could silence track 1, which the checks' note plays:
        it is left unmuted, and soloed when another track is, the host's
        bypass is left off, and neither its volume nor the master is left
        next to nothing. */
    void keepTrackOneAudible (juce::AudioPluginInstance& instance)
    {
        juce::AudioProcessorParameter* solo1 = nullptr;
        bool anySoloed = false;

        for (auto* p : ownParameters (instance))
        {
            const auto name = p->getName (32);

            if (name == "mute 1" || name == "Bypass")
                p->setValueNotifyingHost (0.0f);
            else if ((name == "vol 1" || name == "Master Vol") && p->getValue() < 0.2f)
                p->setValueNotifyingHost (0.5f);
            else if (name == "solo 1")
                solo1 = p;
            else if (name.startsWith ("solo "))
                anySoloed = anySoloed || p->getValue() >= 0.5f;
        }

        if (solo1 != nullptr && anySoloed)
            solo1->setValueNotifyingHost (1.0f);
    }

    void checkStateOrders (Host& host, juce::Random& random)
    {
        std::printf ("states restored in every order, parameters read back at once\n");
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;

        auto source = host.instantiate (rate, blockSize);

        if (source == nullptr)
            return;

        const auto defaults = parameterValues (*source);
        const auto defaultState = saveState (*source);

        for (auto* p : ownParameters (*source))
            p->setValueNotifyingHost (randomValueFor (*p, random));

        keepTrackOneAudible (*source);
        const auto expected = parameterValues (*source);
        // The plug-in takes the host's values with the next block.
        playFixed (*source, host.transport, blockSize * 4, blockSize, holdNoteFromStart);
        check (differingParameters (*source, expected).isEmpty(), "a block leaves the host's values as they were");

        // At the stretched tempo as well, so that restoring also changes
        // what the audio thread plays.
        const auto state = withTempoRatio (saveState (*source), stretchedRatio);
        check (state.getSize() > 0 && ! defaultState.isEmpty(), "random values and a stretched tempo saved");

        juce::MemoryBlock savedOfState;
        float freshPeak = 0.0f;

        auto expectRestored = [&] (juce::AudioPluginInstance& instance, const std::vector<float>& values,
                                   const juce::String& what)
        {
            const auto differing = differingParameters (instance, values);
            check (differing.isEmpty(), what + (differing.isEmpty() ? juce::String() : ": " + differing));
        };

        {
            auto fresh = host.create (rate, blockSize);

            if (fresh == nullptr)
                return;

            restoreState (*fresh, state);
            expectRestored (*fresh, expected, "restored before prepareToPlay: read back at once");
            host.prepare (*fresh, rate, blockSize);
            expectRestored (*fresh, expected, "and after prepareToPlay");
            const auto played = playFixed (*fresh, host.transport, (juce::int64) rate, blockSize, holdNoteFromStart);
            check (played.finite && played.peak > audiblePeak, "and it plays");
            freshPeak = played.peak;
            expectRestored (*fresh, expected, "and after a second of blocks");
            // What the plug-in saves of a restored state is its own writing
            // of it (the tempo ratio, for one, as it computes it); every
            // other way of restoring must give that same state.
            savedOfState = saveState (*fresh);
            check (! savedOfState.isEmpty(), "and saves it");
            fresh->releaseResources();
        }

        {
            auto prepared = host.instantiate (rate, blockSize);

            if (prepared == nullptr)
                return;

            restoreState (*prepared, state);
            expectRestored (*prepared, expected, "restored into a fresh instance after prepareToPlay: read back at once");
            check (saveState (*prepared) == savedOfState, "and saves the same");
            prepared->releaseResources();
        }

        {
            // A used instance: other values, a stretched tempo and sounding
            // notes, restored between two blocks.
            auto used = host.instantiate (rate, blockSize);

            if (used == nullptr)
                return;

            restoreState (*used, withTempoRatio (defaultState, 103.0 / 90.0));

            for (auto* p : ownParameters (*used))
                p->setValueNotifyingHost (randomValueFor (*p, random));

            keepTrackOneAudible (*used);

            const auto before = playFixed (*used, host.transport, (juce::int64) rate / 2, blockSize, holdNoteFromStart);
            check (before.finite, "a used instance plays random values at another tempo, finite");

            restoreState (*used, state);
            expectRestored (*used, expected, "restored into a used, playing instance: read back at once");
            // The same second as the fresh instance played: the random
            // volumes may make it quiet, but not quieter than that.
            const auto played = playFixed (*used, host.transport, (juce::int64) rate, blockSize, holdNoteFromStart);
            check (played.finite && played.peak > audiblePeak && played.peak > 0.5f * freshPeak,
                   "and it plays on (peak " + juce::String (played.peak, 4) + ", fresh instance " + juce::String (freshPeak, 4) + ")");
            expectRestored (*used, expected, "and the next blocks keep the restored values");
            check (saveState (*used) == savedOfState, "and saves the same");

            restoreState (*used, defaultState);
            expectRestored (*used, defaults, "the defaults restored over it: read back at once");
            playFixed (*used, host.transport, blockSize * 8, blockSize, holdNoteFromStart);
            expectRestored (*used, defaults, "and after some blocks");
            check (saveState (*used) == defaultState, "and it saves the defaults");

            restoreState (*used, state);
            expectRestored (*used, expected, "and the random state over the defaults again: read back at once");
            used->releaseResources();

            restoreState (*used, defaultState);
            expectRestored (*used, defaults, "the defaults restored while released: read back at once");
            host.prepare (*used, rate, blockSize);
            expectRestored (*used, defaults, "and after prepareToPlay");
            used->releaseResources();
        }
    }

    //==============================================================================
    void checkRatesAndBlockSizes (Host& host)
    {
        std::printf ("every rate with blocks of 1 to 8192 samples, at the recorded and a stretched tempo\n");

        for (const auto rate : matrixRates)
        {
            auto instance = host.create (rate, rateMatrixBlockSizes[0]);

            if (instance == nullptr)
                return;

            const auto recordedState = saveState (*instance);
            juce::StringArray problems;
            float quietest = 1.0f;
            int cycles = 0;

            auto cycle = [&] (int blockSize, const juce::String& tempo, const std::function<int()>& nextBlockSize)
            {
                ++cycles;
                const auto what = juce::String (blockSize) + " (" + tempo + ")";

                if (! host.prepare (*instance, rate, blockSize))
                {
                    problems.add (what + ": prepareToPlay threw");
                    return;
                }

                const auto latency = instance->getLatencySamples();
                const auto heardBy = (juce::int64) (heardWithinSeconds * rate) + latency;
                // Played until 20 ms after the first sound (or for as long as
                // it may take to come): the small blocks cost a call each.
                const auto played = play (*instance, host.transport, heardBy + (juce::int64) (0.05 * rate), blockSize,
                                          nextBlockSize, holdNoteFromStart, false, (juce::int64) (0.02 * rate));

                if (played.threw)
                    problems.add (what + ": processBlock threw");
                else if (! played.finite)
                    problems.add (what + ": output not finite");
                else if (played.peak <= audiblePeak || played.firstSound < 0 || played.firstSound > heardBy)
                    problems.add (what + ": the held note is not heard (peak " + juce::String (played.peak, 5)
                                  + ", first sound at " + juce::String (played.firstSound) + ")");

                quietest = juce::jmin (quietest, played.peak);

                if (! guarded ("releaseResources", [&] { instance->releaseResources(); }))
                    problems.add (what + ": releaseResources threw");
            };

            for (const auto& [tempo, state] : { std::pair { juce::String ("recorded tempo"), recordedState },
                                                std::pair { juce::String ("stretched"),
                                                            withTempoRatio (recordedState, stretchedRatio) } })
            {
                // Restored while released, as a host loading a session does.
                restoreState (*instance, state);

                for (const auto blockSize : rateMatrixBlockSizes)
                    cycle (blockSize, tempo, [blockSize] { return blockSize; });

                // A host may hand over fewer samples than it prepared for, a
                // different number every time.
                juce::Random sizes ((juce::int64) rate);
                cycle (4096, tempo + ", random sizes up to it", [&sizes] { return 1 + sizes.nextInt (4096); });
            }

            check (problems.isEmpty(),
                   juce::String (rate, 0) + " Hz: " + juce::String (cycles) + " prepare/play/release cycles, quietest peak "
                       + juce::String (quietest, 3) + (problems.isEmpty() ? juce::String() : "; " + problems.joinIntoString ("; ")));
        }
    }

    /** One of JUCE's controller parameters ("MIDI CC 0|20": channel index and
        controller number) whose controller the plug-in assigns by default:
        20 to 29, 102 to 117. */
    bool isAssignedController (juce::AudioProcessorParameter& parameter)
    {
        const auto name = parameter.getName (32);

        if (! name.startsWith ("MIDI CC "))
            return false;

        const auto controller = name.fromFirstOccurrenceOf ("|", false, false).getIntValue();
        return (controller >= 20 && controller <= 29) || (controller >= 102 && controller <= 117);
    }

    //==============================================================================
    /** Random notes, random parameter values and now and then a MIDI
        controller (through the wrapper's controller parameters, as a host
        passes on a keyboard's pedal, wheels and knobs) between blocks. */
    void randomBlock (juce::AudioPluginInstance& instance, juce::Random& random, int size, juce::MidiBuffer& midi,
                      std::vector<float>& lastSent)
    {
        const auto own = ownParameters (instance);

        for (int n = random.nextInt (4); --n >= 0;)
        {
            const auto index = random.nextInt (own.size());
            const auto value = randomValueFor (*own[index], random);
            own[index]->setValueNotifyingHost (value);
            lastSent[(size_t) index] = value;
        }

        if (random.nextInt (16) == 0)
        {
            const auto& all = instance.getParameters();
            auto* parameter = all[random.nextInt (all.size())];
            const auto value = random.nextFloat();

            // Not the controllers the plug-in assigns: they move its own
            // parameters, which would then rightly hold other values than the
            // host sent last (checkMidiController sends one on purpose). Nor
            // its own parameters (all there is in LV2), whose values the
            // lines above keep track of.
            if (! isAssignedController (*parameter) && ! own.contains (parameter))
                parameter->setValueNotifyingHost (value);
        }

        if (random.nextInt (8) == 0)
        {
            const auto note = 36 + random.nextInt (13);
            const auto at = random.nextInt (size);
            midi.addEvent (random.nextBool() ? juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127)))
                                             : juce::MidiMessage::noteOff (1, note),
                           at);
        }
    }

    void checkMidiController (Host& host)
    {
        std::printf ("a MIDI controller through the host\n");
        auto instance = host.instantiate (48000.0, 256);

        if (instance == nullptr)
            return;

        juce::AudioProcessorParameter* controller = nullptr;
        juce::AudioProcessorParameter* volume = nullptr;

        for (auto* p : instance->getParameters())
        {
            if (p->getName (32) == "MIDI CC 0|20")
                controller = p;
            else if (p->getName (32) == "vol 1")
                volume = p;
        }

        check (controller != nullptr && volume != nullptr, "the host offers CC 20 of channel 1, and track 1's volume");

        if (controller == nullptr || volume == nullptr)
            return;

        // The plug-in sets the parameter on its message thread, which on
        // Linux is a thread of its own until an editor attaches it to the
        // host's: blocks go on playing meanwhile.
        controller->setValueNotifyingHost (1.0f);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // On Windows it is the host's message thread, whose loop runs
        // between the blocks as a host's does.
        while (volume->getValue() < 1.0f && juce::Time::getMillisecondCounterHiRes() - start < 5000.0)
        {
            playFixed (*instance, host.transport, 256, 256, {});
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        check (volume->getValue() == 1.0f, "CC 20 at 127 set track 1's volume to 1, and the host heard it ("
                                               + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start)) + " ms)");
        instance->releaseResources();
    }

    /** LV2: the MIDI controller as a MIDI event (an LV2 host passes MIDI on
        as it is). A host owns an LV2 control port's value; a change the
        plug-in makes itself reaches it only through the plug-in's UI. With
        no editor open the host's control keeps its value; the editor, once
        open, brings it to the plug-in's; with the editor open it follows. */
    void checkMidiControllerThroughEditor (Host& host)
    {
        std::printf ("a MIDI controller moves a fader: the host follows through the editor\n");
        auto instance = host.instantiate (48000.0, 256);

        if (instance == nullptr)
            return;

        auto* volume = findParameter (*instance, "vol 1");
        check (volume != nullptr && volume->getValue() < 1.0f, "track 1's volume, below 1");

        if (volume == nullptr)
            return;

        // Blocks, the first with CC 20 at `value` (none when negative), and
        // the message loop between them, until `done` or five seconds.
        const auto playUntil = [&] (int value, const std::function<bool()>& done, double limitMs = 5000.0)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            bool sent = value < 0;

            while (! done() && juce::Time::getMillisecondCounterHiRes() - start < limitMs)
            {
                playFixed (*instance, host.transport, 256, 256, [&sent, value] (int, int, juce::MidiBuffer& midi)
                           {
                               if (! std::exchange (sent, true))
                                   midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, value), 0);
                           });
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            }

            return juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start)) + " ms";
        };

        playUntil (127, [] { return false; }, 300.0);
        check (volume->getValue() < 1.0f, "with no editor open, CC 20 at 127 leaves the host's control as it was");

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        guarded ("createEditor", [&] { editor.reset (instance->createEditorIfNeeded()); });
        check (editor != nullptr, "the editor opens");

        if (editor == nullptr)
            return;

        {
            juce::DocumentWindow window ("Ritmolux", juce::Colours::black, 0, true);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);

            auto took = playUntil (-1, [volume] { return volume->getValue() == 1.0f; });
            check (volume->getValue() == 1.0f, "opened, the editor brings the host's control to the plug-in's 1 (" + took + ")");

            took = playUntil (0, [volume] { return volume->getValue() == 0.0f; });
            check (volume->getValue() == 0.0f, "with the editor open, CC 20 at 0 sets the volume to 0, and the host's "
                                               "control follows (" + took + ")");
            window.clearContentComponent();
        }

        editor.reset();
        instance->releaseResources();
    }

    void checkRandomParameters (Host& host, juce::Random& random)
    {
        std::printf ("random parameter changes from the host while playing\n");

        for (const auto rate : { 8000.0, 44100.0, 384000.0 })
        {
            constexpr int blockSize = 128;
            auto instance = host.instantiate (rate, blockSize);

            if (instance == nullptr)
                return;

            auto lastSent = parameterValues (*instance);
            const auto played = playFixed (*instance, host.transport, (juce::int64) (3.0 * rate), blockSize,
                                           [&] (int, int size, juce::MidiBuffer& midi)
                                           { randomBlock (*instance, random, size, midi, lastSent); });

            // One more block takes the last values; the saved state then
            // tells what the plug-in itself holds.
            playFixed (*instance, host.transport, blockSize, blockSize, {});
            auto copy = host.create (rate, blockSize);

            if (copy == nullptr)
                return;

            restoreState (*copy, saveState (*instance));
            const auto differing = differingParameters (*copy, lastSent);

            check (! played.threw && played.finite && played.peak < 16.0f && differing.isEmpty(),
                   juce::String (rate, 0) + " Hz: 3 s of random values and notes, finite (peak "
                       + juce::String (played.peak, 3) + "), the plug-in holds the last values sent"
                       + (differing.isEmpty() ? juce::String() : " -- differing: " + differing));
            instance->releaseResources();
        }
    }

    //==============================================================================
    /** What a strict validator does, in an order the seed picks: host
        automation between blocks, blocks alone, a state saved, every
        parameter randomised, the saved state restored. After each restore
        the host reads every parameter back, at once and again after a
        block, or only after a block, and must find the values saved. A
        host's reads come from what it knows of the plug-in (for LV2, the
        values of its control ports), so this is what its generic controls
        show. */
    void checkRandomOrder (Host& host, juce::Random& random)
    {
        std::printf ("automation, blocks, save, randomise and restore in random order\n");
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;
        constexpr int steps = 40;

        auto instance = host.instantiate (rate, blockSize);

        if (instance == nullptr)
            return;

        const auto own = ownParameters (*instance);
        juce::MemoryBlock saved;
        std::vector<float> savedValues;
        juce::String order;

        const auto blocks = [&] (int count)
        {
            playFixed (*instance, host.transport, (juce::int64) blockSize * count, blockSize,
                       [&] (int index, int, juce::MidiBuffer& midi)
                       {
                           if (index == 0 && random.nextBool())
                               midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (8), (juce::uint8) 100), 0);
                       });
        };

        const auto readBack = [&] (const juce::String& when)
        {
            const auto differing = differingParameters (*instance, savedValues);
            check (differing.isEmpty(), "step " + juce::String (order.length()) + " (" + order + "), " + when
                                            + (differing.isEmpty() ? juce::String() : ": " + differing));
        };

        const auto save = [&]
        {
            // A host saves while its audio runs: the values it set have
            // reached the plug-in (both of JUCE's hosts pass them on with
            // the next block).
            blocks (1);
            saved = saveState (*instance);
            savedValues = parameterValues (*instance);
        };

        const auto randomise = [&]
        {
            for (auto* p : own)
                p->setValueNotifyingHost (randomValueFor (*p, random));
        };

        const auto restore = [&] (bool readAtOnce)
        {
            restoreState (*instance, saved);

            if (readAtOnce)
                readBack ("read back at once after the restore");

            blocks (1 + random.nextInt (3));
            readBack ("read back after blocks");
        };

        for (int step = 0; step < steps; ++step)
        {
            switch (random.nextInt (saved.isEmpty() ? 4 : 5))
            {
                case 0:
                    // An automation lane: a value or a few, a block after each.
                    order << 'A';

                    for (int n = 1 + random.nextInt (6); --n >= 0;)
                    {
                        auto* p = own[random.nextInt (own.size())];
                        p->setValueNotifyingHost (randomValueFor (*p, random));
                        blocks (1);
                    }

                    break;

                case 1:  order << 'B'; blocks (1 + random.nextInt (8)); break;
                case 2:  order << 'S'; save(); break;
                case 3:  order << 'R'; randomise(); break;
                default: order << 'L'; restore (random.nextBool()); break;
            }
        }

        // Every seed ends with the sequence that matters most: a state
        // saved, everything changed, the state restored.
        order << "SRL";
        save();
        randomise();
        restore (true);
        order << "RL";
        randomise();
        restore (false);

        std::printf ("  order: %s (A automation, B blocks, S save, R randomise, L restore)\n", order.toRawUTF8());
        instance->releaseResources();
    }

    //==============================================================================
    void checkHostTempo (Host& host)
    {
        std::printf ("the host's tempo through its play head, SYNC off and on\n");
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;
        constexpr int note = 36;

        host.transport.bpm = recordedBpm;
        auto instance = host.instantiate (rate, blockSize);

        if (instance == nullptr)
            return;

        // Each step starts from the state the instance saves, SYNC set as
        // the step wants it; the host then plays at its tempo.
        struct Step
        {
            double hostBpm;
            bool sync;
            double expectedRatio;   // recorded tempo / tempo played
        };

        const Step steps[] = {
            { 140.0, false, 1.0 },                      // SYNC off: the host's tempo is not ours
            { 140.0, true, recordedBpm / 140.0 },       // on: faster than recorded
            { 80.0, true, recordedBpm / 80.0 },         // a change while it follows: slower
            { 60.0, true, recordedBpm / 60.0 },         // the slowest step away
            { recordedBpm, true, 1.0 },                 // back to the recording: no shifter
        };

        for (const auto& step : steps)
        {
            const auto what = juce::String (step.hostBpm, 0) + " BPM, SYNC " + (step.sync ? "on" : "off");
            restoreState (*instance, withAttribute (saveState (*instance), "sync", step.sync ? 1 : 0));
            host.transport.bpm = step.hostBpm;

            // Blocks with a held note, and the message loop between them as a
            // host's message thread runs: the plug-in takes a host tempo on
            // its message thread. At least half a second of both, so that
            // SYNC off has had the time to follow wrongly; at most ten.
            const auto start = juce::Time::getMillisecondCounterHiRes();
            double ratio = 0.0;
            int latency = -1;
            bool finite = true;
            // A stretched tempo runs the pitch shifter, whose latency the
            // host must hear of to line the plug-in up with its other tracks.
            auto settled = [&]
            {
                return std::abs (ratio - step.expectedRatio) < 1.0e-6 && (step.expectedRatio == 1.0 || latency > 0);
            };

            for (int round = 0;; ++round)
            {
                const auto played = playFixed (*instance, host.transport, blockSize * 8, blockSize,
                                               [round] (int index, int, juce::MidiBuffer& midi)
                                               {
                                                   if (round == 0 && index == 0)
                                                       midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                                               });
                finite = finite && played.finite && ! played.threw;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
                ratio = savedNumber (*instance, "resrat");
                latency = instance->getLatencySamples();
                const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

                if ((elapsed >= 500.0 && settled()) || elapsed >= 10000.0)
                    break;
            }

            const auto sync = savedNumber (*instance, "sync");

            // The held note released and left to fall silent (at most three
            // seconds), then a fresh note at the tempo taken: heard within
            // the latency the plug-in reported (plus the usual margin) of
            // where it was sent.
            playFixed (*instance, host.transport, blockSize, blockSize,
                       [] (int, int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOff (1, note), 0); });

            for (int silentBlocks = 0, i = 0; silentBlocks < 8 && i < (int) (3.0 * rate) / blockSize; ++i)
                silentBlocks = playFixed (*instance, host.transport, blockSize, blockSize, {}).firstSound < 0 ? silentBlocks + 1 : 0;

            const auto played = playFixed (*instance, host.transport, (juce::int64) rate, blockSize,
                                           [] (int index, int, juce::MidiBuffer& midi)
                                           {
                                               if (index == 0)
                                                   midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), noteAt);
                                           });
            const auto latest = noteAt + juce::jmax (0, latency) + (juce::int64) (heardWithinSeconds * rate);
            const auto heard = played.firstSound >= noteAt && played.firstSound <= latest && played.peak > audiblePeak;

            check (settled() && sync == (step.sync ? 1.0 : 0.0) && heard && finite && played.finite && ! played.threw,
                   what + ": saves ratio " + juce::String (ratio, 4) + " (expected " + juce::String (step.expectedRatio, 4)
                       + ") and SYNC " + juce::String (sync) + ", reports latency " + juce::String (latency)
                       + " samples, a note sent at " + juce::String (noteAt) + " sounds from "
                       + juce::String (played.firstSound) + " (by " + juce::String (latest) + "), peak "
                       + juce::String (played.peak, 3) + (finite && played.finite ? "" : ", NOT FINITE"));
        }

        instance->releaseResources();
        host.transport.bpm = 140.0;
    }

    //==============================================================================
    /** Plays blocks with random notes on a thread of its own, as a host's
        audio thread does, until stopped. */
    class AudioThread : public juce::Thread
    {
    public:
        AudioThread (juce::AudioPluginInstance& p, RollingTransport& t, int size)
            : juce::Thread ("host audio"), instance (p), transport (t), blockSize (size) {}

        ~AudioThread() override { stopThread (10000); }

        void run() override
        {
            juce::Random random (1);

            while (! threadShouldExit())
            {
                const auto played = playFixed (instance, transport, blockSize * 16, blockSize,
                                               [&] (int index, int, juce::MidiBuffer& midi)
                                               {
                                                   if (index == 0)
                                                       midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (13),
                                                                                                 (juce::uint8) 100), 0);
                                               });
                blocks += 16;
                finite = finite && played.finite && ! played.threw;
            }
        }

        std::atomic<int> blocks { 0 };
        std::atomic<bool> finite { true };

    private:
        juce::AudioPluginInstance& instance;
        RollingTransport& transport;
        int blockSize;
    };

    void checkEditorWhilePlaying (Host& host, juce::Random& random)
    {
        std::printf ("the editor opened and closed while another thread plays\n");
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;
        constexpr int openings = 25;

        auto instance = host.instantiate (rate, blockSize);

        if (instance == nullptr)
            return;

        check (instance->hasEditor(), "the plug-in has an editor");
        AudioThread audio (*instance, host.transport, blockSize);
        audio.startThread (juce::Thread::Priority::high);
        int shown = 0;

        for (int i = 0; i < openings; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor;
            guarded ("createEditor", [&] { editor.reset (instance->createEditorIfNeeded()); });

            if (editor == nullptr)
                break;

            {
                juce::DocumentWindow window ("Ritmolux", juce::Colours::black, 0, true);
                window.setContentNonOwned (editor.get(), true);
                window.setVisible (true);

                // The message thread moves parameters (an automation lane
                // or a generic control panel) while the editor is up.
                for (int step = 0; step < 8; ++step)
                {
                    const auto parameters = ownParameters (*instance);
                    auto* p = parameters[random.nextInt (parameters.size())];
                    p->setValueNotifyingHost (randomValueFor (*p, random));
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (10 + random.nextInt (30));
                }

                if (editor->getWidth() > 0 && editor->getHeight() > 0)
                    ++shown;

                window.clearContentComponent();
            }

            editor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (20));
        }

        const auto blocksBefore = audio.blocks.load();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        audio.stopThread (10000);

        check (shown == openings, "opened and closed " + juce::String (shown) + " of " + juce::String (openings) + " times");
        check (audio.blocks > blocksBefore, "the audio thread played throughout (" + juce::String (audio.blocks.load())
                                                + " blocks)");
        check (audio.finite, "its output stayed finite");
        instance->releaseResources();
    }

    int run (const juce::File& bundle, const juce::File& referenceFile, juce::int64 seed, bool withEditor,
             const juce::String& only, bool lv2)
    {
        Host host (lv2);

        if (! checkIdentity (host, bundle))
            return 1;

        if (! checkReferenceAndState (host, referenceFile))
            return 1;

        std::printf ("random values from seed %lld (--seed repeats them)\n", (long long) seed);
        juce::Random random (seed);

        const auto timed = [] (const char* what, auto&& section)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            section();
            std::printf ("  (%s: %.1f s)\n", what, (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        };

        const auto sections = juce::StringArray::fromTokens (only, ",", "");
        const auto wanted = [&] (const char* section) { return only.isEmpty() || sections.contains (section); };

        if (wanted ("states"))
            timed ("states", [&] { checkStateOrders (host, random); });

        if (wanted ("rates"))
            timed ("rates and blocks", [&] { checkRatesAndBlockSizes (host); });

        if (wanted ("random"))
            timed ("random parameters", [&] { checkRandomParameters (host, random); });

        if (wanted ("order"))
            timed ("random order", [&] { checkRandomOrder (host, random); });

        if (wanted ("midi") && ! host.lv2)
            timed ("MIDI controller", [&] { checkMidiController (host); });

        if (wanted ("midi") && host.lv2 && withEditor)
            timed ("MIDI controller", [&] { checkMidiControllerThroughEditor (host); });

        if (wanted ("tempo"))
            timed ("host tempo", [&] { checkHostTempo (host); });

        if (! wanted ("editor"))
            return failures == 0 ? 0 : 1;

        if (withEditor)
            timed ("editor", [&] { checkEditorWhilePlaying (host, random); });
        else
            std::printf ("the editor left out (--no-editor)\n");

        return failures == 0 ? 0 : 1;
    }
}

/** A JUCE application, as a real JUCE host is: only then does JUCE set Xlib
    up for threads and install its X error handlers. Without them Xlib's own
    handler ends the process at the first harmless error (asking, without a
    window manager, for a window's WM_STATE is one). */
class CheckApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override       { return "ritmolux_vst3_check"; }
    const juce::String getApplicationVersion() override    { return "1"; }
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (runWith (getCommandLineParameterArray()));
        quit();
    }

    void shutdown() override {}

private:
    static int runWith (juce::StringArray args)
    {
        // A fixed seed, so that a failure in CI repeats; --seed tries others.
        juce::int64 seed = 15;
        const auto seedAt = args.indexOf ("--seed");

        if (seedAt >= 0 && seedAt + 1 < args.size())
        {
            seed = args[seedAt + 1].getLargeIntValue();
            args.removeRange (seedAt, 2);
        }

        juce::String only;
        const auto onlyAt = args.indexOf ("--only");

        if (onlyAt >= 0 && onlyAt + 1 < args.size())
        {
            only = args[onlyAt + 1];
            args.removeRange (onlyAt, 2);
        }

        juce::String format = "vst3";
        const auto formatAt = args.indexOf ("--format");

        if (formatAt >= 0 && formatAt + 1 < args.size())
        {
            format = args[formatAt + 1];
            args.removeRange (formatAt, 2);
        }

        const auto withEditor = ! args.contains ("--no-editor");
        args.removeString ("--no-editor");

        if (args.size() != 2 || (format != "vst3" && format != "lv2"))
        {
            std::fprintf (stderr, "usage: ritmolux_vst3_check BUNDLE.vst3|BUNDLE.lv2 REFERENCE.wav [--format vst3|lv2]\n"
                                  "       [--seed N] [--no-editor] [--only states,rates,random,order,midi,tempo,editor]\n");
            return 2;
        }

        const auto result = run (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]),
                                 juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), seed, withEditor, only,
                                 format == "lv2");
        std::printf (result == 0 ? "passed\n" : "FAILED\n");
        return result;
    }
};

START_JUCE_APPLICATION (CheckApplication)
