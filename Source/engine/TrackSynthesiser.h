#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/Catalogue.h"

#include <atomic>
#include <bitset>

//==============================================================================
/** The synthesiser of one track: JUCE's, with a voice-stealing search that
    never touches the heap, and a track sound that the message thread replaces
    without ever holding a lock the audio thread waits for.

    JUCE 7's own search empties its list of candidate voices with clear(),
    which frees the list, so every stolen voice cost an allocation and a
    release on the audio thread (two voices per track are stolen from whenever
    a loop is struck again while both still sound). This one makes the same
    choice with the candidates on the stack.

    JUCE's removeSound() and addSound() take the lock under which the audio
    thread renders; a message thread that the system suspends while holding it
    (a busy machine does that) stalls the audio callback for as long. So the
    track's sound travels through a one-slot hand-over instead: setTrackSound()
    leaves it there, and the thread that renders takes it at its next block or
    note-on, whichever comes first. JUCE's sound list then only serves the
    message thread's view (getSound, getNumSounds); note-ons use the sound
    taken over. A synthesiser never given a track sound plays the sounds added
    the usual way, exactly as JUCE's does.

    Whoever calls setTrackSound() must keep its own reference to every sound it
    hands over until the audio thread has let go of it (until the reference
    count shows that only the caller holds it), so that the audio thread never
    releases a last reference.
*/
class TrackSynthesiser : public juce::Synthesiser
{
public:
    /** More voices than this fall back to JUCE's search. */
    static constexpr int maxVoicesSearchedOnStack = 16;

    ~TrackSynthesiser() override;

    /** Message thread: makes `sound` (not null) the track's one sound, for the
        notes started from the next block on. Never waits for the audio thread. */
    void setTrackSound (const juce::SynthesiserSound::Ptr& sound);

    /** Audio thread: renderNextBlock() with the newest track sound taken over
        first, so that a replaced sound is let go of within one block. */
    void renderTrack (juce::AudioBuffer<float>& outputAudio, const juce::MidiBuffer& inputMidi,
                      int startSample, int numSamples);

    /** Rendering thread: plays every voice, the sounding ones included, at
        this rate from now on. JUCE's setCurrentPlaybackSampleRate() stops
        every note first (a tempo change would cut the loops until their
        next strike); this is for tempo changes, where the notes must go on,
        and leaves the synthesiser's own rate (the device's) as it was. */
    void followPlaybackRate (double newRate) noexcept;

    /** JUCE's (every note stops: the device rate changed), and the rate the
        voices follow starts from it. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Audio thread: whether the last renderTrack() had a voice playing at
        any point, that is, whether it may have written anything at all.
        When not, the buffer it rendered into is as it was. */
    bool renderedAnyVoice() const noexcept              { return voicesRendered; }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;

    /** How many strokes of each dynamic this track has started: the next
        stroke of a dynamic takes the take after the last one's, so that a
        repeated stroke never plays the same recording twice in a row. */
    const std::array<juce::uint32, Catalogue::numDynamics>& getTakeCounters() const noexcept { return takeCounters; }

    /** JUCE's, except that all-notes-off on one channel leaves the sustain
        pedals of the other channels down. JUCE's forgets them all while the
        voices on those channels still count their pedal as down: a note
        played there afterwards was released at its note-off with the pedal
        held (and a debug build asserted). Channel 0 (every channel, as when
        the playback rate changes) still forgets them all. */
    void allNotesOff (int midiChannel, bool allowTailOff) override;

protected:
    void renderVoices (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel, int midiNoteNumber) const override;

private:
    /** Rendering thread: takes the sound waiting in the slot, if any. */
    void takeHandedOverSound() noexcept;

    // Holds one reference of its own while a sound waits in it.
    std::atomic<juce::SynthesiserSound*> handedOver { nullptr };

    // The track sound note-ons play; only the rendering thread touches it.
    juce::SynthesiserSound::Ptr playingSound;

    /** Channels 1 to 16 whose sustain pedal is down (JUCE keeps its own
        record private). */
    std::bitset<17> pedalsDown;

    // Rendering thread only.
    std::array<juce::uint32, Catalogue::numDynamics> takeCounters {};
    double followedRate = 0.0;
    bool voicesRendered = false;
};

//==============================================================================
/** A track's recording as a sampler sound that also tells a TrackVoice the
    facts JUCE keeps private to its own voice: the note that plays it at its
    recorded pitch, its sample rate, how many frames are played and its
    envelope. Built exactly like juce::SamplerSound (same decoding, same
    length rule); its envelope is fixed at construction.

    Besides that recording, which is the hard stroke's first take, it can
    carry further recordings of the instrument: other takes of each dynamic
    (soft, medium, hard). A voice picks one when its note starts: the
    dynamic from the velocity, the take from the track's count of strokes.
    All of them are decoded before the sound is handed over, so the audio
    thread only reads.
*/
class TrackSound : public juce::SamplerSound
{
public:
    TrackSound (const juce::String& soundName, juce::AudioFormatReader& source,
                const juce::BigInteger& notes, int midiNoteForNormalPitch,
                double attackTimeSecs, double releaseTimeSecs, double maxSampleLengthSeconds);

    int getRootNote() const noexcept                    { return rootNote; }
    double getSourceSampleRate() const noexcept         { return sourceRate; }
    int getLength() const noexcept                      { return length; }
    const juce::ADSR::Parameters& getEnvelope() const noexcept { return envelope; }

    /** One recording the sound plays: its audio (two channels, or one for a
        mono file, with a few frames of silence after `length`) and the
        frames a note plays. */
    struct Take
    {
        const juce::AudioBuffer<float>* audio = nullptr;
        int length = 0;
    };

    /** Message thread, before the sound is handed to a synthesiser: adds a
        take of a dynamic (Catalogue::Dynamic), decoded by the constructor's
        rules. A recording that cannot be read, or is at another rate than
        the sound's own, is left out: a take must play at the same pitch. */
    void addTake (int dynamic, juce::AudioFormatReader& source);

    int getNumTakes (int dynamic) const noexcept;

    /** The dynamic a stroke of this velocity plays: its own, or the nearest
        one the sound has (a louder one before a softer one). */
    int dynamicFor (float velocity) const noexcept;

    /** A take of a dynamic the sound has, by index modulo its number of takes;
        a take with no audio when the sound has none at all. */
    Take getTake (int dynamic, juce::uint32 index) const noexcept;

private:
    int rootNote;
    double sourceRate;
    int length = 0;
    double maxSeconds;
    juce::ADSR::Parameters envelope;

    std::array<std::vector<Take>, Catalogue::numDynamics> takes;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> extraAudio;
};

//==============================================================================
/** juce::SamplerVoice, rendering the same samples with less work.

    JUCE's voice interpolates, steps its envelope and mixes one sample at a
    time, whatever the note. A track mostly plays its recording at the
    recorded pitch and rate and at a steady envelope: then each output sample
    is the recorded one times a constant gain, which this voice adds a block
    at a time with vector operations. After a release has faded out it only
    counts the silent remainder down instead of mixing zeros, and stops where
    JUCE's voice would, so voice stealing sees the same voices busy. Every
    other case runs JUCE's per-sample arithmetic; either way the output is
    JUCE's to the last bit. Sounds other than TrackSounds are left to the
    base class.
*/
class TrackVoice : public juce::SamplerVoice
{
public:
    /** Rendering thread: the take the next startNote() plays (its dynamic
        and its index among that dynamic's takes). Without one, a note plays
        its velocity's dynamic, first take. */
    void setNextTake (int dynamic, juce::uint32 index) noexcept;

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;

    /** A sounding note of a track sound carries on from where it is at the
        new rate (a tempo change); JUCE's voice would keep the old one until
        its next note. */
    void setCurrentPlaybackSampleRate (double newRate) override;
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::SamplerVoice::renderNextBlock;

private:
    void renderSteady (const TrackSound&, float* outL, float* outR, int numSamples);
    void renderPerSample (float* outL, float* outR, int numSamples);
    void renderWholeFramesWithEnvelope (const float* inL, const float* inR, float* outL, float* outR, int numSamples);

    bool playingTrackSound = false;
    TrackSound::Take take;
    bool nextTakeChosen = false;
    int nextDynamic = Catalogue::hard;
    juce::uint32 nextTakeIndex = 0;
    double pitchRatio = 0.0;
    double sourceFramesPerSecond = 0.0;   // the note's pitch ratio times the playback rate
    double sourceSamplePosition = 0.0;
    float lgain = 0.0f, rgain = 0.0f;
    juce::ADSR adsr;

    // True while the envelope is known to hold its sustain level: from a
    // note-on that jumps straight there until the note-off. JUCE's envelope
    // returns that level without changing state, so its per-sample calls can
    // be skipped.
    bool sustaining = false;
};
