#include "sf2.h"

#include "dsp.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace snd {

namespace {

// Generator operators this reader uses (numbers from the format).
enum Op : uint16_t {
    kStartOffset = 0,
    kEndOffset = 1,
    kStartLoopOffset = 2,
    kEndLoopOffset = 3,
    kStartCoarseOffset = 4,
    kEndCoarseOffset = 12,
    kFilterFc = 8,
    kFilterQ = 9,
    kPan = 17,
    kAttackVolEnv = 34,
    kHoldVolEnv = 35,
    kDecayVolEnv = 36,
    kSustainVolEnv = 37,
    kInstrument = 41,
    kKeyRange = 43,
    kVelRange = 44,
    kStartLoopCoarseOffset = 45,
    kAttenuation = 48,
    kEndLoopCoarseOffset = 50,
    kCoarseTune = 51,
    kFineTune = 52,
    kSampleId = 53,
    kSampleModes = 54,
    kScaleTuning = 56,
    kExclusiveClass = 57,
    kRootKey = 58,
};

struct Reader {
    const std::vector<uint8_t>& b;
    const std::string& what;
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error(what + " is not a usable SoundFont 2 bank: " + why);
    }
    void need(size_t at, size_t len) const {
        if (at > b.size() || len > b.size() - at) fail("truncated");
    }
    uint32_t u32(size_t at) const {
        need(at, 4);
        return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
               static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }
    uint16_t u16(size_t at) const {
        need(at, 2);
        return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
    }
    std::string id(size_t at) const {
        need(at, 4);
        return std::string(reinterpret_cast<const char*>(&b[at]), 4);
    }
    std::string text(size_t at, size_t len) const {
        need(at, len);
        std::string s(reinterpret_cast<const char*>(&b[at]), len);
        s.resize(std::min(s.find('\0'), s.size()));
        return s;
    }
};

struct Chunk {
    size_t at;   // first byte of the payload
    size_t len;
};

// The sub-chunks of a LIST payload (or of the RIFF form), by id.
std::map<std::string, Chunk> chunksIn(const Reader& r, size_t at, size_t end) {
    std::map<std::string, Chunk> out;
    while (at + 8 <= end) {
        std::string id = r.id(at);
        const size_t len = r.u32(at + 4);
        if (len > end - at - 8) r.fail("chunk '" + id + "' runs past its parent");
        if (id == "LIST") {
            id = "LIST:" + r.id(at + 8);
            out[id] = {at + 12, len - 4};
        } else {
            out[id] = {at + 8, len};
        }
        at += 8 + len + (len & 1);
    }
    return out;
}

int16_t s16(uint16_t v) { return static_cast<int16_t>(v); }
int lo(uint16_t v) { return v & 0xff; }
int hi(uint16_t v) { return v >> 8; }

// Generator values of one zone, with defaults for those it does not set.
struct GenSet {
    std::map<uint16_t, uint16_t> v;
    bool has(uint16_t op) const { return v.count(op) != 0; }
    int sget(uint16_t op, int def = 0) const { return has(op) ? s16(v.at(op)) : def; }
    uint16_t raw(uint16_t op, uint16_t def) const { return has(op) ? v.at(op) : def; }
};

bool inRange(uint16_t range, int x) { return x >= lo(range) && x <= hi(range); }

// Envelope times are "timecents": 1200 * log2(seconds); -12000 means none.
double seconds(int timecents) { return timecents <= -12000 ? 0.0 : dpow(2.0, timecents / 1200.0); }

}  // namespace

double Sf2Note::pitchRatio(int key) const {
    const double cents = (key - rootKey) * scaleTuning + tuneCents;
    return dpow(2.0, cents / 1200.0);
}

SoundFont SoundFont::load(const std::string& path, const std::string& howToGet) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open the SoundFont " + path + " (" + howToGet + ")");
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    f.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty() && !f.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("cannot read the SoundFont " + path);
    return parse(bytes, path);
}

SoundFont SoundFont::parse(const std::vector<uint8_t>& bytes, const std::string& what) {
    const Reader r{bytes, what};
    if (bytes.size() < 12 || r.id(0) != "RIFF" || r.id(8) != "sfbk") r.fail("no RIFF 'sfbk' form");
    const size_t formEnd = std::min<size_t>(bytes.size(), 8 + static_cast<size_t>(r.u32(4)));
    const auto top = chunksIn(r, 12, formEnd);
    auto list = [&](const char* name) {
        const auto it = top.find(std::string("LIST:") + name);
        if (it == top.end()) r.fail(std::string("no '") + name + "' list");
        return chunksIn(r, it->second.at, it->second.at + it->second.len);
    };

    SoundFont sf;
    sf.what_ = what;
    if (top.count("LIST:INFO")) {
        const auto info = list("INFO");
        if (const auto it = info.find("INAM"); it != info.end()) sf.name_ = r.text(it->second.at, it->second.len);
    }

    const auto sdta = list("sdta");
    const auto smpl = sdta.find("smpl");
    if (smpl == sdta.end()) r.fail("no 'smpl' chunk");
    sf.pool_.resize(smpl->second.len / 2);
    for (size_t i = 0; i < sf.pool_.size(); ++i) sf.pool_[i] = s16(r.u16(smpl->second.at + 2 * i));

    const auto pdta = list("pdta");
    auto sub = [&](const char* id, size_t recordSize) {
        const auto it = pdta.find(id);
        if (it == pdta.end()) r.fail(std::string("no '") + id + "' chunk");
        if (it->second.len % recordSize != 0 || it->second.len / recordSize < 2)
            r.fail(std::string("'") + id + "' has a bad size");
        return std::make_pair(it->second.at, it->second.len / recordSize);
    };
    const auto [phdr, nPhdr] = sub("phdr", 38);
    const auto [pbag, nPbag] = sub("pbag", 4);
    const auto [pgen, nPgen] = sub("pgen", 4);
    const auto [inst, nInst] = sub("inst", 22);
    const auto [ibag, nIbag] = sub("ibag", 4);
    const auto [igen, nIgen] = sub("igen", 4);
    const auto [shdr, nShdr] = sub("shdr", 46);

    // Zones of a preset or instrument: bags [first, last), each bag's
    // generators [its index, the next bag's index).
    auto zones = [&](size_t bagAt, size_t nBag, size_t genAt, size_t nGen, size_t first, size_t last,
                     uint16_t terminal, bool& hasGlobal) {
        if (first > last || last >= nBag) r.fail("bag index out of range");
        std::vector<Zone> out;
        hasGlobal = false;
        for (size_t bg = first; bg < last; ++bg) {
            const size_t g0 = r.u16(bagAt + 4 * bg), g1 = r.u16(bagAt + 4 * (bg + 1));
            if (g0 > g1 || g1 >= nGen) r.fail("generator index out of range");
            Zone z;
            for (size_t g = g0; g < g1; ++g) z.gens.push_back({r.u16(genAt + 4 * g), r.u16(genAt + 4 * g + 2)});
            const bool complete = !z.gens.empty() && z.gens.back().op == terminal;
            if (!complete && bg == first) {
                hasGlobal = true;
            } else if (!complete) {
                continue;  // a stray zone without instrument/sample: ignored
            }
            out.push_back(std::move(z));
        }
        return out;
    };

    for (size_t i = 0; i + 1 < nPhdr; ++i) {
        const size_t at = phdr + 38 * i;
        Preset p;
        p.name = r.text(at, 20);
        p.program = r.u16(at + 20);
        p.bank = r.u16(at + 22);
        p.zones = zones(pbag, nPbag, pgen, nPgen, r.u16(at + 24), r.u16(at + 38 + 24), kInstrument, p.hasGlobal);
        sf.presets_.push_back(std::move(p));
    }
    for (size_t i = 0; i + 1 < nInst; ++i) {
        const size_t at = inst + 22 * i;
        Instrument in;
        in.name = r.text(at, 20);
        in.zones = zones(ibag, nIbag, igen, nIgen, r.u16(at + 20), r.u16(at + 22 + 20), kSampleId, in.hasGlobal);
        sf.instruments_.push_back(std::move(in));
    }
    for (size_t i = 0; i + 1 < nShdr; ++i) {
        const size_t at = shdr + 46 * i;
        Sf2Sample s;
        s.name = r.text(at, 20);
        s.start = r.u32(at + 20);
        s.end = r.u32(at + 24);
        s.loopStart = r.u32(at + 28);
        s.loopEnd = r.u32(at + 32);
        s.rate = r.u32(at + 36);
        s.originalKey = bytes[at + 40];
        s.correction = static_cast<int8_t>(bytes[at + 41]);
        s.type = r.u16(at + 44);
        if (s.start > s.end || s.end > sf.pool_.size() || s.rate == 0)
            r.fail("sample '" + s.name + "' lies outside the sample pool");
        sf.samples_.push_back(s);
    }
    return sf;
}

std::vector<Sf2Note> SoundFont::notes(int bank, int program, int key, int velocity) const {
    const Preset* preset = nullptr;
    for (const Preset& p : presets_)
        if (p.bank == bank && p.program == program) preset = &p;
    if (!preset)
        throw std::runtime_error(what_ + " has no preset " + std::to_string(bank) + ":" + std::to_string(program));

    auto collect = [](const Zone& z, GenSet& into) {
        for (const Gen& g : z.gens) into.v[g.op] = g.amount;
    };
    std::vector<Sf2Note> out;
    GenSet presetGlobal;
    if (preset->hasGlobal) collect(preset->zones.front(), presetGlobal);
    for (size_t pz = preset->hasGlobal ? 1 : 0; pz < preset->zones.size(); ++pz) {
        GenSet pg = presetGlobal;
        collect(preset->zones[pz], pg);
        if (!inRange(pg.raw(kKeyRange, 0x7f00), key) || !inRange(pg.raw(kVelRange, 0x7f00), velocity)) continue;
        const size_t instIndex = pg.raw(kInstrument, 0);
        if (instIndex >= instruments_.size()) throw std::runtime_error(what_ + ": instrument index out of range");
        const Instrument& in = instruments_[instIndex];
        GenSet instGlobal;
        if (in.hasGlobal) collect(in.zones.front(), instGlobal);
        for (size_t iz = in.hasGlobal ? 1 : 0; iz < in.zones.size(); ++iz) {
            GenSet ig = instGlobal;
            collect(in.zones[iz], ig);
            if (!inRange(ig.raw(kKeyRange, 0x7f00), key) || !inRange(ig.raw(kVelRange, 0x7f00), velocity)) continue;
            const size_t sampleIndex = ig.raw(kSampleId, 0);
            if (sampleIndex >= samples_.size()) throw std::runtime_error(what_ + ": sample index out of range");
            Sf2Note n;
            n.instrument = in.name;
            n.sample = samples_[sampleIndex];
            // Address offsets (instrument level only): fine + 32768 * coarse.
            auto offset = [&](uint16_t fine, uint16_t coarse) {
                return static_cast<long long>(ig.sget(fine)) + 32768LL * ig.sget(coarse);
            };
            auto moved = [&](uint32_t at, long long by) {
                const long long v = std::clamp<long long>(at + by, 0, static_cast<long long>(pool_.size()));
                return static_cast<uint32_t>(v);
            };
            n.sample.start = moved(n.sample.start, offset(kStartOffset, kStartCoarseOffset));
            n.sample.end = moved(n.sample.end, offset(kEndOffset, kEndCoarseOffset));
            n.sample.loopStart = moved(n.sample.loopStart, offset(kStartLoopOffset, kStartLoopCoarseOffset));
            n.sample.loopEnd = moved(n.sample.loopEnd, offset(kEndLoopOffset, kEndLoopCoarseOffset));
            if (n.sample.end < n.sample.start) n.sample.end = n.sample.start;
            n.frames.assign(pool_.begin() + n.sample.start, pool_.begin() + n.sample.end);
            const int rootOverride = ig.sget(kRootKey, -1);
            n.rootKey = rootOverride >= 0 ? rootOverride : n.sample.originalKey;
            // Preset generators add to the instrument's.
            n.tuneCents = 100.0 * (ig.sget(kCoarseTune) + pg.sget(kCoarseTune)) + ig.sget(kFineTune) +
                          pg.sget(kFineTune) + n.sample.correction;
            n.scaleTuning = ig.sget(kScaleTuning, 100) + pg.sget(kScaleTuning, 0);
            n.attenuationDb = 0.1 * (ig.sget(kAttenuation) + pg.sget(kAttenuation));
            n.pan = std::clamp((ig.sget(kPan) + pg.sget(kPan)) / 500.0, -1.0, 1.0);
            n.sampleModes = ig.sget(kSampleModes) & 3;
            n.exclusiveClass = ig.sget(kExclusiveClass);
            n.filterHz = 8.176 * dpow(2.0, (ig.sget(kFilterFc, 13500) + pg.sget(kFilterFc)) / 1200.0);
            n.filterQDb = 0.1 * (ig.sget(kFilterQ) + pg.sget(kFilterQ));
            n.attackSec = seconds(ig.sget(kAttackVolEnv, -12000) + pg.sget(kAttackVolEnv));
            n.holdSec = seconds(ig.sget(kHoldVolEnv, -12000) + pg.sget(kHoldVolEnv));
            n.decaySec = seconds(ig.sget(kDecayVolEnv, -12000) + pg.sget(kDecayVolEnv));
            n.sustainDb = std::clamp(0.1 * (ig.sget(kSustainVolEnv) + pg.sget(kSustainVolEnv)), 0.0, 144.0);
            out.push_back(std::move(n));
        }
    }
    return out;
}

Sf2Note SoundFont::sample(const std::string& name) const {
    for (const Sf2Sample& s : samples_) {
        if (s.name != name) continue;
        Sf2Note n;
        n.sample = s;
        n.frames.assign(pool_.begin() + s.start, pool_.begin() + s.end);
        n.rootKey = s.originalKey;
        n.tuneCents = s.correction;
        return n;
    }
    throw std::runtime_error(what_ + " has no sample '" + name + "'");
}

// ---- resampling -------------------------------------------------------------

namespace {
constexpr int kZeroCrossings = 32;
constexpr int kPhases = 512;  // table entries per zero crossing

// Blackman-Harris (4 term) window on [-1, 1].
double window(double x) {
    const double u = kPi * (x + 1.0);  // 0 .. 2 pi
    return 0.35875 - 0.48829 * dcos(u) + 0.14128 * dcos(2 * u) - 0.01168 * dcos(3 * u);
}

// sinc(x) * window(x / zero crossings), x >= 0, tabulated once.
const std::vector<double>& kernelTable() {
    static const std::vector<double> t = [] {
        std::vector<double> k(kZeroCrossings * kPhases + 2, 0.0);
        for (int i = 0; i <= kZeroCrossings * kPhases; ++i) {
            const double x = static_cast<double>(i) / kPhases;
            const double s = i == 0 ? 1.0 : dsin(kPi * x) / (kPi * x);
            k[static_cast<size_t>(i)] = s * window(x / kZeroCrossings);
        }
        return k;
    }();
    return t;
}
}  // namespace

double sincRead(const std::vector<double>& in, double pos, double band, const SincKernel& kernel) {
    const double reach = kernel.zeroCrossings / band;  // input frames each side
    const long long n = static_cast<long long>(in.size());
    const long long centre = static_cast<long long>(pos);
    const long long first = std::max<long long>(0, centre - static_cast<long long>(reach));
    const long long last = std::min<long long>(n - 1, centre + static_cast<long long>(reach) + 1);
    double acc = 0.0;
    for (long long i = first; i <= last; ++i) {
        const double x = (pos - static_cast<double>(i)) * band;
        const double ax = (x < 0 ? -x : x) * kernel.phases;
        if (ax >= kernel.zeroCrossings * kernel.phases) continue;
        const size_t k = static_cast<size_t>(ax);
        const double frac = ax - static_cast<double>(k);
        acc += in[static_cast<size_t>(i)] * (kernel.table[k] + (kernel.table[k + 1] - kernel.table[k]) * frac);
    }
    return acc * band;
}

std::vector<double> resample(const std::vector<double>& in, double step, size_t outFrames) {
    const SincKernel kernel{kernelTable(), kZeroCrossings, kPhases};
    // Going up in pitch, the kernel widens in input frames and its band
    // narrows to the output's Nyquist (a little below, for the transition).
    const double band = step > 1.0 ? 0.97 / step : 1.0;
    const double reach = kZeroCrossings / band;  // input frames each side
    std::vector<double> out(outFrames, 0.0);
    for (size_t o = 0; o < outFrames; ++o) {
        const double pos = static_cast<double>(o) * step;
        if (pos - reach >= static_cast<double>(in.size())) break;
        out[o] = sincRead(in, pos, band, kernel);
    }
    return out;
}

}  // namespace snd
