#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Writes integer PCM WAV data to a stream that need not seek: the header,
    written first, already states the whole length, so that a WAV can go to
    a pipe or a device. Files longer than the 4 GiB a RIFF header can state
    get an RF64 header instead.

    Samples are converted exactly as JUCE's WAV writer converts them, so a
    render comes out sample for sample as it always has. Every write reports
    whether the stream took all of it. */
class WavStreamWriter
{
public:
    WavStreamWriter (juce::OutputStream& output, double sampleRate, int numChannels, int bitsPerSample,
                     juce::int64 totalFrames);

    /** The header, before any sample. */
    bool writeHeader();

    /** The first numSamples of every channel of the block, interleaved. */
    bool write (const juce::AudioBuffer<float>& block, int numSamples);

    juce::int64 getFramesWritten() const noexcept { return framesWritten; }

    /** The size of the header writeHeader() writes. */
    int getHeaderSize() const noexcept;

    /** The file size once every frame is written. */
    juce::int64 getTotalBytes() const noexcept;

private:
    juce::OutputStream& out;
    const double rate;
    const int channels, bits;
    const juce::int64 frames;
    juce::int64 framesWritten = 0;
    juce::HeapBlock<char> scratch;
    size_t scratchBytes = 0;

    juce::int64 dataBytes() const noexcept { return frames * channels * (bits / 8); }
    bool needsRf64() const noexcept;
};
