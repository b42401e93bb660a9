#include "instruments.h"

#include <cmath>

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
// Multiplies a grain stream by an amplitude contour and normalises it.
void contour(Buf& b, double sr, const std::vector<Point>& amp) {
    for (size_t i = 0; i < b.size(); ++i) b[i] *= interp(amp, static_cast<double>(i) / sr);
}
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

}  // namespace

// ---- membranes --------------------------------------------------------------

Buf surdo(const Ctx& c, double f0, Stroke s, double ring) {
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.f0 = f0;
    m.glideTau = 0.055;
    m.attack = 0.0025;  // felt mallet: a few ms of contact
    m.split = 0.004;
    m.splitAmp = 0.3;
    m.jitter = 0.003;
    if (s == Stroke::Muted) {
        // The free hand rests on the head: everything dies in ~0.15 s and
        // the stroke is more thump than tone.
        m.modes = modes(kTuned, {1.0, 0.35, 0.2, 0.12, 0.07, 0.05}, 0.17, 0.48);
        m.glide = 0.04 + 0.12 * v;
        addModal(out, c.sr, 0, m, 1.1 * v, *c.rng);
        handThump(out, c, 0.7 * v, 320, 0.05);
        headNoise(out, c, 0.1 * v, 150, 2500, 0.15);
        addBurst(out, c.sr, burst(0.10 * v * v, 0.012, {BP(1100, 0.9)}, 0.0008), *c.rng);
        return out;
    }
    m.modes = modes(kTuned, {1.0, 0.45, 0.30, 0.2, 0.13, 0.09, 0.06, 0.04}, ring, 0.78);
    // The resonant (bottom) head is tuned a little apart from the batter
    // head: the slow beating between them is the surdo's "wah".
    m.modes.push_back({1.065, 0.18, 0.9});
    m.glide = 0.03 + 0.08 * v;
    addModal(out, c.sr, 0, m, v, *c.rng);
    handThump(out, c, 0.5 * v, 350, 0.05);
    addBurst(out, c.sr, burst(0.12 * v * v, 0.015, {BP(1100, 0.9)}, 0.0008), *c.rng);
    headNoise(out, c, 0.12 * v, 150, 3000, 0.5, 0.002);
    return out;
}

Buf alfaia(const Ctx& c) {
    // Rope-tuned maracatu bass drum: drier than a surdo, hit with a wooden
    // stick, goat skin not perfectly even (wider doublets, grainier decay).
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 82;
    m.modes = modes(kTuned, {1.0, 0.55, 0.4, 0.3, 0.2, 0.14, 0.1, 0.07}, 0.85, 0.72);
    m.glide = 0.13 * c.vel;
    m.glideTau = 0.035;
    m.attack = 0.0008;
    m.split = 0.01;
    m.splitAmp = 0.4;
    addModal(out, c.sr, 0, m, c.vel, *c.rng);
    stickCrack(out, c, 0.35 * c.vel, 2200, 0.02);
    handThump(out, c, 0.45 * c.vel, 500, 0.04);
    headNoise(out, c, 0.15 * c.vel, 200, 4000, 0.35);
    return out;
}

Buf bassDrum(const Ctx& c, double f0, bool felt) {
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = f0;
    m.split = 0.003;
    if (felt) {
        // Soft felt beater, loose head: round and long, little click.
        m.modes = modes(kTuned, {1.0, 0.3, 0.16, 0.08, 0.04}, 0.6, 0.9);
        m.glide = 0.14 * c.vel;
        m.glideTau = 0.04;
        m.attack = 0.003;
        addModal(out, c.sr, 0, m, c.vel, *c.rng);
        addBurst(out, c.sr, burst(0.12 * c.vel, 0.012, {BP(800, 0.8)}, 0.001), *c.rng);
        handThump(out, c, 0.45 * c.vel, 250, 0.04);
    } else {
        // Hard beater: big, fast pitch drop ("punch") and a clear click.
        m.modes = modes(kTuned, {1.0, 0.3, 0.18, 0.1, 0.06}, 0.42, 0.9);
        m.glide = 0.45 * c.vel;
        m.glideTau = 0.018;
        m.attack = 0.0006;
        addModal(out, c.sr, 0, m, c.vel, *c.rng);
        addBurst(out, c.sr, burst(0.6 * c.vel, 0.006, {HP(1500), PK(3500, 6, 0.7)}, 0.0001), *c.rng);
        handThump(out, c, 0.5 * c.vel, 180, 0.03);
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
    // 12-inch drum tuned very tight. The rim stroke hits head and hoop at
    // once: the hoop adds a metallic ring, the rim favours the higher head
    // modes, and the crack is loud.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.f0 = 370;
    m.glideTau = 0.025;
    m.attack = 0.0003;
    m.split = 0.003;
    m.jitter = 0.004;
    if (s == Stroke::Rim) {
        m.modes = modes(kIdeal, {1.0, 0.75, 0.6, 0.5, 0.42, 0.36, 0.3, 0.26, 0.22, 0.17, 0.13}, 0.55, 0.66);
        m.glide = 0.06 * v;
        addModal(out, c.sr, 0, m, 1.0 * v, *c.rng);
        Modal hoop;
        hoop.f0 = 1870;
        hoop.modes = modes({1.0, 1.578, 2.358, 3.278}, {0.25, 0.2, 0.15, 0.1}, 0.12, 0.6);
        hoop.attack = 0.0001;
        addModal(out, c.sr, 0, hoop, v, *c.rng);
        stickCrack(out, c, 0.6 * v, 4500, 0.014);
        headNoise(out, c, 0.2 * v, 500, 8000, 0.35);
    } else {
        const double t60 = s == Stroke::Ghost ? 0.22 : 0.32;
        m.modes = modes(kIdeal, {1.0, 0.5, 0.4, 0.32, 0.25, 0.2, 0.15, 0.12, 0.1}, t60, 0.66);
        m.glide = 0.05 * v;
        addModal(out, c.sr, 0, m, v, *c.rng);
        stickCrack(out, c, (s == Stroke::Ghost ? 0.25 : 0.45) * v, 3800, 0.01);
        headNoise(out, c, 0.18 * v, 400, 7000, s == Stroke::Ghost ? 0.2 : 0.3);
    }
    return out;
}

Buf caixa(const Ctx& c, double f0, double wiresT60) {
    // Samba caixa: snares across the batter head, so the wires answer the
    // stick at once and dominate a short, crisp "tchak".
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.f0 = f0;
    m.modes = modes(kIdeal, {1.0, 0.8, 0.55, 0.5, 0.4, 0.3}, 0.14, 0.6);
    m.glide = 0.05 * v;
    m.glideTau = 0.02;
    m.attack = 0.0003;
    m.jitter = 0.004;
    addModal(out, c.sr, 0, m, 0.7 * v, *c.rng);
    addBurst(out, c.sr, burst(0.8 * v, wiresT60, {HP(2200), LP(9500), PK(5000, 4, 1.0)}, 0.0012), *c.rng);
    // The wires go on buzzing against the bottom head well after the crisp
    // start: a quieter, longer tail of 0.2-0.3 s.
    addBurst(out, c.sr, burst(0.3 * v, 0.26, {HP(2500), LP(10000), PK(6000, 3, 1.0)}, 0.002), *c.rng);
    headNoise(out, c, 0.12 * v, 300, 6000, 0.2);
    stickCrack(out, c, 0.5 * v * (0.6 + 0.4 * v), 3500, 0.006);
    return out;
}

Buf snare(const Ctx& c, bool rimshot) {
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.attack = 0.0003;
    m.glideTau = 0.02;
    m.split = 0.003;
    if (!rimshot) {
        // Drum-kit snare: the two strong head modes (~185 and ~330 Hz) die
        // about twice as fast as the wire rattle underneath.
        m.f0 = 185;
        m.modes = {{1.0, 1.0, 0.2}, {1.78, 0.85, 0.16}, {2.135, 0.4, 0.1}, {2.295, 0.35, 0.09},
                   {2.653, 0.25, 0.08}, {2.917, 0.2, 0.07}};
        m.glide = 0.06 * v;
        addModal(out, c.sr, 0, m, 0.6 * v, *c.rng);
        addBurst(out, c.sr, burst(0.75 * v, 0.28, {HP(2000), LP(8000), PK(4500, 3, 0.8)}, 0.002), *c.rng);
        headNoise(out, c, 0.1 * v, 250, 5000, 0.25);
        stickCrack(out, c, 0.45 * v, 3000, 0.008);
    } else {
        // Samba snare played as a rimshot: deeper head, the rim's ping, a
        // louder crack and a longer wire tail.
        m.f0 = 168;
        m.modes = {{1.0, 1.0, 0.3}, {1.78, 0.8, 0.22}, {2.135, 0.45, 0.15}, {2.295, 0.4, 0.13},
                   {2.653, 0.3, 0.1}, {2.917, 0.25, 0.09}, {3.155, 0.2, 0.08}};
        m.glide = 0.08 * v;
        addModal(out, c.sr, 0, m, 0.6 * v, *c.rng);
        Modal ping;
        ping.f0 = 920;
        ping.modes = modes({1.0, 1.54, 2.5, 4.02}, {0.35, 0.28, 0.2, 0.12}, 0.28, 0.7);
        ping.attack = 0.0001;
        addModal(out, c.sr, 0, ping, v, *c.rng);
        addBurst(out, c.sr, burst(0.65 * v, 0.38, {HP(1800), LP(8500), PK(4000, 3, 0.8)}, 0.002), *c.rng);
        headNoise(out, c, 0.1 * v, 250, 5000, 0.3);
        stickCrack(out, c, 0.85 * v, 2600, 0.01);
    }
    return out;
}

Buf timbal(const Ctx& c, Stroke s) {
    // Timbau: tall conical drum with a thin nylon head, played with the
    // hands. Very bright; the open tone rings, the slap cracks.
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.f0 = 295;
    m.glideTau = 0.03;
    m.attack = 0.0004;
    m.split = 0.004;
    m.jitter = 0.004;
    if (s == Stroke::Slap) {
        // Fingers stay on the head: the low modes are choked, the upper ones
        // and the slap noise carry the stroke.
        m.modes = {{1.0, 0.3, 0.08},    {1.593, 0.35, 0.08}, {2.135, 0.7, 0.1},  {2.295, 0.65, 0.1},
                   {2.653, 0.6, 0.09},  {2.917, 0.55, 0.09}, {3.155, 0.5, 0.08}, {3.5, 0.45, 0.07},
                   {3.598, 0.4, 0.07},  {4.058, 0.35, 0.06}, {4.6, 0.3, 0.05}};
        m.glide = 0.06 * v;
        addModal(out, c.sr, 0, m, 0.6 * v, *c.rng);
        addBurst(out, c.sr, burst(0.9 * v, 0.03, {BP(2200, 0.7)}, 0.0003), *c.rng);
        addBurst(out, c.sr, burst(0.4 * v, 0.01, {HP(4000)}, 0.0002), *c.rng);
    } else {
        headNoise(out, c, 0.12 * v, 400, 7000, 0.12);
        m.modes = modes(kIdeal, {1.0, 0.8, 0.7, 0.65, 0.6, 0.55, 0.5, 0.45, 0.4, 0.35, 0.3, 0.25}, 0.38, 0.54);
        m.glide = 0.05 * v;
        addModal(out, c.sr, 0, m, 0.55 * v, *c.rng);
        addBurst(out, c.sr, burst(0.35 * v, 0.025, {BP(2600, 0.9)}, 0.0004), *c.rng);
        addBurst(out, c.sr, burst(0.15 * v, 0.008, {HP(5000)}, 0.0002), *c.rng);
        headNoise(out, c, 0.15 * v, 300, 7000, 0.3);
    }
    return out;
}

Buf tamborim(const Ctx& c) {
    // Six-inch frame drum with a very tight head, struck with a stick: the
    // crack dominates, the head gives a short high "tick" of pitch and the
    // aluminium frame a faint ring.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 760;
    m.modes = modes(kIdeal, {1.0, 0.6, 0.45, 0.4, 0.3, 0.25}, 0.12, 0.48);
    m.glide = 0.04 * c.vel;
    m.glideTau = 0.015;
    m.attack = 0.00015;
    addModal(out, c.sr, 0, m, 1.0 * c.vel, *c.rng);
    stickCrack(out, c, 0.85 * c.vel, 3600, 0.025);
    headNoise(out, c, 0.18 * c.vel, 800, 8000, 0.15);
    Modal frame;
    frame.f0 = 2710;
    frame.modes = {{1.0, 0.12, 0.06}, {1.59, 0.08, 0.05}};
    frame.attack = 0.0001;
    addModal(out, c.sr, 0, frame, c.vel, *c.rng);
    return out;
}

Buf conga(const Ctx& c, Stroke s) {
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.f0 = 205;
    m.glideTau = 0.03;
    m.attack = 0.0009;
    m.split = 0.005;
    if (s == Stroke::Slap) {
        // Closed slap: cupped fingers stay on the head, choking the
        // fundamental; the upper modes "pop".
        m.modes = {{1.0, 0.25, 0.06}, {2.44, 0.6, 0.09}, {2.9, 0.5, 0.09},  {3.4, 0.45, 0.08},
                   {3.9, 0.35, 0.075}, {4.6, 0.25, 0.06}, {5.3, 0.15, 0.05}};
        m.glide = 0.05 * v;
        m.attack = 0.0004;
        addModal(out, c.sr, 0, m, 1.0 * v, *c.rng);
        addBurst(out, c.sr, burst(0.8 * v, 0.035, {BP(1800, 0.9)}, 0.0003), *c.rng);
        addBurst(out, c.sr, burst(0.3 * v, 0.008, {HP(4200)}, 0.0002), *c.rng);
        headNoise(out, c, 0.15 * v, 400, 7000, 0.12);
    } else {
        // Open tone: fingers bounce off near the edge and the head rings with
        // a clear pitch.
        m.modes = modes(kTuned, {1.0, 0.3, 0.35, 0.2, 0.15, 0.1, 0.07}, 0.45, 0.78);
        m.glide = 0.04 * v;
        addModal(out, c.sr, 0, m, v, *c.rng);
        handThump(out, c, 0.25 * v, 2500, 0.015);
        addBurst(out, c.sr, burst(0.2 * v, 0.01, {BP(700, 1.0)}, 0.0005), *c.rng);
        headNoise(out, c, 0.12 * v, 250, 5000, 0.35);
    }
    return out;
}

Buf bongo(const Ctx& c, double f0, Stroke s) {
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal m;
    m.f0 = f0;
    m.glideTau = 0.02;
    m.attack = 0.0006;
    m.split = 0.004;
    if (s == Stroke::Slap) {
        // Fingertip slap near the rim ("martillo" accent): choked
        // fundamental, bright upper modes, sharp crack.
        m.modes = {{1.0, 0.35, 0.06}, {1.98, 0.5, 0.08}, {2.44, 0.6, 0.08},
                   {2.9, 0.5, 0.07},  {3.4, 0.4, 0.06},  {3.9, 0.3, 0.05}};
        m.glide = 0.05 * v;
        m.attack = 0.0003;
        addModal(out, c.sr, 0, m, 0.9 * v, *c.rng);
        addBurst(out, c.sr, burst(0.7 * v, 0.022, {BP(3500, 0.8)}, 0.0002), *c.rng);
        headNoise(out, c, 0.14 * v, 500, 7000, 0.1);
    } else {
        const double t60 = f0 > 400 ? 0.2 : 0.26;
        m.modes = modes(kTuned, {1.0, 0.35, 0.4, 0.3, 0.2, 0.12}, t60, 0.66);
        m.glide = 0.05 * v;
        addModal(out, c.sr, 0, m, v, *c.rng);
        addBurst(out, c.sr, burst(0.35 * v, 0.01, {BP(2500, 0.8)}, 0.0004), *c.rng);
        headNoise(out, c, 0.12 * v, 400, 6000, 0.2);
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

Buf atabaque(const Ctx& c) {
    // Tall candomblé hand drum with a wooden body: lower and rawer than a
    // conga, with strong second and third modes and a body resonance.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 158;
    m.modes = modes(kTuned, {1.0, 0.55, 0.45, 0.3, 0.22, 0.15, 0.1, 0.07}, 0.45, 0.66);
    m.glide = 0.06 * c.vel;
    m.glideTau = 0.03;
    m.attack = 0.001;
    m.split = 0.01;
    m.splitAmp = 0.45;
    addModal(out, c.sr, 0, m, c.vel, *c.rng);
    handThump(out, c, 0.3 * c.vel, 3000, 0.02);
    addBurst(out, c.sr, burst(0.2 * c.vel, 0.015, {BP(1000, 0.8)}, 0.0005), *c.rng);
    headNoise(out, c, 0.14 * c.vel, 200, 5000, 0.4);
    Modal body;
    body.f0 = 520;
    body.modes = {{1.0, 0.06, 0.08}, {1.7, 0.04, 0.06}};
    addModal(out, c.sr, 0, body, c.vel, *c.rng);
    return out;
}

Buf aguidavi(const Ctx& c, int which) {
    // Aguidavi: the thin sticks of candomblé on an atabaque head. 1 = open
    // stroke on the middle drum, 2 = pressed stroke on the small drum.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = which == 1 ? 225 : 305;
    m.modes = modes(kTuned, {1.0, 0.5, 0.45, 0.3, 0.2, 0.14}, which == 1 ? 0.22 : 0.12, 0.6);
    m.glide = 0.07 * c.vel;
    m.glideTau = 0.02;
    m.attack = 0.0002;
    m.split = 0.008;
    addModal(out, c.sr, 0, m, 1.1 * c.vel, *c.rng);
    stickCrack(out, c, 0.6 * c.vel, which == 1 ? 3000 : 4000, 0.015);
    headNoise(out, c, 0.15 * c.vel, 300, 6000, which == 1 ? 0.25 : 0.15);
    Modal stick;
    stick.f0 = which == 1 ? 2400 : 2900;
    stick.modes = {{1.0, 0.12, 0.03}};
    stick.attack = 0.0001;
    addModal(out, c.sr, 0, stick, c.vel, *c.rng);
    return out;
}

Buf pandeiro(const Ctx& c, PandStroke s) {
    Buf out(c.n, 0.0);
    const double v = c.vel;
    Modal head;
    head.glideTau = 0.02;
    head.split = 0.005;
    // Jingles (platinelas): thin discs, so their modes spread from 2.5 kHz
    // to the top of hearing, and they chatter on for a quarter second.
    Jingles j;
    j.fLo = 2500;
    j.fHi = 16000;
    j.t60 = 0.05;
    double jingleGain = 0.35;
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
            j.chatter = 0.26;
            break;
        case PandStroke::Tip:  // fingertips near the rim: mostly jingles
            head.f0 = 210;
            head.modes = modes(kIdeal, {0.35, 0.25, 0.2, 0.15}, 0.1, 0.48);
            head.attack = 0.0006;
            addModal(out, c.sr, 0, head, v, *c.rng);
            addBurst(out, c.sr, burst(0.2 * v, 0.006, {BP(3000, 0.9)}, 0.0003), *c.rng);
            jingleGain = 0.7;
            j.chatter = 0.16;
            break;
        case PandStroke::Slap:  // "tapa": the open hand slaps the centre
            head.f0 = 240;
            head.modes = modes(kIdeal, {0.5, 0.45, 0.4, 0.35, 0.3, 0.2}, 0.09, 0.3);
            head.attack = 0.0004;
            addModal(out, c.sr, 0, head, 1.3 * v, *c.rng);
            addBurst(out, c.sr, burst(0.7 * v, 0.03, {BP(1800, 0.8)}, 0.0003), *c.rng);
            addBurst(out, c.sr, burst(0.25 * v, 0.008, {HP(4000)}, 0.0002), *c.rng);
            headNoise(out, c, 0.1 * v, 500, 5000, 0.12);
            jingleGain = 0.6;
            j.chatter = 0.2;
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
            j.chatter = 0.26;
            break;
        case PandStroke::Capoeira:  // bigger drum, fewer, heavier jingles
            head.f0 = 140;
            head.modes = modes(kTuned, {1.0, 0.45, 0.3, 0.2, 0.12}, 0.32, 0.72);
            head.glide = 0.06 * v;
            head.attack = 0.0015;
            addModal(out, c.sr, 0, head, v, *c.rng);
            handThump(out, c, 0.3 * v, 550, 0.035);
            headNoise(out, c, 0.08 * v, 250, 2500, 0.3);
            j.pairs = 6;
            j.fHi = 12000;
            j.chatter = 0.3;
            jingleGain = 0.55;
            break;
    }
    addJingles(out, c.sr, 0, j, jingleGain * v, *c.rng);
    return out;
}

// ---- bells, wood, metal -----------------------------------------------------

Buf agogo(const Ctx& c, double f0, double t60, double strike) {
    // Conical welded bell: a dozen inharmonic partials, the strongest two or
    // three times the fundamental (where a real agogô puts most of its
    // energy, 3-5 kHz), each a slowly beating pair (no bell is perfectly
    // round); the upper partials fade within a tenth of a second or two,
    // the fundamental rings on. A wooden stick's click starts it.
    static const double kRatio[12] = {1.0, 2.07, 2.53, 3.01, 3.57, 4.12, 4.86, 5.43, 6.25, 7.08, 8.13, 9.2};
    static const double kAmp[12] = {0.35, 0.8, 1.0, 0.95, 0.8, 0.6, 0.45, 0.35, 0.25, 0.18, 0.12, 0.08};
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = f0;
    for (int k = 0; k < 12; ++k)
        m.modes.push_back({kRatio[k], kAmp[k] * (k == 0 ? 1.0 : 0.6 + 0.4 * strike),
                           k == 0 ? t60 : t60 * 0.9 / dpow(kRatio[k], 0.6)});
    m.attack = 0.0002;
    m.split = 0.003;
    m.splitAmp = 0.5;
    m.jitter = 0.004;
    addModal(out, c.sr, 0, m, 0.5 * c.vel, *c.rng);
    // The stick: a broadband knock of 1-3 ms with its own woody colour.
    addBurst(out, c.sr, burst(0.45 * strike * c.vel, 0.003, {HP(900), PK(2800, 5, 1.2)}, 0.0001), *c.rng);
    return out;
}

namespace {
// A scrape: the stick jumps from tooth to tooth at an irregular pace
// (+-25 %), each tooth a broadband contact click plus a short, low-Q ring
// whose colour changes from tooth to tooth (where the stick lands, how hard).
// The stroke starts on its loudest tooth and eases off.
struct Scrape {
    double from = 0.005, to = 0.3;   // s
    double rateFrom = 45, rateTo = 60;  // teeth per second
    double ringLo = 600, ringHi = 5000; // range of the per-tooth colour
    double ringT60Lo = 0.006, ringT60Hi = 0.018;
    double click = 0.5;              // broadband contact click, relative
};
Buf scrape(const Ctx& c, const Scrape& sc) {
    Rng& r = *c.rng;
    Buf out(c.n, 0.0);
    double t = sc.from;
    bool first = true;
    while (t < sc.to) {
        const double u = (t - sc.from) / (sc.to - sc.from);
        const double a = (first ? 1.0 : (0.85 - 0.35 * u) * r.range(0.6, 1.0)) * c.vel;
        first = false;
        const double centre = sc.ringLo * dpow(sc.ringHi / sc.ringLo, r.uniform());
        const double q = r.range(1.0, 3.0);
        const double t60 = r.range(sc.ringT60Lo, sc.ringT60Hi);
        addBurst(out, c.sr, burst(a, t60, {BP(centre, q), HP(300)}, 0.0002, t), r);
        addBurst(out, c.sr, burst(sc.click * a, 0.002, {HP(1500)}, 0.0001, t), r);
        const double rate = lerp(sc.rateFrom, sc.rateTo, u);
        t += (1.0 / rate) * r.range(0.75, 1.25);
    }
    return out;
}
}  // namespace

Buf cowGuiro(const Ctx& c) {
    // A cowbell with ridges, scraped with a stick: every ridge is a contact
    // click that rings the bell's partials (the classic cowbell pair ~560
    // and ~810 Hz, ratio 1.44, and their inharmonic overtones), and the
    // ringing builds up under the scrape.
    Scrape sc;
    sc.from = 0.004;
    sc.to = 0.34;
    sc.rateFrom = 55;
    sc.rateTo = 40;
    sc.ringLo = 1500;
    sc.ringHi = 7000;
    Buf teeth = scrape(c, sc);
    Buf out = resonate(teeth, c.sr,
                       {{562, 0.35, 1.0}, {809, 0.3, 0.8}, {1630, 0.18, 0.35},
                        {2410, 0.12, 0.25}, {3380, 0.08, 0.15}, {5100, 0.05, 0.08}});
    normalise(out, 1.0);
    normalise(teeth, 0.45);
    addInto(out, teeth, 1.0);
    normalise(out, c.vel);
    return out;
}

Buf clave(const Ctx& c) {
    // Hardwood bar: one strong resonance near 2.45 kHz, weak bar overtones,
    // gone in a tenth of a second.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 2450;
    m.modes = {{1.0, 1.0, 0.11}, {2.756, 0.12, 0.04}, {5.404, 0.04, 0.02}};
    m.attack = 0.0002;
    addModal(out, c.sr, 0, m, c.vel, *c.rng);
    addBurst(out, c.sr, burst(0.08 * c.vel, 0.002, {HP(4000)}, 0.0001), *c.rng);
    return out;
}

Buf woodblock(const Ctx& c) {
    // Slit woodblock ("madeira"): the tongue's bar modes plus the hollow
    // slot's low-Q cavity tone.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 760;
    m.modes = modes({1.0, 1.58, 2.72, 3.9}, {1.0, 0.45, 0.22, 0.1}, 0.16, 1.2);
    m.attack = 0.0002;
    m.split = 0.002;
    addModal(out, c.sr, 0, m, c.vel, *c.rng);
    addBurst(out, c.sr, burst(0.2 * c.vel, 0.04, {BP(1300, 2.0)}, 0.0003), *c.rng);
    addBurst(out, c.sr, burst(0.2 * c.vel, 0.003, {BP(3500, 0.9)}, 0.0001), *c.rng);
    return out;
}

Buf castanets(const Ctx& c) {
    // Two shells clacking: the first pair, the second a hair later, and a
    // small rebound; each clack rings the shells' own short modes.
    Buf out(c.n, 0.0);
    const double times[3] = {0.0, 0.016, 0.021};
    const double amps[3] = {1.0, 0.8, 0.3};
    for (int k = 0; k < 3; ++k) {
        Modal m;
        m.f0 = 2150 * c.rng->range(0.97, 1.03);
        m.modes = {{1.0, 1.0, 0.035}, {1.63, 0.5, 0.03}, {2.4, 0.3, 0.02}};
        m.attack = 0.0001;
        addModal(out, c.sr, times[k], m, amps[k] * c.vel, *c.rng);
        addBurst(out, c.sr, burst(0.3 * amps[k] * c.vel, 0.004, {HP(2500)}, 0.0001, times[k]), *c.rng);
    }
    return out;
}

Buf cascara(const Ctx& c) {
    // Stick on the metal shell of a timbale: hollow metallic "tock" with the
    // head answering faintly.
    Buf out(c.n, 0.0);
    Modal m;
    m.f0 = 1180;
    m.modes = modes({1.0, 1.72, 2.63, 3.9, 5.3}, {1.0, 0.6, 0.4, 0.25, 0.12}, 0.13, 0.5);
    m.attack = 0.0001;
    m.split = 0.004;
    addModal(out, c.sr, 0, m, c.vel, *c.rng);
    addBurst(out, c.sr, burst(0.4 * c.vel, 0.004, {HP(2000)}, 0.0001), *c.rng);
    Modal head;
    head.f0 = 280;
    head.modes = {{1.0, 0.06, 0.15}};
    addModal(out, c.sr, 0, head, c.vel, *c.rng);
    return out;
}

Buf hihat(const Ctx& c, HatKind k) {
    // Two thin cymbals: hundreds of inharmonic plate modes from a few
    // hundred Hz to the top of hearing, and the noisy sizzle of the plates
    // touching. The kinds differ in how firmly the plates are pressed
    // together (ring time), the cymbals' size and the foot closing them.
    const double v = c.vel;
    double t60 = 0.085, size = 1.0, sizzle = 0.8, chokeAt = -1;
    switch (k) {
        case HatKind::Closed: break;
        case HatKind::Accent: t60 = 0.11; break;
        case HatKind::High: t60 = 0.055; size = 1.35; break;
        case HatKind::Loose: t60 = 0.3; sizzle = 1.0; break;
        // Used in the 103 BPM loop: the foot closes the hats on the next
        // sixteenth, together with the next stroke.
        case HatKind::HalfOpen: t60 = 0.45; sizzle = 1.0; chokeAt = kStep16; break;
        case HatKind::Open: t60 = 1.4; sizzle = 0.9; break;
        case HatKind::OpenClose: t60 = 1.4; sizzle = 0.9; chokeAt = 0.25; break;
    }
    Buf metal(c.n, 0.0);
    Cloud cl;
    cl.count = 220;
    cl.fLo = 330 * size;
    cl.fHi = 17000;
    cl.t60Lo = 1.3 * t60;
    cl.t60Hi = 0.8 * t60;
    cl.tilt = 0.45;
    cl.bloom = 0.0015;
    addCloud(metal, c.sr, 0, cl, 1.0, *c.rng);
    normalise(metal, 1.0);
    // The sizzle brightens with a harder stroke.
    Buf hiss = decayingNoise(c, 0.0003, 0.9 * t60);
    filter(hiss, c.sr, {HP(3000 + 2500 * v), PK(9500, 4, 0.9), LP(16500)});
    normalise(hiss, sizzle);
    addInto(metal, hiss, 1.0);
    if (chokeAt > 0) choke(metal, c.sr, chokeAt, 0.035);
    filter(metal, c.sr, HP(280));
    Buf out(c.n, 0.0);
    addInto(out, metal, v / std::max(peakAbs(metal), 1e-12));
    // Stick tip on the top cymbal.
    addBurst(out, c.sr, burst(0.3 * v, 0.003, {HP(2500), PK(5000, 4, 1.0)}, 0.0001), *c.rng);
    if (chokeAt > 0) {
        // The plates meeting: a short "chick", itself a closed-hat burst.
        Buf chick(c.n, 0.0);
        Cloud cc = cl;
        cc.count = 120;
        cc.t60Lo = 0.05;
        cc.t60Hi = 0.035;
        addCloud(chick, c.sr, chokeAt, cc, 1.0, *c.rng);
        normalise(chick, 0.35 * v);
        addInto(out, chick, 1.0);
        addBurst(out, c.sr, burst(0.25 * v, 0.02, {BP(1100, 0.8), HP(500)}, 0.0008, chokeAt), *c.rng);
    }
    return out;
}

Buf crash(const Ctx& c) {
    // Crash cymbal: a dense cloud of inharmonic modes from ~150 Hz up,
    // full within a few milliseconds of the stick (a thin plate answers at
    // once), then the highs fading first over the long ring; a noisy wash
    // and the stick's attack.
    Buf out(c.n, 0.0);
    Cloud cl;
    cl.count = 420;
    cl.fLo = 150;
    cl.fHi = 18000;
    cl.t60Lo = 4.5;
    cl.t60Hi = 2.0;
    cl.tilt = -0.1;
    cl.bloom = 0.006;
    addCloud(out, c.sr, 0, cl, 1.0, *c.rng);
    normalise(out, 0.8);
    Buf wash = decayingNoise(c, 0.002, 1.8);
    filter(wash, c.sr, {HP(1200), PK(7000, 3, 0.8), LP(15000)});
    normalise(wash, 0.15);
    addInto(out, wash, 1.0);
    filter(out, c.sr, HP(120));
    addBurst(out, c.sr, burst(0.35, 0.006, {HP(2000)}, 0.0001), *c.rng);
    scale(out, c.vel);
    return out;
}

Buf prato(const Ctx& c) {
    // Hand cymbals ("pratos") clashed together: two plates a few ms apart,
    // more low-mid clang than a crash, left to ring (the file's fade ends
    // it, as the player would lift them away).
    Buf out(c.n, 0.0);
    Cloud cl;
    cl.count = 260;
    cl.fLo = 230;
    cl.fHi = 16000;
    cl.t60Lo = 1.6;
    cl.t60Hi = 0.7;
    cl.tilt = -0.05;
    cl.bloom = 0.004;
    addCloud(out, c.sr, 0, cl, 1.0, *c.rng);
    addCloud(out, c.sr, 0.0025, cl, 0.8, *c.rng);
    normalise(out, 0.8);
    Buf wash = decayingNoise(c, 0.001, 0.8);
    filter(wash, c.sr, {HP(1800), LP(14000)});
    normalise(wash, 0.3);
    addInto(out, wash, 1.0);
    addBurst(out, c.sr, burst(0.4, 0.01, {BP(1500, 0.6)}, 0.0002), *c.rng);
    addBurst(out, c.sr, burst(0.3, 0.012, {BP(1500, 0.6)}, 0.0002, 0.0025), *c.rng);
    scale(out, c.vel);
    return out;
}

// ---- shakers and scrapers ---------------------------------------------------


namespace {
// What one grain collision sounds like in a shaker: a tiny hard bead or seed
// hitting another or the wall rings its own very high, very short modes.
// A bank of such modes, drawn log-uniformly in [fLo, fHi], plus the raw
// click's top, gives the bright, grainy hiss of real shakers.
Buf beads(const Ctx& c, const Buf& g, double fLo, double fHi, int count, double t60) {
    std::vector<Res> bank;
    for (int k = 0; k < count; ++k) {
        const double f = fLo * dpow(fHi / fLo, c.rng->uniform());
        const double t = t60 * c.rng->range(0.6, 1.4);
        bank.push_back({f, t, c.rng->range(0.5, 1.0)});
    }
    Buf out = resonate(g, c.sr, bank);
    normalise(out, 1.0);
    Buf click = g;
    filter(click, c.sr, {HP(0.8 * fLo), HP(0.8 * fLo)});
    normalise(click, 0.5);
    addInto(out, click, 1.0);
    return out;
}
}  // namespace

Buf shaker(const Ctx& c) {
    // One forward shake: the beads pour across (swell) and hit the far wall
    // together (accent), then settle. Their sound centres near 9 kHz; the
    // tube's own resonance stays some 15 dB down.
    Buf g = grains(c.n, c.sr, {{0, 600}, {0.02, 2500}, {0.035, 9000}, {0.05, 3000}, {0.09, 900}, {0.18, 100}, {0.232, 0}}, *c.rng);
    contour(g, c.sr, {{0, 0.4}, {0.025, 0.7}, {0.035, 1.0}, {0.06, 0.5}, {0.232, 0.15}});
    Buf body = resonate(g, c.sr, {{2100, 0.02, 0.15}});
    Buf out = beads(c, g, 5500, 15000, 24, 0.004);
    filter(out, c.sr, PK(9000, 3, 0.8));
    normalise(out, 1.0);
    normalise(body, 0.18);
    addInto(out, body, 1.0);
    scale(out, c.vel);
    return out;
}

Buf chocalho(const Ctx& c) {
    // Frame chocalho: rows of small metal jingles on a wooden frame, pushed
    // forward once. The jingles ring far more than a shaker's beads.
    Buf g = grains(c.n, c.sr, {{0, 0}, {0.02, 1500}, {0.045, 4000}, {0.06, 1200}, {0.12, 100}, {0.17, 0}}, *c.rng);
    contour(g, c.sr, {{0, 0.4}, {0.04, 1.0}, {0.08, 0.6}, {0.17, 0.2}});
    std::vector<Res> bank;
    for (int k = 0; k < 24; ++k) bank.push_back({4500 * dpow(3.2, c.rng->uniform()), c.rng->range(0.04, 0.1), c.rng->range(0.5, 1.0)});
    Buf ring = resonate(g, c.sr, bank);
    Buf hiss = beads(c, g, 6000, 16000, 16, 0.003);
    normalise(hiss, 0.6);
    normalise(ring, 0.8);
    addInto(hiss, ring, 1.0);
    scale(hiss, c.vel);
    return hiss;
}

Buf shekere(const Ctx& c) {
    // Xequere: a gourd wrapped in a net of beads, shaken back and forth;
    // the beads' rasp on the gourd's skin, an accent at the turn, and the
    // hollow body a little underneath.
    Buf g = grains(c.n, c.sr,
                   {{0, 0}, {0.04, 1800}, {0.12, 2500}, {0.18, 800}, {0.2, 6000}, {0.23, 1500},
                    {0.33, 2200}, {0.4, 600}, {0.5, 0}}, *c.rng);
    contour(g, c.sr, {{0, 0.4}, {0.12, 0.7}, {0.2, 1.0}, {0.24, 0.6}, {0.33, 0.7}, {0.5, 0.1}});
    Buf body = resonate(g, c.sr, {{210, 0.06, 0.2}, {620, 0.04, 0.1}});
    Buf out = beads(c, g, 3500, 13000, 24, 0.005);
    filter(out, c.sr, PK(7000, 3, 0.8));
    normalise(out, 1.0);
    normalise(body, 0.1);
    addInto(out, body, 1.0);
    scale(out, c.vel);
    return out;
}

Buf caxixi(const Ctx& c) {
    // Caxixi: wicker basket with seeds and a hard gourd base; one stroke
    // ends with the seeds hitting the base: "tch-K".
    Buf g = grains(c.n, c.sr, {{0, 0}, {0.03, 1200}, {0.06, 2800}, {0.065, 12000}, {0.075, 1500}, {0.15, 200}, {0.257, 0}}, *c.rng);
    contour(g, c.sr, {{0, 0.3}, {0.06, 0.5}, {0.066, 1.0}, {0.09, 0.4}, {0.257, 0.1}});
    Buf out = beads(c, g, 4000, 14000, 20, 0.004);
    filter(out, c.sr, PK(1800, 3, 1.0));
    normalise(out, 1.0);
    Modal base;
    base.f0 = 950;
    base.modes = {{1.0, 0.2, 0.04}, {1.8, 0.08, 0.03}};
    base.attack = 0.0002;
    addModal(out, c.sr, 0.065, base, 1.0, *c.rng);
    scale(out, c.vel);
    return out;
}

Buf guiro(const Ctx& c) {
    // Gourd with carved ridges, scraped with a stick on one long stroke;
    // the hollow gourd adds a faint low ring under the teeth.
    Scrape sc;
    sc.to = 0.3;
    sc.rateFrom = 50;
    sc.rateTo = 65;
    sc.ringLo = 700;
    sc.ringHi = 6000;
    Buf out = scrape(c, sc);
    Buf body = resonate(out, c.sr, {{480, 0.05, 0.5}, {1250, 0.035, 0.5}});
    normalise(out, 1.0);
    normalise(body, 0.25);
    addInto(out, body, 1.0);
    filter(out, c.sr, HP(250));
    normalise(out, c.vel);
    return out;
}

Buf recoReco(const Ctx& c) {
    // Metal reco-reco: springs stretched over a box, scraped with a metal
    // rod. The teeth are the coils; each one also rings the springs' own
    // metallic partials a little, which sustain between the teeth.
    Scrape sc;
    sc.from = 0.004;
    sc.to = 0.26;
    sc.rateFrom = 55;
    sc.rateTo = 60;
    sc.ringLo = 1800;
    sc.ringHi = 9000;
    sc.ringT60Lo = 0.008;
    sc.ringT60Hi = 0.02;
    sc.click = 0.7;
    Buf out = scrape(c, sc);
    Buf springs = resonate(out, c.sr,
                           {{2480, 0.05, 1.0}, {3970, 0.045, 0.8}, {5580, 0.04, 0.55}, {7310, 0.035, 0.4},
                            {9200, 0.03, 0.25}});
    normalise(out, 1.0);
    normalise(springs, 0.2);
    addInto(out, springs, 1.0);
    filter(out, c.sr, HP(500));
    normalise(out, c.vel);
    return out;
}

// ---- friction, wind, hands --------------------------------------------------

Buf cuica(const Ctx& c, int which) {
    // Friction drum: a wet cloth rubbed along a stick fixed to the head
    // makes it stick and slip, a sawtooth-like source. Pressing the head
    // with the other hand glides the pitch; the glide is the instrument.
    // Harmonics are shaped by resonances that follow the pitch (the head's
    // own modes) and by fixed body resonances of the drum.
    Rng& r = *c.rng;
    std::vector<Point> pitch, amp;
    if (which == 1) {  // high squeak upwards
        pitch = {{0, 400}, {0.02, 430}, {0.11, 760}, {0.2, 730}, {0.3, 690}};
        amp = {{0, 0}, {0.045, 1.0}, {0.17, 0.85}, {0.28, 0}};
    } else {  // low "whoop": up, then back down
        pitch = {{0, 300}, {0.02, 320}, {0.13, 560}, {0.22, 520}, {0.42, 330}};
        amp = {{0, 0}, {0.04, 0.9}, {0.12, 1.0}, {0.3, 0.7}, {0.45, 0}};
    }
    Buf out(c.n, 0.0);
    Buf noise(c.n, 0.0);
    OnePole smooth(c.sr, 30.0);   // the hand glides, it does not step
    OnePole wobble(c.sr, 40.0);   // stick-slip irregularity
    smooth.z = pitch.front().v;
    double phase = 0.0;
    auto lorentz = [](double f, double centre, double bw) {
        const double x = (f - centre) / bw;
        return 1.0 / (1.0 + x * x);
    };
    Biquad bp;
    for (size_t i = 0; i < c.n; ++i) {
        const double t = static_cast<double>(i) / c.sr;
        const double f0 = smooth.process(interp(pitch, t)) * (1.0 + 0.006 * wobble.process(r.bipolar()));
        const double a = interp(amp, t);
        phase += f0 / c.sr;
        if (phase >= 1.0) phase -= 1.0;
        double s = 0.0;
        if (a > 0) {
            const int kMax = static_cast<int>(0.45 * c.sr / f0);
            for (int k = 1; k <= kMax && k <= 24; ++k) {
                const double fk = k * f0;
                // The damp cloth and the skin absorb the top: harmonics
                // fall off steeply above ~1.8 kHz.
                const double g = (0.2 + lorentz(fk, f0, 0.3 * f0) + 0.5 * lorentz(fk, 2.1 * f0, 0.3 * f0) +
                                  0.6 * lorentz(fk, 1100, 250) + 0.35 * lorentz(fk, 2600, 500)) /
                                 (dpow(static_cast<double>(k), 1.4) * (1.0 + (fk / 1800.0) * (fk / 1800.0)));
                double kp = k * phase;
                kp -= std::floor(kp);
                s += g * dsin(kTwoPi * kp);
            }
        }
        out[i] = a * s;
        if ((i & 63) == 0) {
            const Biquad next = design(FType::BandPass, c.sr, 3.0 * f0, 3.0);
            bp.b0 = next.b0; bp.b1 = next.b1; bp.b2 = next.b2; bp.a1 = next.a1; bp.a2 = next.a2;
        }
        noise[i] = a * bp.process(r.bipolar());
    }
    normalise(out, 1.0);
    normalise(noise, 0.06);
    addInto(out, noise, 1.0);
    scale(out, c.vel);
    return out;
}

Buf apito(const Ctx& c, int which) {
    // Samba whistle: a nearly pure tone with breath noise; the pea inside
    // interrupts the air ~20-30 times a second (the trill), modulating both
    // level and pitch. The second whistle is the two-tone kind, blown long.
    Rng& r = *c.rng;
    const bool two = which == 2;
    const double tones[2] = {two ? 2380.0 : 2950.0, 2830.0};
    const int nTones = two ? 2 : 1;
    const double trill = two ? 21.0 : 27.0;
    const double blowEnd = two ? 0.43 : 0.135;
    Buf out(c.n, 0.0);
    Buf breath(c.n, 0.0);
    double ph[2] = {0, 0}, tph = 0;
    OnePole rateJitter(c.sr, 8.0);
    for (size_t i = 0; i < c.n; ++i) {
        const double t = static_cast<double>(i) / c.sr;
        double env = t < 0.008 ? ramp(i, static_cast<size_t>(0.008 * c.sr)) : 1.0;
        if (t > blowEnd) env *= dexp(-(t - blowEnd) / 0.008);
        tph += trill * (1.0 + 0.1 * rateJitter.process(r.bipolar())) / c.sr;
        if (tph >= 1.0) tph -= 1.0;
        const double pea = 0.5 + 0.5 * dcos(kTwoPi * tph);
        const double am = 1.0 - 0.75 * pea;
        const double fm = 1.0 + 0.035 * (pea - 0.5) - 0.03 * dexp(-t / 0.01) - (two ? 0.02 * t : 0.0);
        double s = 0.0;
        for (int k = 0; k < nTones; ++k) {
            ph[k] += tones[k] * fm / c.sr;
            if (ph[k] >= 1.0) ph[k] -= 1.0;
            s += (k == 0 ? 1.0 : 0.8) * (dsin(kTwoPi * ph[k]) + 0.06 * dsin(2 * kTwoPi * ph[k]) +
                                         0.02 * dsin(3 * kTwoPi * ph[k]));
        }
        out[i] = env * am * s;
        breath[i] = env * (0.6 + 0.4 * am) * r.bipolar();
    }
    Buf coloured = breath;
    filter(coloured, c.sr, {BP(tones[0], 4.0)});
    filter(breath, c.sr, {HP(1500), LP(9000)});
    normalise(out, 1.0);
    normalise(coloured, 0.08);
    normalise(breath, 0.05);
    addInto(out, coloured, 1.0);
    addInto(out, breath, 1.0);
    scale(out, c.vel);
    return out;
}

Buf claps(const Ctx& c, bool group) {
    Buf out(c.n, 0.0);
    Rng& r = *c.rng;
    if (group) {
        // Several people clapping together, never quite together: one burst
        // per pair of hands, each with its own hand shape (band), then the
        // room's diffuse tail.
        const double offs[5] = {0.0, 0.006, 0.013, 0.021, 0.028};
        for (int p = 0; p < 5; ++p) {
            const double t0 = offs[p] + r.range(0.0, 0.003);
            // (One draw per statement: argument evaluation order is
            // unspecified, and the output must not depend on the compiler.)
            const double level = r.range(0.6, 1.0);
            const double band = r.range(900, 1600);
            addBurst(out, c.sr, burst(level, 0.03, {BP(band, 1.2), HP(400)}, 0.0004, t0), r);
        }
        addBurst(out, c.sr, burst(0.25, 0.2, {BP(1200, 0.6)}, 0.004, 0.03), r);
    } else {
        // One pair of hands: the palms meet in a few quick flesh contacts
        // before the trapped air bursts out.
        const double t[4] = {0.0, 0.011, 0.021, 0.03};
        const double a[4] = {0.45, 0.5, 0.55, 1.0};
        for (int k = 0; k < 4; ++k)
            addBurst(out, c.sr, burst(a[k], k == 3 ? 0.06 : 0.012, {BP(1300, 1.6), HP(500)}, 0.0003, t[k]), r);
        addBurst(out, c.sr, burst(0.2, 0.15, {BP(1400, 0.8)}, 0.004, 0.035), r);
    }
    scale(out, c.vel);
    return out;
}

// ---- figures ----------------------------------------------------------------


Buf triangleFigure(const Ctx& c) {
    // Baiao-style triangle ("ferro") on sixteenths at 103 BPM: closed,
    // closed, OPEN, closed, OPEN. The hand holding the triangle chokes it
    // for the closed strokes, which also stops the previous open ring.
    Rng& r = *c.rng;
    // One instrument for all strokes: fixed partials, the bar's modes plus
    // the dense cluster the bends add.
    std::vector<Mode> partials;
    for (double k : kBar) partials.push_back({k, 1.0 / k, 1.0});
    for (int k = 0; k < 32; ++k) {
        const double ratio = dpow(10.0, r.range(0.33, 1.13));  // ~2.5 to 16 kHz at 1180 Hz
        partials.push_back({ratio, r.range(0.3, 0.6), r.range(0.5, 1.2)});
    }
    const char* figure = "xxOxO";
    Buf out(c.n, 0.0);
    for (int s = 0; figure[s]; ++s) {
        const bool open = figure[s] == 'O';
        Modal m;
        m.f0 = 1180;
        for (const Mode& p : partials) m.modes.push_back({p.ratio, p.amp, open ? 1.1 * p.t60 : 0.07});
        m.attack = 0.0001;
        m.split = 0.002;
        Buf hit(c.n, 0.0);
        const double t0 = s * kStep16;
        const double vel = (open ? 1.0 : 0.7) * r.range(0.92, 1.0);
        addModal(hit, c.sr, t0, m, 0.35 * vel, r);
        addBurst(hit, c.sr, burst(0.15 * vel, 0.002, {HP(5000)}, 0.0001, t0), r);
        // Choke at the next closed stroke.
        if (figure[s + 1] == 'x') {
            const size_t at = static_cast<size_t>((t0 + kStep16) * c.sr);
            const double d = decayFactor(c.sr, 0.03);
            double env = 1.0;
            for (size_t i = at; i < c.n; ++i) {
                hit[i] *= env;
                env *= d;
            }
        }
        addInto(out, hit, 1.0);
    }
    scale(out, c.vel);
    return out;
}

Buf caixaFigure(const Ctx& c) {
    // Caixa pick-up in thirty-seconds at 103 BPM: ta-ta-TA.
    Rng& r = *c.rng;
    Buf out(c.n, 0.0);
    const double vels[3] = {0.5, 0.6, 1.0};
    for (int k = 0; k < 3; ++k) {
        const size_t at = static_cast<size_t>(k * kStep16 * 0.5 * c.sr + 0.5);
        Ctx h{c.sr, c.n - at, vels[k] * r.range(0.95, 1.0), &r};
        addInto(out, caixa(h, 235, 0.12), c.vel, at);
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
