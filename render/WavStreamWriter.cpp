#include "WavStreamWriter.h"

#include <cstring>

namespace
{
    constexpr int fmtChunkBytes = 16;
    constexpr int ds64ChunkBytes = 28;

    /** JUCE's AudioFormatWriter goes through 32-bit integers, clipping at full
        scale; the WAV writer then keeps the top bits. */
    inline int toInt32 (float sample) noexcept
    {
        const double s = sample;

        if (s <= -1.0)
            return std::numeric_limits<int>::min();

        if (s >= 1.0)
            return std::numeric_limits<int>::max();

        if (s != s) // NaN: silence rather than whatever the rounding makes of it
            return 0;

        return juce::roundToInt (std::numeric_limits<int>::max() * s);
    }

    /** toInt32 (sample) >> 16, the 16-bit sample, without branches: the
        sample kept within full scale (NaN as silence), scaled, rounded to
        the nearest integer with ties to even as juce::roundToInt does (the
        integer is exact in a double, so adding and taking away 1.5 * 2^52
        rounds it), and its top 16 bits. Full scale gives toInt32's ends:
        -2^31 + 1 and 2^31 - 1 have the same top bits as -2^31 and 2^31 - 1. */
    inline int top16Of (float sample) noexcept
    {
        constexpr double roundingConstant = 6755399441055744.0;
        double s = sample;
        s = s != s ? 0.0 : s;
        s = s < -1.0 ? -1.0 : s;
        s = s > 1.0 ? 1.0 : s;
        const auto scaled = (double) std::numeric_limits<int>::max() * s;
        const auto rounded = (scaled + roundingConstant) - roundingConstant;
        return (int) rounded >> 16;
    }

    void put16 (char*& d, juce::uint32 v) noexcept { *d++ = (char) (v & 0xff); *d++ = (char) ((v >> 8) & 0xff); }
    void put32 (char*& d, juce::uint32 v) noexcept { put16 (d, v & 0xffff); put16 (d, v >> 16); }
    void put64 (char*& d, juce::uint64 v) noexcept { put32 (d, (juce::uint32) v); put32 (d, (juce::uint32) (v >> 32)); }
    void putTag (char*& d, const char* tag) noexcept { std::memcpy (d, tag, 4); d += 4; }
}

WavStreamWriter::WavStreamWriter (juce::OutputStream& output, double sampleRate, int numChannels, int bitsPerSample,
                                  juce::int64 totalFrames)
    : out (output), rate (sampleRate), channels (numChannels), bits (bitsPerSample), frames (totalFrames)
{
    jassert (bits == 16 || bits == 24);
    jassert (channels > 0 && frames >= 0);
}

bool WavStreamWriter::needsRf64() const noexcept
{
    return getTotalBytes() - 8 > (juce::int64) 0xffffffffu;
}

int WavStreamWriter::getHeaderSize() const noexcept
{
    // RIFF/RF64 + WAVE, [ds64], fmt, data chunk header.
    return 12 + (needsRf64() ? 8 + ds64ChunkBytes : 0) + 8 + fmtChunkBytes + 8;
}

juce::int64 WavStreamWriter::getTotalBytes() const noexcept
{
    const auto data = dataBytes();
    const juce::int64 header = 12 + 8 + fmtChunkBytes + 8;
    const auto plain = header + data + (data & 1);

    // Decided on the plain size: RF64 only adds its ds64 chunk.
    return plain - 8 > (juce::int64) 0xffffffffu ? plain + 8 + ds64ChunkBytes : plain;
}

bool WavStreamWriter::writeHeader()
{
    char header[12 + 8 + ds64ChunkBytes + 8 + fmtChunkBytes + 8];
    char* d = header;
    const auto bytesPerFrame = channels * (bits / 8);
    const auto rf64 = needsRf64();
    const auto riffBytes = getTotalBytes() - 8;

    putTag (d, rf64 ? "RF64" : "RIFF");
    put32 (d, rf64 ? 0xffffffffu : (juce::uint32) riffBytes);
    putTag (d, "WAVE");

    if (rf64)
    {
        putTag (d, "ds64");
        put32 (d, ds64ChunkBytes);
        put64 (d, (juce::uint64) riffBytes);
        put64 (d, (juce::uint64) dataBytes());
        put64 (d, (juce::uint64) frames);
        put32 (d, 0); // no table of other chunk sizes
    }

    putTag (d, "fmt ");
    put32 (d, fmtChunkBytes);
    put16 (d, 1); // integer PCM
    put16 (d, (juce::uint32) channels);
    put32 (d, (juce::uint32) rate);
    put32 (d, (juce::uint32) (bytesPerFrame * rate));
    put16 (d, (juce::uint32) bytesPerFrame);
    put16 (d, (juce::uint32) bits);

    putTag (d, "data");
    put32 (d, rf64 ? 0xffffffffu : (juce::uint32) dataBytes());

    jassert (d - header == getHeaderSize());
    return out.write (header, (size_t) (d - header));
}

bool WavStreamWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    jassert (block.getNumChannels() >= channels && numSamples <= block.getNumSamples());
    jassert (framesWritten + numSamples <= frames);

    const auto bytesPerSample = bits / 8;
    const auto needed = (size_t) numSamples * (size_t) channels * (size_t) bytesPerSample + 1;

    if (needed > scratchBytes)
    {
        scratch.realloc (needed);
        scratchBytes = needed;
    }

    char* d = scratch.get();

    if (bits == 16 && channels == 2)
    {
        // The common case, a sample at a time without the general loop's
        // branches: the same conversion, the same bytes.
        const auto* left = block.getReadPointer (0);
        const auto* right = block.getReadPointer (1);
        auto* out = reinterpret_cast<unsigned char*> (d);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = (juce::uint32) top16Of (left[i]);
            const auto r = (juce::uint32) top16Of (right[i]);
            out[4 * i]     = (unsigned char) (l & 0xff);
            out[4 * i + 1] = (unsigned char) (l >> 8);
            out[4 * i + 2] = (unsigned char) (r & 0xff);
            out[4 * i + 3] = (unsigned char) (r >> 8);
        }

        d += 4 * numSamples;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto value = (juce::uint32) toInt32 (block.getSample (ch, i));

                if (bits == 16)
                {
                    put16 (d, value >> 16);
                }
                else
                {
                    *d++ = (char) ((value >> 8) & 0xff);
                    *d++ = (char) ((value >> 16) & 0xff);
                    *d++ = (char) ((value >> 24) & 0xff);
                }
            }
        }
    }

    framesWritten += numSamples;

    // RIFF chunks are padded to an even length.
    if (framesWritten == frames && (dataBytes() & 1) != 0)
        *d++ = 0;

    return out.write (scratch.get(), (size_t) (d - scratch.get()));
}
