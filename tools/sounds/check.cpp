#include "check.h"

#include "catalog.h"
#include "loops.h"
#include "mastering.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace snd {

namespace {

const double kFull = 32768.0;

// ---- spectrum ---------------------------------------------------------------
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -kTwoPi / static_cast<double>(len);
        const std::complex<double> wl(dcos(ang), dsin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

struct Spectrum {
    double peakHz = 0;      // strongest component
    double centroidHz = 0;  // brightness
};

Spectrum spectrum(const Buf& x, double sr) {
    size_t n = 1;
    while (n < x.size() && n < 65536) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n && i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * dcos(kTwoPi * static_cast<double>(i) / static_cast<double>(n));
        a[i] = x[i] * w;
    }
    fft(a);
    Spectrum s;
    double best = 0, num = 0, den = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double m = std::abs(a[k]);
        const double f = static_cast<double>(k) * sr / static_cast<double>(n);
        if (m > best && f > 20) {
            best = m;
            s.peakHz = f;
        }
        num += f * m * m;
        den += m * m;
    }
    s.centroidHz = den > 0 ? num / den : 0;
    return s;
}

// Time for the envelope to fall 40 dB below its peak.
double decay40(const Buf& x, double sr) {
    const size_t win = static_cast<size_t>(0.005 * sr);
    double peak = 0;
    size_t peakAt = 0;
    std::vector<double> env;
    for (size_t s = 0; s + win <= x.size(); s += win) {
        double e = 0;
        for (size_t i = s; i < s + win; ++i) e += x[i] * x[i];
        env.push_back(e);
        if (e > peak) {
            peak = e;
            peakAt = env.size() - 1;
        }
    }
    for (size_t k = peakAt; k < env.size(); ++k)
        if (env[k] < peak * 1e-4) return static_cast<double>(k * win) / sr;
    return static_cast<double>(x.size()) / sr;
}

// ---- onsets -----------------------------------------------------------------
// Energy in a 2 ms window centred on each 0.25 ms hop; an onset is where it
// first rises 8 dB above the loudest level of the 4-12 ms before, and above
// -40 dB of the file's peak energy. Both the broadband signal and a >1.5 kHz
// band are scanned, so a stick stroke over a ringing surdo is still found.
std::vector<double> detectOnsets(const Buf& x, double sr) {
    std::vector<double> onsets;
    Buf hf = x;
    filter(hf, sr, {{FType::HighPass, 1500.0, 0.707, 0}, {FType::HighPass, 1500.0, 0.707, 0}});
    const size_t hop = static_cast<size_t>(0.00025 * sr);
    const size_t half = static_cast<size_t>(0.001 * sr);
    const Buf* bands[2] = {&x, &hf};
    for (const Buf* sig : bands) {
        std::vector<double> e;
        double top = 0;
        for (size_t c = 0; c < sig->size(); c += hop) {
            const size_t a = c >= half ? c - half : 0;
            const size_t b = std::min(sig->size(), c + half);
            double s = 0;
            for (size_t i = a; i < b; ++i) s += (*sig)[i] * (*sig)[i];
            e.push_back(s);
            top = std::max(top, s);
        }
        const size_t back0 = static_cast<size_t>(0.004 / 0.00025), back1 = static_cast<size_t>(0.012 / 0.00025);
        const size_t refractory = static_cast<size_t>(0.04 / 0.00025);
        size_t last = 0;
        bool any = false;
        for (size_t k = back1; k < e.size(); ++k) {
            if (any && k - last < refractory) continue;
            double ref = 0;
            for (size_t j = k - back1; j <= k - back0; ++j) ref = std::max(ref, e[j]);
            if (e[k] > 6.3 * ref && e[k] > top * 1e-4) {
                onsets.push_back(static_cast<double>(k * hop) / sr);
                last = k;
                any = true;
            }
        }
    }
    std::sort(onsets.begin(), onsets.end());
    std::vector<double> merged;
    for (double t : onsets)
        if (merged.empty() || t - merged.back() > 0.01) merged.push_back(t);
    return merged;
}

struct Fail {
    int count = 0;
    std::string why;
    void add(const std::string& w) {
        ++count;
        why += (why.empty() ? "" : "; ") + w;
    }
};

std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

}  // namespace

int runCheck(const std::string& dir) {
    int failures = 0;
    std::vector<double> loudness;
    std::vector<std::string> loudNames;
    const std::vector<LoopPartScore> scores = loopScores();
    std::printf("%-10s %5s %3s %6s %7s %6s %7s %7s %7s %7s %5s  %s\n", "file", "rate", "ch", "sec", "peakdB",
                "loud", "f_peak", "centr", "dec40", "corrLR", "dc", "notes");
    for (const SoundEntry& s : soundTable()) {
        Fail f;
        std::vector<uint8_t> bytes;
        const std::string path = dir + "/" + s.name + ".wav";
        if (!readFile(path, bytes)) {
            std::printf("%-10s MISSING %s\n", s.name.c_str(), path.c_str());
            ++failures;
            continue;
        }
        const WavInfo w = decodeWav(bytes);
        if (!w.ok) {
            std::printf("%-10s BAD %s\n", s.name.c_str(), w.error.c_str());
            ++failures;
            continue;
        }
        // Format and layout.
        if (bytes.size() != s.bytes) f.add("size " + std::to_string(bytes.size()) + " != " + std::to_string(s.bytes));
        if (w.formatTag != 1) f.add("not PCM");
        if (w.bits != 16) f.add("not 16-bit");
        if (w.channels != s.fmt.channels) f.add("channels");
        if (w.rate != s.fmt.rate) f.add("rate");
        if (w.frames != s.fmt.frames) f.add("frames " + std::to_string(w.frames));
        std::vector<std::string> order;
        if (s.fmt.layout == Layout::Junk) order = {"JUNK", "fmt ", "data"};
        else if (s.fmt.layout == Layout::IXml) order = {"fmt ", "data", "iXML"};
        else order = {"fmt ", "data"};
        if (w.chunkOrder != order) f.add("chunk order");
        if (s.fmt.layout == Layout::Junk) {
            if (w.junkBytes != 28) f.add("JUNK size");
            for (size_t i = 20; i < 48; ++i)
                if (bytes[i] != 0) f.add("JUNK not zero");
        }
        if (s.fmt.layout == Layout::IXml) {
            if (w.ixmlBytes != s.fmt.extraBytes) f.add("iXML size");
            const size_t end = w.ixml.find("</BWFXML>");
            if (w.ixml.rfind("<?xml", 0) != 0 || end == std::string::npos ||
                w.ixml.find_first_not_of(" \n", end + 9) != std::string::npos)
                f.add("iXML content");
        }

        // Signal.
        const size_t n = w.frames;
        const int nc = w.channels;
        std::vector<Buf> ch(static_cast<size_t>(nc), Buf(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < nc; ++c) ch[static_cast<size_t>(c)][i] = w.samples[i * nc + c] / kFull;
        double peak = 0, dcWorst = 0, endWorst = 0;
        for (const Buf& b : ch) {
            double sum = 0;
            for (double v : b) {
                peak = std::max(peak, std::fabs(v));
                sum += v;
            }
            dcWorst = std::max(dcWorst, std::fabs(sum / static_cast<double>(n)));
            for (size_t i = n - 20; i < n; ++i) endWorst = std::max(endWorst, std::fabs(b[i]));
            if (std::fabs(b[n - 1]) > 2.0 / kFull) f.add("last frame not silent");
            if (!s.loop && std::fabs(b[0]) > 0.01) f.add("starts with a step");
        }
        const double peakDb = gainToDb(peak);
        if (peakDb > kLimitDb) f.add("peak " + fmt("%.2f dBFS", peakDb));
        if (dcWorst > 0.001) f.add("DC " + fmt("%.4f", dcWorst));
        if (endWorst > 0.001) f.add("last 20 frames not quiet " + fmt("%.4f", endWorst));

        double corr = 1.0;
        if (nc == 2) {
            double lr = 0, ll = 0, rr = 0;
            for (size_t i = 0; i < n; ++i) {
                lr += ch[0][i] * ch[1][i];
                ll += ch[0][i] * ch[0][i];
                rr += ch[1][i] * ch[1][i];
            }
            corr = lr / std::sqrt(ll * rr + 1e-30);
            if (ch[0] == ch[1]) f.add("identical channels");
            if (corr > 0.999) f.add("channels nearly identical");
            // Real hats, cymbals and shakers recorded in stereo correlate
            // well below 0.6; anything else narrower, but never phasey.
            if (s.wide && corr >= 0.6) f.add("image too narrow for metal or beads " + fmt("%.2f", corr));
            if (corr < (s.wide ? 0.1 : 0.3)) f.add("stereo image too wide/phasey");
        }

        Buf mono(n, 0.0);
        for (const Buf& b : ch)
            for (size_t i = 0; i < n; ++i) mono[i] += b[i] / nc;
        const Spectrum sp = spectrum(mono, w.rate);
        const double loud = loudnessDb(ch, w.rate);
        if (!s.loop) {
            loudness.push_back(loud);
            loudNames.push_back(s.name);
        }

        std::string notes;
        if (s.loop) {
            // Every detected stroke must sit on the sixteenth grid, and every
            // written stroke of the part must be found.
            // The loop is circular: analyse it with its own last 50 ms in
            // front, so the downbeat is judged against what precedes it
            // when the loop repeats.
            const size_t pre = static_cast<size_t>(0.05 * w.rate);
            Buf wrapped(mono.end() - static_cast<long>(pre), mono.end());
            wrapped.insert(wrapped.end(), mono.begin(), mono.end());
            std::vector<double> on;
            for (double t : detectOnsets(wrapped, w.rate))
                if (t >= 0.05 - 0.0015) on.push_back(t - 0.05);
            double worst = 0;
            std::string offGrid;
            for (double t : on) {
                const double steps = t * w.rate / kStepFrames;
                const double dev = (steps - std::floor(steps + 0.5)) * kStepFrames / w.rate;
                worst = std::max(worst, std::fabs(dev));
                if (std::fabs(dev) > 0.003) offGrid += fmt(" %.4f s", t);
            }
            std::vector<bool> expected(kLoopSteps, false);
            for (const LoopPartScore& p : scores) {
                if (p.file != s.name && s.name != "muz4full") continue;
                for (const LoopVoiceScore& v : p.voices)
                    for (int k = 0; k < kLoopSteps; ++k)
                        if (v.steps[static_cast<size_t>(k)] != '.' && v.steps[static_cast<size_t>(k)] != 'g')
                            expected[static_cast<size_t>(k)] = true;
            }
            int want = 0, found = 0;
            std::string missing;
            for (int k = 0; k < kLoopSteps; ++k) {
                if (!expected[static_cast<size_t>(k)]) continue;
                ++want;
                const double t = k * kStepFrames / w.rate;
                bool hit = false;
                for (double o : on) hit = hit || std::fabs(o - t) < 0.003;
                if (hit) ++found;
                else missing += " " + std::to_string(k);
            }
            notes = std::to_string(on.size()) + " onsets, worst " + fmt("%.2f ms", worst * 1000) + " off grid, " +
                    std::to_string(found) + "/" + std::to_string(want) + " strokes found";
            if (worst > 0.003) f.add("onsets off the grid at" + offGrid);
            if (found < want) f.add("strokes missing at steps" + missing);
        }

        std::printf("%-10s %5d %3d %6.3f %7.2f %6.1f %7.0f %7.0f %7.3f %7.3f %5.1f  %s%s%s\n", s.name.c_str(), w.rate,
                    nc, n / static_cast<double>(w.rate), peakDb, loud, sp.peakHz, sp.centroidHz,
                    decay40(mono, w.rate), corr, gainToDb(dcWorst + 1e-12), notes.c_str(), f.count ? " FAIL: " : "",
                    f.why.c_str());
        failures += f.count;
    }

    // Consistent loudness across the one-shots.
    std::vector<double> sorted = loudness;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    for (size_t i = 0; i < loudness.size(); ++i) {
        if (std::fabs(loudness[i] - median) > 6.0) {
            std::printf("%-10s FAIL: loudness %.1f dB is more than 6 dB from the kit's median %.1f dB\n",
                        loudNames[i].c_str(), loudness[i], median);
            ++failures;
        }
    }
    std::printf("one-shot loudness: min %.1f, median %.1f, max %.1f dB\n", sorted.front(), median, sorted.back());
    std::printf("%s: %d problem(s)\n", failures ? "FAILED" : "OK", failures);
    return failures;
}

}  // namespace snd
