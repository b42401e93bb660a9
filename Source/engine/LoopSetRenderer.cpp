// Renders a loop-set score from the embedded one-shots.

#include "engine/LoopSetRenderer.h"
#include "engine/GrooveFeel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <map>
#include <tuple>

namespace
{
    using namespace Catalogue;

    // Fade lengths at the join, in frames: about 2 ms out, 1 ms back in.
    constexpr int fadeOutFrames = 96;
    constexpr int fadeInFrames = 48;

    // Every stroke sits at least this late, so that no attack can straddle
    // the join; the whole grid moves, the loop's length does not.
    constexpr double leadInMs = 3.0;

    // The mix peaks here; the parts share its gain so they stay its stems.
    constexpr float mixPeak = 0.891f;   // -1 dBFS

    /** The pattern's steps, without bar lines and spaces. */
    juce::String stepsOf (const juce::String& pattern)
    {
        return pattern.removeCharacters ("| ");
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

    /** Reads `in` at `ratio` times its speed, by cubic (Hermite)
        interpolation: transparent enough for shifts of a percent. */
    void resampleInto (const juce::AudioBuffer<float>& in, double ratio, juce::AudioBuffer<float>& out)
    {
        const auto length = in.getNumSamples();
        const auto outLength = juce::jmax (1, (int) std::floor ((length - 1) / ratio) + 1);
        out.setSize (2, outLength, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* x = in.getReadPointer (ch);
            auto* y = out.getWritePointer (ch);
            auto at = [x, length] (int i) { return i < 0 || i >= length ? 0.0f : x[i]; };

            for (int i = 0; i < outLength; ++i)
            {
                const auto pos = i * ratio;
                const auto i0 = (int) pos;
                const auto t = (float) (pos - i0);
                float xm1, x0, x1, x2;

                // Only the first and last frames reach past the recording's
                // ends; the rest read it directly.
                if (i0 >= 1 && i0 + 2 < length)
                {
                    xm1 = x[i0 - 1]; x0 = x[i0]; x1 = x[i0 + 1]; x2 = x[i0 + 2];
                }
                else
                {
                    xm1 = at (i0 - 1); x0 = at (i0); x1 = at (i0 + 1); x2 = at (i0 + 2);
                }

                const auto c1 = 0.5f * (x1 - xm1);
                const auto c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
                const auto c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
                y[i] = ((c3 * t + c2) * t + c1) * t + x0;
            }
        }
    }

    /** A one-shot as stereo audio at our rate. */
    struct OneShot
    {
        juce::AudioBuffer<float> audio;
        bool valid = false;
    };

    OneShot decode (const Catalogue::SoundFile& file)
    {
        OneShot shot;

        if (file.data == nullptr || file.size <= 0)
            return shot;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (file.data, (size_t) file.size, false), true));

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
            return shot;

        // A mono recording fills both channels.
        const auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> source (2, length);
        reader->read (&source, 0, length, 0, true, true);

        // A recording at another rate is read at ours. One at our rate is
        // copied rather than moved: keeping the reading buffer measured
        // half as slow again over a whole load (BM_LoadCatalogueEntry).
        if (reader->sampleRate == LoopSetRenderer::sampleRate)
            shot.audio.makeCopyOf (source);
        else
            resampleInto (source, reader->sampleRate / LoopSetRenderer::sampleRate, shot.audio);

        shot.valid = true;
        return shot;
    }

    //==========================================================================
    // A player never strikes twice the same way. An instrument recorded at
    // several dynamics plays each stroke from the recordings of its dynamic
    // (a soft stroke on a drum is darker than a hard one, not just quieter),
    // taking turns through them. An instrument recorded once takes turns
    // through takes rendered from its recording (the head or bar struck a
    // little off its last spot sounds slightly higher or lower), and gets
    // its soft strokes' colour from a gentle low-pass.
    using LoopSetRenderer::numTakes;
    constexpr double takePitch[numTakes] = { 1.0, 1.011, 0.991 };

    // A stroke below this level (soft and ghost strokes) takes the dark
    // colour.
    constexpr float softBelow = 0.55f;

    // The dark colour: most of the signal through a gentle low-pass.
    constexpr double darkCutoffHz = 2800.0;
    constexpr float darkWet = 0.65f;

    void darken (juce::AudioBuffer<float>& audio)
    {
        const auto a = (float) std::exp (-juce::MathConstants<double>::twoPi * darkCutoffHz / LoopSetRenderer::sampleRate);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            auto* x = audio.getWritePointer (ch);
            float state = 0.0f;

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                state = x[i] + a * (state - x[i]);
                x[i] += darkWet * (state - x[i]);
            }
        }
    }

    /** An instrument's recordings and their renderings, each made on first
        use: a recording's first take is the recording itself, and a dark
        colour starts from its bright take. */
    class Renderings
    {
    public:
        explicit Renderings (const juce::String& instrument)
            : files (Catalogue::findStrokes (instrument))
        {
        }

        bool isValid()      { return source (Catalogue::hard, 0).valid; }
        bool hasOwnDynamics() const noexcept
        {
            return ! files[Catalogue::soft].empty() || ! files[Catalogue::medium].empty();
        }

        const juce::AudioBuffer<float>& get (int dynamic, int recording, bool inDark, int take)
        {
            auto& rendering = renderings[{ dynamic, recording, take, inDark }];

            if (rendering.valid)
                return rendering.audio;

            if (inDark)
            {
                rendering.audio.makeCopyOf (get (dynamic, recording, false, take));
                darken (rendering.audio);
            }
            else if (takePitch[take] == 1.0)
            {
                return source (dynamic, recording).audio;
            }
            else
            {
                resampleInto (source (dynamic, recording).audio, takePitch[take], rendering.audio);
            }

            rendering.valid = true;
            return rendering.audio;
        }

    private:
        const OneShot& source (int dynamic, int recording)
        {
            auto& shot = sources[{ dynamic, recording }];

            if (! shot.valid && juce::isPositiveAndBelow (recording, (int) files[(size_t) dynamic].size()))
                shot = decode (files[(size_t) dynamic][(size_t) recording]);

            return shot;
        }

        Catalogue::Strokes files;
        std::map<std::pair<int, int>, OneShot> sources;
        std::map<std::tuple<int, int, int, bool>, OneShot> renderings;
    };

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

    /** Sizes the block for a canonical 44-byte header and the frames after
        it, and writes the header. */
    void writeWavHeader (juce::MemoryBlock& block, int frames)
    {
        const auto dataBytes = (juce::uint32) frames * 4u;
        block.setSize (LoopSetRenderer::headerBytes + dataBytes, false);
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
    }
}

struct LoopSetRenderer::SoundCache::Instruments
{
    std::map<juce::String, Renderings> byName;
};

namespace LoopSetRenderer
{
    SoundCache::SoundCache() : instruments (std::make_unique<Instruments>()) {}
    SoundCache::~SoundCache() = default;

    int SoundCache::getNumInstruments() const noexcept
    {
        return (int) instruments->byName.size();
    }

    int cycleFrames (const Catalogue::GrooveScore& groove) noexcept
    {
        return juce::roundToInt (groove.bars * 4 * 60.0 / groove.bpm * sampleRate);
    }

    int stepsPerBar (const juce::String& pattern, int bars)
    {
        if (bars < 1)
            return 0;

        const auto barTexts = juce::StringArray::fromTokens (pattern.removeCharacters (" "), "|", "");

        if (barTexts.size() != bars)
            return 0;

        const auto steps = barTexts[0].length();

        for (auto& bar : barTexts)
        {
            if (bar.length() != steps)
                return 0;

            for (auto c : bar)
                if (! GrooveFeel::isSymbol ((char) c))
                    return 0;
        }

        return (steps == 16 || steps == 12) ? steps : 0;
    }

    std::vector<Stroke> schedule (const Catalogue::GrooveScore& groove, double feelAmount)
    {
        std::vector<Stroke> strokes;
        const auto cycle = cycleFrames (groove);
        const auto numParts = juce::jmin ((int) groove.parts.size(), numLoopTracks - 1);

        // The feel amount scales the drift and the placement below; at the
        // full feel every product is the number itself, to the last bit.
        const auto amount = juce::jlimit (0.0, maxFeel, feelAmount);
        const auto timingSpread = GrooveFeel::timingSpreadMs (groove.feel) * amount;
        const auto touchSpread = GrooveFeel::velocitySpread (groove.feel) * amount;

        for (int p = 0; p < numParts; ++p)
        {
            const auto& part = groove.parts[(size_t) p];

            for (size_t v = 0; v < part.voices.size(); ++v)
            {
                const auto& voice = part.voices[v];
                const auto perBar = stepsPerBar (voice.pattern, groove.bars);

                if (perBar == 0)
                    continue;

                const auto role = GrooveFeel::roleOf (voice.instrument);
                const auto steps = stepsOf (voice.pattern);
                const auto stepFrames = (double) cycle / (double) steps.length();

                // The instrument's recordings per dynamic.
                const auto files = Catalogue::findStrokes (voice.instrument);
                std::array<int, Catalogue::numDynamics> recorded {};

                for (size_t d = 0; d < recorded.size(); ++d)
                    recorded[d] = (int) files[d].size();

                const auto ownDynamics = recorded[Catalogue::soft] > 0 || recorded[Catalogue::medium] > 0;
                std::array<int, Catalogue::numDynamics> playedOf {};
                const auto first = strokes.size();

                const auto sameSound = [] (const Stroke& a, const Stroke& b)
                {
                    return a.dynamic == b.dynamic && a.recording == b.recording && a.take == b.take;
                };

                for (int k = 0; k < steps.length(); ++k)
                {
                    const auto written = GrooveFeel::levelOf (groove.feel, (char) steps[k]);

                    if (written <= 0.0f)
                        continue;

                    const auto jitter = spread (groove.variation, p, (int) v, 2 * k) * timingSpread;
                    const auto touch = 1.0 + touchSpread * spread (groove.variation, p, (int) v, 2 * k + 1);
                    const auto offsetMs = (GrooveFeel::offsetMs (groove.feel, role, perBar, k % perBar, groove.bpm, groove.halfTime)
                                           + part.pocketMs) * amount + jitter;

                    Stroke stroke;
                    stroke.frame = k * stepFrames + offsetMs * 0.001 * sampleRate;
                    stroke.part = p;
                    stroke.voice = (int) v;
                    stroke.level = (float) (written * touch);

                    // Recordings of the stroke's dynamic take turns; a take
                    // other than the recording itself only where a stroke
                    // would otherwise sound as the one before it (an
                    // instrument recorded once, every time).
                    const auto previous = strokes.size() > first ? &strokes.back() : nullptr;
                    stroke.dynamic = ownDynamics ? Catalogue::playedDynamic (stroke.level, recorded) : (int) Catalogue::hard;
                    const auto count = juce::jmax (1, recorded[(size_t) stroke.dynamic]);
                    stroke.recording = playedOf[(size_t) stroke.dynamic]++ % count;
                    stroke.take = 0;

                    if (previous != nullptr && sameSound (*previous, stroke))
                        stroke.take = (previous->take + 1) % numTakes;

                    strokes.push_back (stroke);
                }

                // The loop comes round: the player's last stroke leads into
                // the first again, so it must sound like neither that one
                // nor the one before it (of three takes, one is left).
                const auto played = strokes.size() - first;

                if (played > 1 && sameSound (strokes.back(), strokes[first]))
                {
                    auto& last = strokes.back();
                    const auto& beforeLast = strokes[strokes.size() - 2];

                    for (int t = 0; t < numTakes; ++t)
                    {
                        last.take = t;

                        if (! sameSound (last, strokes[first]) && ! sameSound (last, beforeLast))
                            break;
                    }
                }
            }
        }

        return strokes;
    }

    double leadInFrames (const std::vector<Stroke>& strokes) noexcept
    {
        // The earliest stroke decides how far the grid moves in.
        double earliest = 0.0;

        for (auto& stroke : strokes)
            earliest = juce::jmin (earliest, stroke.frame);

        return leadInMs * 0.001 * sampleRate - earliest;
    }

    int startFrame (const Stroke& stroke, double leadIn) noexcept
    {
        return (int) std::lround (stroke.frame + leadIn);
    }

    std::array<juce::MemoryBlock, numLoopTracks> render (const Catalogue::GrooveScore& groove,
                                                        std::array<juce::MemoryBlock, numLoopTracks> storage,
                                                        double feelAmount,
                                                        SoundCache* cache)
    {
        const auto cycle = cycleFrames (groove);
        const auto frames = cycle - headerBytes / 4;
        const auto numParts = juce::jmin ((int) groove.parts.size(), numLoopTracks - 1);
        const auto strokes = schedule (groove, feelAmount);

        // Each instrument is decoded once (or taken from the cache), and each
        // player finds its sound and its gains here rather than for every
        // stroke. What the cache held for other instruments goes.
        std::map<juce::String, Renderings> shots;

        if (cache != nullptr)
        {
            auto& kept = cache->instruments->byName;

            for (int p = 0; p < numParts; ++p)
                for (auto& voice : groove.parts[(size_t) p].voices)
                    if (auto found = kept.find (voice.instrument); found != kept.end())
                        shots.insert (kept.extract (found));

            kept.clear();
        }

        struct Player
        {
            Renderings* sound = nullptr;
            float left = 0.0f, right = 0.0f;
        };

        std::vector<std::vector<Player>> players ((size_t) numParts);

        for (int p = 0; p < numParts; ++p)
        {
            for (auto& voice : groove.parts[(size_t) p].voices)
            {
                auto found = shots.find (voice.instrument);

                if (found == shots.end())
                    found = shots.emplace (voice.instrument, Renderings (voice.instrument)).first;

                const auto gain = juce::Decibels::decibelsToGain (voice.gainDb);
                players[(size_t) p].push_back ({ &found->second, gain * juce::jmin (1.0f, 1.0f - voice.pan),
                                                 gain * juce::jmin (1.0f, 1.0f + voice.pan) });
            }
        }

        const auto leadIn = leadInFrames (strokes);

        // Each part is played once, straight into the loop: a stroke that
        // rings past the end of the cycle comes round to its start, fading in
        // from the join, as the loop will play it. The parts' buffers come
        // zeroed from the allocator, which spares clearing them.
        juce::HeapBlock<float> partAudio ((size_t) numParts * 2 * (size_t) cycle, true);
        auto channelOf = [&] (int p, int ch) { return partAudio.get() + ((size_t) p * 2 + (size_t) ch) * (size_t) cycle; };

        auto addStroke = [&] (float* out, const float* in, int length, int start, float gain)
        {
            auto position = start % cycle;
            auto wrapped = start >= cycle;

            for (int done = 0; done < length;)
            {
                const auto n = juce::jmin (length - done, cycle - position);
                int i = 0;

                // What comes round fades in over the first frames after the join.
                if (wrapped)
                    for (; i < n && position + i < fadeInFrames; ++i)
                        out[position + i] += in[done + i] * gain * (float) (position + i) / (float) fadeInFrames;

                juce::FloatVectorOperations::addWithMultiply (out + position + i, in + done + i, gain, n - i);
                done += n;
                position = 0;
                wrapped = true;
            }
        };

        for (auto& stroke : strokes)
        {
            const auto& player = players[(size_t) stroke.part][(size_t) stroke.voice];
            auto& sound = *player.sound;

            if (! sound.isValid())
                continue;

            const auto inDark = ! sound.hasOwnDynamics() && stroke.level < softBelow;
            const auto& audio = sound.get (stroke.dynamic, stroke.recording, inDark, stroke.take);
            const auto start = startFrame (stroke, leadIn);

            addStroke (channelOf (stroke.part, 0), audio.getReadPointer (0), audio.getNumSamples(), start, stroke.level * player.left);
            addStroke (channelOf (stroke.part, 1), audio.getReadPointer (1), audio.getNumSamples(), start, stroke.level * player.right);
        }

        // The last frames fade out into the join.
        for (int p = 0; p < numParts; ++p)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = frames - fadeOutFrames; i < frames; ++i)
                    channelOf (p, ch)[i] *= (float) (frames - 1 - i) / (float) fadeOutFrames;

        // The mix's peak: the parts share one gain so they stay the exact
        // stems of the mix.
        float peak = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
            {
                float sum = 0.0f;

                for (int p = 0; p < numParts; ++p)
                    sum += channelOf (p, ch)[i];

                peak = juce::jmax (peak, std::abs (sum));
            }

        const auto scale = peak > 0.0f ? mixPeak / peak * 32767.0f : 0.0f;

        // The previous set's blocks are reused where given: resizing them
        // keeps their pages, which a fresh block would first have to fault in.
        auto files = std::move (storage);

        for (auto& file : files)
            writeWavHeader (file, frames);

        for (int p = 0; p < numLoopTracks - 1; ++p)
        {
            auto* pcm = static_cast<char*> (files[(size_t) p + 1].getData()) + headerBytes;

            if (p >= numParts)
            {
                std::memset (pcm, 0, (size_t) frames * 4);
                continue;
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* in = channelOf (p, ch);

                for (int i = 0; i < frames; ++i)
                {
                    const auto x = juce::jlimit (-32768.0f, 32767.0f, in[i] * scale);
                    writeLE16 (pcm + 4 * i + 2 * ch, (juce::uint16) (juce::int16) juce::roundToInt (x));
                }
            }
        }

        // The mix is the sum of the parts as stored, so that the stems add up
        // to it exactly.
        if (cache != nullptr)
            cache->instruments->byName = std::move (shots);

        auto* mixPcm = static_cast<char*> (files[0].getData()) + headerBytes;
        std::array<const juce::uint8*, numLoopTracks - 1> partPcm {};

        for (size_t p = 0; p < partPcm.size(); ++p)
            partPcm[p] = static_cast<const juce::uint8*> (files[p + 1].getData()) + headerBytes;

        for (int s = 0; s < 2 * frames; ++s)
        {
            int sum = 0;

            for (auto* part : partPcm)
                sum += (juce::int16) (part[2 * s] | (part[2 * s + 1] << 8));

            writeLE16 (mixPcm + 2 * s, (juce::uint16) (juce::int16) juce::jlimit (-32768, 32767, sum));
        }

        return files;
    }
}
