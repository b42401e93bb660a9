#include "mastering.h"

#include <cmath>

namespace snd {

double loudnessDb(const std::vector<Buf>& channels, double sr) {
    if (channels.empty() || channels[0].empty()) return -999.0;
    const size_t n = channels[0].size();
    Buf ms(n, 0.0);
    for (const Buf& ch : channels) {
        Buf k = ch;
        // K-weighting approximated with cookbook filters: the head's +4 dB
        // shelf above ~1.7 kHz and the low-frequency roll-off below ~40 Hz.
        filter(k, sr, {{FType::HighShelf, 1681.0, 0.707, 4.0}, {FType::HighPass, 38.0, 0.5, 0}});
        for (size_t i = 0; i < n; ++i) ms[i] += k[i] * k[i] / static_cast<double>(channels.size());
    }
    const size_t win = static_cast<size_t>(0.1 * sr);
    const size_t hop = static_cast<size_t>(0.01 * sr);
    double best = 0.0;
    // Windows may start before the end of a short file: the sound is then
    // measured against silence, as a listener would hear it.
    for (size_t start = 0; start < n; start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + win && i < n; ++i) sum += ms[i];
        const double mean = sum / static_cast<double>(win);
        best = mean > best ? mean : best;
    }
    return best > 0 ? 10.0 * dlog(best) / dlog(10.0) : -999.0;
}

void removeDc(Buf& b, double sr) { filter(b, sr, {FType::HighPass, 20.0, 0.707, 0}); }

void fadeOut(Buf& b, size_t n) {
    if (n > b.size()) n = b.size();
    const size_t start = b.size() - n;
    for (size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i + 1) / static_cast<double>(n);
        b[start + i] *= (1.0 - ramp(i + 1, n)) * dexp(-3.0 * u);
    }
}

void fadeIn(Buf& b, size_t n) {
    if (n > b.size()) n = b.size();
    for (size_t i = 0; i < n; ++i) b[i] *= ramp(i, n);
}

void limitPeaks(std::vector<Buf>& channels, double sr, double ceiling) {
    const size_t n = channels[0].size();
    const size_t look = static_cast<size_t>(0.0015 * sr);
    Buf need(n, 1.0);
    for (const Buf& b : channels)
        for (size_t i = 0; i < n; ++i) {
            const double a = std::fabs(b[i]);
            if (a * need[i] > ceiling) need[i] = ceiling / a;
        }
    // Look-ahead minimum, then a release that only lets the gain rise slowly,
    // then a box average over the look-ahead length. Every sample's gain is
    // an average of values that are each <= the gain its own peak needs.
    Buf held(n, 1.0);
    const double rel = 1.0 - dexp(-1.0 / (0.03 * sr));
    double r = 1.0;
    for (size_t i = 0; i < n; ++i) {
        double m = 1.0;
        for (size_t j = i; j < i + look && j < n; ++j) m = need[j] < m ? need[j] : m;
        r += (1.0 - r) * rel;
        r = m < r ? m : r;
        held[i] = r;
    }
    // Before the first sample the gain is taken as held[0], which is already
    // low enough for every peak within the first look-ahead window.
    double sum = held[0] * static_cast<double>(look);
    for (size_t i = 0; i < n; ++i) {
        sum += held[i] - (i >= look ? held[i - look] : held[0]);
        const double g = sum / static_cast<double>(look);
        for (Buf& b : channels) b[i] *= g;
    }
}

std::vector<int16_t> toPcm16(const std::vector<Buf>& channels, const Buf& ditherGain, Rng& rng) {
    const size_t n = channels[0].size();
    std::vector<int16_t> out(n * channels.size());
    for (size_t i = 0; i < n; ++i) {
        for (size_t c = 0; c < channels.size(); ++c) {
            const double u1 = rng.uniform();  // two statements: operand order is unspecified
            const double u2 = rng.uniform();
            const double dither = (u1 - u2) * ditherGain[i];
            double v = std::floor(channels[c][i] * 32768.0 + dither + 0.5);
            if (v > 32767.0) v = 32767.0;
            if (v < -32768.0) v = -32768.0;
            out[i * channels.size() + c] = static_cast<int16_t>(v);
        }
    }
    return out;
}

}  // namespace snd
