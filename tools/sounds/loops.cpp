#include "loops.h"

#include "instruments.h"
#include "mastering.h"
#include "synth.h"

#include <cmath>
#include <algorithm>
#include <functional>

namespace snd {

namespace {

// Score legend, one symbol per sixteenth:
//   X accent   x normal stroke   g ghost note
//   O open tone (timbal) / half-open hat   o muted stroke   . rest
// Samba-reggae is played nearly straight, so there is no swing: every stroke
// sits on the sixteenth grid, humanised by a fraction of a millisecond.
struct Voice {
    const char* label;
    const char* score;  // two bars, separated by '|'
    double tail;        // seconds rendered per stroke
    double gainDb;
    Room room;
    std::function<Buf(char, const Ctx&)> play;
};

struct Part {
    const char* file;
    std::vector<Voice> voices;
};

double velocityOf(char s) {
    switch (s) {
        case 'X': return 1.0;
        case 'x': return 0.72;
        case 'O': return 0.9;
        case 'o': return 0.8;
        case 'g': return 0.38;
        default: return 0.0;
    }
}

Room room(double pan, uint64_t seed) {
    Room r;
    r.pan = pan;
    r.erDb = -15;
    r.lateDb = -20;
    r.rt60 = 0.45;
    r.size = 1.2;
    r.seed = seed;
    return r;
}

std::vector<Part> parts() {
    auto surdoVoice = [](double f0) {
        return [f0](char s, const Ctx& c) { return surdo(c, f0, s == 'o' ? Stroke::Muted : Stroke::Open); };
    };
    return {
        {"muz4surdo",
         {
             // The answering pair: the low drum marks one, the higher one
             // answers on three, each damping its other stroke.
             {"surdo fundo", "X.......o.......|X.......o.......", 1.6, 0.0, room(-0.05, 11), surdoVoice(52.0)},
             {"surdo dobra", "....o...X.......|....o...X.....x.", 1.6, -1.0, room(0.12, 12), surdoVoice(66.0)},
         }},
        {"muz4rep",
         {
             // Rim-stroke figure with a short call at the end of bar two.
             {"repique", "X..x..X...x.X...|X..x..X...XgXgX.", 0.6, 0.0, room(0.3, 21),
              [](char s, const Ctx& c) {
                  return repique(c, s == 'X' ? Stroke::Rim : s == 'g' ? Stroke::Ghost : Stroke::Open);
              }},
         }},
        {"muz4caixa",
         {
             // Accents on 3-3-4-3-3 with ghost notes between them.
             {"caixa", "X.xX.xX.x.X.xX.x|X.xX.xX.xgX.xXxx", 0.4, 0.0, room(-0.25, 31),
              [](char, const Ctx& c) { return caixa(c, 240, 0.1); }},
         }},
        {"muz4timb",
         {
             // Slaps, with open tones as ornaments on the rests.
             {"timbal", "O.X...X...X..X.X|..X.O.X...X.OX.X", 0.6, 0.0, room(0.4, 41),
              [](char s, const Ctx& c) { return timbal(c, s == 'O' ? Stroke::Open : Stroke::Slap); }},
         }},
        {"muz4bac",
         {
             // Mid drum answering on the off-beats.
             {"bacurim", "..x...x...x...x.|..x...x...x.x.X.", 1.0, 0.0, room(-0.35, 51),
              [](char, const Ctx& c) { return midDrum(c, 118); }},
         }},
        {"muz4hh",
         {
             // Sixteenths, accented on the off-beat eighths; a half-open
             // hat leads back into the top of the loop.
             {"hi-hat", "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxOx", 0.4, 0.0, room(0.2, 61),
              [](char s, const Ctx& c) {
                  return hihat(c, s == 'O' ? HatKind::HalfOpen : s == 'X' ? HatKind::Accent : HatKind::Closed);
              }},
         }},
    };
}

// Relative level of each part in the mix (dB), set by ear: surdos carry the
// groove, hats sit underneath.
double partGainDb(const std::string& file) {
    if (file == "muz4surdo") return 0.0;
    if (file == "muz4rep") return -6.0;
    if (file == "muz4caixa") return -1.5;
    if (file == "muz4timb") return -3.5;
    if (file == "muz4bac") return -5.0;
    if (file == "muz4hh") return -7.5;
    return 0.0;
}

std::string stepsOf(const char* score) {
    std::string s;
    for (const char* p = score; *p; ++p)
        if (*p != '|' && *p != ' ') s += *p;
    return s;
}

struct Stereo {
    Buf l, r;
};

// Renders a part in linear time (the loop plus room for the tails), then
// folds everything that rings past the end back onto the start, so the
// file is one cycle of a steady groove and repeats without a seam.
Stereo renderPart(const Part& part) {
    const double sr = kLoopRate;
    const size_t n = kLoopFrames;
    const size_t lin = n + static_cast<size_t>(2.0 * sr);
    Stereo acc{Buf(lin, 0.0), Buf(lin, 0.0)};
    for (const Voice& v : part.voices) {
        const std::string steps = stepsOf(v.score);
        Rng rng(hashString(std::string(part.file) + "/" + v.label));
        Buf mono(lin, 0.0);
        for (int k = 0; k < kLoopSteps && k < static_cast<int>(steps.size()); ++k) {
            const char sym = steps[static_cast<size_t>(k)];
            if (sym == '.') continue;
            // Humanise: velocity by up to +-5 %, timing by up to +-0.8 ms.
            // The downbeat is only ever late, never early, so its attack
            // never straddles the loop point.
            const double vel = velocityOf(sym) * (1.0 + 0.05 * rng.bipolar());
            double jitter = 0.0008 * rng.bipolar();
            if (k == 0) jitter = std::fabs(jitter);
            const double pos = k * kStepFrames + jitter * sr;
            const size_t at = static_cast<size_t>(std::floor(pos + 0.5));  // round per stroke
            Rng hitRng = rng.fork(static_cast<uint64_t>(k) + 1);
            size_t len = static_cast<size_t>(v.tail * sr);
            if (at + len > lin) len = lin - at;
            const Ctx c{sr, len, vel, &hitRng};
            addInto(mono, v.play(sym, c), dbToGain(v.gainDb), at);
        }
        Buf l, r;
        renderRoom(mono, sr, v.room, l, r);
        addInto(acc.l, l, 1.0);
        addInto(acc.r, r, 1.0);
    }
    removeDc(acc.l, sr);
    removeDc(acc.r, sr);

    // Fold. The engine restarts the loop every 205535 frames, 20 more than
    // the file holds, so the file must end in (near) silence: the last
    // 128 frames (2.9 ms) fade out and the wrapped-around tails fade back in
    // over the first 64. The strokes that start the new cycle are not
    // faded; they mask the short dip in the ringing.
    const size_t kSeamOut = 128, kSeamIn = 64;
    const double g = dbToGain(partGainDb(part.file));
    Stereo out{Buf(n, 0.0), Buf(n, 0.0)};
    for (int ch = 0; ch < 2; ++ch) {
        const Buf& a = ch == 0 ? acc.l : acc.r;
        Buf& o = ch == 0 ? out.l : out.r;
        for (size_t i = 0; i < n; ++i) {
            double head = a[i];
            if (i >= n - kSeamOut) head *= 1.0 - ramp(i - (n - kSeamOut) + 1, kSeamOut);
            double wrapped = n + i < lin ? a[n + i] : 0.0;
            if (i < kSeamIn) wrapped *= ramp(i, kSeamIn);
            o[i] = g * (head + wrapped);
        }
    }
    return out;
}

}  // namespace

std::vector<LoopPartScore> loopScores() {
    std::vector<LoopPartScore> out;
    for (const Part& p : parts()) {
        LoopPartScore s{p.file, {}};
        for (const Voice& v : p.voices) s.voices.push_back({v.label, stepsOf(v.score)});
        out.push_back(s);
    }
    return out;
}

std::map<std::string, std::vector<int16_t>> renderLoops() {
    const size_t n = kLoopFrames;
    std::vector<std::pair<std::string, Stereo>> rendered;
    Stereo full{Buf(n, 0.0), Buf(n, 0.0)};
    for (const Part& p : parts()) {
        rendered.emplace_back(p.file, renderPart(p));
        addInto(full.l, rendered.back().second.l, 1.0);
        addInto(full.r, rendered.back().second.r, 1.0);
    }
    // One gain for all seven files, set by the mix's peak: the parts stay
    // exactly the stems of the mix.
    const double peak = std::max(peakAbs(full.l), peakAbs(full.r));
    const double g = dbToGain(kCeilingDb) / peak;
    rendered.emplace_back("muz4full", full);

    // Dither stays off across the seam fade so the last frames are exact
    // zeros; elsewhere it is the usual +-1 LSB triangle.
    Buf ditherGain(n, 1.0);
    for (size_t i = n - 128; i < n; ++i) ditherGain[i] = 0.0;

    std::map<std::string, std::vector<int16_t>> files;
    for (auto& [name, st] : rendered) {
        scale(st.l, g);
        scale(st.r, g);
        Rng dither(hashString(name + "/dither"));
        files[name] = toPcm16({st.l, st.r}, ditherGain, dither);
    }
    return files;
}

}  // namespace snd
