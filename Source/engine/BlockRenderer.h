#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Plays a processor through a stretch of audio offline, block by block, the
    way a host does: every block but the last has the given size, each gets
    the MIDI events that fall inside it, and each is handed on as soon as it
    is processed. The command-line renderer, the tests and the benchmarks all
    feed the engine through this one loop.

    addEvents (midi, start, length) adds the events of the frames
    [start, start + length) to the (cleared) buffer, at positions relative to
    start. takeBlock (block, start, length) receives each processed block and
    returns false to stop early. run() returns false if it was stopped. */
namespace BlockRenderer
{
    template <typename AddEvents, typename TakeBlock>
    bool run (juce::AudioProcessor& processor, juce::int64 numSamples, int blockSize, int numChannels,
              AddEvents&& addEvents, TakeBlock&& takeBlock)
    {
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        for (juce::int64 start = 0; start < numSamples; start += blockSize)
        {
            const auto length = (int) juce::jmin ((juce::int64) blockSize, numSamples - start);
            block.setSize (numChannels, length, false, false, true);
            midi.clear();
            addEvents (midi, start, length);

            processor.processBlock (block, midi);

            if (! takeBlock (block, start, length))
                return false;
        }

        return true;
    }
}
