// The track synthesisers: voice stealing without allocation, and sounds
// replaced without a lock shared with the audio thread.

#include "engine/TrackSynthesiser.h"

#include <algorithm>
#include <array>
#include <utility>

TrackSynthesiser::~TrackSynthesiser()
{
    if (auto* waiting = handedOver.exchange (nullptr))
        waiting->decReferenceCount();
}

void TrackSynthesiser::setTrackSound (const juce::SynthesiserSound::Ptr& sound)
{
    jassert (sound != nullptr);

    if (sound == nullptr)
        return;

    // The audio thread never reads this list once a track sound is in play,
    // so it is edited without the lock (set() keeps the list's storage).
    if (sounds.isEmpty())
        sounds.add (sound);
    else
        sounds.set (0, sound);

    sound->incReferenceCount();

    // One the audio thread never took is let go of here, on this thread.
    if (auto* neverTaken = handedOver.exchange (sound.get()))
        neverTaken->decReferenceCount();
}

void TrackSynthesiser::takeHandedOverSound() noexcept
{
    if (auto* next = handedOver.exchange (nullptr))
    {
        // The previous sound is released here, but never for the last time:
        // the caller of setTrackSound() still holds it (see the class notes).
        playingSound = juce::SynthesiserSound::Ptr (next);
        next->decReferenceCountWithoutDeleting();
    }
}

void TrackSynthesiser::renderTrack (juce::AudioBuffer<float>& outputAudio, const juce::MidiBuffer& inputMidi,
                                    int startSample, int numSamples)
{
    // No lock: only this thread touches playingSound, and the slot is atomic.
    takeHandedOverSound();
    voicesRendered = false;
    renderNextBlock (outputAudio, inputMidi, startSample, numSamples);
}

void TrackSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    // Only a voice that plays a note writes anything (JUCE's and ours alike).
    for (auto* voice : voices)
        voicesRendered = voicesRendered || voice->isVoiceActive();

    juce::Synthesiser::renderVoices (outputAudio, startSample, numSamples);
}

void TrackSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);
    takeHandedOverSound();

    if (playingSound == nullptr)
    {
        juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
        return;
    }

    // JUCE's note-on, for the one sound.
    auto* sound = playingSound.get();

    if (! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel)))
        return;

    // A note still ringing (held by a pedal) is stopped first.
    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
            voice->stopNote (1.0f, true);

    auto* voice = findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled());

    // The track counts its strokes per dynamic and hands the voice the next
    // take of the dynamic this stroke plays.
    if (auto* trackVoice = dynamic_cast<TrackVoice*> (voice))
        if (auto* trackSound = dynamic_cast<const TrackSound*> (sound))
        {
            const auto dynamic = trackSound->dynamicFor (velocity);
            trackVoice->setNextTake (dynamic, takeCounters[(size_t) dynamic]++);
        }

    startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);
}

//==============================================================================
juce::SynthesiserVoice* TrackSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                            int midiChannel, int midiNoteNumber) const
{
    if (voices.size() > maxVoicesSearchedOnStack)
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    // The rules are JUCE's: reuse the oldest voice, preferring one on the
    // same note, then one already released, then one without a key down, and
    // protect the lowest and the highest sounding notes while others remain.
    std::array<juce::SynthesiserVoice*, maxVoicesSearchedOnStack> candidates {};
    size_t numCandidates = 0;
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        candidates[numCandidates++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    const auto begin = candidates.begin();
    const auto end = candidates.begin() + (std::ptrdiff_t) numCandidates;

    std::sort (begin, end, [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b)
    {
        return a->wasStartedBefore (*b);
    });

    if (top == low)
        top = nullptr;

    const auto firstWhere = [&] (auto&& condition) -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if (begin, end, condition);
        return found != end ? *found : nullptr;
    };

    const auto unprotected = [&] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    if (auto* v = firstWhere ([&] (auto* c) { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;

    if (auto* v = firstWhere ([&] (auto* c) { return unprotected (c) && c->isPlayingButReleased(); }))
        return v;

    if (auto* v = firstWhere ([&] (auto* c) { return unprotected (c) && ! c->isKeyDown(); }))
        return v;

    if (auto* v = firstWhere (unprotected))
        return v;

    // Only protected voices are left: the highest note goes before the lowest.
    return top != nullptr ? top : low;
}

void TrackSynthesiser::followPlaybackRate (double newRate) noexcept
{
    if (newRate == followedRate || ! (newRate > 0.0))
        return;

    followedRate = newRate;

    for (auto* voice : voices)
        voice->setCurrentPlaybackSampleRate (newRate);
}

void TrackSynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
    followedRate = newRate;
}

void TrackSynthesiser::handleSustainPedal (int midiChannel, bool isDown)
{
    juce::Synthesiser::handleSustainPedal (midiChannel, isDown);

    if (midiChannel > 0 && (size_t) midiChannel < pedalsDown.size())
        pedalsDown[(size_t) midiChannel] = isDown;
}

void TrackSynthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    const auto downBefore = pedalsDown;

    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
    pedalsDown.reset();

    if (midiChannel <= 0)
        return;

    // Puts the other channels' pedals down again, for the synthesiser and
    // for the voices that hold keys there (they already count it as down).
    for (int channel = 1; channel < (int) downBefore.size(); ++channel)
        if (channel != midiChannel && downBefore[(size_t) channel])
            handleSustainPedal (channel, true);
}

//==============================================================================
TrackSound::TrackSound (const juce::String& soundName, juce::AudioFormatReader& source,
                        const juce::BigInteger& notes, int midiNoteForNormalPitch,
                        double attackTimeSecs, double releaseTimeSecs, double maxSampleLengthSeconds)
    : juce::SamplerSound (soundName, source, notes, midiNoteForNormalPitch,
                          attackTimeSecs, releaseTimeSecs, maxSampleLengthSeconds),
      rootNote (midiNoteForNormalPitch),
      sourceRate (source.sampleRate),
      maxSeconds (maxSampleLengthSeconds)
{
    // The same rules as juce::SamplerSound's constructor, which keeps these
    // values to itself.
    if (sourceRate > 0 && source.lengthInSamples > 0 && getAudioData() != nullptr)
    {
        length = juce::jmin ((int) source.lengthInSamples, (int) (maxSampleLengthSeconds * sourceRate));
        takes[Catalogue::hard].push_back ({ getAudioData(), length });
    }

    envelope.attack = (float) attackTimeSecs;
    envelope.release = (float) releaseTimeSecs;
}

void TrackSound::addTake (int dynamic, juce::AudioFormatReader& source)
{
    if (! juce::isPositiveAndBelow (dynamic, Catalogue::numDynamics) || getAudioData() == nullptr
        || source.sampleRate != sourceRate || source.lengthInSamples <= 0 || source.numChannels == 0)
        return;

    // As juce::SamplerSound decodes its own: a few frames of silence after
    // the end, which the interpolation of the last frame reads.
    const auto takeLength = juce::jmin ((int) source.lengthInSamples, (int) (maxSeconds * sourceRate));
    auto audio = std::make_unique<juce::AudioBuffer<float>> (juce::jmin (2, (int) source.numChannels), takeLength + 4);

    if (! source.read (audio.get(), 0, takeLength + 4, 0, true, true))
        return;

    takes[(size_t) dynamic].push_back ({ audio.get(), takeLength });
    extraAudio.push_back (std::move (audio));
}

int TrackSound::getNumTakes (int dynamic) const noexcept
{
    return juce::isPositiveAndBelow (dynamic, Catalogue::numDynamics) ? (int) takes[(size_t) dynamic].size() : 0;
}

int TrackSound::dynamicFor (float velocity) const noexcept
{
    std::array<int, Catalogue::numDynamics> counts {};

    for (int d = 0; d < Catalogue::numDynamics; ++d)
        counts[(size_t) d] = getNumTakes (d);

    return Catalogue::playedDynamic (velocity, counts);
}

TrackSound::Take TrackSound::getTake (int dynamic, juce::uint32 index) const noexcept
{
    const auto count = getNumTakes (dynamic);

    if (count == 0)
        return takes[Catalogue::hard].empty() ? Take {} : takes[Catalogue::hard].front();

    return takes[(size_t) dynamic][index % (juce::uint32) count];
}

//==============================================================================
void TrackVoice::setNextTake (int dynamic, juce::uint32 index) noexcept
{
    nextTakeChosen = true;
    nextDynamic = dynamic;
    nextTakeIndex = index;
}

void TrackVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int pitchWheelPosition)
{
    auto* sound = dynamic_cast<const TrackSound*> (s);
    playingTrackSound = sound != nullptr;
    sustaining = false;

    const auto chosen = std::exchange (nextTakeChosen, false);

    if (sound == nullptr)
    {
        juce::SamplerVoice::startNote (midiNoteNumber, velocity, s, pitchWheelPosition);
        return;
    }

    take = chosen ? sound->getTake (nextDynamic, nextTakeIndex)
                  : sound->getTake (sound->dynamicFor (velocity), 0);

    // The same expressions as JUCE's voice, so the same doubles come out.
    sourceFramesPerSecond = std::pow (2.0, (midiNoteNumber - sound->getRootNote()) / 12.0)
                                * sound->getSourceSampleRate();
    pitchRatio = sourceFramesPerSecond / getSampleRate();

    sourceSamplePosition = 0.0;
    lgain = velocity;
    rgain = velocity;

    const auto& envelope = sound->getEnvelope();
    adsr.setSampleRate (sound->getSourceSampleRate());
    adsr.setParameters (envelope);
    adsr.noteOn();

    // juce::ADSR goes straight to its sustain level at note-on when neither
    // an attack nor a decay has a positive rate; its rates, computed alike:
    const auto rate = [sr = sound->getSourceSampleRate()] (float distance, float seconds)
    {
        return seconds > 0.0f ? (float) (distance / (seconds * sr)) : -1.0f;
    };

    sustaining = ! (rate (1.0f, envelope.attack) > 0.0f)
              && ! (rate (1.0f - envelope.sustain, envelope.decay) > 0.0f);
}

void TrackVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SamplerVoice::setCurrentPlaybackSampleRate (newRate);

    if (playingTrackSound && newRate > 0.0)
        pitchRatio = sourceFramesPerSecond / newRate;
}

void TrackVoice::stopNote (float velocity, bool allowTailOff)
{
    if (! playingTrackSound)
    {
        juce::SamplerVoice::stopNote (velocity, allowTailOff);
        return;
    }

    sustaining = false;

    if (allowTailOff)
    {
        adsr.noteOff();
    }
    else
    {
        clearCurrentNote();
        adsr.reset();
    }
}

void TrackVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! playingTrackSound)
    {
        juce::SamplerVoice::renderNextBlock (outputBuffer, startSample, numSamples);
        return;
    }

    const auto current = getCurrentlyPlayingSound();
    const auto* sound = dynamic_cast<const TrackSound*> (current.get());

    if (sound == nullptr || take.audio == nullptr || numSamples <= 0)
        return;

    float* outL = outputBuffer.getWritePointer (0, startSample);
    float* outR = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    if (sustaining && pitchRatio == 1.0 && outR != nullptr)
    {
        renderSteady (*sound, outL, outR, numSamples);
    }
    else if (! adsr.isActive())
    {
        // Faded out: JUCE's voice adds zeros until the recording's end.
        const auto length = take.length;

        if (pitchRatio == 1.0 && sourceSamplePosition == std::floor (sourceSamplePosition))
        {
            // At the recorded rate the position steps by whole frames, which
            // a double counts exactly: the count is done in one step, and the
            // voice stops on the very sample JUCE's would.
            const auto toEnd = (double) length - sourceSamplePosition + 1.0;

            if (toEnd <= (double) numSamples)
            {
                sourceSamplePosition = juce::jmax (sourceSamplePosition, (double) length + 1.0);
                stopNote (0.0f, false);
            }
            else
            {
                sourceSamplePosition += numSamples;
            }

            return;
        }

        while (--numSamples >= 0)
        {
            sourceSamplePosition += pitchRatio;

            if (sourceSamplePosition > length)
            {
                stopNote (0.0f, false);
                break;
            }
        }
    }
    else
    {
        renderPerSample (outL, outR, numSamples);
    }
}

void TrackVoice::renderSteady (const TrackSound& sound, float* outL, float* outR, int numSamples)
{
    const auto& data = *take.audio;
    const float* const inL = data.getReadPointer (0);
    const float* const inR = data.getNumChannels() > 1 ? data.getReadPointer (1) : inL;
    const auto length = take.length;

    // At the recorded rate the position is a whole number, so the linear
    // interpolation reads one frame exactly. Frames up to and including
    // `length` are played; the voice stops once the position passes it.
    const auto position = (int) sourceSamplePosition;
    const auto numToPlay = juce::jmin (numSamples, length - position + 1);

    if (numToPlay > 0)
    {
        const auto envelopeValue = sound.getEnvelope().sustain;
        juce::FloatVectorOperations::addWithMultiply (outL, inL + position, lgain * envelopeValue, numToPlay);
        juce::FloatVectorOperations::addWithMultiply (outR, inR + position, rgain * envelopeValue, numToPlay);
        sourceSamplePosition += numToPlay;
    }

    if (sourceSamplePosition > length)
        stopNote (0.0f, false);
}

void TrackVoice::renderPerSample (float* outL, float* outR, int numSamples)
{
    const auto& data = *take.audio;
    const float* const inL = data.getReadPointer (0);
    const float* const inR = data.getNumChannels() > 1 ? data.getReadPointer (1) : nullptr;
    const auto length = take.length;

    if (pitchRatio == 1.0 && outR != nullptr && sourceSamplePosition == std::floor (sourceSamplePosition))
    {
        // A mono recording's right channel is its left, interpolated alike.
        renderWholeFramesWithEnvelope (inL, inR != nullptr ? inR : inL, outL, outR, numSamples);
        return;
    }

    // JUCE's voice, step for step.
    while (--numSamples >= 0)
    {
        const auto pos = (int) sourceSamplePosition;
        const auto alpha = (float) (sourceSamplePosition - pos);
        const auto invAlpha = 1.0f - alpha;

        float l = (inL[pos] * invAlpha + inL[pos + 1] * alpha);
        float r = (inR != nullptr) ? (inR[pos] * invAlpha + inR[pos + 1] * alpha) : l;

        const auto envelopeValue = adsr.getNextSample();

        l *= lgain * envelopeValue;
        r *= rgain * envelopeValue;

        if (outR != nullptr)
        {
            *outL++ += l;
            *outR++ += r;
        }
        else
        {
            *outL++ += (l + r) * 0.5f;
        }

        sourceSamplePosition += pitchRatio;

        if (sourceSamplePosition > length)
        {
            stopNote (0.0f, false);
            break;
        }
    }
}

void TrackVoice::renderWholeFramesWithEnvelope (const float* inL, const float* inR, float* outL, float* outR, int numSamples)
{
    // A release (or an attack) at the recorded rate: the position is a whole
    // frame, so the interpolation's weights are exactly 1 and 0. The
    // envelope still steps sample by sample, as JUCE's does, but into a
    // small table of gains first, so that the mixing below runs without the
    // position and the envelope in its way. Every expression is JUCE's, so
    // the same floats come out.
    const auto length = take.length;
    const auto position = (int) sourceSamplePosition;
    const auto numToPlay = juce::jmin (numSamples, length - position + 1);
    constexpr int chunk = 64;
    constexpr float alpha = 0.0f, invAlpha = 1.0f;
    std::array<float, chunk> gainL, gainR;

    for (int done = 0; done < numToPlay; done += chunk)
    {
        const auto n = juce::jmin (chunk, numToPlay - done);

        for (int i = 0; i < n; ++i)
        {
            const auto envelopeValue = adsr.getNextSample();
            gainL[(size_t) i] = lgain * envelopeValue;
            gainR[(size_t) i] = rgain * envelopeValue;
        }

        const auto* const l0 = inL + position + done;
        const auto* const r0 = inR + position + done;
        auto* const oL = outL + done;
        auto* const oR = outR + done;

        for (int i = 0; i < n; ++i)
        {
            oL[i] += (l0[i] * invAlpha + l0[i + 1] * alpha) * gainL[(size_t) i];
            oR[i] += (r0[i] * invAlpha + r0[i + 1] * alpha) * gainR[(size_t) i];
        }
    }

    sourceSamplePosition += juce::jmax (0, numToPlay);

    if (sourceSamplePosition > length)
        stopNote (0.0f, false);
}
