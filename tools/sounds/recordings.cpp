#include "recordings.h"

#include <algorithm>
#include <stdexcept>

namespace snd {

namespace {
// What the bank's player does to a note after reading it: its low-pass
// filter, and the volume envelope's attack, hold and decay (the key is
// never released: a one-shot is the whole stroke).
void shape(Buf& b, double sr, const Sf2Note& note) {
    if (note.filterHz < 0.45 * sr) filter(b, sr, {FType::LowPass, note.filterHz, 0.7071 * dbToGain(note.filterQDb), 0});
    const double attack = note.attackSec * sr, hold = note.holdSec * sr;
    const double perFrameDb = note.decaySec > 0 ? 100.0 / (note.decaySec * sr) : 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i);
        double g = 1.0;
        if (t < attack) {
            g = t / attack;
        } else if (t >= attack + hold && perFrameDb > 0) {
            const double db = std::min(note.sustainDb, (t - attack - hold) * perFrameDb);
            g = dbToGain(-db);
        }
        b[i] *= g;
    }
}
}  // namespace

Recordings::Recordings(const std::string& sf2Path, const std::string& drumlinePath)
    : sf_(SoundFont::load(sf2Path)),
      drumline_(SoundFont::load(drumlinePath,
                                "on Debian: apt-get install musescore-general-soundfont-lossless, or pass --musescore FILE")) {}

Recordings::Stereo Recordings::drum(int key, double sr, size_t n, double semitones, int kit) const {
    const std::vector<Sf2Note> notes = sf_.notes(128, kit, key, 100);
    if (notes.empty())
        throw std::runtime_error("drum kit " + std::to_string(kit) + " has no note " + std::to_string(key));
    Stereo out{Buf(n, 0.0), Buf(n, 0.0)};
    std::string names;
    for (const Sf2Note& note : notes) {
        if (names.find(note.sample.name) == std::string::npos) names += (names.empty() ? "" : ", ") + note.sample.name;
        Buf in(note.frames.size());
        const double g = dbToGain(-note.attenuationDb) / 32768.0;
        for (size_t i = 0; i < in.size(); ++i) in[i] = note.frames[i] * g;
        const double step = note.pitchRatio(key) * dpow(2.0, semitones / 12.0) * note.sample.rate / sr;
        Buf played = resample(in, step, n);
        shape(played, sr, note);
        // The kit pans its stereo pairs hard left and right; a centred
        // (mono) zone goes to both.
        const double toLeft = note.pan > 0.5 ? 0.0 : 1.0, toRight = note.pan < -0.5 ? 0.0 : 1.0;
        addInto(out.left, played, toLeft);
        addInto(out.right, played, toRight);
    }
    used_[{kit, key}] = names;
    return out;
}

Buf Recordings::drumline(const std::string& sample, double sr, size_t n, double semitones) const {
    const Sf2Note note = drumline_.sample(sample);
    Buf in(note.frames.size());
    for (size_t i = 0; i < in.size(); ++i) in[i] = note.frames[i] / 32768.0;
    const double step = note.pitchRatio(note.rootKey) * dpow(2.0, semitones / 12.0) * note.sample.rate / sr;
    usedDrumline_.insert(sample);
    return resample(in, step, n);
}

std::vector<std::string> Recordings::takeUsed() const {
    std::vector<std::string> out;
    for (const auto& [kitKey, names] : used_) {
        const std::string kitName = kitKey.first == kStandardKit ? "" : kitKey.first == kBrushKit ? "brush kit " : "kit " + std::to_string(kitKey.first) + " ";
        out.push_back(kitName + "key " + std::to_string(kitKey.second) + " (" + names + ")");
    }
    used_.clear();
    for (const std::string& name : usedDrumline_) out.push_back("drumline sample " + name);
    usedDrumline_.clear();
    return out;
}

}  // namespace snd
