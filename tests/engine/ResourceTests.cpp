#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <BinaryData.h>

namespace
{
    struct WavRow
    {
        const char* name;
        int bytes, channels, rate, frames;
    };

    // Every embedded recording: byte count, channels, rate and length. The
    // catalogue's byte counts and the loop length arithmetic depend on these.
    const WavRow wavTable[] = {
        { "agocapo", 88020, 2, 44100, 21994 },
        { "agofun", 71916, 2, 44100, 17968 },
        { "agogo1", 36080, 2, 44100, 9009 },
        { "agogo1_f2", 36080, 2, 44100, 9009 },
        { "agogo1_m1", 36080, 2, 44100, 9009 },
        { "agogo1_m2", 36080, 2, 44100, 9009 },
        { "agogo1_p1", 36080, 2, 44100, 9009 },
        { "agogo1_p2", 36080, 2, 44100, 9009 },
        { "agogo2", 39188, 2, 44100, 9786 },
        { "agogo2_f2", 39188, 2, 44100, 9786 },
        { "agogo2_m1", 39188, 2, 44100, 9786 },
        { "agogo2_m2", 39188, 2, 44100, 9786 },
        { "agogo2_p1", 39188, 2, 44100, 9786 },
        { "agogo2_p2", 39188, 2, 44100, 9786 },
        { "agoixe", 43248, 2, 44100, 10801 },
        { "agomar", 35008, 2, 44100, 8741 },
        { "aguidavi1", 27608, 2, 44100, 6891 },
        { "aguidavi2", 29392, 2, 44100, 7337 },
        { "alfaia", 55888, 1, 44100, 27922 },
        { "apito", 28640, 2, 44100, 7149 },
        { "apito2", 86116, 2, 44100, 21518 },
        { "atabaq", 64932, 2, 44100, 16222 },
        { "bacalh", 44144, 2, 44100, 11025 },
        { "bdixexa", 99272, 2, 44100, 24807 },
        { "bdrum", 40934, 1, 44100, 20445 },
        { "berimbau1", 141164, 2, 44100, 35280 },
        { "berimbau2", 105884, 2, 44100, 26460 },
        { "berimbauchi", 35324, 2, 44100, 8820 },
        { "bongoh", 28588, 2, 44100, 7136 },
        { "bongohi", 29820, 2, 44100, 7444 },
        { "bongol", 33120, 2, 44100, 8269 },
        { "brush", 52964, 2, 44100, 13230 },
        { "caixa", 52964, 2, 44100, 13230 },
        { "cajon2", 37036, 2, 44100, 9248 },
        { "cajon3", 36140, 2, 44100, 9024 },
        { "caloop", 49552, 2, 44100, 12377 },
        { "campana", 70604, 2, 44100, 17640 },
        { "casc", 54892, 2, 44100, 13703 },
        { "castan", 33252, 2, 44100, 8293 },
        { "choc", 30036, 2, 44100, 7498 },
        { "clap2", 42500, 2, 44100, 10614 },
        { "claps", 60196, 2, 44100, 15038 },
        { "clave", 21720, 2, 44100, 5410 },
        { "cmar", 26504, 1, 44100, 13230 },
        { "congac", 23674, 2, 44100, 5512 },
        { "congao", 45726, 2, 44100, 11025 },
        { "cowguiro", 92924, 2, 44100, 23211 },
        { "crash", 306092, 1, 48000, 153024 },
        { "cuica1", 28780, 1, 44100, 14368 },
        { "cuica2", 43198, 1, 44100, 21577 },
        { "guiro", 58700, 2, 44100, 14655 },
        { "hh", 18140, 2, 44100, 4524 },
        { "hhbaiao", 62480, 2, 44100, 15609 },
        { "hhhigh", 22096, 2, 44100, 5513 },
        { "hhixexa", 38336, 2, 44100, 9573 },
        { "le", 61784, 2, 44100, 15435 },
        { "madeira", 58300, 2, 44100, 14564 },
        { "maraca", 28268, 2, 44100, 7056 },
        { "muz4bac", 822140, 2, 44100, 205515 },
        { "muz4caixa", 822140, 2, 44100, 205515 },
        { "muz4full", 822140, 2, 44100, 205515 },
        { "muz4hh", 822140, 2, 44100, 205515 },
        { "muz4rep", 822140, 2, 44100, 205515 },
        { "muz4surdo", 822140, 2, 44100, 205515 },
        { "muz4timb", 822140, 2, 44100, 205515 },
        { "openh", 40214, 2, 44100, 9647 },
        { "pancap", 47592, 2, 44100, 11887 },
        { "pandeiro1", 16024, 1, 44100, 7990 },
        { "pandeiro2", 23932, 1, 44100, 11944 },
        { "panhi", 36376, 2, 44100, 8689 },
        { "panlow", 44180, 2, 44100, 11025 },
        { "panlow2", 51398, 2, 44100, 12416 },
        { "prato", 441044, 2, 44100, 110250 },
        { "pratoc", 61784, 2, 44100, 15435 },
        { "reco", 54094, 2, 44100, 13090 },
        { "repique", 72190, 2, 44100, 17614 },
        { "rumpi", 70604, 2, 44100, 17640 },
        { "sdsamba", 76136, 2, 44100, 19023 },
        { "shaker", 20538, 1, 44100, 10247 },
        { "snare", 54694, 2, 44100, 13240 },
        { "surdo", 114704, 1, 44100, 57330 },
        { "surdob", 195774, 2, 44100, 48510 },
        { "surdobm", 52964, 2, 44100, 13230 },
        { "surdo3", 158804, 2, 44100, 39690 },
        { "surdo3m", 44144, 2, 44100, 11025 },
        { "tamborim", 19562, 1, 44100, 9759 },
        { "tamborim_f2", 19562, 1, 44100, 9759 },
        { "tamborim_m1", 19562, 1, 44100, 9759 },
        { "tamborim_m2", 19562, 1, 44100, 9759 },
        { "tamborim_p1", 19562, 1, 44100, 9759 },
        { "tamborim_p2", 19562, 1, 44100, 9759 },
        { "timbal", 40546, 1, 44100, 20251 },
        { "triang", 264644, 2, 44100, 66150 },
        { "triloop", 128932, 2, 44100, 32222 },
        { "trimut", 26504, 2, 44100, 6615 },
        { "zab1", 91632, 2, 44100, 22897 },
        { "zab2", 45408, 2, 44100, 11341 },
    };

    struct PngRow
    {
        const char* name;
        int width, height;
    };

    const PngRow pngTable[] = {
        { "vexorback", 1001, 159 },
        { "knobf", 58, 58 },
        { "knobb", 60, 60 },
        { "butup", 40, 22 },
        { "butdown", 40, 22 },
        { "ledoff", 40, 23 },
        { "ledon", 40, 23 },
        { "ledofon", 40, 23 },
        { "ledonon", 40, 23 },
        { "stopb", 43, 24 },
        { "stopbd", 43, 24 },
        { "playboff", 43, 23 },
        { "playboffd", 43, 24 },
        { "playbon", 43, 24 },
        { "playbond", 43, 24 },
        { "butof", 27, 28 },
        { "buton", 27, 28 },
        { "butonc", 27, 28 },
        { "butonb", 27, 28 },    };

    struct Embedded
    {
        const char* data = nullptr;
        int size = 0;
    };

    Embedded findEmbedded (const juce::String& resourceName)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
        return { data, size };
    }

    juce::File imagesFolder()
    {
        return juce::File (RITMOLUX_IMAGES_DIR);
    }
}

TEST (Resources, EveryFileOfTheSetIsEmbeddedWithItsByteCount)
{
    // The listed files and the further dynamics and takes of nine drums,
    // two agogos and the tamborim.
    EXPECT_EQ (BinaryData::namedResourceListSize, 103 + 9 * 5 + 3 * 5);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String resource (BinaryData::namedResourceList[i]);
        const auto fileName = juce::String (BinaryData::getNamedResourceOriginalFilename (resource.toRawUTF8()))
                                  .fromFirstOccurrenceOf ("resource_Images_", false, false);
        SCOPED_TRACE (resource);

        EXPECT_EQ (resource, "resource_Images_" + fileName.replaceCharacter ('.', '_'));

        const auto file = imagesFolder().getChildFile (fileName);
        ASSERT_TRUE (file.existsAsFile());

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk));

        const auto embedded = findEmbedded (resource);
        ASSERT_EQ ((size_t) embedded.size, onDisk.getSize());
        EXPECT_EQ (std::memcmp (embedded.data, onDisk.getData(), onDisk.getSize()), 0);
    }
}

TEST (Resources, EveryRecordingDecodesAsSixteenBitPcmOfItsListedShape)
{
    juce::WavAudioFormat wav;

    for (auto& row : wavTable)
    {
        SCOPED_TRACE (row.name);
        const auto embedded = findEmbedded (juce::String ("resource_Images_") + row.name + "_wav");
        ASSERT_NE (embedded.data, nullptr);
        EXPECT_EQ (embedded.size, row.bytes);

        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (embedded.data, (size_t) embedded.size, false), true));
        ASSERT_NE (reader, nullptr);

        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ ((int) reader->numChannels, row.channels);
        EXPECT_EQ ((int) reader->sampleRate, row.rate);
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) row.frames);
        EXPECT_LT ((double) reader->lengthInSamples / reader->sampleRate, 7.0) << "longer than the sampler keeps";
    }
}

// A one-shot's further dynamics and takes (<name>_<p|m|f><n>.wav) belong to a
// listed one-shot and share its channels and rate, so the player can swap
// them stroke by stroke; <name>.wav is itself the hard first take, so there
// is never an <name>_f1.wav.
TEST (Resources, FurtherStrokesMatchTheirOneShot)
{
    juce::WavAudioFormat wav;
    int further = 0;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String resource (BinaryData::namedResourceList[i]);
        if (! resource.endsWith ("_wav"))
            continue;

        const auto stem = resource.fromFirstOccurrenceOf ("resource_Images_", false, false).dropLastCharacters (4);
        const auto suffix = stem.fromLastOccurrenceOf ("_", false, false);
        if (suffix.length() != 2 || ! juce::String ("pmf").containsChar (suffix[0])
            || ! juce::CharacterFunctions::isDigit (suffix[1]) || suffix[1] == '0')
            continue;

        SCOPED_TRACE (stem);
        ++further;
        EXPECT_NE (suffix, "f1");

        const auto base = stem.upToLastOccurrenceOf ("_", false, false);
        const auto* row = std::find_if (std::begin (wavTable), std::end (wavTable),
                                        [&] (const WavRow& r) { return base == r.name; });
        ASSERT_NE (row, std::end (wavTable)) << "no one-shot " << base;

        const auto embedded = findEmbedded (resource);
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (embedded.data, (size_t) embedded.size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_EQ ((int) reader->numChannels, row->channels);
        EXPECT_EQ ((int) reader->sampleRate, row->rate);
    }

    // Nine drums of the bateria, its tamborim and its two agogos, five each.
    EXPECT_EQ (further, 12 * 5);
}

TEST (Resources, PicturesDecodeAtTheirListedSizes)
{
    for (auto& row : pngTable)
    {
        SCOPED_TRACE (row.name);
        const auto embedded = findEmbedded (juce::String ("resource_Images_") + row.name + "_png");
        ASSERT_NE (embedded.data, nullptr);

        const auto image = juce::ImageCache::getFromMemory (embedded.data, embedded.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), row.width);
        EXPECT_EQ (image.getHeight(), row.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST (Resources, BothFontsLoadAsTypefaces)
{
    for (auto* name : { "resource_Images_arcade_ttf", "resource_Images_orbitronmedium_ttf" })
    {
        const auto embedded = findEmbedded (name);
        ASSERT_NE (embedded.data, nullptr) << name;

        auto typeface = juce::Typeface::createSystemTypefaceFor (embedded.data, (size_t) embedded.size);
        ASSERT_NE (typeface, nullptr) << name;

        juce::Font font (typeface);
        EXPECT_GT (font.withHeight (10.0f).getStringWidthFloat ("KITS 103"), 0.0f) << name;
    }
}

namespace
{
    juce::AudioBuffer<float> decodeEmbeddedWav (const char* name)
    {
        const auto embedded = findEmbedded (juce::String ("resource_Images_") + name + "_wav");
        juce::AudioBuffer<float> buffer;
        if (embedded.data == nullptr)
            return buffer;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (embedded.data, (size_t) embedded.size, false), true));
        if (reader == nullptr)
            return buffer;
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        return buffer;
    }

    // Pitch of the first channel over 30 ms from `startSec`: the shortest lag
    // whose normalised autocorrelation comes within 10 % of the best one
    // between 150 and 1500 Hz (the shortest, so a period twice as long does
    // not win and read an octave low).
    double pitchAt (const juce::AudioBuffer<float>& b, double rate, double startSec)
    {
        const int start = (int) (startSec * rate);
        const int length = (int) (0.03 * rate);
        const auto* x = b.getReadPointer (0);
        const int minLag = (int) (rate / 1500.0), maxLag = (int) (rate / 150.0);
        std::vector<double> corr;

        for (int lag = minLag; lag <= maxLag; ++lag)
        {
            double ab = 0, aa = 0, bb = 0;
            for (int i = start; i + lag < start + length; ++i)
            {
                ab += (double) x[i] * x[i + lag];
                aa += (double) x[i] * x[i];
                bb += (double) x[i + lag] * x[i + lag];
            }
            corr.push_back (ab / std::sqrt (aa * bb + 1.0e-20));
        }

        const double best = *std::max_element (corr.begin(), corr.end());
        for (size_t k = 0; k < corr.size(); ++k)
            if (corr[k] >= 0.9 * best)
                return rate / (double) (minLag + (int) k);
        return 0.0;
    }
}

// A cuíca is heard by the pitch its player bends within a stroke, a third
// to an octave: the high squeak slides up, the low whoop up and back down.
TEST (Resources, CuicaStrokesBendTheirPitchByAtLeastAThird)
{
    struct Bend
    {
        const char* name;
        double fromSec, toSec;
        double semitones;  // at least this far up (> 0) or down (< 0)
    };
    const Bend bends[] = {
        { "cuica1", 0.01, 0.10, 4.0 },
        { "cuica2", 0.01, 0.10, 4.0 },
        { "cuica2", 0.10, 0.20, -4.0 },
    };

    for (const auto& bend : bends)
    {
        SCOPED_TRACE (juce::String (bend.name) + " " + juce::String (bend.fromSec) + " s -> " + juce::String (bend.toSec) + " s");
        const auto buffer = decodeEmbeddedWav (bend.name);
        ASSERT_GT (buffer.getNumSamples(), (int) (0.25 * 44100));

        const double from = pitchAt (buffer, 44100.0, bend.fromSec);
        const double to = pitchAt (buffer, 44100.0, bend.toSec);
        ASSERT_GT (from, 0.0);
        ASSERT_GT (to, 0.0);
        const double moved = 12.0 * std::log2 (to / from);
        if (bend.semitones > 0)
            EXPECT_GE (moved, bend.semitones) << from << " Hz -> " << to << " Hz";
        else
            EXPECT_LE (moved, bend.semitones) << from << " Hz -> " << to << " Hz";
    }
}

namespace
{
    // Brightness of the first 100 ms of the first channel: the RMS of the
    // signal's slope over its RMS, which grows with the share of high
    // partials.
    double brightness (const juce::AudioBuffer<float>& b, double rate)
    {
        const auto* x = b.getReadPointer (0);
        const int n = std::min (b.getNumSamples(), (int) (0.1 * rate));
        double slope = 0, level = 0;
        for (int i = 1; i < n; ++i)
        {
            slope += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
            level += (double) x[i] * x[i];
        }
        return std::sqrt (slope / (level + 1.0e-20));
    }
}

// A softer stroke sounds darker, not only quieter (the files share one
// loudness; the player's velocity sets the level): every soft take of a
// layered one-shot is darker than every medium take, and every medium take
// darker than both hard takes (the one-shot itself and _f2).
TEST (Resources, SofterLayersOfAOneShotAreDarker)
{
    const std::vector<std::vector<const char*>> layers = { { "_p1", "_p2" }, { "_m1", "_m2" }, { "", "_f2" } };

    for (auto* base : { "tamborim", "agogo1", "agogo2" })
    {
        SCOPED_TRACE (base);
        double softerBrightest = 0.0;
        for (size_t level = 0; level < layers.size(); ++level)
        {
            double darkest = 1.0e9, brightest = 0.0;
            for (auto* suffix : layers[level])
            {
                const auto buffer = decodeEmbeddedWav ((juce::String (base) + suffix).toRawUTF8());
                ASSERT_GT (buffer.getNumSamples(), 0) << suffix;
                const double b = brightness (buffer, 44100.0);
                darkest = std::min (darkest, b);
                brightest = std::max (brightest, b);
            }
            if (level > 0)
            {
                EXPECT_LT (softerBrightest, darkest) << "layer " << layers[level][0] << " is not brighter than the one below";
            }
            softerBrightest = brightest;
        }
    }
}
