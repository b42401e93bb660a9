// Track loading: turning a track's embedded WAV bytes into the one sampler
// sound its synthesiser plays.

#include "engine/MultiOutSynth.h"

namespace
{
    constexpr double attackSeconds = 0.0;
    constexpr double releaseSeconds = 0.1;
    // Long enough for four bars at 60 BPM, the longest loop a set may hold.
    constexpr double maxSampleSeconds = 16.0;
}

void MultiOutSynth::updateReader (int trackIndex)
{
    if (! juce::isPositiveAndBelow (trackIndex, numTracks))
        return;

    const auto i = (size_t) trackIndex;
    const auto note = noteSetting[i];
    currentNote[i] = note;

    // A note outside MIDI's range could never be played, and would be an
    // out-of-range bit index for the sound's note set.
    if (! juce::isPositiveAndBelow (note, 128) || sampleData[i] == nullptr || sampleSize[i] <= 0)
        return;

    // The reader lives only for this call, while the bytes stay put, so the
    // stream reads them in place rather than copying megabytes first.
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (
        std::make_unique<juce::MemoryInputStream> (sampleData[i], (size_t) sampleSize[i], false)));

    if (reader == nullptr)
        return; // unreadable data: the track keeps its previous sound

    juce::BigInteger notes;
    notes.setBit (note);

    auto trackSound = std::make_unique<TrackSound> ("Voice", *reader, notes, note,
                                                    attackSeconds, releaseSeconds, maxSampleSeconds);

    // An instrument's other strokes (its dynamics and takes) come along in
    // the same sound; a rendered loop has none.
    const auto strokes = Catalogue::findStrokesOfFile (sampleData[i]);

    for (int dynamic = 0; dynamic < Catalogue::numDynamics; ++dynamic)
    {
        // The hard stroke's first take is the file just read.
        const auto first = dynamic == Catalogue::hard ? 1 : 0;

        for (size_t t = (size_t) first; t < strokes[(size_t) dynamic].size(); ++t)
        {
            const auto& file = strokes[(size_t) dynamic][t];
            std::unique_ptr<juce::AudioFormatReader> takeReader (formatManager.createReaderFor (
                std::make_unique<juce::MemoryInputStream> (file.data, (size_t) file.size, false)));

            if (takeReader != nullptr)
                trackSound->addTake (dynamic, *takeReader);
        }
    }

    juce::SynthesiserSound::Ptr sound (trackSound.release());

    // The audio thread may still hold the old sound (it takes the new one at
    // its next block) and a voice may still play it; it is kept here until
    // neither does, so that its memory is never freed on the audio thread.
    if (sounds[i] != nullptr)
        retiredSounds.add (sounds[i]);

    sounds[i] = sound;
    synths[i].setTrackSound (sounds[i]);

    purgeRetiredSounds();
}

void MultiOutSynth::purgeRetiredSounds()
{
    // Once the synthesiser's audio side has dropped a sound, no voice can
    // start it again: a count of 1 (ours) means it is free to go, and stays so.
    for (int i = retiredSounds.size(); --i >= 0;)
        if (retiredSounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retiredSounds.remove (i);

    // The rest go when the audio thread lets go of them: the housekeeping
    // looks again (once audio runs: only a block lets go of them).
    if (! retiredSounds.isEmpty() && audioRunning.load())
        wakeHousekeeping();
}

void MultiOutSynth::updateReader1() { updateReader (0); }
void MultiOutSynth::updateReader2() { updateReader (1); }
void MultiOutSynth::updateReader3() { updateReader (2); }
void MultiOutSynth::updateReader4() { updateReader (3); }
void MultiOutSynth::updateReader5() { updateReader (4); }
void MultiOutSynth::updateReader6() { updateReader (5); }
void MultiOutSynth::updateReader7() { updateReader (6); }
void MultiOutSynth::updateReader8() { updateReader (7); }

void MultiOutSynth::loadKitArray()
{
    for (int i = 0; i < numTracks; ++i)
        updateReader (i);

    for (int i = 0; i < numTracks; ++i)
        showTrackName (i);

    // The rate ratio is prepareToPlay's, set with the rate it follows from.
    applyRecordedTempo();
}

void MultiOutSynth::showTrackName (int trackIndex)
{
    // Screen readers and tooltips name the track by what it plays.
    const auto i = (size_t) trackIndex;
    const auto track = "track " + juce::String (trackIndex + 1) + ", " + instrumentNames[i];
    trackButtons[i].setButtonText (instrumentNames[i]);
    trackButtons[i].setTitle ("Play " + track);
    keyButtons[i].setTitle ("Note of " + track);
    keyButtons[i].setTooltip ("The note that plays " + track + ": its name, and its MIDI number"
                              + (canChooseTrackSounds() ? "; a right-click chooses the track's sound" : ""));

    // In a kit the right-click that changes the sound is worth saying.
    trackButtons[i].setTooltip (canChooseTrackSounds() ? "Plays " + track + "; a right-click chooses its sound" : juce::String());
}
