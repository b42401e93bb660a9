// The sample generator's SoundFont reader and resampler, on a tiny bank
// built here byte by byte: a drum preset whose instrument has a global zone
// and two key zones, one with address offsets and an overriding root key.
#include "sf2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr double kPi = 3.14159265358979323846;

void put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
void putName(Bytes& b, const std::string& s) {
    for (size_t i = 0; i < 20; ++i) b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}
Bytes chunk(const char* id, const Bytes& payload) {
    Bytes b(id, id + 4);
    put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() & 1) b.push_back(0);
    return b;
}
Bytes list(const char* type, const std::vector<Bytes>& chunks) {
    Bytes p(type, type + 4);
    for (const Bytes& c : chunks) p.insert(p.end(), c.begin(), c.end());
    return chunk("LIST", p);
}
struct Gen {
    int op, amount;
};
Bytes gens(const std::vector<Gen>& g) {
    Bytes b;
    for (const Gen& x : g) {
        put16(b, x.op);
        put16(b, x.amount);
    }
    put32(b, 0);  // terminal record
    return b;
}
int range(int lo, int hi) { return lo | hi << 8; }

// Sample pool: sample A = frames 0..9 (values 100..109), sample B = frames
// 10..29 (values 200..219); B is the right half of a stereo pair.
Bytes tinyBank() {
    Bytes smpl;
    for (int i = 0; i < 10; ++i) put16(smpl, 100 + i);
    for (int i = 0; i < 20; ++i) put16(smpl, 200 + i);

    Bytes phdr;
    putName(phdr, "Drums");
    put16(phdr, 0);    // program
    put16(phdr, 128);  // bank
    put16(phdr, 0);    // first bag
    put32(phdr, 0); put32(phdr, 0); put32(phdr, 0);
    putName(phdr, "Piano");  // a melodic preset, to be skipped
    put16(phdr, 0);
    put16(phdr, 0);
    put16(phdr, 2);
    put32(phdr, 0); put32(phdr, 0); put32(phdr, 0);
    putName(phdr, "EOP");
    put16(phdr, 0); put16(phdr, 0);
    put16(phdr, 2);
    put32(phdr, 0); put32(phdr, 0); put32(phdr, 0);

    // Preset zones: a global zone (fine tune +10), then the instrument for
    // keys 30..40 with 3 dB more attenuation.
    Bytes pbag;
    put16(pbag, 0); put16(pbag, 0);
    put16(pbag, 1); put16(pbag, 0);
    put16(pbag, 4); put16(pbag, 0);
    const Bytes pgen = gens({{52, 10}, {43, range(30, 40)}, {48, 30}, {41, 0}});

    Bytes inst;
    putName(inst, "Kit");
    put16(inst, 0);
    putName(inst, "EOI");
    put16(inst, 3);
    // Instrument zones: global (coarse tune -1, pan left), key 35 -> sample
    // A, keys 36..40 -> sample B with offsets, root key 30, pan right, a
    // low-pass filter and a slow attack.
    Bytes ibag;
    put16(ibag, 0); put16(ibag, 0);
    put16(ibag, 2); put16(ibag, 0);
    put16(ibag, 4); put16(ibag, 0);
    put16(ibag, 12); put16(ibag, 0);
    const Bytes igen = gens({{51, static_cast<uint16_t>(-1)}, {17, static_cast<uint16_t>(-500)},
                             {43, range(35, 35)}, {53, 0},
                             {43, range(36, 40)}, {0, 2}, {1, static_cast<uint16_t>(-3)}, {58, 30}, {17, 500},
                             {8, 12300}, {34, static_cast<uint16_t>(-1200)}, {53, 1}});

    Bytes shdr;
    auto sample = [&](const char* name, uint32_t start, uint32_t end, uint32_t rate, int key, int corr, int type) {
        putName(shdr, name);
        put32(shdr, start); put32(shdr, end); put32(shdr, start); put32(shdr, end);
        put32(shdr, rate);
        shdr.push_back(static_cast<uint8_t>(key));
        shdr.push_back(static_cast<uint8_t>(static_cast<int8_t>(corr)));
        put16(shdr, 0);
        put16(shdr, type);
    };
    sample("A", 0, 10, 22050, 35, 0, 1);
    sample("B", 10, 30, 44100, 60, -7, 2);
    sample("EOS", 0, 0, 0, 0, 0, 0);

    Bytes form{'s', 'f', 'b', 'k'};
    for (const Bytes& c : {list("INFO", {chunk("INAM", Bytes{'T', 'i', 'n', 'y', 0})}), list("sdta", {chunk("smpl", smpl)}),
                           list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", Bytes(10, 0)),
                                         chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                                         chunk("imod", Bytes(10, 0)), chunk("igen", igen), chunk("shdr", shdr)})})
        form.insert(form.end(), c.begin(), c.end());
    return chunk("RIFF", form);
}

TEST(SoundFont, FindsTheZoneOfAKeyWithItsGeneratorsCombined) {
    const snd::SoundFont sf = snd::SoundFont::parse(tinyBank(), "tiny");
    EXPECT_EQ(sf.name(), "Tiny");

    const auto a = sf.notes(128, 0, 35);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].sample.name, "A");
    EXPECT_EQ(a[0].frames, (std::vector<int16_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(a[0].rootKey, 35);
    // Instrument global coarse -1 plus the preset's fine +10.
    EXPECT_DOUBLE_EQ(a[0].tuneCents, -90.0);
    EXPECT_DOUBLE_EQ(a[0].attenuationDb, 3.0);
    EXPECT_DOUBLE_EQ(a[0].pan, -1.0);

    const auto b = sf.notes(128, 0, 38);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].sample.name, "B");
    // Start moved 2 frames on, end 3 back: frames 12..26 of the pool.
    ASSERT_EQ(b[0].frames.size(), 15u);
    EXPECT_EQ(b[0].frames.front(), 202);
    EXPECT_EQ(b[0].frames.back(), 216);
    EXPECT_EQ(b[0].rootKey, 30);  // overriding root key, not the sample's 60
    EXPECT_DOUBLE_EQ(b[0].tuneCents, -100.0 + 10.0 - 7.0);
    EXPECT_DOUBLE_EQ(b[0].pan, 1.0);
    EXPECT_NEAR(b[0].filterHz, 8.176 * std::pow(2.0, 12300.0 / 1200.0), 1e-6);
    EXPECT_NEAR(b[0].attackSec, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(a[0].attackSec, 0.0);  // not set: no attack ramp
    // Eight keys above the root, 97 cents down: 703 cents up.
    EXPECT_NEAR(b[0].pitchRatio(38), std::pow(2.0, 703.0 / 1200.0), 1e-12);
}

TEST(SoundFont, KeysOutsideEveryZoneAndMissingPresetsFindNothing) {
    const snd::SoundFont sf = snd::SoundFont::parse(tinyBank(), "tiny");
    EXPECT_TRUE(sf.notes(128, 0, 29).empty());  // outside the preset's key range
    EXPECT_TRUE(sf.notes(128, 0, 34).empty());  // inside it, but no instrument zone
    EXPECT_THROW(sf.notes(128, 5, 35), std::runtime_error);
}

TEST(SoundFont, RefusesDamagedOrMissingFilesWithTheirName) {
    const Bytes good = tinyBank();
    const std::vector<std::pair<const char*, Bytes>> bad = {
        {"empty", {}},
        {"not sfbk", [&] { Bytes b = good; std::copy_n("WAVE", 4, b.begin() + 8); return b; }()},
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
    };
    for (const auto& [label, bytes] : bad) {
        try {
            snd::SoundFont::parse(bytes, label);
            ADD_FAILURE() << label << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(label), std::string::npos) << e.what();
        }
    }
    // A missing bank is named with what installs it: the default hint, or
    // the caller's for another bank.
    const std::vector<std::pair<std::string, std::string>> missing = {
        {"", "fluid-soundfont-gm"},
        {"apt-get install musescore-general-soundfont-lossless", "musescore-general-soundfont-lossless"},
    };
    for (const auto& [hint, package] : missing) {
        try {
            if (hint.empty())
                snd::SoundFont::load("no/such/bank.sf2");
            else
                snd::SoundFont::load("no/such/bank.sf2", hint);
            ADD_FAILURE() << "a missing file was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("no/such/bank.sf2"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(package), std::string::npos) << e.what();
        }
    }
}

// A sample is reachable by its name whether or not a zone plays it, as it
// lies in the pool: its own frames, root key and correction, none of the
// zone's offsets or tuning.
TEST(SoundFont, FindsASampleByNameWithoutItsZones) {
    const snd::SoundFont sf = snd::SoundFont::parse(tinyBank(), "tiny");
    const snd::Sf2Note b = sf.sample("B");
    EXPECT_EQ(b.sample.name, "B");
    ASSERT_EQ(b.frames.size(), 20u);
    EXPECT_EQ(b.frames.front(), 200);
    EXPECT_EQ(b.frames.back(), 219);
    EXPECT_EQ(b.rootKey, 60);
    EXPECT_DOUBLE_EQ(b.tuneCents, -7.0);
    EXPECT_DOUBLE_EQ(b.attenuationDb, 0.0);
    EXPECT_NEAR(b.pitchRatio(b.rootKey), std::pow(2.0, -7.0 / 1200.0), 1e-12);
    try {
        sf.sample("C");
        ADD_FAILURE() << "an unknown sample was found";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'C'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("tiny"), std::string::npos) << e.what();
    }
}

// A sine played an octave up comes out at twice the frequency, at its level;
// one above the output's Nyquist is removed instead of folding back.
TEST(Resample, ShiftsPitchAndKeepsTheBandClean) {
    const double sr = 44100;
    auto sine = [&](double f, size_t n) {
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i) x[i] = std::sin(2 * kPi * f * static_cast<double>(i) / sr);
        return x;
    };
    auto levelAt = [&](const std::vector<double>& y, double f, size_t from, size_t to) {
        double re = 0, im = 0;
        for (size_t i = from; i < to; ++i) {
            re += y[i] * std::cos(2 * kPi * f * static_cast<double>(i) / sr);
            im += y[i] * std::sin(2 * kPi * f * static_cast<double>(i) / sr);
        }
        return 2 * std::sqrt(re * re + im * im) / static_cast<double>(to - from);
    };
    const auto up = snd::resample(sine(1000, 20000), 2.0, 8000);
    EXPECT_NEAR(levelAt(up, 2000, 1000, 7000), 1.0, 0.01);
    const auto folded = snd::resample(sine(15000, 20000), 2.0, 8000);  // 30 kHz: above Nyquist
    double peak = 0;
    for (size_t i = 1000; i < 7000; ++i) peak = std::max(peak, std::fabs(folded[i]));
    EXPECT_LT(peak, 0.001);
    // Past the end of the input the output is silence.
    const auto tail = snd::resample(sine(1000, 100), 1.0, 400);
    EXPECT_EQ(tail[399], 0.0);
}

}  // namespace
