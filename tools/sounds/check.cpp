#include "check.h"

#include "catalog.h"
#include "loops.h"
#include "mastering.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <set>
#include <string>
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
    // The two bands may mark one stroke at slightly different times; as in
    // each band, a stroke is counted once per 40 ms, at its earliest mark.
    std::sort(onsets.begin(), onsets.end());
    std::vector<double> merged;
    for (double t : onsets)
        if (merged.empty() || t - merged.back() > 0.04) merged.push_back(t);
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

// ---- loops ------------------------------------------------------------------
// The detector marks a stroke within about 1.5 ms of where it starts (2 ms
// windows, 0.25 ms hops, and a slow mallet attack is found a little late),
// so an onset may sit this far from where its stroke was placed.
constexpr double kOnsetToleranceMs = 2.0;
// Accent strokes stand this far over ghost strokes of the same part.
constexpr double kGhostMinDb = 6.0, kGhostMaxDb = 10.0;

// A written stroke and where the score places it (seconds, before the random
// spread).
struct Placed {
    int step;
    char symbol;
    double time;
};

std::vector<Placed> placedStrokes(const std::vector<LoopPartScore>& scores, const std::string& file) {
    std::vector<Placed> out;
    for (const LoopPartScore& p : scores) {
        if (p.file != file && file != "muz4full") continue;
        for (const LoopVoiceScore& v : p.voices)
            for (int k = 0; k < kLoopSteps; ++k) {
                const char sym = v.steps[static_cast<size_t>(k)];
                if (sym != '.') out.push_back({k, sym, (k * kStepFrames) / kLoopRate + v.offsetMs(k) * 0.001});
            }
    }
    return out;
}

double nearestOnset(const std::vector<double>& onsets, double t) {
    double best = 1e9;
    for (double o : onsets)
        if (std::fabs(o - t) < std::fabs(best - t)) best = o;
    return best;
}

struct LoopTiming {
    double worstMs = 0;  // largest distance of an onset from its stroke
    int wanted = 0, found = 0;
    std::string missing, stray;
};

// Every onset must belong to a written stroke, within the random spread and
// the detector's tolerance of where the score places it; every written
// stroke except ghost notes (which a louder part may cover) must be found.
LoopTiming judgeTiming(const std::vector<double>& onsets, const std::vector<Placed>& written) {
    const double tol = (kLoopJitterMs + kOnsetToleranceMs) * 0.001;
    LoopTiming r;
    for (double o : onsets) {
        double best = 1e9;
        for (const Placed& p : written) best = std::min(best, std::fabs(o - p.time));
        r.worstMs = std::max(r.worstMs, best * 1000);
        if (best > tol) r.stray += fmt(" %.4f s", o);
    }
    std::vector<bool> seen(kLoopSteps, false);
    for (const Placed& p : written) {
        if (p.symbol == 'g' || seen[static_cast<size_t>(p.step)]) continue;
        const bool hit = std::fabs(nearestOnset(onsets, p.time) - p.time) <= tol;
        // Several players on one step count once, found if any of them is.
        bool other = false;
        for (const Placed& q : written)
            if (q.step == p.step && q.symbol != 'g' && &q != &p)
                other = other || std::fabs(nearestOnset(onsets, q.time) - q.time) <= tol;
        seen[static_cast<size_t>(p.step)] = true;
        ++r.wanted;
        if (hit || other) ++r.found;
        else r.missing += " " + std::to_string(p.step);
    }
    return r;
}

struct GhostLevel {
    int ghosts = 0;
    double diffDb = 0;  // median accent level over median ghost level
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Level (RMS over 20 ms from where it is placed) of each accent ('X') and
// ghost ('g') stroke of a single part.
GhostLevel ghostLevel(const Buf& x, double sr, const std::vector<Placed>& written) {
    std::vector<double> accents, ghosts;
    for (const Placed& p : written) {
        if (p.symbol != 'X' && p.symbol != 'g') continue;
        const size_t a = static_cast<size_t>(std::max(0.0, (p.time - 0.001) * sr));
        const size_t b = std::min(x.size(), a + static_cast<size_t>(0.021 * sr));
        double e = 0;
        for (size_t i = a; i < b; ++i) e += x[i] * x[i];
        (p.symbol == 'X' ? accents : ghosts).push_back(10 * std::log10(e / static_cast<double>(b - a) + 1e-24));
    }
    GhostLevel g;
    g.ghosts = static_cast<int>(ghosts.size());
    if (!ghosts.empty() && !accents.empty()) g.diffDb = median(accents) - median(ghosts);
    return g;
}

// The stems must add up to the mix: each file carries its own +-1 LSB
// dither and rounding, so the sum may differ from the mix by a few LSB, but
// a missing part or a different gain shows at once.
int checkStemsSum(const std::map<std::string, std::vector<Buf>>& stems, const std::vector<LoopPartScore>& scores) {
    // A missing or unreadable file has been reported already.
    const auto full = stems.find("muz4full");
    if (full == stems.end()) return 0;
    for (const LoopPartScore& p : scores)
        if (stems.find(p.file) == stems.end()) return 0;
    double worst = 0, sq = 0;
    size_t count = 0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < full->second[static_cast<size_t>(c)].size(); ++i) {
            double sum = 0;
            for (const LoopPartScore& p : scores) sum += stems.at(p.file)[static_cast<size_t>(c)][i];
            const double d = (sum - full->second[static_cast<size_t>(c)][i]) * kFull;
            worst = std::max(worst, std::fabs(d));
            sq += d * d;
            ++count;
        }
    const double rms = std::sqrt(sq / static_cast<double>(std::max<size_t>(count, 1)));
    // Seven files, each off by under 1.5 LSB (rounding and dither).
    const double maxLsb = 1.5 * static_cast<double>(scores.size() + 1);
    std::printf("loop stems sum to muz4full within %.0f LSB (rms %.2f LSB)\n", worst, rms);
    if (worst <= maxLsb && rms <= 2.0) return 0;
    std::printf("muz4full   FAIL: is not the sum of the stems\n");
    return 1;
}

// The onsets of one stem laid out as two bars of sixteenths.
std::string gridText(const std::string& file, const std::vector<LoopPartScore>& scores,
                     const std::vector<double>& onsets) {
    std::string out = "\n" + file + "\n";
    const std::vector<Placed> written = placedStrokes(scores, file);
    const double tol = (kLoopJitterMs + kOnsetToleranceMs) * 0.001;
    for (const LoopPartScore& p : scores) {
        if (p.file != file) continue;
        for (const LoopVoiceScore& v : p.voices)
            out += "  " + v.label + ": pocket " + fmt("%+.1f ms", v.pocketMs) + ", within the beat" +
                   fmt(" %+.1f", v.liltMs[0]) + fmt(" %+.1f", v.liltMs[1]) + fmt(" %+.1f", v.liltMs[2]) +
                   fmt(" %+.1f ms", v.liltMs[3]) + ", score " + v.steps.substr(0, 16) + "|" + v.steps.substr(16) + "\n";
    }
    for (int bar = 0; bar < 2; ++bar) {
        std::string sym = "  bar " + std::to_string(bar + 1) + "  ", off = "         ";
        for (int k = bar * 16; k < bar * 16 + 16; ++k) {
            const double gridT = k * kStepFrames / kLoopRate;
            // The onset nearest this step, if it is within reach of a stroke.
            char c = '.';
            std::string o;
            const double on = nearestOnset(onsets, gridT);
            const bool near = std::fabs(on - gridT) < 0.5 * kStepFrames / kLoopRate;
            char best = 0;
            for (const Placed& p : written)
                if (p.step == k && std::fabs(on - p.time) <= tol && (best == 0 || p.symbol == 'X')) best = p.symbol;
            bool writtenHere = false;
            for (const Placed& p : written) writtenHere = writtenHere || p.step == k;
            if (near && best) c = best;
            else if (near) c = '?';
            else if (writtenHere) c = '-';
            if (near) o = fmt("%+.1f", (on - gridT) * 1000);
            sym += c;
            sym += "    ";
            o.resize(5, ' ');
            off += o;
        }
        out += sym + "\n" + off + "\n";
    }
    return out;
}

// A one-shot's further dynamics and takes, <base>_<d><n> (d = p, m or f;
// n = 1..9), belong to a one-shot of the set; <base>.wav is its hard first
// take, so <base>_f1 never exists. The player's velocity sets their level,
// so each is mastered to its one-shot's loudness (within 1.5 dB).
int checkLayers(const std::vector<std::string>& names, const std::vector<double>& loudness) {
    int failures = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const size_t us = name.rfind('_');
        if (us == std::string::npos || us + 3 != name.size()) continue;
        const char d = name[us + 1], n = name[us + 2];
        if ((d != 'p' && d != 'm' && d != 'f') || n < '1' || n > '9') continue;
        const std::string base = name.substr(0, us);
        const auto at = std::find(names.begin(), names.end(), base);
        if (d == 'f' && n == '1') {
            std::printf("%-10s FAIL: the hard first take is %s.wav itself\n", name.c_str(), base.c_str());
            ++failures;
        } else if (at == names.end()) {
            std::printf("%-10s FAIL: a layer of %s, which is no one-shot of the set\n", name.c_str(), base.c_str());
            ++failures;
        } else if (std::fabs(loudness[i] - loudness[static_cast<size_t>(at - names.begin())]) > 1.5) {
            std::printf("%-10s FAIL: loudness %.1f dB, its one-shot's %.1f dB\n", name.c_str(), loudness[i],
                        loudness[static_cast<size_t>(at - names.begin())]);
            ++failures;
        }
    }
    return failures;
}

}  // namespace

// The strokes of a layered one-shot are mastered alike, so they must differ
// in colour as real soft and hard strokes do: the soft ones darker (lower
// spectral centroid of the attack on average) than the hard ones; and the takes of one
// dynamic must not be the same stroke (the player alternates them so a
// repeated stroke is never the same file).
template <typename Strokes>
int checkDynamics(const std::map<std::string, Strokes>& layered) {
    int failures = 0;
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    for (const auto& [base, st] : layered) {
        const auto soft = st.centroids.find('p'), hard = st.centroids.find('f');
        if (soft != st.centroids.end() && hard != st.centroids.end()) {
            const double p = mean(soft->second), f = mean(hard->second);
            std::printf("%-10s strokes: attack centroid soft %.0f Hz, hard %.0f Hz\n", base.c_str(), p, f);
            if (p >= f) {
                std::printf("%-10s FAIL: the soft strokes are not darker than the hard ones\n", base.c_str());
                ++failures;
            }
        }
        for (const auto& [dyn, takes] : st.takes) {
            for (size_t a = 0; a < takes.size(); ++a) {
                for (size_t b = a + 1; b < takes.size(); ++b) {
                    double diff = 0, energy = 0;
                    const size_t n = std::min(takes[a].size(), takes[b].size());
                    for (size_t i = 0; i < n; ++i) {
                        diff += (takes[a][i] - takes[b][i]) * (takes[a][i] - takes[b][i]);
                        energy += takes[a][i] * takes[a][i];
                    }
                    // Two takes within -30 dB of each other are one stroke.
                    if (diff <= 0.001 * energy) {
                        std::printf("%-10s FAIL: two '%c' takes are the same stroke\n", base.c_str(), dyn);
                        ++failures;
                    }
                }
            }
        }
    }
    return failures;
}

// A one-shot recorded at several dynamics: <base>.wav (hard, take 1) and
// <base>_<p|m|f><n>.wav. Returns the dynamic ('f' for the base itself) and
// fills `base`, or 0 for a file that is no stroke of a layered one-shot.
char strokeDynamic(const std::string& name, const std::set<std::string>& layeredBases, std::string& base) {
    const size_t u = name.rfind('_');
    if (u != std::string::npos && u + 3 == name.size() && std::string("pmf").find(name[u + 1]) != std::string::npos &&
        name[u + 2] >= '1' && name[u + 2] <= '9') {
        base = name.substr(0, u);
        return name[u + 1];
    }
    base = name;
    return layeredBases.count(name) ? 'f' : 0;
}

int runCheck(const std::string& dir) {
    int failures = 0;
    std::vector<double> loudness;
    std::vector<std::string> loudNames;
    // Per layered one-shot, the centroids of its strokes' attacks, and
    // every stroke's mono signal per dynamic (to tell the takes apart).
    std::set<std::string> layeredBases;
    for (const SoundEntry& s : soundTable()) {
        std::string base;
        if (strokeDynamic(s.name, {}, base) != 0) layeredBases.insert(base);
    }
    struct Strokes {
        std::map<char, std::vector<double>> centroids;
        std::map<char, std::vector<Buf>> takes;
    };
    std::map<std::string, Strokes> layered;
    const std::vector<LoopPartScore> scores = loopScores();
    std::map<std::string, std::vector<Buf>> stems;
    std::vector<std::string> grids;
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
        std::string base;
        if (const char dyn = strokeDynamic(s.name, layeredBases, base)) {
            // The stroke's colour is in its first 50 ms; a drum's long ring
            // at its fundamental would hide it in the whole file's centroid.
            const Buf attack(mono.begin(), mono.begin() + static_cast<long>(std::min<size_t>(n, w.rate / 20)));
            layered[base].centroids[dyn].push_back(spectrum(attack, w.rate).centroidHz);
            layered[base].takes[dyn].push_back(mono);
        }

        std::string notes;
        if (s.loop) {
            if (nc == 2 && n == kLoopFrames) stems[s.name] = ch;  // else failed above
            for (const Buf& b : ch)
                if (std::fabs(b[0]) > 0.001) f.add("loop starts with a step");
            // The loop is circular: analyse it with its own last 50 ms in
            // front, so the downbeat is judged against what precedes it
            // when the loop repeats.
            const size_t pre = static_cast<size_t>(0.05 * w.rate);
            Buf wrapped(mono.end() - static_cast<long>(pre), mono.end());
            wrapped.insert(wrapped.end(), mono.begin(), mono.end());
            std::vector<double> on;
            for (double t : detectOnsets(wrapped, w.rate))
                if (t >= 0.05 - 0.0015) on.push_back(t - 0.05);
            const std::vector<Placed> written = placedStrokes(scores, s.name);
            const LoopTiming lt = judgeTiming(on, written);
            notes = std::to_string(on.size()) + " onsets, worst " + fmt("%.2f ms", lt.worstMs) +
                    " from their stroke, " + std::to_string(lt.found) + "/" + std::to_string(lt.wanted) +
                    " strokes found";
            if (!lt.stray.empty()) f.add("onsets where no stroke is written, or off their place, at" + lt.stray);
            if (lt.found < lt.wanted) f.add("strokes missing at steps" + lt.missing);
            if (s.name != "muz4full") {
                const GhostLevel gl = ghostLevel(mono, w.rate, written);
                if (gl.ghosts > 0) {
                    notes += ", accents " + fmt("%.1f dB", gl.diffDb) + " over ghosts";
                    if (gl.diffDb < kGhostMinDb || gl.diffDb > kGhostMaxDb)
                        f.add("accents " + fmt("%.1f dB", gl.diffDb) + " over ghost strokes, outside 6-10 dB");
                }
                grids.push_back(gridText(s.name, scores, on));
            }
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
    failures += checkDynamics(layered);
    failures += checkLayers(loudNames, loudness);
    failures += checkStemsSum(stems, scores);
    std::printf("\nOnset grid of each loop stem (the score's symbol where an onset was found, '-' written\n"
                "but not found, '?' an onset where nothing is written; below it the onset's offset\n"
                "from the sixteenth grid in ms, positive = late):\n");
    for (const std::string& g : grids) std::printf("%s", g.c_str());
    std::printf("%s: %d problem(s)\n", failures ? "FAILED" : "OK", failures);
    return failures;
}

}  // namespace snd
