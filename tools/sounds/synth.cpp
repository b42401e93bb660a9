#include "synth.h"

#include <cmath>

namespace snd {

namespace {
size_t toFrames(double sec, double sr) {
    if (sec <= 0) return 0;
    return static_cast<size_t>(std::floor(sec * sr + 0.5));
}
}  // namespace

void addModal(Buf& out, double sr, double startSec, const Modal& m, double gain, Rng& rng) {
    const size_t start = toFrames(startSec, sr);
    if (start >= out.size()) return;
    const size_t n = out.size() - start;
    const size_t att = toFrames(m.attack, sr);
    const double gdec = m.glideTau > 0 ? dexp(-1.0 / (m.glideTau * sr)) : 0.0;
    const double bdec = m.bendTau > 0 ? dexp(-1.0 / (m.bendTau * sr)) : 0.0;
    const size_t bendStart = toFrames(m.bendDelay, sr);
    // Attack ramp shared by all modes (contact time of the striker).
    Buf atk(att);
    for (size_t i = 0; i < att; ++i) atk[i] = ramp(i, att);

    bool first = true;
    for (const Mode& mode : m.modes) {
        const double ratio = mode.ratio * (1.0 + m.jitter * rng.bipolar());
        const int members = m.split > 0 ? 2 : 1;
        // Draw the pair's offset even when unused, so enabling a pair on one
        // mode does not reshuffle the randomness of the others.
        const double pairOffset = 0.6 + 0.8 * rng.uniform();
        // The fundamental starts in sine phase (a clean first push); the
        // other modes start at random phases. A real stroke has a contact
        // time that smears their alignment; starting them all in phase gives
        // one tall synthetic spike instead of a stroke.
        const double phases[2] = {first ? 0.0 : rng.uniform(), rng.uniform()};
        first = false;
        for (int k = 0; k < members; ++k) {
            const double r = k == 0 ? ratio : ratio * (1.0 + m.split * pairOffset);
            const double base = m.f0 * r / sr;
            if (base * (1.0 + m.glide + (m.bend > 0 ? m.bend : 0)) > 0.45) continue;  // above Nyquist
            double env = mode.amp * gain * (k == 0 ? 1.0 : m.splitAmp);
            const double d = decayFactor(sr, mode.t60 * (k == 0 ? 1.0 : 0.85));
            double ge = 1.0, be = 1.0, phase = phases[k];
            for (size_t i = 0; i < n; ++i) {
                double bendNow = 0.0;
                if (i >= bendStart && m.bend != 0) {
                    bendNow = m.bend * (1.0 - be);
                    be *= bdec;
                }
                phase += base * (1.0 + m.glide * ge + bendNow);
                ge *= gdec;
                if (phase >= 1.0) phase -= 1.0;
                double v = env * dsin(kTwoPi * phase);
                if (i < att) v *= atk[i];
                out[start + i] += v;
                env *= d;
                if (env < 1e-9 && env > -1e-9) break;
            }
        }
    }
}

void addBurst(Buf& out, double sr, const Burst& b, Rng& rng) {
    const size_t start = toFrames(b.start, sr);
    if (start >= out.size()) return;
    size_t len = toFrames(b.attack + 1.5 * b.t60 + 0.08, sr);
    if (len > out.size() - start) len = out.size() - start;
    const size_t att = toFrames(b.attack, sr);
    const double d = decayFactor(sr, b.t60);
    Buf x(len);
    double env = 1.0;
    for (size_t i = 0; i < len; ++i) {
        double e;
        if (i < att) {
            e = ramp(i, att);
        } else {
            e = env;
            env *= d;
        }
        x[i] = rng.bipolar() * e;
    }
    for (const Filt& f : b.filters) filter(x, sr, f);
    // The gain is the burst's peak after filtering, so recipes can set the
    // level of a click independently of how narrow its band is.
    const double p = peakAbs(x);
    addInto(out, x, p > 0 ? b.gain / p : 0.0, start);
}

Buf resonate(const Buf& excitation, double sr, const std::vector<Res>& bank) {
    Buf out(excitation.size(), 0.0);
    for (const Res& r : bank) {
        if (r.f >= 0.45 * sr || r.f <= 0) continue;
        Resonator res(sr, r.f, r.t60);
        const double norm = r.gain / (1.0 - res.a2);
        for (size_t i = 0; i < excitation.size(); ++i) out[i] += norm * res.process(excitation[i]);
    }
    return out;
}

void addClick(Buf& exc, double sr, double t, double amp, double noiseMs, Rng& rng) {
    const size_t i0 = toFrames(t, sr);
    if (i0 >= exc.size()) return;
    exc[i0] += amp;
    const size_t len = toFrames(noiseMs * 0.001, sr);
    for (size_t k = 1; k < len && i0 + k < exc.size(); ++k) {
        const double fade = 1.0 - static_cast<double>(k) / static_cast<double>(len);
        exc[i0 + k] += 0.3 * amp * fade * rng.bipolar();
    }
}

// ---- room -------------------------------------------------------------------
namespace {

// Eight-line feedback delay network with a Householder mixing matrix and
// one-pole damping in each line: a small, smooth, decorrelated room tail.
class Fdn {
public:
    Fdn(double sr, double rt60, double size, double damping) {
        static const double lensMs[8] = {23.1, 27.7, 31.3, 34.9, 38.3, 41.9, 45.2, 49.7};
        for (int i = 0; i < 8; ++i) {
            const size_t len = static_cast<size_t>(lensMs[i] * size * 0.001 * sr) + 1;
            lines_[i].assign(len, 0.0);
            pos_[i] = 0;
            gain_[i] = dexp(-6.90775527898213705205 * static_cast<double>(len) / (rt60 * sr));
            damp_[i] = OnePole(sr, damping);
        }
    }
    void process(double x, double& l, double& r) {
        static const double sl[8] = {1, -1, 1, -1, 1, -1, 1, -1};
        static const double sr8[8] = {1, 1, -1, -1, 1, 1, -1, -1};
        static const double sin8[8] = {1, 1, 1, 1, -1, -1, -1, -1};
        double v[8];
        double sum = 0.0;
        l = 0.0;
        r = 0.0;
        for (int i = 0; i < 8; ++i) {
            const double o = lines_[i][pos_[i]];
            l += sl[i] * o;
            r += sr8[i] * o;
            v[i] = damp_[i].process(o) * gain_[i];
            sum += v[i];
        }
        for (int i = 0; i < 8; ++i) {
            lines_[i][pos_[i]] = v[i] - 0.25 * sum + sin8[i] * x;
            if (++pos_[i] == lines_[i].size()) pos_[i] = 0;
        }
    }
private:
    std::vector<double> lines_[8];
    size_t pos_[8];
    double gain_[8];
    OnePole damp_[8];
};

// Schroeder all-pass: smears a click into a short burst of echoes without
// colouring it, so the room tail starts diffuse instead of as a flam.
class Allpass {
public:
    Allpass(size_t len, double g) : buf_(len, 0.0), pos_(0), g_(g) {}
    double process(double x) {
        const double d = buf_[pos_];
        const double w = x + g_ * d;
        buf_[pos_] = w;
        if (++pos_ == buf_.size()) pos_ = 0;
        return d - g_ * w;
    }
private:
    std::vector<double> buf_;
    size_t pos_;
    double g_;
};

std::vector<Allpass> diffusers(double sr, double size) {
    static const double ms[4] = {4.3, 3.1, 1.9, 1.3};
    std::vector<Allpass> d;
    for (double m : ms) d.emplace_back(static_cast<size_t>(m * size * 0.001 * sr) + 1, 0.65);
    return d;
}

}  // namespace

void renderRoom(const Buf& mono, double sr, const Room& room, Buf& left, Buf& right) {
    const size_t n = mono.size();
    left.assign(n, 0.0);
    right.assign(n, 0.0);
    Rng rng(room.seed, 77);

    // Direct sound: constant-power pan (level only; a time offset between
    // the channels would comb-filter bright sounds when summed to mono).
    const double th = (room.pan + 1.0) * kPi * 0.25;
    const double gl = dcos(th) * 1.41421356237309504880;
    const double gr = dsin(th) * 1.41421356237309504880;
    for (size_t i = 0; i < n; ++i) {
        left[i] += gl * mono[i];
        right[i] += gr * mono[i];
    }

    // Early reflections: different wall distances per ear, so the two
    // channels decorrelate; walls soak up the highs.
    static const double erL[6] = {4.7, 8.9, 12.3, 16.6, 21.4, 27.9};
    static const double erR[6] = {5.6, 7.7, 13.6, 18.8, 20.2, 26.3};
    static const double weight[6] = {1.0, 0.8, 0.66, 0.52, 0.42, 0.33};
    const double erGain = dbToGain(room.erDb);
    for (int ch = 0; ch < 2; ++ch) {
        const double* base = ch == 0 ? erL : erR;
        size_t delay[6];
        double g[6];
        double energy = 0.0;
        for (int k = 0; k < 6; ++k) {
            delay[k] = static_cast<size_t>(base[k] * room.size * rng.range(0.9, 1.1) * 0.001 * sr);
            g[k] = weight[k] * rng.range(0.8, 1.2);
            energy += g[k] * g[k];
        }
        const double norm = erGain / std::sqrt(energy);
        Buf er(n, 0.0);
        for (int k = 0; k < 6; ++k)
            for (size_t i = delay[k]; i < n; ++i) er[i] += norm * g[k] * mono[i - delay[k]];
        OnePole lp(sr, room.damping);
        Buf& dst = ch == 0 ? left : right;
        for (size_t i = 0; i < n; ++i) dst[i] += lp.process(er[i]);
    }

    // Diffuse tail, calibrated so that its impulse response carries lateDb of
    // the direct sound's energy.
    if (room.lateDb > -90) {
        double energy = 0.0;
        {
            Fdn probe(sr, room.rt60, room.size, room.damping);
            std::vector<Allpass> diff = diffusers(sr, room.size);
            const size_t len = static_cast<size_t>(room.rt60 * 1.5 * sr) + 1;
            for (size_t i = 0; i < len; ++i) {
                double x = i == 0 ? 1.0 : 0.0;
                for (Allpass& a : diff) x = a.process(x);
                double l, r;
                probe.process(x, l, r);
                energy += 0.5 * (l * l + r * r);
            }
        }
        const double g = dbToGain(room.lateDb) / std::sqrt(energy);
        Fdn fdn(sr, room.rt60, room.size, room.damping);
        std::vector<Allpass> diff = diffusers(sr, room.size);
        const size_t pre = static_cast<size_t>(0.009 * room.size * sr);
        for (size_t i = 0; i < n; ++i) {
            double x = i >= pre ? mono[i - pre] : 0.0;
            for (Allpass& a : diff) x = a.process(x);
            double l, r;
            fdn.process(x, l, r);
            left[i] += g * l;
            right[i] += g * r;
        }
    }
}

void widen(Buf& left, Buf& right, double sr, double width, double fromHz, uint64_t seed) {
    if (width <= 0) return;
    const size_t n = left.size();
    Buf side(n);
    for (size_t i = 0; i < n; ++i) side[i] = 0.5 * (left[i] + right[i]);
    filter(side, sr, {{FType::HighPass, fromHz, 0.707, 0}, {FType::HighPass, fromHz, 0.707, 0}});
    // Delays of 0.2-2.3 ms: long enough to scramble phases above a few
    // hundred Hz, short enough not to smear a stick's attack audibly.
    Rng rng(seed, 91);
    for (int k = 0; k < 6; ++k) {
        const double ms = 0.2 + 2.1 * rng.uniform();
        const double g = 0.45 + 0.25 * rng.uniform();
        Allpass ap(static_cast<size_t>(ms * 0.001 * sr) + 1, k % 2 ? -g : g);
        for (double& x : side) x = ap.process(x);
    }
    for (size_t i = 0; i < n; ++i) {
        left[i] += width * side[i];
        right[i] -= width * side[i];
    }
}

}  // namespace snd
