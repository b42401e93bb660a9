#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/** The synthesiser of one track: JUCE's, with a voice-stealing search that
    never touches the heap.

    JUCE 7's own search empties its list of candidate voices with clear(),
    which frees the list, so every stolen voice cost an allocation and a
    release on the audio thread (two voices per track are stolen from whenever
    a loop is struck again while both still sound). This one makes the same
    choice with the candidates on the stack.
*/
class TrackSynthesiser : public juce::Synthesiser
{
public:
    /** More voices than this fall back to JUCE's search. */
    static constexpr int maxVoicesSearchedOnStack = 16;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel, int midiNoteNumber) const override;
};
