/*
 * Deterministic math and signal helpers that the sound generators build on. Sine, cosine, exp and
 * log are argument reduction followed by polynomial kernels; pow, tanh and the decibel conversions
 * are built from them. A seeded permuted congruential generator gives uniform, bipolar, ranged and
 * Gaussian draws, and fork() splits off independent child generators. Biquad coefficients are
 * designed with dsin and dcos, so filter output depends only on these functions. Buffers are
 * filtered in place, mixed with an offset and measured for peak level.
 */
#include "dsp.h"

#include <cmath>

namespace snd {

// ---- elementary functions ---------------------------------------------------
// Cody-Waite argument reduction with fdlibm's split constants, then Taylor
// kernels that are accurate to ~1e-16 on the reduced range. Only + - * and
// floor/frexp/ldexp are used, so results are bit-identical on any IEEE-754
// machine without FMA contraction.
namespace {
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// Horner form of the odd Taylor series, so r - r*r2*p expands to r - r^3/3! + r^5/5! - ...
double sinKernel(double r) {  // |r| <= pi/4
    const double r2 = r * r;
    double p = 1.0 / 1307674368000.0;          // 1/15!
    p = -1.0 / 6227020800.0 + r2 * p;          // 1/13!
    p = 1.0 / 39916800.0 + r2 * p;             // 1/11!
    p = -1.0 / 362880.0 + r2 * p;              // 1/9!
    p = 1.0 / 5040.0 + r2 * p;                 // 1/7!
    p = -1.0 / 120.0 + r2 * p;
    p = 1.0 / 6.0 + r2 * p;
    return r - r * r2 * p;
}

double cosKernel(double r) {  // |r| <= pi/4
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;         // 1/16!
    p = -1.0 / 87178291200.0 + r2 * p;         // 1/14!
    p = 1.0 / 479001600.0 + r2 * p;            // 1/12!
    p = -1.0 / 3628800.0 + r2 * p;             // 1/10!
    p = 1.0 / 40320.0 + r2 * p;                // 1/8!
    p = -1.0 / 720.0 + r2 * p;
    p = 1.0 / 24.0 + r2 * p;
    p = -0.5 + r2 * p;
    return 1.0 + r2 * p;
}

void reduce(double x, double& r, long long& quadrant) {
    // k is x divided by pi/2, rounded to nearest. For x = 3: 1.909 + 0.5 floors to 2, r = 3 - pi =
    // -0.1416, quadrant 2, and dsin returns -sinKernel(-0.1416) = 0.1411.
    const double k = std::floor(x * kTwoOverPi + 0.5);
    r = ((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3;
    // Masking also maps negative k into 0..3. For x = -1.6: k = -1, r = -0.0292, quadrant 3, and
    // dsin gives -cosKernel(r) = -0.9996.
    quadrant = static_cast<long long>(k) & 3;
}
}  // namespace

double dsin(double x) {
    double r;
    long long q;
    reduce(x, r, q);
    switch (q) {
        case 0: return sinKernel(r);
        case 1: return cosKernel(r);
        case 2: return -sinKernel(r);
        default: return -cosKernel(r);
    }
}

double dcos(double x) {
    double r;
    long long q;
    reduce(x, r, q);
    switch (q) {
        case 0: return cosKernel(r);
        case 1: return -sinKernel(r);
        case 2: return -cosKernel(r);
        default: return sinKernel(r);
    }
}

double dexp(double x) {
    // Past these bounds the result overflows or underflows a double, so the limit is returned
    // without running the polynomial.
    if (x > 709.0) return HUGE_VAL;
    if (x < -745.0) return 0.0;
    // e^x = 2^k * e^r with k = round(x/ln2). For x = 1: k = 1, r = 0.3069, e^r = 1.3591, and ldexp
    // doubles that to 2.7183.
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.347
    double p = 1.0 / 6227020800.0;  // 1/13!
    const double inv[] = {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                          1.0 / 362880.0,    1.0 / 40320.0,    1.0 / 5040.0,
                          1.0 / 720.0,       1.0 / 120.0,      1.0 / 24.0,
                          1.0 / 6.0,         0.5,              1.0,
                          1.0};
    // The trailing 1.0, 1.0 finishes the series as 1 + r + r^2/2 + ...
    for (double c : inv) p = c + r * p;
    return std::ldexp(p, static_cast<int>(k));
}

double dlog(double x) {
    // Zero, negatives and NaN all land here, since NaN fails the comparison.
    if (!(x > 0.0)) return -HUGE_VAL;
    int e = 0;
    double m = std::frexp(x, &e);  // m in [0.5, 1)
    // Folding m into [sqrt(1/2), sqrt(2)) keeps s small. For x = 0.6: m becomes 1.2 and e becomes
    // -1, so s = 0.0909 gives 0.1823, and subtracting ln2 gives -0.5108 = ln 0.6.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.1716
    const double s2 = s * s;
    double p = 1.0 / 23.0;
    for (int n = 21; n >= 1; n -= 2) p = 1.0 / n + s2 * p;
    // The series is 2*atanh(s) = ln m. The small low part of e*ln2 is added before the large high
    // part.
    return (2.0 * s * p + e * kLn2Lo) + e * kLn2Hi;
}

double dpow(double base, double e) { return dexp(e * dlog(base)); }

double dtanh(double x) {
    // Beyond 20, tanh rounds to exactly ±1 in double precision.
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    const double e = dexp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

// The factor is ln10/20, so -6 dB gives about 0.501. gainToDb uses 20/ln10 and returns -999 for a
// gain of zero or below.
double dbToGain(double db) { return dexp(db * 0.11512925464970228420); }
double gainToDb(double g) { return g > 0 ? 8.68588963806503655302 * dlog(g) : -999.0; }

// ---- random numbers ---------------------------------------------------------
Rng::Rng(uint64_t seed, uint64_t stream) : state_(0), inc_((stream << 1u) | 1u) {
    // The increment is forced odd. Stepping before and after adding the seed mixes the seed into
    // the state before the first output.
    next();
    state_ += seed;
    next();
}

uint32_t Rng::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    // Output is taken from the old state: an xorshift, then a rotate by the state's top five bits.
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::uniform() {
    // 27 + 26 = 53 bits, so the result is a multiple of 2^-53 in [0, 1).
    const double a = static_cast<double>(next() >> 5);  // 27 bits
    const double b = static_cast<double>(next() >> 6);  // 26 bits
    return (a * 67108864.0 + b) / 9007199254740992.0;
}

double Rng::bipolar() { return 2.0 * uniform() - 1.0; }
double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

double Rng::gauss() {
    // Box-Muller. Using 1 - uniform keeps dlog away from zero.
    const double u1 = 1.0 - uniform();  // (0, 1]
    const double u2 = uniform();
    return std::sqrt(-2.0 * dlog(u1)) * dcos(kTwoPi * u2);
}

Rng Rng::fork(uint64_t salt) {
    const uint64_t a = next();
    const uint64_t b = next();
    // Each fork draws twice from the parent, so it changes the parent's later output. Stream salt
    // + 1 gives the child its own increment.
    return Rng((a << 32) ^ b ^ (salt * 0x9E3779B97F4A7C15ULL), salt + 1);
}

uint64_t hashString(const std::string& s) {
    // 64-bit FNV-1a: xor each byte, then multiply by the prime.
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// ---- filters ----------------------------------------------------------------
Biquad design(FType t, double sr, double f, double q, double gainDb) {
    // Clamping f to [1, 0.49*sr] keeps w0 between 0 and pi, so sw and alpha stay positive.
    if (f > 0.49 * sr) f = 0.49 * sr;
    if (f < 1.0) f = 1.0;
    const double w0 = kTwoPi * f / sr;
    const double cw = dcos(w0);
    const double sw = dsin(w0);
    const double alpha = sw / (2.0 * q);
    const double A = dexp(gainDb * 0.05756462732485114210);  // 10^(g/40)
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (t) {
        case FType::LowPass:
            b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
            a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
            break;
        case FType::HighPass:
            b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
            a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
            break;
        case FType::BandPass:
            b0 = alpha; b1 = 0; b2 = -alpha;
            a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
            break;
        case FType::Peak:
            b0 = 1 + alpha * A; b1 = -2 * cw; b2 = 1 - alpha * A;
            a0 = 1 + alpha / A; a1 = -2 * cw; a2 = 1 - alpha / A;
            break;
        case FType::LowShelf: {
            const double sa = 2 * std::sqrt(A) * alpha;
            b0 = A * ((A + 1) - (A - 1) * cw + sa);
            b1 = 2 * A * ((A - 1) - (A + 1) * cw);
            b2 = A * ((A + 1) - (A - 1) * cw - sa);
            a0 = (A + 1) + (A - 1) * cw + sa;
            a1 = -2 * ((A - 1) + (A + 1) * cw);
            a2 = (A + 1) + (A - 1) * cw - sa;
            break;
        }
        case FType::HighShelf: {
            const double sa = 2 * std::sqrt(A) * alpha;
            b0 = A * ((A + 1) + (A - 1) * cw + sa);
            b1 = -2 * A * ((A - 1) + (A + 1) * cw);
            b2 = A * ((A + 1) + (A - 1) * cw - sa);
            a0 = (A + 1) - (A - 1) * cw + sa;
            a1 = 2 * ((A - 1) - (A + 1) * cw);
            a2 = (A + 1) - (A - 1) * cw - sa;
            break;
        }
    }
    Biquad bq;
    // Dividing by a0 normalizes the leading feedback coefficient to 1.
    bq.b0 = b0 / a0; bq.b1 = b1 / a0; bq.b2 = b2 / a0;
    bq.a1 = a1 / a0; bq.a2 = a2 / a0;
    return bq;
}

void filter(Buf& b, double sr, const Filt& f) {
    Biquad bq = design(f.type, sr, f.f, f.q, f.gainDb);
    // Coefficients are designed anew on each call, from the Filt's own settings.
    for (double& x : b) x = bq.process(x);
}

void filter(Buf& b, double sr, std::initializer_list<Filt> chain) {
    // Stages run in list order, each over the whole buffer before the next.
    for (const Filt& f : chain) filter(b, sr, f);
}

Resonator::Resonator(double sr, double f, double t60) {
    if (f > 0.49 * sr) f = 0.49 * sr;
    // r is the pole radius. The poles sit at r·e^(±j·w), and b0 scales the input by (1 - r^2)/2.
    const double r = decayFactor(sr, t60);
    a1 = -2.0 * r * dcos(kTwoPi * f / sr);
    a2 = r * r;
    b0 = (1.0 - r * r) * 0.5;
}

// a = 1 - e^(-2πf/sr), the smoothing weight of a one-pole lowpass at cutoff f.
OnePole::OnePole(double sr, double f) : a(1.0 - dexp(-kTwoPi * f / sr)), z(0) {}

// 6.9078 is ln 1000, so the factor falls by 60 dB over t60 seconds. At sr 48000 and t60 1 it is
// 0.999856.
double decayFactor(double sr, double t60) { return dexp(-6.90775527898213705205 / (t60 * sr)); }

double ramp(size_t i, size_t n) {
    // The half-sample offset keeps the first value above zero. With n = 2 the values are 0.146,
    // then 0.854, then 1 from i = 2 on.
    if (n == 0 || i >= n) return 1.0;
    return 0.5 - 0.5 * dcos(kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(n));
}

void addInto(Buf& dst, const Buf& src, double gain, size_t offset) {
    // Samples that would land past the end of dst are dropped, not grown into.
    for (size_t i = 0; i < src.size() && offset + i < dst.size(); ++i) dst[offset + i] += gain * src[i];
}

double peakAbs(const Buf& b) {
    double p = 0;
    for (double x : b) p = std::fabs(x) > p ? std::fabs(x) : p;
    return p;
}

void scale(Buf& b, double g) {
    for (double& x : b) x *= g;
}

}  // namespace snd
