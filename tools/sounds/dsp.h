// Small, deterministic DSP toolkit for the Ritmolux sample generator.
//
// The generated WAV files are committed and a build test regenerates them and
// compares bytes, so every number here must come out the same on every
// platform and compiler. Two things would break that:
//  - libm's sin/exp/log/pow may differ by an ulp between C libraries, and an
//    ulp can flip a rounded 16-bit sample; we therefore use our own versions
//    built from + - * / only (plus sqrt, floor and ldexp, which IEEE-754 and
//    the C standard define exactly);
//  - fused multiply-add contraction changes rounding; build with
//    -ffp-contract=off (GCC) and the pragmas below switch it off for compilers
//    that honour them;
//  - C++ leaves the order in which function arguments (and the operands of
//    + - *) are evaluated unspecified, so never draw two random numbers in
//    one expression (brace initialisers are fine: they run left to right).
#pragma once

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace snd {

using Buf = std::vector<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.28318530717958647692;

// ---- deterministic elementary functions -------------------------------------
double dsin(double x);
double dcos(double x);
double dexp(double x);
double dlog(double x);   // natural log, x > 0
double dpow(double base, double e);  // base > 0
double dtanh(double x);
double dbToGain(double db);
double gainToDb(double g);

// ---- random numbers ---------------------------------------------------------
// PCG32 (O'Neill): tiny, well distributed, and fully specified, unlike the
// std:: distributions whose output differs between standard libraries.
class Rng {
public:
    explicit Rng(uint64_t seed, uint64_t stream = 0x2545F4914F6CDD1DULL);
    uint32_t next();
    double uniform();                    // [0, 1)
    double bipolar();                    // [-1, 1)
    double range(double lo, double hi);  // [lo, hi)
    double gauss();                      // mean 0, sd 1 (Box-Muller)
    Rng fork(uint64_t salt);             // independent child stream
private:
    uint64_t state_;
    uint64_t inc_;
};

uint64_t hashString(const std::string& s);  // FNV-1a, for per-sound seeds

// ---- filters ----------------------------------------------------------------
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
    void reset() { x1 = x2 = y1 = y2 = 0; }
};

enum class FType { LowPass, HighPass, BandPass, Peak, HighShelf, LowShelf };

// Audio-EQ-cookbook designs. For BandPass the peak gain is 0 dB.
Biquad design(FType t, double sr, double f, double q, double gainDb = 0);

struct Filt {
    FType type;
    double f;
    double q;
    double gainDb = 0;
};

void filter(Buf& b, double sr, const Filt& f);
void filter(Buf& b, double sr, std::initializer_list<Filt> chain);

// Two-pole resonator with a given 60 dB decay time and unity gain at its
// centre frequency: the building block of modal bells, wood and jingles.
struct Resonator {
    double b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Resonator(double sr, double f, double t60);
    double process(double x) {
        const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

struct OnePole {  // one-pole low-pass, used for damping and smoothing
    double a = 0, z = 0;
    OnePole() = default;
    OnePole(double sr, double f);
    double process(double x) { z += a * (x - z); return z; }
};

// ---- helpers ----------------------------------------------------------------
// Per-sample multiplier that decays by 60 dB in t60 seconds.
double decayFactor(double sr, double t60);
// Raised-cosine ramp 0..1 over n samples, evaluated at i.
double ramp(size_t i, size_t n);

void addInto(Buf& dst, const Buf& src, double gain, size_t offset = 0);
double peakAbs(const Buf& b);
void scale(Buf& b, double g);

}  // namespace snd
