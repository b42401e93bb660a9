// Voice stealing for the track synthesisers, without allocation.

#include "TrackSynthesiser.h"

#include <algorithm>
#include <array>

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
