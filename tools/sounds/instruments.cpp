#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace snd {

namespace {

// Mode ratios of drum heads. An ideal circular membrane is strongly
// inharmonic; the air enclosed by a real drum pulls its low modes towards a
// near-harmonic series ("tuned drum"), which is why deep drums sound pitched.
const std::vector<double> kTuned = {1.0, 1.50, 1.98, 2.44, 2.90, 3.35, 3.80, 4.25, 4.70};
const std::vector<double> kIdeal = {1.0,   1.593, 2.135, 2.295, 2.653, 2.917,
                                    3.155, 3.500, 3.598, 4.058, 4.230, 4.601};
// Free-free bar (claves, triangle segments, woodblock tongue).
const std::vector<double> kBar = {1.0, 2.756, 5.404, 8.933};

// Builds a mode list: amplitudes as given, decay times falling with the mode
// ratio (t60 / ratio^decayExp) because higher modes lose energy faster.
std::vector<Mode> modes(const std::vector<double>& ratios, std::initializer_list<double> amps, double t60,
                        double decayExp) {
    std::vector<Mode> m;
    size_t i = 0;
    for (double a : amps) {
        if (i >= ratios.size()) break;
        m.push_back({ratios[i], a, t60 / dpow(ratios[i], decayExp)});
        ++i;
    }
    return m;
}

Filt HP(double f, double q = 0.707) { return {FType::HighPass, f, q, 0}; }
Filt LP(double f, double q = 0.707) { return {FType::LowPass, f, q, 0}; }
Filt BP(double f, double q) { return {FType::BandPass, f, q, 0}; }
Filt PK(double f, double db, double q = 1.0) { return {FType::Peak, f, q, db}; }

Burst burst(double gain, double t60, std::vector<Filt> filters, double attack = 0.0003, double start = 0) {
    Burst b;
    b.gain = gain;
    b.t60 = t60;
    b.filters = std::move(filters);
    b.attack = attack;
    b.start = start;
    return b;
}

// A stick's crack: broadband, very short, brightest around `centre`.
void stickCrack(Buf& out, const Ctx& c, double gain, double centre, double t60 = 0.01) {
    addBurst(out, c.sr, burst(gain, t60, {HP(centre * 0.45), PK(centre, 6, 1.2)}, 0.00015), *c.rng);
}

// The fleshy part of a hand stroke: soft, low-passed.
void handThump(Buf& out, const Ctx& c, double gain, double cutoff, double t60 = 0.02) {
    addBurst(out, c.sr, burst(gain, t60, {LP(cutoff), LP(cutoff)}, 0.0008), *c.rng);
}

double lerp(double a, double b, double u) { return a + (b - a) * u; }

constexpr double kStep16 = 60.0 / 103.0 / 4.0;  // one sixteenth at 103 BPM, in seconds
// Scales a buffer to the given peak.
void normalise(Buf& b, double peak) {
    const double p = peakAbs(b);
    scale(b, p > 0 ? peak / p : 0.0);
}

// Noise with an exponential decay (t60) after a short raised-cosine attack.
Buf decayingNoise(const Ctx& c, double attack, double t60, double startSec = 0) {
    Buf out(c.n, 0.0);
    const size_t start = static_cast<size_t>(startSec * c.sr + 0.5);
    const size_t att = static_cast<size_t>(attack * c.sr) + 1;
    const double d = decayFactor(c.sr, t60);
    double env = 1.0;
    for (size_t i = start; i < c.n; ++i) {
        const size_t k = i - start;
        out[i] = c.rng->bipolar() * env * ramp(k, att);
        if (k >= att) env *= d;
    }
    return out;
}

// Multiplies everything from `at` seconds on by a fast exponential decay:
// a hand or a foot stopping a vibrating plate.
void choke(Buf& b, double sr, double at, double t60) {
    const double d = decayFactor(sr, t60);
    double env = 1.0;
    for (size_t i = static_cast<size_t>(at * sr); i < b.size(); ++i) {
        b[i] *= env;
        env *= d;
    }
}
// The part of a struck head that a few modes cannot give: hundreds of
// high, closely spaced modes and the shell's answer, heard as a noisy band
// (lo..hi Hz) that rings for a good part of the stroke.
void headNoise(Buf& out, const Ctx& c, double gain, double lo, double hi, double t60, double attack = 0.0005) {
    Buf band = decayingNoise(c, attack, t60);
    filter(band, c.sr, {HP(lo), HP(lo), LP(hi), LP(hi)});
    normalise(band, gain);
    addInto(out, band, 1.0);
}

// ---- recorded layers ----------------------------------------------------------
// Semitones from a recording's pitch to the one we want.
double semis(double want, double recorded) { return 12.0 * dlog(want / recorded) / dlog(2.0); }

// Adds the drum kit's recording of GM `key` from `startSec` on: its mid to
// `out` with its peak at `gain`, its side (same scale) to the caller's side
// channel. `filters` colour it (both channels alike).
void addRecorded(Buf& out, const Ctx& c, int key, double gain, double semitones = 0, double startSec = 0,
                 const std::vector<Filt>& filters = {}, int kit = kStandardKit) {
    if (!c.rec) throw std::logic_error("this recipe layers a recording, but none was given");
    const size_t at = static_cast<size_t>(startSec * c.sr + 0.5);
    if (at >= c.n) return;
    const Recordings::Stereo st = c.rec->drum(key, c.sr, c.n - at, semitones, kit);
    Buf mid(st.left.size()), side(st.left.size());
    for (size_t i = 0; i < mid.size(); ++i) {
        mid[i] = 0.5 * (st.left[i] + st.right[i]);
        side[i] = 0.5 * (st.left[i] - st.right[i]);
    }
    for (const Filt& f : filters) {
        filter(mid, c.sr, f);
        filter(side, c.sr, f);
    }
    const double p = peakAbs(mid);
    const double g = p > 0 ? gain / p : 0.0;
    addInto(out, mid, g, at);
    if (c.side) addInto(*c.side, side, g, at);
}

// A soft stroke is darker as well as quieter: the stick or hand excites
// fewer high modes. Low-pass for a recorded layer played at velocity v.
std::vector<Filt> softness(double v) {
    if (v >= 0.95) return {};
    return {{FType::LowPass, 2500.0 + 12000.0 * v * v, 0.707, 0}};
}

std::vector<Filt> withSoftness(double v, std::vector<Filt> f) {
    for (const Filt& s : softness(v)) f.push_back(s);
    return f;
}

// Chokes the side channel the same way as the mid (hands and feet stop
// both microphones' view of a ringing plate).
void chokeBoth(Buf& out, const Ctx& c, double at, double t60) {
    choke(out, c.sr, at, t60);
    if (c.side) choke(*c.side, c.sr, at, t60);
}

}  // namespace

// ---- membranes --------------------------------------------------------------

Buf surdo(const Ctx& c, double f0, Stroke s, double ring, int tomKey) {
    // A recorded floor tom, tuned to the surdo, gives the mallet's attack,
    // the skin's noise band and the shell; the modes below give the
    // surdo's long, deep ring, which a tom does not have. The recording's
    // own low partials are left out: they would beat against the modes
    // (and against the other surdos in the loop) like strokes of their own.
    // The low floor tom (51 Hz) serves the two deep surdos; the smaller
    // terceira takes the high one (77 Hz), which it moves only a semitone
    // instead of the low tom's eight, so its skin keeps a real drum's colour.
    if (tomKey != 41 && tomKey != 43)
        throw std::logic_error("surdo: no recorded floor tom at key " + std::to_string(tomKey));
    const double tomHz = tomKey == 41 ? 51.0 : 77.0;
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.f0 = f0;
    m.glideTau = 0.055;
    m.attack = 0.0025;  // felt mallet: a few ms of contact
    m.split = 0.004;
    m.splitAmp = 0.3;
    m.jitter = 0.003;
    // Tuned so that the tom's partials fall on the modes: a few Hz apart,
    // they would beat like a second stroke.
    const double shift = semis(f0, tomHz);
    if (s == Stroke::Muted) {
        // The free hand rests on the head: everything dies in ~0.15 s and
        // the stroke is more thump than tone.
        m.modes = modes(kTuned, {1.0, 0.35, 0.2, 0.12, 0.07, 0.05}, 0.17, 0.48);
        m.glide = 0.04 + 0.12 * v;
        addModal(out, c.sr, 0, m, 0.8 * v, *c.rng);
        Buf rec(c.n, 0.0);
        addRecorded(rec, c, tomKey, 0.6 * v, shift, 0, withSoftness(v, {HP(f0 * 2.5), HP(f0 * 2.5)}));
        // The hand damps the skin gradually, not at one instant: an abrupt
        // stop would leave a half-cycle of 60 Hz behind as an offset.
        for (size_t i = 0; i < c.n; ++i) {
            const double t = static_cast<double>(i) / c.sr;
            const double damp = dexp(-t / 0.045);
            out[i] += rec[i] * damp;
            if (c.side) (*c.side)[i] *= damp;
        }
        return out;
    }
    m.modes = modes(kTuned, {1.0, 0.45, 0.30, 0.2, 0.13, 0.09, 0.06, 0.04}, ring, 0.78);
    // The resonant (bottom) head is tuned a little apart from the batter
    // head: the slow beating between them is the surdo's "wah".
    m.modes.push_back({1.065, 0.18, 0.9});
    m.glide = 0.03 + 0.08 * v;
    addModal(out, c.sr, 0, m, v, *c.rng);
    addRecorded(out, c, tomKey, 0.6 * v, shift, 0, withSoftness(v, {HP(f0 * 2.5), HP(f0 * 2.5)}));
    return out;
}

Buf alfaia(const Ctx& c) {
    // Rope-tuned maracatu bass drum, hit with a wooden stick: a recorded
    // high floor tom (stick, skin and shell; 77 Hz) tuned to 82 Hz, and the
    // goat skin's uneven modes (wider doublets) under it.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 82;
    m.modes = modes(kTuned, {1.0, 0.55, 0.4, 0.3, 0.2, 0.14, 0.1, 0.07}, 0.85, 0.72);
    m.glide = 0.13 * c.vel;
    m.glideTau = 0.035;
    m.attack = 0.0008;
    m.split = 0.01;
    m.splitAmp = 0.4;
    addModal(out, c.sr, 0, m, 0.45 * c.vel, *c.rng);
    addRecorded(out, c, 43, c.vel, semis(82, 77));
    return out;
}

Buf bassDrum(const Ctx& c, double f0, bool felt) {
    // The recorded kick. The felt beater's drum is a semitone lower,
    // darker, and keeps more of its round boom: modes at f0. The hard
    // beater's is the recording alone, at its own pitch (about 43 Hz); f0
    // only tunes the felt drum's modes.
    Buf out(c.n, 0.0);
    if (felt) {
        Modal m;
        m.f0 = f0;
        m.split = 0.003;
        m.modes = modes(kTuned, {1.0, 0.3, 0.16, 0.08, 0.04}, 0.6, 0.9);
        m.glide = 0.14 * c.vel;
        m.glideTau = 0.04;
        m.attack = 0.003;
        addModal(out, c.sr, 0, m, 0.45 * c.vel, *c.rng);
        addRecorded(out, c, 35, c.vel, -1.0, 0, {LP(4000)});
    } else {
        addRecorded(out, c, 36, c.vel);
    }
    return out;
}

Buf midDrum(const Ctx& c, double f0) {
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = f0;
    m.modes = modes(kTuned, {1.0, 0.5, 0.35, 0.25, 0.15, 0.1}, 0.42, 0.72);
    m.glide = 0.04 + 0.07 * c.vel;
    m.glideTau = 0.03;
    m.attack = 0.0006;
    m.split = 0.006;
    m.jitter = 0.004;
    addModal(out, c.sr, 0, m, c.vel, *c.rng);
    stickCrack(out, c, 0.35 * c.vel * c.vel, 1800, 0.015);
    handThump(out, c, 0.3 * c.vel, 400, 0.03);
    headNoise(out, c, 0.14 * c.vel, 200, 4000, 0.35);
    return out;
}

Buf repique(const Ctx& c, Stroke s) {
    // 12-inch drum with a metal shell, tuned very tight: a recorded high
    // timbale (270 Hz) tuned up to the repique's 370 Hz. The rim stroke hits
    // head and hoop at once and adds the hoop's own ring; the open and
    // ghost strokes are shorter, the free hand damping the head.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    const double shift = semis(370, 270);
    if (s == Stroke::Rim) {
        addRecorded(out, c, 65, v, shift, 0, softness(v));
        Modal hoop;
        hoop.f0 = 1870;
        hoop.modes = modes({1.0, 1.578, 2.358, 3.278}, {0.25, 0.2, 0.15, 0.1}, 0.12, 0.6);
        hoop.attack = 0.0001;
        addModal(out, c.sr, 0, hoop, 0.6 * v, *c.rng);
        chokeBoth(out, c, 0.12, 0.5);
    } else {
        addRecorded(out, c, 65, 0.9 * v, shift, 0, softness(v));
        // The stick's tip on the head: a short crack that the recording,
        // played softly, lacks.
        stickCrack(out, c, (s == Stroke::Ghost ? 0.3 : 0.45) * v, 3800, 0.008);
        chokeBoth(out, c, 0.05, s == Stroke::Ghost ? 0.22 : 0.32);
    }
    return out;
}

Buf caixa(const Ctx& c, double f0, double wiresT60) {
    // Samba caixa: snares across the batter head, so the wires answer the
    // stick at once. A recorded snare drum tuned up (a smaller, tighter
    // drum than the kit's, whose head sits near 196 Hz), with the wires'
    // crisp burst on top.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    addRecorded(out, c, 38, v, semis(f0, 196), 0, softness(v));
    addBurst(out, c.sr, burst(0.25 * v, wiresT60, {HP(2200), LP(9000), PK(4500, 3, 1.0)}, 0.0012), *c.rng);
    chokeBoth(out, c, 0.06, 0.35);
    return out;
}

Buf snare(const Ctx& c, bool rimshot) {
    // Recorded snare drums: the kit's first for the plain stroke; its
    // second, with the rim's ping, for the samba snare's rimshot.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    if (!rimshot) {
        addRecorded(out, c, 38, v, 0, 0, softness(v));
    } else {
        addRecorded(out, c, 40, v, -0.5, 0, softness(v));
        Modal ping;
        ping.f0 = 920;
        ping.modes = modes({1.0, 1.54, 2.5, 4.02}, {0.35, 0.28, 0.2, 0.12}, 0.28, 0.7);
        ping.attack = 0.0001;
        addModal(out, c.sr, 0, ping, 0.35 * v, *c.rng);
    }
    return out;
}

Buf brush(const Ctx& c) {
    // Wire brush on a snare drum, as a bossa nova drummer plays the
    // off-beats: the brush kit's recorded tap, with the start of its
    // recorded swirl underneath (the wires drawn a little across the head
    // as the brush lands), lifted off within a tenth of a second. The
    // swirl is high-passed: its recording carries a low rumble that a
    // single tap would not make.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    addRecorded(out, c, 38, v, 0, 0, softness(v), kBrushKit);
    Buf sweep(c.n, 0.0);
    Buf sweepSide(c.n, 0.0);
    const Ctx sw{c.sr, c.n, v, c.rng, c.rec, c.side ? &sweepSide : nullptr};
    addRecorded(sweep, sw, 40, 0.3 * v, 0, 0.004, withSoftness(v, {HP(250), HP(250)}), kBrushKit);
    chokeBoth(sweep, sw, 0.06, 0.12);
    addInto(out, sweep, 1.0);
    if (c.side) addInto(*c.side, sweepSide, 1.0);
    return out;
}

Buf timbal(const Ctx& c, Stroke s) {
    // Timbau: tall conical drum with a thin nylon head, played with the
    // hands. Recorded conga strokes (open tone at 293 Hz, closed slap) as
    // the hand and skin; the thin head's bright noise band on top.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    if (s == Stroke::Slap) {
        addRecorded(out, c, 62, v, 1.0, 0, softness(v));
        addBurst(out, c.sr, burst(0.25 * v, 0.01, {HP(4000)}, 0.0002), *c.rng);
    } else {
        addRecorded(out, c, 63, v, semis(295, 293), 0, softness(v));
        headNoise(out, c, 0.1 * v, 400, 7000, 0.3);
    }
    return out;
}

Buf tamborim(const Ctx& c) {
    // Six-inch frame drum with a very tight head, struck with a stick: the
    // crack dominates, the head gives a short high "tick" of pitch and the
    // aluminium frame a faint ring. The crack is real hard wood struck (the
    // kit's claves), only their first 4 ms: the contact and the start of
    // the bar's ring, cut before it can sound as a tone of its own. (The
    // kit's side stick brings its snare drum's noise along and reads as a
    // hand clap.) A softer stroke cracks much less (the crack grows with the
    // square of the stick's speed), stays longer on the head and excites
    // its upper modes less; no two strokes land on the same spot, so each
    // take is struck a little nearer or further from the rim.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    const double spot = c.rng->range(-1.0, 1.0);
    addRecorded(out, c, 75, 0.9 * v * v * (1.0 + 0.08 * spot), 0.0, 0, withSoftness(v, {HP(900)}));
    chokeBoth(out, c, 0.004, 0.03);
    Modal m;
    m.f0 = 760;
    m.modes = modes(kIdeal, {1.0, 0.6 * v, 0.45 * v, 0.4 * v * v, 0.3 * v * v, 0.25 * v * v}, 0.12, 0.48);
    for (size_t k = 1; k < m.modes.size(); ++k) m.modes[k].amp *= 1.0 + 0.15 * spot;
    m.glide = 0.04 * v;
    m.glideTau = 0.015;
    m.attack = 0.00015 + 0.0004 * (1.0 - v);
    m.jitter = 0.003;
    addModal(out, c.sr, 0.0003, m, 1.5 * v, *c.rng);
    // A head this small and tight has few of the dense high modes a larger
    // drum rings with: their noisy band stays faint.
    headNoise(out, c, 0.05 * v, 800, 2000 + 6000 * v, 0.15);
    Modal frame;
    frame.f0 = 2710;
    frame.modes = {{1.0, 0.12, 0.06}, {1.59, 0.08, 0.05}};
    frame.attack = 0.0001;
    addModal(out, c.sr, 0, frame, v, *c.rng);
    return out;
}

Buf conga(const Ctx& c, Stroke s) {
    // Recorded conga: the closed slap, and the open tone tuned a little
    // lower (the kit's quinto-sized drum to a conga).
    Buf out(c.n, 0.0);
    addRecorded(out, c, s == Stroke::Slap ? 62 : 63, c.vel, s == Stroke::Slap ? 0.0 : -3.0);
    return out;
}

Buf bongo(const Ctx& c, double f0, Stroke s) {
    // Recorded bongos: the high drum (857 Hz) for the macho, the low one
    // (571 Hz) for the hembra, tuned towards ours; the slap is the high
    // drum's rim stroke at its own pitch with a sharper crack.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    const bool high = f0 > 500;
    if (s == Stroke::Slap) {
        addRecorded(out, c, 60, v);
        addBurst(out, c.sr, burst(0.3 * v, 0.012, {BP(3500, 0.8)}, 0.0002), *c.rng);
    } else {
        // Half way in log frequency: the recordings' tone, nearer our tuning.
        const double shift = 0.5 * semis(f0, high ? 857.0 : 571.0);
        addRecorded(out, c, high ? 60 : 61, v, shift);
    }
    return out;
}

Buf cajon(const Ctx& c, Stroke s) {
    // Wooden box: the bass is the air cavity (Helmholtz) plus the front
    // plate's low modes; the slap hits the plate's upper corner, where the
    // snare wires inside rattle against it.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    const std::vector<double> plate = {1.0, 1.62, 2.5, 3.69, 5.24};
    if (s == Stroke::Slap) {
        Modal m;
        m.f0 = 420;
        m.modes = modes(plate, {0.6, 0.55, 0.45, 0.3, 0.2}, 0.09, 0.6);
        m.attack = 0.0003;
        addModal(out, c.sr, 0, m, 1.3 * v, *c.rng);
        Modal bass;
        bass.f0 = 92;
        bass.modes = {{1.0, 0.2, 0.1}};
        addModal(out, c.sr, 0, bass, v, *c.rng);
        addBurst(out, c.sr, burst(0.7 * v, 0.025, {BP(2000, 0.7)}, 0.0003), *c.rng);
        addBurst(out, c.sr, burst(0.55 * v, 0.12, {HP(2500), LP(7500)}, 0.002), *c.rng);
    } else {
        Modal m;
        m.f0 = 92;
        m.modes = {{1.0, 1.0, 0.24}, {1.96, 0.35, 0.14}, {2.88, 0.2, 0.1}, {4.46, 0.12, 0.07}, {6.74, 0.06, 0.05}};
        m.glide = 0.03 * v;
        m.attack = 0.0012;
        addModal(out, c.sr, 0, m, v, *c.rng);
        handThump(out, c, 0.35 * v, 700, 0.035);
        addBurst(out, c.sr, burst(0.06 * v, 0.07, {HP(3000), LP(7000)}, 0.003), *c.rng);
    }
    return out;
}

Buf atabaque(const Ctx& c, Atabaque drum) {
    // Tall candomblé hand drums with wooden bodies, open strokes with the
    // hand. The rum: a recorded low conga (214 Hz) tuned down to 158 Hz,
    // its raw second and third modes and the wooden body's resonance added.
    // The rumpi: the same conga tuned to 185 Hz. The lé, the smallest: the
    // high conga (293 Hz) down to 262 Hz. The smaller drums ring shorter,
    // their bodies sound higher, and the fingers smack their tighter heads
    // audibly.
    struct Drum {
        double f0, t60, bodyHz;
        int key;
        double recordedHz;
    };
    const Drum d = drum == Atabaque::Rum     ? Drum{158, 0.45, 520, 64, 214}
                   : drum == Atabaque::Rumpi ? Drum{185, 0.38, 600, 64, 214}
                                             : Drum{262, 0.3, 760, 63, 293};
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = d.f0;
    m.modes = modes(kTuned, {0.6, 0.55, 0.45, 0.3, 0.22, 0.15}, d.t60, 0.66);
    m.glide = 0.06 * c.vel;
    m.glideTau = 0.03;
    m.attack = 0.001;
    m.split = 0.01;
    m.splitAmp = 0.45;
    // The recordings start about 2 ms into their samples. The rum's modes
    // start at once, ahead of its recording; on the higher drums that lead
    // sets the modes' glide against the recording's tone and the stroke
    // drops out for a moment after its attack, so their modes wait for it.
    addModal(out, c.sr, drum == Atabaque::Rum ? 0.0 : 0.002, m, 0.4 * c.vel, *c.rng);
    addRecorded(out, c, d.key, c.vel, semis(d.f0, d.recordedHz));
    Modal body;
    body.f0 = d.bodyHz;
    body.modes = {{1.0, 0.06, 0.08}, {1.7, 0.04, 0.06}};
    addModal(out, c.sr, 0, body, c.vel, *c.rng);
    if (drum != Atabaque::Rum) {
        // The flat fingers meet the head a moment after the palm: a short
        // smack of skin on skin, centred higher on the smaller drum.
        addBurst(out, c.sr, burst(0.18 * c.vel, 0.012, {BP(drum == Atabaque::Le ? 2200 : 1700, 0.9)}, 0.0003, 0.001),
                 *c.rng);
    }
    return out;
}

Buf aguidavi(const Ctx& c, int which) {
    // Aguidavi: the thin sticks of candomblé on an atabaque head. 1 = open
    // stroke on the middle drum, 2 = pressed stroke on the small drum. A
    // recorded low conga tuned to the drum, the stick's crack and its own
    // short ring on top.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 64, c.vel, semis(which == 1 ? 225 : 305, 214));
    if (which == 2) chokeBoth(out, c, 0.03, 0.15);
    stickCrack(out, c, 0.6 * c.vel, which == 1 ? 3000 : 4000, 0.015);
    Modal stick;
    stick.f0 = which == 1 ? 2400 : 2900;
    stick.modes = {{1.0, 0.12, 0.03}};
    stick.attack = 0.0001;
    addModal(out, c.sr, 0, stick, c.vel, *c.rng);
    return out;
}

Buf bacalhau(const Ctx& c) {
    // The forró zabumba's "bacalhau": a thin, flexible rod slapped across
    // the drum's bottom head, the thinner and higher of its two skins,
    // answering the mallet's low strokes. The rod lies along the skin as
    // it lands, so its contact is a dry, broad slap rather than a tip's
    // point; the big, slack skin gives a short body in the few hundred
    // hertz and lets go of it within a tenth of a second, and far below
    // the other head and the shell's air answer with a faint thump.
    //
    // The kit's recorded rim tap, high-passed and stopped at once, is the
    // hard contact; the high tom (124 Hz) tuned to the skin, above its
    // low partials only (they would beat against the modes), brings the
    // head's dense upper modes and the stick's attack; the modes give the
    // skin its tone.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    const double f0 = 255;
    Modal skin;
    skin.f0 = f0;
    skin.modes = modes(kIdeal, {0.8, 1.0, 0.7, 0.55, 0.45, 0.3, 0.22, 0.15}, 0.16, 0.8);
    skin.glide = 0.03 * v;
    skin.glideTau = 0.02;
    skin.attack = 0.0004;
    skin.split = 0.008;
    skin.splitAmp = 0.4;
    addModal(out, c.sr, 0, skin, 0.7 * v, *c.rng);

    Buf head(c.n, 0.0);
    Buf headSide(c.n, 0.0);
    const Ctx h{c.sr, c.n, v, c.rng, c.rec, c.side ? &headSide : nullptr};
    addRecorded(head, h, 50, 0.7 * v, semis(f0, 124), 0, withSoftness(v, {HP(f0 * 2), HP(f0 * 2)}));
    chokeBoth(head, h, 0.03, 0.12);
    addInto(out, head, 1.0);
    if (c.side) addInto(*c.side, headSide, 1.0);

    Buf rim(c.n, 0.0);
    Buf rimSide(c.n, 0.0);
    const Ctx r{c.sr, c.n, v, c.rng, c.rec, c.side ? &rimSide : nullptr};
    addRecorded(rim, r, 37, 0.5 * v * v, 0, 0, withSoftness(v, {HP(1800), HP(1800)}));
    // The rim tap's ring is the hoop's, which a rod on the skin never
    // sounds: only its first instant stays.
    chokeBoth(rim, r, 0.006, 0.025);
    addInto(out, rim, 1.0);
    if (c.side) addInto(*c.side, rimSide, 1.0);

    // The flexible rod lands along its length: the part nearest the hand
    // first, its far end a moment later, which doubles the crack.
    stickCrack(out, c, 0.45 * v * v, 3200, 0.006);
    addBurst(out, c.sr, burst(0.2 * v * v, 0.005, {HP(1500), PK(2600, 5, 1.2)}, 0.00015, 0.0013), *c.rng);
    // The slack skin's crowd of higher modes, which the thin rod excites
    // more than a mallet would; gone as soon as the body.
    headNoise(out, c, 0.16 * v, 600, 6000, 0.08);

    // The batter head and the air in the deep shell, heard through the
    // drum: low and faint, a little after the slap.
    Modal shell;
    shell.f0 = 62;
    shell.modes = {{1.0, 1.0, 0.2}, {1.52, 0.35, 0.12}};
    shell.attack = 0.003;
    addModal(out, c.sr, 0.0015, shell, 0.06 * v, *c.rng);
    return out;
}

Buf pandeiro(const Ctx& c, PandStroke s) {
    // The head is modelled per stroke; the jingles (platinelas) are the
    // kit's recorded tambourine, a little higher or lower for the size of
    // the pandeiro and darker for the soft strokes. A pandeiro's platinelas
    // are larger and thicker than a tambourine's little jingles: they sit
    // about two semitones lower and their sizzle fades above ~9 kHz.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal head;
    head.glideTau = 0.02;
    head.split = 0.005;
    double jingleGain = 0.6, jingleShift = -2.0;
    switch (s) {
        case PandStroke::Thumb:  // open bass stroke with the thumb
        case PandStroke::ThumbMono:
            head.f0 = s == PandStroke::Thumb ? 165 : 178;
            head.modes = modes(kTuned, {1.0, 0.45, 0.3, 0.2, 0.12}, s == PandStroke::Thumb ? 0.28 : 0.25, 0.72);
            head.glide = 0.07 * v;
            head.attack = 0.0015;
            addModal(out, c.sr, 0, head, v, *c.rng);
            handThump(out, c, 0.25 * v, 600, 0.03);
            headNoise(out, c, 0.15 * v, 300, 3000, 0.25);
            jingleGain = s == PandStroke::Thumb ? 0.55 : 0.6;
            break;
        case PandStroke::Tip:  // fingertips near the rim: mostly jingles
            head.f0 = 210;
            head.modes = modes(kIdeal, {0.35, 0.25, 0.2, 0.15}, 0.1, 0.48);
            head.attack = 0.0006;
            addModal(out, c.sr, 0, head, 0.6 * v, *c.rng);
            jingleGain = 1.0;
            jingleShift = -1.0;
            break;
        case PandStroke::Slap:  // "tapa": the open hand slaps the centre
            head.f0 = 240;
            head.modes = modes(kIdeal, {0.5, 0.45, 0.4, 0.35, 0.3, 0.2}, 0.09, 0.3);
            head.attack = 0.0004;
            addModal(out, c.sr, 0, head, 1.3 * v, *c.rng);
            addBurst(out, c.sr, burst(0.7 * v, 0.03, {BP(1800, 0.8)}, 0.0003), *c.rng);
            addBurst(out, c.sr, burst(0.25 * v, 0.008, {HP(4000)}, 0.0002), *c.rng);
            headNoise(out, c, 0.1 * v, 500, 5000, 0.12);
            jingleGain = 0.7;
            jingleShift = -1.5;
            break;
        case PandStroke::Press:  // thumb stroke while a finger presses the head from inside: pitch bends up
            head.f0 = 150;
            head.modes = modes(kTuned, {1.0, 0.4, 0.25, 0.15, 0.1}, 0.3, 0.72);
            head.glide = 0.05 * v;
            head.attack = 0.0015;
            head.bend = 0.22;
            head.bendDelay = 0.02;
            head.bendTau = 0.05;
            addModal(out, c.sr, 0, head, v, *c.rng);
            handThump(out, c, 0.25 * v, 600, 0.03);
            headNoise(out, c, 0.15 * v, 300, 3000, 0.25);
            jingleGain = 0.5;
            break;
        case PandStroke::Capoeira:  // bigger drum, fewer, heavier jingles
            head.f0 = 140;
            head.modes = modes(kTuned, {1.0, 0.45, 0.3, 0.2, 0.12}, 0.32, 0.72);
            head.glide = 0.06 * v;
            head.attack = 0.0015;
            addModal(out, c.sr, 0, head, v, *c.rng);
            handThump(out, c, 0.3 * v, 550, 0.035);
            headNoise(out, c, 0.08 * v, 250, 2500, 0.3);
            jingleGain = 0.55;
            jingleShift = -2.0;
            break;
    }
    addRecorded(out, c, 54, jingleGain * v, jingleShift, 0.001, withSoftness(v, {LP(9000)}));
    return out;
}

// ---- bells, wood, metal -----------------------------------------------------

Buf agogo(const Ctx& c, double f0, double t60, double strike) {
    // Two welded iron cones struck with a stick. The kit's recorded bells
    // (the high one rings at 1502 Hz, the low one at 1001 Hz), retuned to
    // our pair, give the stick's crack on real iron and the first tenth of
    // a second; but their upper partials are gone by then and what is left
    // is a single sine, which reads as a wood block. A cone of iron keeps an
    // inharmonic cloud ringing, and that is what makes it a bell, so the
    // ring under the recording is modelled: the recorded bell's own partials
    // (1, 2.25, 3.72, 5.12, 6.46, 7.93, 9.43 x f0), each a pair of close
    // frequencies (the cone is not round, the weld not even) that beat
    // slowly. The fundamental rings for 1.2 x `t60` (60 dB); under 0.25 s
    // the hand damps the bell after the stroke. A soft stroke (strike < 1)
    // is darker: it excites the upper partials less.
    const bool high = f0 >= 1250;
    const double v = c.vel;
    const double s = strike * v;
    Buf out(c.n, 0.0);
    // Where the stick lands on the cone changes from stroke to stroke: the
    // crack's level and the balance of the partials with it.
    const double spot = c.rng->range(-1.0, 1.0);
    addRecorded(out, c, high ? 67 : 68, v * (0.4 + 0.6 * s) * (1.0 + 0.08 * spot), semis(f0, high ? 1502.0 : 1001.0),
                0, softness(s));

    static const double kRatio[] = {1.0, 2.25, 3.72, 5.12, 6.46, 7.93, 9.43};
    static const double kAmp[] = {1.0, 0.55, 0.75, 0.5, 0.35, 0.25, 0.16};
    Modal bell;
    bell.f0 = f0;
    bell.attack = 0.0002 + 0.0008 * (1.0 - s);  // a soft stroke stays on the iron a little longer
    bell.split = 0.003;
    bell.splitAmp = 0.3;
    bell.jitter = 0.002;
    const double ring = t60 < 0.25 ? 0.5 : 1.2 * t60;
    for (size_t k = 0; k < sizeof kRatio / sizeof kRatio[0]; ++k) {
        // Each partial loses its energy in about as many cycles as the
        // others: the higher, the sooner it is gone (t60 ~ 1 / ratio^0.9),
        // so the bell darkens as it rings.
        const double landing = k % 2 ? 1.0 + 0.12 * spot : 1.0 - 0.12 * spot;
        const double amp = kAmp[k] * dpow(s, 0.5 * static_cast<double>(k)) * landing;
        bell.modes.push_back({kRatio[k], amp, ring / dpow(kRatio[k], 0.9)});
    }
    Buf ringBuf(c.n, 0.0);
    addModal(ringBuf, c.sr, 0.0005, bell, 1.0, *c.rng);
    normalise(ringBuf, 0.4 * v);
    addInto(out, ringBuf, 1.0);
    if (t60 < 0.25) chokeBoth(out, c, 0.05, 2.0 * t60);
    return out;
}

Buf cowGuiro(const Ctx& c) {
    // A cowbell with ridges, scraped with a stick. The scrape is a real
    // güiro's (its teeth and contact noise), high-passed to the stick's
    // clicks; every click rings the bell's partials (the classic cowbell
    // pair ~560 and ~810 Hz, ratio 1.44, and their inharmonic overtones),
    // which build up under the scrape.
    Buf teeth(c.n, 0.0);
    addRecorded(teeth, c, 74, 1.0, 0, 0, {HP(1200)});
    Buf out = resonate(teeth, c.sr,
                       {{562, 0.35, 1.0}, {809, 0.3, 0.8}, {1630, 0.18, 0.35},
                        {2410, 0.12, 0.25}, {3380, 0.08, 0.15}, {5100, 0.05, 0.08}});
    normalise(out, 1.0);
    if (c.side) scale(*c.side, 0.5);
    addInto(out, teeth, 0.5);
    const double p = peakAbs(out);
    if (c.side) scale(*c.side, p > 0 ? c.vel / p : 0.0);
    scale(out, p > 0 ? c.vel / p : 0.0);
    return out;
}

Buf clave(const Ctx& c) {
    // Recorded claves (2155 Hz), tuned up to our pair's 2450 Hz.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 75, c.vel, semis(2450, 2155));
    return out;
}

Buf woodblock(const Ctx& c) {
    // Recorded low wood block: the slit drum's hollow tone.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 77, c.vel);
    return out;
}

Buf castanets(const Ctx& c) {
    // Recorded castanet clacks: the first pair, the second a hair later,
    // and a small rebound, each a little off the others' pitch.
    Buf out(c.n, 0.0);
    const double times[3] = {0.0, 0.016, 0.021};
    const double amps[3] = {1.0, 0.8, 0.3};
    for (int k = 0; k < 3; ++k) {
        const double detune = c.rng->range(-0.5, 0.5);
        addRecorded(out, c, 85, amps[k] * c.vel, detune, times[k]);
    }
    return out;
}

Buf cascara(const Ctx& c) {
    // Stick on the metal shell of a timbale: a recorded stick on a rim for
    // the contact, and the shell's hollow metallic "tock" (its own modes)
    // with the head answering faintly.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 1180;
    m.modes = modes({1.0, 1.72, 2.63, 3.9, 5.3}, {1.0, 0.6, 0.4, 0.25, 0.12}, 0.13, 0.5);
    m.attack = 0.0001;
    m.split = 0.004;
    addModal(out, c.sr, 0, m, 0.7 * c.vel, *c.rng);
    Modal head;
    head.f0 = 280;
    head.modes = {{1.0, 0.06, 0.15}};
    addModal(out, c.sr, 0, head, c.vel, *c.rng);
    addRecorded(out, c, 37, 0.8 * c.vel);
    return out;
}

Buf campana(const Ctx& c) {
    // The bongo player's hand bell, large, struck on its open mouth with a
    // stick and held in the hand, which keeps it dry. The kit's recorded
    // cowbell (470 Hz, a long low bell) a semitone down; the stick hitting
    // the thick lip adds the clank: the lip's own stiff, inharmonic modes
    // (the cowbell's 1.44 pair and above, quickly damped by the hand) and
    // a hard wooden crack.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    addRecorded(out, c, 56, v, -1.0, 0, softness(v));
    Modal lip;
    lip.f0 = 444;
    lip.modes = {{1.44, 0.5, 0.22}, {2.31, 0.3, 0.16}, {3.62, 0.3, 0.12}, {5.1, 0.2, 0.08}, {7.3, 0.12, 0.05}};
    lip.attack = 0.0001;
    lip.split = 0.006;
    lip.splitAmp = 0.5;
    addModal(out, c.sr, 0, lip, 1.1 * v, *c.rng);
    stickCrack(out, c, 0.7 * v * v, 2600, 0.006);
    chokeBoth(out, c, 0.18, 0.4);
    return out;
}

Buf triangle(const Ctx& c, bool open) {
    // Steel triangle struck with a steel beater, as in baião and forró.
    // The open stroke is the kit's recorded open triangle left to ring;
    // its partials (about 1.2, 2.2, 3.9, 4.8, 6.0, 7.9 and 11.2 kHz) are
    // a bent rod's. The muted stroke is the recorded mute triangle with
    // the holding hand closed on the rod: the ring stops within a few
    // tens of milliseconds and the palm's touch leaves a dull, short
    // "tchi" of the rod's upper modes rubbing against the skin.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    if (open) {
        addRecorded(out, c, 81, v, 0, 0, softness(v));
        return out;
    }
    addRecorded(out, c, 80, v, 0, 0, softness(v));
    chokeBoth(out, c, 0.004, 0.075);
    addBurst(out, c.sr, burst(0.12 * v, 0.05, {HP(3500), PK(6000, 4, 1.0), LP(11000)}, 0.002), *c.rng);
    return out;
}

Buf hihat(const Ctx& c, HatKind k) {
    // Recorded hats: closed, pedal (the plates meeting) and half-open. The
    // kinds differ in which stroke they take, the cymbals' size (a smaller
    // pair sounds higher) and where a hand or the foot stops the ring.
    const double v = c.vel;
    Buf out(c.n, 0.0);
    const std::vector<Filt> colour = softness(v);
    switch (k) {
        case HatKind::Closed:
            addRecorded(out, c, 42, v, 0, 0, colour);
            break;
        case HatKind::Accent:
            addRecorded(out, c, 42, v, -0.5, 0, colour);
            break;
        case HatKind::High:
            addRecorded(out, c, 42, v, 3.0, 0, colour);
            chokeBoth(out, c, 0.05, 0.08);
            break;
        case HatKind::Loose:
            // Plates resting loosely: a half-open stroke that sizzles and dies.
            addRecorded(out, c, 46, v, 0, 0, colour);
            chokeBoth(out, c, 0.06, 0.3);
            break;
        case HatKind::HalfOpen:
            // Used in the 103 BPM loop: the foot closes the hats on the next
            // sixteenth, together with the next stroke.
            addRecorded(out, c, 46, v, 0, 0, colour);
            chokeBoth(out, c, kStep16, 0.035);
            addRecorded(out, c, 44, 0.35 * v, 0, kStep16);
            break;
        case HatKind::Open:
            addRecorded(out, c, 46, v, -0.3, 0, colour);
            break;
        case HatKind::OpenClose:
            addRecorded(out, c, 46, v, 0, 0, colour);
            chokeBoth(out, c, 0.25, 0.035);
            addRecorded(out, c, 44, 0.45 * v, 0, 0.25);
            break;
    }
    return out;
}

Buf crash(const Ctx& c) {
    // Recorded crash cymbal, full length.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 49, c.vel);
    return out;
}

Buf prato(const Ctx& c) {
    // Hand cymbals ("pratos") clashed together: two recorded plates a few
    // ms apart, the second a little lower and darker, left to ring (the
    // file's fade ends it, as the player lifts them away).
    Buf out(c.n, 0.0);
    addRecorded(out, c, 57, c.vel);
    addRecorded(out, c, 49, 0.7 * c.vel, -1.0, 0.0025, {LP(9000)});
    return out;
}

// ---- shakers and scrapers ---------------------------------------------------


Buf shaker(const Ctx& c) {
    // Recorded shaker, forward stroke.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 82, c.vel);
    return out;
}

Buf chocalho(const Ctx& c) {
    // Frame chocalho: rows of small metal jingles on a wooden frame, pushed
    // forward once. A recorded shaker for the push, and the recorded
    // tambourine's jingles a little higher (the chocalho's are smaller).
    Buf out(c.n, 0.0);
    addRecorded(out, c, 82, 0.7 * c.vel);
    addRecorded(out, c, 54, 0.8 * c.vel, 2.0, 0.01, {HP(2500)});
    return out;
}

Buf shekere(const Ctx& c) {
    // Xequere: a gourd wrapped in a net of beads, shaken back and forth:
    // recorded cabasa strokes, out, back with the accent at the turn, and
    // a soft settle; the hollow body a little underneath.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 69, 0.6 * c.vel, 0.0, 0.0);
    addRecorded(out, c, 69, 1.0 * c.vel, -0.7, 0.2);
    addRecorded(out, c, 69, 0.45 * c.vel, 0.4, 0.33);
    Buf body = resonate(out, c.sr, {{210, 0.06, 0.2}, {620, 0.04, 0.1}});
    normalise(body, 0.08 * c.vel);
    addInto(out, body, 1.0);
    return out;
}

Buf caxixi(const Ctx& c) {
    // Caxixi: wicker basket with seeds and a hard gourd base; one stroke
    // ends with the seeds hitting the base: "tch-K". Recorded maracas for
    // the seeds, the base's short knock modelled.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 70, 0.45 * c.vel, 1.0, 0.0);
    addRecorded(out, c, 70, 1.0 * c.vel, 0.0, 0.06);
    Modal base;
    base.f0 = 950;
    base.modes = {{1.0, 0.2, 0.04}, {1.8, 0.08, 0.03}};
    base.attack = 0.0002;
    addModal(out, c.sr, 0.065, base, c.vel, *c.rng);
    return out;
}

Buf maraca(const Ctx& c) {
    // One maraca shaken once: the seeds fly across the gourd and hit its
    // far wall together, a short hard "tch". The kit's recorded maracas for
    // the seeds; the thin, hollow gourd answers each impact with its own
    // short resonances (the air inside and the shell), which the hand
    // around the handle damps at once.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 70, c.vel);
    Buf gourd = resonate(out, c.sr, {{1350, 0.03, 1.0}, {2900, 0.025, 0.6}, {4400, 0.02, 0.4}});
    normalise(gourd, 0.12 * c.vel);
    addInto(out, gourd, 1.0);
    return out;
}

Buf guiro(const Ctx& c) {
    // Recorded güiro, long stroke.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 74, c.vel);
    return out;
}

Buf recoReco(const Ctx& c) {
    // Metal reco-reco: springs stretched over a box, scraped with a metal
    // rod. A recorded short scrape gives the irregular teeth and contact
    // noise; each tooth also rings the springs' own metallic partials,
    // which sustain between the teeth.
    Buf out(c.n, 0.0);
    addRecorded(out, c, 73, 1.0, 2.0, 0.0, {HP(700)});
    Buf springs = resonate(out, c.sr,
                           {{2480, 0.05, 1.0}, {3970, 0.045, 0.8}, {5580, 0.04, 0.55}, {7310, 0.035, 0.4},
                            {9200, 0.03, 0.25}});
    normalise(springs, 0.35);
    addInto(out, springs, 1.0);
    const double p = peakAbs(out);
    if (c.side) scale(*c.side, p > 0 ? c.vel / p : 0.0);
    scale(out, p > 0 ? c.vel / p : 0.0);
    return out;
}

// ---- friction, wind, hands --------------------------------------------------

namespace {

// Windowed-sinc kernel for reading a recording at a varying speed: 16 zero
// crossings (Blackman), 256 phases per crossing, tabulated once.
constexpr int kBendZeros = 16;
constexpr int kBendPhases = 256;
const Buf& bendKernel() {
    static const Buf t = [] {
        Buf k(kBendZeros * kBendPhases + 2, 0.0);
        for (int i = 0; i <= kBendZeros * kBendPhases; ++i) {
            const double x = static_cast<double>(i) / kBendPhases;
            const double sinc = i == 0 ? 1.0 : dsin(kPi * x) / (kPi * x);
            const double w = kPi * (1.0 + x / kBendZeros);  // Blackman window on [-Z, Z]
            k[static_cast<size_t>(i)] = sinc * (0.42 - 0.5 * dcos(w) + 0.08 * dcos(2.0 * w));
        }
        return k;
    }();
    return t;
}

// Plays `in` with its pitch bent by semitones(t) (t in output seconds):
// each output frame advances the reading position by 2^(semitones / 12)
// input frames, so the recording's time bends with its pitch, as a rubbed
// head's stick-slip does. The kernel narrows its band while the reading
// runs faster than real time, so a bend upwards does not fold back.
template <typename Semitones>
Buf bendRecording(const Buf& in, size_t n, double sr, Semitones semitones) {
    const SincKernel kernel{bendKernel(), kBendZeros, kBendPhases};
    const double ln2over12 = dlog(2.0) / 12.0;
    Buf out(n, 0.0);
    const double last = static_cast<double>(in.size()) - 1.0;
    double pos = 0.0;
    for (size_t o = 0; o < n && pos < last; ++o) {
        const double step = dexp(semitones(static_cast<double>(o) / sr) * ln2over12);
        const double band = step > 1.0 ? 0.95 / step : 0.95;
        out[o] = sincRead(in, pos, band, kernel);
        pos += step;
    }
    return out;
}

// A smooth 0..1 step between t0 and t1 (raised cosine).
double smoothStep(double t, double t0, double t1) {
    if (t <= t0) return 0.0;
    if (t >= t1) return 1.0;
    return 0.5 - 0.5 * dcos(kPi * (t - t0) / (t1 - t0));
}

}  // namespace

Buf cuica(const Ctx& c, int which) {
    // The cuíca's voice is the pitch its player bends: the wet cloth rubs
    // the stick inside the drum (stick-slip friction drives the head) while
    // the thumb presses the head from outside, raising the pitch by a third
    // to an octave within a stroke. The kit's recordings barely move (the
    // mute one slides 490 -> 615 Hz, the open one stays at 283 Hz), so we
    // bend them ourselves, reading each at a varying speed:
    //  1: the high squeak, an open stroke pushed up by the thumb, from a
    //     semitone above the mute cuíca's start to a major sixth over it
    //     (~520 -> ~870 Hz within 0.1 s), then held;
    //  2: the low whoop of the open cuíca, up a fifth and down below where
    //     it started (283 -> 424 -> 252 Hz in a quarter of a second), with the stick-slip
    //     source the recording lacks.
    if (!c.rec) throw std::logic_error("the cuica bends a recording, but none was given");
    const int key = which == 1 ? 78 : 79;
    const size_t need = c.n * 2 + 64;  // the bend reads up to twice as fast
    const Recordings::Stereo st = c.rec->drum(key, c.sr, need);
    Buf mid(need), side(need);
    for (size_t i = 0; i < need; ++i) {
        mid[i] = 0.5 * (st.left[i] + st.right[i]);
        side[i] = 0.5 * (st.left[i] - st.right[i]);
    }
    auto bendHigh = [](double t) { return 1.0 + 5.0 * smoothStep(t, 0.02, 0.09); };
    auto bendLow = [](double t) { return 7.0 * smoothStep(t, 0.02, 0.1) - 9.0 * smoothStep(t, 0.13, 0.23); };
    Buf out = which == 1 ? bendRecording(mid, c.n, c.sr, bendHigh) : bendRecording(mid, c.n, c.sr, bendLow);
    Buf sideOut = which == 1 ? bendRecording(side, c.n, c.sr, bendHigh) : bendRecording(side, c.n, c.sr, bendLow);
    if (which == 2) {
        // The open cuíca's recording is nearly a sine; a head driven by
        // stick-slip friction is not: each slip kicks it, and the wave is
        // closer to a sawtooth. That source is added under the recording,
        // on the same bent pitch, with the recording's own envelope.
        const double ln2over12 = dlog(2.0) / 12.0;
        OnePole follow(c.sr, 40.0);
        Buf saw(c.n, 0.0);
        double phase = 0.0;
        for (size_t i = 0; i < c.n; ++i) {
            const double f = 283.0 * dexp(bendLow(static_cast<double>(i) / c.sr) * ln2over12);
            phase += f / c.sr;
            if (phase >= 1.0) phase -= 1.0;
            double v = 0.0;
            for (int k = 1; k <= 12 && k * f < 0.45 * c.sr; ++k) v += dsin(kTwoPi * k * phase) / k;
            saw[i] = v * follow.process(out[i] < 0 ? -out[i] : out[i]);
        }
        filter(saw, c.sr, {PK(700, 4, 1.2), LP(3500)});
        const double ps = peakAbs(saw), po = peakAbs(out);
        if (ps > 0) addInto(out, saw, 0.3 * po / ps);
    }
    if (which == 2) {
        // The whoop is one rub of the cloth: the player lets go after a
        // quarter of a second and the head stops speaking.
        choke(out, c.sr, 0.25, 0.1);
        choke(sideOut, c.sr, 0.25, 0.1);
    }
    const double p = peakAbs(out);
    const double g = p > 0 ? c.vel / p : 0.0;
    scale(out, g);
    if (c.side) addInto(*c.side, sideOut, g);
    return out;
}

Buf apito(const Ctx& c, int which) {
    // Recorded whistles: a short blast, and the long one.
    Buf out(c.n, 0.0);
    addRecorded(out, c, which == 1 ? 71 : 72, c.vel);
    return out;
}

Buf claps(const Ctx& c, bool group) {
    Buf out(c.n, 0.0);
    Rng& r = *c.rng;
    if (group) {
        // Several people clapping together, never quite together: one
        // recorded clap per pair of hands, each a little higher or lower
        // (hand size) and louder or softer.
        const double offs[5] = {0.0, 0.006, 0.013, 0.021, 0.028};
        for (int p = 0; p < 5; ++p) {
            // (One draw per statement: argument evaluation order is
            // unspecified, and the output must not depend on the compiler.)
            const double t0 = offs[p] + r.range(0.0, 0.003);
            const double level = r.range(0.6, 1.0);
            const double pitch = r.range(-1.5, 1.5);
            addRecorded(out, c, 39, level * c.vel, pitch, t0);
        }
    } else {
        addRecorded(out, c, 39, c.vel);
    }
    return out;
}

// ---- figures ----------------------------------------------------------------


Buf triangleFigure(const Ctx& c) {
    // Baiao-style triangle ("ferro") on sixteenths at 103 BPM: closed,
    // closed, OPEN, closed, OPEN. A recorded triangle for every stroke; the
    // hand holding it chokes the closed strokes, which also stops the
    // previous open ring.
    Rng& r = *c.rng;
    const char* figure = "xxOxO";
    Buf out(c.n, 0.0);
    for (int s = 0; figure[s]; ++s) {
        const bool open = figure[s] == 'O';
        const double t0 = s * kStep16;
        const double vel = (open ? 1.0 : 0.7) * r.range(0.92, 1.0);
        const size_t at = static_cast<size_t>(t0 * c.sr + 0.5);
        Buf side(c.side ? c.n - at : 0, 0.0);
        const Ctx h{c.sr, c.n - at, 1.0, c.rng, c.rec, c.side ? &side : nullptr};
        Buf hit(h.n, 0.0);
        addRecorded(hit, h, open ? 81 : 80, vel, 0, 0, softness(vel));
        if (!open) chokeBoth(hit, h, 0.0, 0.12);
        // Choke at the next closed stroke.
        if (figure[s + 1] == 'x') chokeBoth(hit, h, kStep16, 0.03);
        addInto(out, hit, c.vel, at);
        if (c.side) addInto(*c.side, side, c.vel, at);
    }
    return out;
}

Buf caixaFigure(const Ctx& c) {
    // Caixa pick-up in thirty-seconds at 103 BPM: ta-ta-TA.
    Rng& r = *c.rng;
    Buf out(c.n, 0.0);
    const double vels[3] = {0.5, 0.6, 1.0};
    for (int k = 0; k < 3; ++k) {
        const size_t at = static_cast<size_t>(k * kStep16 * 0.5 * c.sr + 0.5);
        Buf side(c.side ? c.n - at : 0, 0.0);
        const Ctx h{c.sr, c.n - at, vels[k] * r.range(0.95, 1.0), &r, c.rec, c.side ? &side : nullptr};
        addInto(out, caixa(h, 235, 0.12), c.vel, at);
        if (c.side) addInto(*c.side, side, c.vel, at);
    }
    return out;
}

// ---- the drumline bank -------------------------------------------------------

namespace {

// Adds a drumline recording from `startSec` on, with its peak at `gain`,
// coloured by `filters`. The bank's drums are mono; the room gives them
// their image.
void addDrumline(Buf& out, const Ctx& c, const std::string& sample, double gain, double semitones = 0,
                 double startSec = 0, const std::vector<Filt>& filters = {}) {
    if (!c.rec) throw std::logic_error("this recipe layers a recording, but none was given");
    const size_t at = static_cast<size_t>(startSec * c.sr + 0.5);
    if (at >= c.n) return;
    Buf x = c.rec->drumline(sample, c.sr, c.n - at, semitones);
    for (const Filt& f : filters) filter(x, c.sr, f);
    normalise(x, gain);
    addInto(out, x, 1.0, at);
}

// How a softer stroke differs from the recorded one beyond its own sample:
// the stick or mallet stays longer on the head (a slower onset, `attackMs`)
// and excites fewer high modes (a low-pass at `cutoffHz`; 0 = none).
struct Softer {
    double cutoffHz;
    double attackMs;
};

void soften(Buf& b, double sr, const Softer& s) {
    if (s.cutoffHz > 0) filter(b, sr, {FType::LowPass, s.cutoffHz, 0.707, 0});
    // The onset is stretched by a raised-cosine ramp from where the stroke
    // begins (its first sample above -40 dB of the peak).
    const size_t len = static_cast<size_t>(s.attackMs * 0.001 * sr);
    if (len == 0) return;
    const double threshold = 0.01 * peakAbs(b);
    size_t start = 0;
    while (start < b.size() && std::abs(b[start]) < threshold) ++start;
    for (size_t i = start; i < b.size() && i - start < len; ++i) b[i] *= ramp(i - start, len);
}

// One stroke from a list of recordings: `sample` at `semitones`, its level
// and colour by the dynamic.
struct Take {
    const char* sample;
    double semitones;
};

// The two takes of each dynamic, soft, medium, hard.
struct Strokes {
    Take take[3][2];
    const Take& of(Dyn d, int take) const {
        if (take < 1 || take > 2) throw std::logic_error("a stroke has takes 1 and 2");
        return this->take[static_cast<int>(d)][take - 1];
    }
};

double fromTo(double recordedHz, double wantHz) { return semis(wantHz, recordedHz); }

// The plates' sound starts at about 150 Hz; below it the cymbal
// recordings hold only the players' handling rumble (40-50 Hz).
const std::vector<Filt> kPlates = {HP(150), HP(150)};

// Pitches of the recorded marching basses' fundamentals (measured).
constexpr double kBass6Hz = 54.3, kBass5Hz = 61.9;

}  // namespace

Buf drumlineSurdo(const Ctx& c, SurdoDrum drum, bool muted, Dyn d, int take) {
    // A surdo is a deep two-headed drum struck with a soft mallet: a long
    // low boom. The tuned marching basses are the closest recorded drums:
    // the largest (54 Hz) is the first fundo as it is, the next (62 Hz) the
    // second; the terceira is the 62 Hz drum raised to 82 Hz. Take 1 of each
    // is its own drum, take 2 the other one retuned to it (another shell and
    // head, struck the same way). The bank has three strokes of the
    // largest drum and two of the next; the softer go to the softer
    // dynamics.
    const double target = drum == SurdoDrum::First ? kBass6Hz : drum == SurdoDrum::Second ? kBass5Hz : 82.0;
    const double to6 = fromTo(kBass6Hz, target), to5 = fromTo(kBass5Hz, target);
    const Take b6[3] = {{"MBass-6 hit 4", to6}, {"MBass-6 hit 2", to6}, {"MBass-6 hit 1", to6}};
    const Take b5[3] = {{"MBass-5 hit 4", to5}, {"MBass-5 hit 4", to5}, {"MBass-5 hit 1", to5}};
    if (take < 1 || take > 2) throw std::logic_error("a stroke has takes 1 and 2");
    const Take* first = drum == SurdoDrum::First ? b6 : b5;
    const Take* second = drum == SurdoDrum::First ? b5 : b6;
    const int k = static_cast<int>(d);
    const Take& t = take == 1 ? first[k] : second[k];
    Buf out(c.n, 0.0);
    addDrumline(out, c, t.sample, 1.0, t.semitones);
    // The felt's click sits low; a softer stroke has less of it.
    static const Softer softer[3] = {{700, 6}, {1500, 2.5}, {0, 0}};
    soften(out, c.sr, softer[k]);
    if (muted) {
        // The other hand presses the head right after the stroke: the boom
        // is gone within about 0.15 s. It damps the skin over a few ms, not
        // at one instant, which would leave a step.
        const double from = 0.018, t60 = 0.13;
        const double per = decayFactor(c.sr, t60);
        double g = 1.0;
        for (size_t i = static_cast<size_t>(from * c.sr); i < c.n; ++i) {
            out[i] *= g;
            g *= per;
        }
        // A boom stopped within a few of its cycles leaves an offset behind
        // (the last half-cycles do not cancel); nothing of a muted drum
        // sounds below its fundamental.
        filter(out, c.sr, HP(0.6 * target));
        filter(out, c.sr, HP(0.6 * target));
    }
    return out;
}

Buf drumlineCaixa(const Ctx& c, Dyn d, int take) {
    // The marching snare is a caixa de guerra's close relative: a deep,
    // tightly tuned snare with the wires pressed hard. Take 1 is the plain
    // stroke, take 2 the stroke that catches the rim as well (one hand
    // does, the other less): the bank's loud and soft one of each. Its soft
    // plain stroke is too spiky to reach the kit's loudness under the peak
    // ceiling once it is only a little darker, so the medium plain stroke
    // is the loud one, darkened.
    static const Strokes k = {{{{"MSnr-hit 4", 0}, {"MSnr-rim shot 4", 0}},
                               {{"MSnr-hit 3", 0}, {"MSnr-rim shot 4", 0}},
                               {{"MSnr-hit 3", 0}, {"MSnr-rim shot 3", 0}}}};
    const Take& t = k.of(d, take);
    Buf out(c.n, 0.0);
    addDrumline(out, c, t.sample, 1.0, t.semitones);
    static const Softer softer[3] = {{4400, 1.2}, {7000, 0.8}, {0, 0}};
    soften(out, c.sr, softer[static_cast<int>(d)]);
    return out;
}

Buf drumlineRepique(const Ctx& c, Dyn d, int take) {
    // The repique is a high, tight drum struck with a stick, its accents
    // head and hoop at once. The tenor set's two small "spock" drums, its
    // highest, are its closest recorded relatives: the lower (326 Hz) and
    // the higher (363 Hz), both tuned to our 370 Hz, one per take. A hard stroke is the
    // head and the rim together; a medium one catches less of the rim; a
    // soft one only the head.
    static const char* heads[2] = {"MTnr-sp2 hit 3", "MTnr-sp1 hit 1"};
    static const char* rims[2] = {"MTnr-sp2 rim 3", "MTnr-sp1 rim 2"};
    static const double recordedHz[2] = {326, 363};
    if (take < 1 || take > 2) throw std::logic_error("a stroke has takes 1 and 2");
    const int i = take - 1, k = static_cast<int>(d);
    const double shift = fromTo(recordedHz[i], 370);
    static const double rimGain[3] = {0.0, 0.35, 0.7};
    Buf out(c.n, 0.0);
    addDrumline(out, c, heads[i], 1.0, shift);
    if (rimGain[k] > 0) addDrumline(out, c, rims[i], rimGain[k], shift);
    static const Softer softer[3] = {{3500, 1.0}, {7000, 0.3}, {0, 0}};
    soften(out, c.sr, softer[k]);
    return out;
}

Buf drumlinePrato(const Ctx& c, Dyn d, int take) {
    // Pratos are a pair of hand cymbals clashed together: the marching
    // crash cymbals, recorded at four dynamics, left to ring (the file's
    // fade ends them). The bank plays its recordings as two pairs, one
    // 1.3 semitones up and one 1.5 down: those are the two takes. Plates
    // brought together gently ring darker; the bank's mezzo-piano clash
    // is brighter at its onset than its forte one, so it serves the medium
    // stroke's second take, darkened like the others.
    static const Strokes k = {{{{"MCym1 crash pp2", 1.3}, {"MCym1 crash pp2", -1.53}},
                               {{"MCym1 crash mf2", 1.3}, {"MCym1 crash mp1", -1.53}},
                               {{"MCym1 crash ff3", 1.3}, {"MCym1 crash ff3", -1.53}}}};
    const Take& t = k.of(d, take);
    Buf out(c.n, 0.0);
    addDrumline(out, c, t.sample, 1.0, t.semitones, 0, kPlates);
    static const Softer softer[3] = {{6000, 1.5}, {9000, 0.5}, {0, 0}};
    soften(out, c.sr, softer[static_cast<int>(d)]);
    return out;
}

Buf drumlinePratoChoked(const Ctx& c) {
    // The same clash pressed against the chest at once: a short splash.
    Buf out(c.n, 0.0);
    addDrumline(out, c, "MCym1 crash ff3", 1.0, 1.3, 0, kPlates);
    choke(out, c.sr, 0.09, 0.12);
    return out;
}

Buf drumlineRimshot(const Ctx& c) {
    // Stick on head and rim at once, on the marching snare.
    Buf out(c.n, 0.0);
    addDrumline(out, c, "MSnr-rim shot 3", c.vel);
    return out;
}

Buf drumlineCaixaFigure(const Ctx& c) {
    // Caixa pick-up in thirty-seconds at 103 BPM: ta-ta-TA, the two
    // leading strokes soft and medium, the last one hard.
    Buf out(c.n, 0.0);
    const Dyn dyn[3] = {Dyn::Soft, Dyn::Medium, Dyn::Hard};
    const double gain[3] = {0.5, 0.62, 1.0};
    for (int k = 0; k < 3; ++k) {
        const size_t at = static_cast<size_t>(k * kStep16 * 0.5 * c.sr + 0.5);
        const Ctx h{c.sr, c.n - at, 1.0, c.rng, c.rec, nullptr};
        addInto(out, drumlineCaixa(h, dyn[k], k == 1 ? 2 : 1), gain[k] * c.vel, at);
    }
    return out;
}

// ---- strings ----------------------------------------------------------------

Buf berimbau(const Ctx& c, BerimbauStroke s) {
    // A steel wire on a wooden bow, struck with a thin stick just above the
    // gourd. The wire's overtones are nearly harmonic (a little stretched by
    // its stiffness) and the stick, hitting near the end, excites them up to
    // several kHz: the twang. The gourd, held open against the belly, is a
    // cavity that lifts the harmonics around its resonance; the player eases
    // it away after the stroke, which sweeps that resonance up a little ("wow").
    // Pressing the coin against the wire shortens it, about a whole tone up;
    // laying the coin on lightly damps the wire and lets the coin rattle
    // against it: the dry, buzzy "chi".
    Rng& r = *c.rng;
    const double v = c.vel;
    const bool chi = s == BerimbauStroke::Chi;
    const double f0 = s == BerimbauStroke::Open ? 131.0 : 131.0 * 1.1225;  // C3, then a whole tone up
    const double strikeAt = 0.115;           // fraction of the wire's length
    const double stiffness = 0.00012;        // inharmonicity of the steel wire
    const double t60Low = chi ? 0.07 : (s == BerimbauStroke::Coin ? 1.0 : 1.35);

    Modal wire;
    wire.f0 = f0;
    wire.attack = 0.0004;
    wire.glide = chi ? 0.0 : 0.012 * v;  // a hard stroke stretches the wire a little
    wire.glideTau = 0.05;
    wire.split = 0.0015;  // the wire's two transverse planes beat slowly
    wire.splitAmp = 0.4;
    for (int k = 1; k * f0 < 11000.0; ++k) {
        const double kk = static_cast<double>(k);
        const double ratio = kk * std::sqrt(1.0 + stiffness * kk * kk);
        const double fk = f0 * ratio;
        // Plucked/struck-string shape: nodes where sin(pi k x0) vanishes,
        // then the stick's contact time rolls the top off.
        const double shape = std::fabs(dsin(kPi * kk * strikeAt)) / dpow(kk, 0.35);
        const double contact = 1.0 / std::sqrt(1.0 + (fk / 3500.0) * (fk / 3500.0));
        const double t60 = t60Low / (1.0 + fk / (chi ? 3000.0 : 2200.0));
        wire.modes.push_back({ratio, shape * contact, t60});
    }
    Buf out(c.n, 0.0);
    addModal(out, c.sr, 0, wire, v, r);

    if (chi) {
        // The coin resting on the wire: every swing of the wire slaps it
        // against the coin. Each slap is a short broadband rasp whose colour
        // depends on where and how flat the coin lands, so no two are alike;
        // the slaps follow the wire's period, a little irregular, and die
        // with its motion within a few tens of milliseconds.
        Buf rattle(c.n, 0.0);
        double t = 0.001;
        double a = 0.6;
        const double period = 1.0 / f0;
        while (t < 0.15 && a > 0.02) {
            const double centre = 2000.0 * dpow(4.5, r.uniform());
            const double q = r.range(0.8, 2.0);
            const double ring = r.range(0.006, 0.014);
            addBurst(rattle, c.sr, burst(a, ring, {BP(centre, q), HP(1200)}, 0.0001, t), r);
            t += period * r.range(0.8, 1.2);
            a *= (t < 0.012 ? 1.2 : 1.0) * r.range(0.8, 0.9);  // the first slaps grow as the wire swings out
        }
        // Between the slaps the coin keeps grazing the wire: a dry hiss.
        addBurst(rattle, c.sr, burst(0.35, 0.09, {HP(2500), LP(12000)}, 0.002), r);
        const double pw = peakAbs(out);
        scale(out, pw > 0 ? 0.5 * v / pw : 0.0);
        addInto(out, rattle, 0.9 * v);
    } else if (s == BerimbauStroke::Coin) {
        // The pressed coin is not perfectly still: a faint buzz where it
        // touches the wire, fading with the note.
        Buf exc(c.n, 0.0);
        double t = 0.002;
        double a = 0.2;
        while (t < 0.25 && a > 0.01) {
            addClick(exc, c.sr, t, a * (r.uniform() < 0.5 ? -1.0 : 1.0), 0.3, r);
            t += (1.0 / f0) * r.range(0.9, 1.1);
            a *= 0.94;
        }
        Buf buzz = resonate(exc, c.sr, {{3400, 0.015, 0.7}, {5600, 0.012, 0.6}, {7900, 0.01, 0.4}});
        const double pb = peakAbs(buzz), pw = peakAbs(out);
        if (pw > 0 && pb > 0) addInto(out, buzz, 0.12 * pw / pb);
    }

    // The gourd: a cavity resonance that opens up after the stroke, and a
    // weaker second mode; the bow adds a little low body.
    const double gourdFrom = chi ? 520.0 : 430.0, gourdTo = chi ? 560.0 : 610.0;
    Biquad gourd;
    for (size_t i = 0; i < c.n; ++i) {
        if ((i & 31) == 0) {
            const double t = static_cast<double>(i) / c.sr;
            const double open = 1.0 - dexp(-t / 0.18);
            const Biquad next = design(FType::Peak, c.sr, lerp(gourdFrom, gourdTo, open), 3.2, 11.0);
            gourd.b0 = next.b0; gourd.b1 = next.b1; gourd.b2 = next.b2; gourd.a1 = next.a1; gourd.a2 = next.a2;
        }
        out[i] = gourd.process(out[i]);
    }
    filter(out, c.sr, {PK(1350, 4, 2.5), HP(70), LP(9000, 0.6)});

    // The stick's own tick on the wire.
    addBurst(out, c.sr, burst((chi ? 0.12 : 0.18) * peakAbs(out), 0.004, {HP(2500), PK(4200, 4, 1.0)}, 0.0001), r);
    return out;
}

}  // namespace snd
