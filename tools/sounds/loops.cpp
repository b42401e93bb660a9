#include "loops.h"

#include "instruments.h"
#include "mastering.h"
#include "synth.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace snd {

namespace {

// Score legend, one symbol per sixteenth:
//   X accent   x normal stroke   g ghost note
//   O open tone (timbal) / half-open hat   o muted stroke   . rest
//
// Feel. Samba-reggae is played nearly straight, but not on a machine grid:
// each part has its pocket, the same few milliseconds early or late in every
// bar. The surdos lie back, the caixa and the repique ride on top of the
// beat; the stick parts play the second sixteenth of each beat a little late
// and the fourth a little early, which gives the groove its lilt. Every
// stroke then moves by up to kLoopJitterMs at random. No part is ever early
// on a beat, so nothing of the downbeat falls before the start of the file.
struct Voice {
    const char* label;
    const char* score;  // two bars, separated by '|'
    double pocketMs;
    std::array<double, 4> liltMs;
    double tail;  // seconds rendered per stroke
    double gainDb;
    Room room;
    std::function<Buf(char, const Ctx&)> play;
};

struct Part {
    const char* file;
    std::vector<Voice> voices;
};

// Plain strokes sit about 3 dB under the accents. A ghost stroke is played
// softly (its velocity sets its colour) and then set to its level against
// the accents as it is heard (see renderPart).
double velocityOf(char s) {
    switch (s) {
        case 'X': return 1.0;
        case 'x': return 0.7;
        case 'O': return 0.9;
        case 'o': return 0.8;
        case 'g': return 0.4;
        default: return 0.0;
    }
}

// Velocity of one stroke varies by up to this fraction at random.
constexpr double kVelocitySpread = 0.06;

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

// The stick players' lilt: second sixteenth late, fourth early.
constexpr std::array<double, 4> kStickLilt{0.0, 2.5, 0.5, -2.0};
constexpr std::array<double, 4> kHandLilt{0.0, 1.5, 0.5, -1.0};
constexpr std::array<double, 4> kStraight{0.0, 0.0, 0.0, 0.0};

std::vector<Part> parts() {
    auto surdoVoice = [](double f0) {
        return [f0](char s, const Ctx& c) { return surdo(c, f0, s == 'o' ? Stroke::Muted : Stroke::Open); };
    };
    return {
        {"muz4surdo",
         {
             // The two low surdos alternate, so the low end sounds on every
             // beat: the higher one on one and three, the deepest answering
             // on two and four. The third surdo plays the syncopated line
             // between them, with a push into the top of the loop.
             {"surdo 2", "X.......X.......|X.......X.......", 4.5, kStraight, 1.6, -1.0, room(0.12, 12),
              surdoVoice(64.0)},
             {"surdo 1", "....X.......X...|....X.......X...", 5.0, kStraight, 1.6, 0.0, room(-0.08, 11),
              surdoVoice(52.0)},
             {"surdo 3", "...x..X....x..X.|...x..X....x.xX.", 4.0, kHandLilt, 1.2, -3.0, room(0.3, 13),
              surdoVoice(82.0)},
         }},
        {"muz4rep",
         {
             // Rim-stroke figure; in bar two the call that brings the band
             // back to the top.
             {"repique", "X..x..X...x.X...|X..x..X...XgXgX.", 0.8, kStickLilt, 0.6, 0.0, room(0.3, 21),
              [](char s, const Ctx& c) {
                  return repique(c, s == 'X' ? Stroke::Rim : s == 'g' ? Stroke::Ghost : Stroke::Open);
              }},
         }},
        {"muz4caixa",
         {
             // Accents on 3-3-4-3-3 with ghost strokes between; bar two
             // turns the last accents into a run.
             {"caixa", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.XgXg", 1.0, kStickLilt, 0.4, 0.0, room(-0.25, 31),
              [](char, const Ctx& c) { return caixa(c, 240, 0.1); }},
         }},
        {"muz4timb",
         {
             // Slaps, with open tones as ornaments on the rests.
             {"timbal", "O.X...X...X..X.X|..X.O.X...X.OX.X", 3.0, kHandLilt, 0.6, 0.0, room(0.4, 41),
              [](char s, const Ctx& c) { return timbal(c, s == 'O' ? Stroke::Open : Stroke::Slap); }},
         }},
        {"muz4bac",
         {
             // Mid drum answering on the off-beats.
             {"bacurim", "..x...x...x...x.|..x...x...x.x.X.", 4.0, kStraight, 1.0, 0.0, room(-0.35, 51),
              [](char, const Ctx& c) { return midDrum(c, 118); }},
         }},
        {"muz4hh",
         {
             // Sixteenths, accented on the off-beat eighths; a half-open
             // hat leads back into the top of the loop.
             {"hi-hat", "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxOx", 1.5, kStickLilt, 0.4, 0.0, room(0.2, 61),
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

// How loud the start of a stroke is heard: RMS over its first 20 ms, after
// the voice's room and the part's DC high-pass, both channels summed.
double heardLevel(const Buf& dry, const Room& room) {
    Buf l, r;
    renderRoom(dry, kLoopRate, room, l, r);
    removeDc(l, kLoopRate);
    removeDc(r, kLoopRate);
    const size_t win = std::min(dry.size(), static_cast<size_t>(0.02 * kLoopRate));
    double e = 0;
    for (size_t k = 0; k < win; ++k) e += 0.25 * (l[k] + r[k]) * (l[k] + r[k]);
    return std::sqrt(e / static_cast<double>(std::max<size_t>(win, 1)));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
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
Stereo renderPart(const Part& part, const Recordings& rec) {
    const double sr = kLoopRate;
    const size_t n = kLoopFrames;
    const size_t lin = n + static_cast<size_t>(2.0 * sr);
    Stereo acc{Buf(lin, 0.0), Buf(lin, 0.0)};
    for (const Voice& v : part.voices) {
        const std::string steps = stepsOf(v.score);
        Rng rng(hashString(std::string(part.file) + "/" + v.label));
        Buf mono(lin, 0.0);
        const LoopVoiceScore placement{v.label, steps, v.pocketMs, v.liltMs};
        struct Hit {
            char sym;
            double vel;
            size_t at;
            Buf sound;
        };
        std::vector<Hit> hits;
        for (int k = 0; k < kLoopSteps && k < static_cast<int>(steps.size()); ++k) {
            const char sym = steps[static_cast<size_t>(k)];
            if (sym == '.') continue;
            const double vel = velocityOf(sym) * (1.0 + kVelocitySpread * rng.bipolar());
            const double jitterMs = kLoopJitterMs * rng.bipolar();
            const double offsetMs = placement.offsetMs(k) + jitterMs;
            const double pos = k * kStepFrames + offsetMs * 0.001 * sr;
            // A stroke before the start of the file would straddle the loop
            // point; the pockets are chosen so that none is.
            if (pos < 0) throw std::logic_error(std::string(part.file) + ": stroke before the loop start");
            const size_t at = static_cast<size_t>(std::floor(pos + 0.5));  // round per stroke
            Rng hitRng = rng.fork(static_cast<uint64_t>(k) + 1);
            size_t len = static_cast<size_t>(v.tail * sr);
            if (at + len > lin) len = lin - at;
            const Ctx c{sr, len, vel, &hitRng, &rec};
            hits.push_back({sym, vel, at, v.play(sym, c)});
        }
        // Ghost strokes are set kGhostBelowAccentDb under the voice's
        // accents one by one, as heard: how much quieter a soft stroke comes
        // out of a recipe depends on the instrument (the repique's ghost is
        // another stroke than its rim shot) and varies from stroke to
        // stroke, so the level is measured, not guessed from the velocity.
        // A ghost keeps the random part of its velocity as dynamics.
        std::vector<double> accents;
        for (const Hit& h : hits)
            if (h.sym == 'X' && steps.find('g') != std::string::npos) accents.push_back(heardLevel(h.sound, v.room));
        const double ghostTarget = median(accents) * dbToGain(-kGhostBelowAccentDb);
        for (Hit& h : hits) {
            if (h.sym == 'g') scale(h.sound, ghostTarget / heardLevel(h.sound, v.room) * h.vel / velocityOf('g'));
            addInto(mono, h.sound, dbToGain(v.gainDb), h.at);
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
        for (const Voice& v : p.voices) s.voices.push_back({v.label, stepsOf(v.score), v.pocketMs, v.liltMs});
        out.push_back(s);
    }
    return out;
}

std::map<std::string, std::vector<int16_t>> renderLoops(const Recordings& rec) {
    const size_t n = kLoopFrames;
    std::vector<std::pair<std::string, Stereo>> rendered;
    Stereo full{Buf(n, 0.0), Buf(n, 0.0)};
    for (const Part& p : parts()) {
        rendered.emplace_back(p.file, renderPart(p, rec));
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
