// Renders a loop-set score from the embedded one-shots.

#include "LoopSetRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace
{
    using namespace Catalogue;

    // Fade lengths at the join, in frames: about 2 ms out, 1 ms back in.
    constexpr int fadeOutFrames = 96;
    constexpr int fadeInFrames = 48;

    // Every stroke sits at least this late, so that no attack can straddle
    // the join; the whole grid moves, the loop's length does not.
    constexpr double leadInMs = 3.0;

    // Touch and timing vary a little from stroke to stroke, the same way on
    // every load.
    constexpr double velocitySpread = 0.05;
    constexpr double timingSpreadMs = 0.6;

    // The mix peaks here; the parts share its gain so they stay its stems.
    constexpr float mixPeak = 0.891f;   // -1 dBFS

    float levelOf (char symbol) noexcept
    {
        switch (symbol)
        {
            case 'X': return 1.0f;
            case 'x': return 0.7f;
            case 'o': return 0.5f;
            case 'g': return 0.3f;
            default:  return 0.0f;
        }
    }

    bool isSymbol (char c) noexcept
    {
        return c == '.' || levelOf (c) > 0.0f;
    }

    /** The pattern's steps, without bar lines and spaces. */
    juce::String stepsOf (const char* pattern)
    {
        return juce::String (pattern).removeCharacters ("| ");
    }

    /** Where a step of a sixteenth grid falls, in steps: samba pulls the
        third and fourth sixteenth of each beat early. */
    double feelOffset (Feel feel, int stepsInBar, int step) noexcept
    {
        if (feel != Feel::samba || stepsInBar != 16)
            return 0.0;

        constexpr double sambaLilt[] = { 0.0, -0.02, -0.06, -0.15 };
        return sambaLilt[step % 4];
    }

    /** A well-mixed 64-bit hash (splitmix64), for the per-stroke variation. */
    juce::uint64 mix64 (juce::uint64 x) noexcept
    {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }

    /** A value in [-1, 1] fixed by its four coordinates. */
    double spread (int a, int b, int c, int d) noexcept
    {
        const auto key = ((juce::uint64) (juce::uint32) a << 48) ^ ((juce::uint64) (juce::uint32) b << 32)
                       ^ ((juce::uint64) (juce::uint32) c << 16) ^ (juce::uint64) (juce::uint32) d;
        return (double) (mix64 (key) >> 11) / (double) (1ULL << 52) - 1.0;
    }

    /** A one-shot as stereo audio at our rate. */
    struct OneShot
    {
        juce::AudioBuffer<float> audio;
        bool valid = false;
    };

    OneShot decode (const juce::String& name)
    {
        OneShot shot;
        const void* data = nullptr;
        int size = 0;

        if (! Catalogue::findInstrument (name, data, size))
            return shot;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
            return shot;

        const auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> source ((int) juce::jmin (2u, reader->numChannels), length);
        reader->read (&source, 0, length, 0, true, true);

        const auto sourceRate = reader->sampleRate;
        const auto ratio = sourceRate / LoopSetRenderer::sampleRate;
        const auto outLength = ratio == 1.0 ? length : (int) std::floor ((length - 1) / ratio) + 1;
        shot.audio.setSize (2, outLength);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* in = source.getReadPointer (juce::jmin (ch, source.getNumChannels() - 1));
            auto* out = shot.audio.getWritePointer (ch);

            if (ratio == 1.0)
            {
                juce::FloatVectorOperations::copy (out, in, length);
                continue;
            }

            // A recording at another rate is read at ours by linear
            // interpolation: one-shots are short and this is no mastering.
            for (int i = 0; i < outLength; ++i)
            {
                const auto pos = i * ratio;
                const auto i0 = (int) pos;
                const auto i1 = juce::jmin (i0 + 1, length - 1);
                const auto frac = (float) (pos - i0);
                out[i] = in[i0] + frac * (in[i1] - in[i0]);
            }
        }

        shot.valid = true;
        return shot;
    }

    void writeLE32 (char* p, juce::uint32 v) noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (char) ((v >> (8 * i)) & 0xff);
    }

    void writeLE16 (char* p, juce::uint16 v) noexcept
    {
        p[0] = (char) (v & 0xff);
        p[1] = (char) (v >> 8);
    }

    /** A canonical 44-byte header and the frames' room after it. */
    juce::MemoryBlock makeWav (int frames)
    {
        const auto dataBytes = (juce::uint32) frames * 4u;
        juce::MemoryBlock block (LoopSetRenderer::headerBytes + dataBytes, false);
        auto* h = static_cast<char*> (block.getData());

        std::memcpy (h, "RIFF", 4);
        writeLE32 (h + 4, 36u + dataBytes);
        std::memcpy (h + 8, "WAVEfmt ", 8);
        writeLE32 (h + 16, 16);
        writeLE16 (h + 20, 1);                     // PCM
        writeLE16 (h + 22, 2);                     // stereo
        writeLE32 (h + 24, (juce::uint32) LoopSetRenderer::sampleRate);
        writeLE32 (h + 28, (juce::uint32) LoopSetRenderer::sampleRate * 4u);
        writeLE16 (h + 32, 4);                     // bytes per frame
        writeLE16 (h + 34, 16);                    // bits
        std::memcpy (h + 36, "data", 4);
        writeLE32 (h + 40, dataBytes);
        return block;
    }
}

namespace LoopSetRenderer
{
    int cycleFrames (const Catalogue::GrooveScore& groove) noexcept
    {
        return juce::roundToInt (groove.bars * 4 * 60.0 / groove.bpm * sampleRate);
    }

    int stepsPerBar (const char* pattern, int bars)
    {
        if (bars < 1)
            return 0;

        const auto barTexts = juce::StringArray::fromTokens (juce::String (pattern).removeCharacters (" "), "|", "");

        if (barTexts.size() != bars)
            return 0;

        const auto steps = barTexts[0].length();

        for (auto& bar : barTexts)
        {
            if (bar.length() != steps)
                return 0;

            for (auto c : bar)
                if (! isSymbol ((char) c))
                    return 0;
        }

        return (steps == 16 || steps == 12) ? steps : 0;
    }

    std::array<juce::MemoryBlock, numLoopTracks> render (const Catalogue::GrooveScore& groove)
    {
        const auto cycle = cycleFrames (groove);
        const auto frames = cycle - headerBytes / 4;

        std::map<juce::String, OneShot> shots;

        for (auto& part : groove.parts)
            for (auto& voice : part.voices)
                if (shots.find (voice.instrument) == shots.end())
                    shots.emplace (voice.instrument, decode (voice.instrument));

        float earliestPocket = 0.0f;

        for (auto& part : groove.parts)
            earliestPocket = juce::jmin (earliestPocket, part.pocketMs);

        const auto leadIn = (leadInMs + timingSpreadMs - earliestPocket) * 0.001 * sampleRate;

        int longestShot = 0;

        for (auto& [name, shot] : shots)
            longestShot = juce::jmax (longestShot, shot.audio.getNumSamples());

        const auto linearLength = cycle + (int) std::ceil (leadIn) + 1 + longestShot;

        std::array<juce::AudioBuffer<float>, numLoopTracks - 1> parts;
        juce::AudioBuffer<float> linear (2, linearLength);

        for (size_t p = 0; p < parts.size() && p < groove.parts.size(); ++p)
        {
            const auto& part = groove.parts[p];
            linear.clear();

            for (size_t v = 0; v < part.voices.size(); ++v)
            {
                const auto& voice = part.voices[v];
                const auto& shot = shots[voice.instrument];
                const auto perBar = stepsPerBar (voice.pattern, groove.bars);

                if (! shot.valid || perBar == 0)
                    continue;

                const auto steps = stepsOf (voice.pattern);
                const auto stepFrames = (double) cycle / (double) steps.length();
                const auto gain = juce::Decibels::decibelsToGain (voice.gainDb);
                const auto panLeft = juce::jmin (1.0f, 1.0f - voice.pan);
                const auto panRight = juce::jmin (1.0f, 1.0f + voice.pan);

                for (int k = 0; k < steps.length(); ++k)
                {
                    const auto level = levelOf ((char) steps[k]);

                    if (level <= 0.0f)
                        continue;

                    const auto jitter = spread (groove.menuId, (int) p, (int) v, 2 * k) * timingSpreadMs;
                    const auto touch = 1.0 + velocitySpread * spread (groove.menuId, (int) p, (int) v, 2 * k + 1);
                    const auto position = (k + feelOffset (groove.feel, perBar, k % perBar)) * stepFrames
                                        + leadIn + (part.pocketMs + jitter) * 0.001 * sampleRate;
                    const auto start = (int) std::lround (position);   // rounded per stroke, so the grid never drifts
                    const auto length = juce::jmin (shot.audio.getNumSamples(), linearLength - start);
                    const auto strokeGain = (float) (level * gain * touch);

                    linear.addFrom (0, start, shot.audio, 0, 0, length, strokeGain * panLeft);
                    linear.addFrom (1, start, shot.audio, 1, 0, length, strokeGain * panRight);
                }
            }

            // Fold every tail that rings past the cycle back onto its start.
            auto& out = parts[p];
            out.setSize (2, frames);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* in = linear.getReadPointer (ch);
                auto* o = out.getWritePointer (ch);
                juce::FloatVectorOperations::copy (o, in, frames);

                for (int offset = cycle; offset < linearLength; offset += cycle)
                {
                    const auto n = juce::jmin (frames, linearLength - offset);

                    for (int i = 0; i < juce::jmin (n, fadeInFrames); ++i)
                        o[i] += in[offset + i] * (float) i / (float) fadeInFrames;

                    if (n > fadeInFrames)
                        juce::FloatVectorOperations::add (o + fadeInFrames, in + offset + fadeInFrames, n - fadeInFrames);
                }

                for (int i = frames - fadeOutFrames; i < frames; ++i)
                    o[i] *= (float) (frames - 1 - i) / (float) fadeOutFrames;
            }
        }

        float peak = 0.0f;
        {
            juce::AudioBuffer<float> mix (2, frames);
            mix.clear();

            for (auto& part : parts)
                if (part.getNumSamples() == frames)
                    for (int ch = 0; ch < 2; ++ch)
                        mix.addFrom (ch, 0, part, ch, 0, frames);

            peak = mix.getMagnitude (0, frames);
        }

        const auto scale = peak > 0.0f ? mixPeak / peak * 32767.0f : 0.0f;

        std::array<juce::MemoryBlock, numLoopTracks> files;
        files[0] = makeWav (frames);
        std::vector<int> mixSum ((size_t) frames * 2, 0);

        for (size_t p = 0; p < parts.size(); ++p)
        {
            files[p + 1] = makeWav (frames);
            auto* pcm = static_cast<char*> (files[p + 1].getData()) + headerBytes;
            const bool hasAudio = parts[p].getNumSamples() == frames;

            for (int i = 0; i < frames; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto x = hasAudio ? parts[p].getSample (ch, i) * scale : 0.0f;
                    const auto q = (int) juce::jlimit (-32768.0f, 32767.0f, std::round (x));
                    mixSum[(size_t) (2 * i + ch)] += q;
                    writeLE16 (pcm + 4 * i + 2 * ch, (juce::uint16) (juce::int16) q);
                }
            }
        }

        // The mix is the sum of the parts as stored, so that the stems add up
        // to it exactly.
        auto* pcm = static_cast<char*> (files[0].getData()) + headerBytes;

        for (size_t s = 0; s < mixSum.size(); ++s)
            writeLE16 (pcm + 2 * s, (juce::uint16) (juce::int16) juce::jlimit (-32768, 32767, mixSum[s]));

        return files;
    }
}
