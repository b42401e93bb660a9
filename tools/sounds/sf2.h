// A reader for SoundFont 2 banks, enough to take single drum notes out of
// one: the RIFF "sfbk" structure, the 16-bit sample pool and the preset /
// instrument / sample hierarchy with its generators. Some one-shots layer a
// real recording under (or in place of) their synthesis; the recordings come
// from a General MIDI bank installed as a system package, so the generator
// reproduces the committed files from that package without shipping it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snd {

// One sample header ("shdr"): where the sample lies in the pool.
struct Sf2Sample {
    std::string name;
    uint32_t start = 0, end = 0;          // frames in the pool, end exclusive
    uint32_t loopStart = 0, loopEnd = 0;  // absolute, like start/end
    uint32_t rate = 44100;
    int originalKey = 60;
    int correction = 0;  // cents
    uint16_t type = 1;   // 1 mono, 2 right, 4 left, 8 linked
};

// What sounds when one key is pressed in one preset: one zone of the
// preset's instrument, with the preset's and the instrument's generators
// combined as the format prescribes (instrument global zone as default,
// preset generators added on top).
struct Sf2Note {
    std::string instrument;
    Sf2Sample sample;        // with the zone's address offsets applied
    std::vector<int16_t> frames;  // sample.start .. sample.end
    int rootKey = 60;        // overriding root key, else the sample's
    double tuneCents = 0;    // coarse * 100 + fine + the sample's correction
    int scaleTuning = 100;   // cents per key
    double attenuationDb = 0;
    double pan = 0;          // -1 left .. +1 right
    int sampleModes = 0;     // 1 or 3: looped
    int exclusiveClass = 0;
    // The player's low-pass filter and volume envelope, which the bank uses
    // to shape its velocity layers (a softer layer is darker).
    double filterHz = 19914;  // 13500 cents above 8.176 Hz: open
    double filterQDb = 0;
    double attackSec = 0, holdSec = 0, decaySec = 0;  // decay: time to fall 100 dB
    double sustainDb = 0;     // level the decay stops at, dB below full

    // Playback rate relative to the sample's own rate for `key`.
    double pitchRatio(int key) const;
};

class SoundFont {
public:
    // Reads a bank from a file. Throws std::runtime_error naming the file
    // when it is missing or is not a valid SoundFont 2 bank; for a missing
    // file the message also says how to get it (`howToGet`: e.g. the Debian
    // package that installs it).
    static SoundFont load(const std::string& path,
                          const std::string& howToGet = "on Debian: apt-get install fluid-soundfont-gm, or pass --sf2 FILE");
    // Parses a bank held in memory (`what` names it in error messages).
    static SoundFont parse(const std::vector<uint8_t>& bytes, const std::string& what);

    // Every zone of preset (bank, program) that plays `key` at `velocity`,
    // in the order they appear. Throws when the preset does not exist.
    std::vector<Sf2Note> notes(int bank, int program, int key, int velocity = 100) const;

    // One sample of the pool by its name, as a note played at its own root
    // key: no zone's generators (no offsets, attenuation, filter or
    // envelope), only the sample's own pitch correction. A bank that maps
    // only one of several recorded strokes to a key still holds the others;
    // this reaches them. Throws when no sample has that name.
    Sf2Note sample(const std::string& name) const;

    const std::string& name() const { return name_; }

private:
    struct Gen {
        uint16_t op;
        uint16_t amount;
    };
    struct Zone {
        std::vector<Gen> gens;
    };
    struct Preset {
        std::string name;
        int program = 0, bank = 0;
        std::vector<Zone> zones;  // the global zone, if any, first
        bool hasGlobal = false;
    };
    struct Instrument {
        std::string name;
        std::vector<Zone> zones;
        bool hasGlobal = false;
    };

    std::string name_;
    std::string what_;
    std::vector<int16_t> pool_;
    std::vector<Preset> presets_;
    std::vector<Instrument> instruments_;
    std::vector<Sf2Sample> samples_;
};

// Band-limited resampling by a windowed-sinc kernel (Blackman-Harris
// window, 32 zero crossings each side at full band) read from a fixed table
// with linear interpolation between phases. `step` is how many input frames
// one output frame advances (> 1: the pitch goes up and the kernel narrows
// its band so nothing folds back). Deterministic: only + - * / and the
// generator's own sine.
std::vector<double> resample(const std::vector<double>& in, double step, size_t outFrames);

// A windowed-sinc kernel tabulated at `phases` entries per zero crossing
// over `zeroCrossings` crossings (the table holds one entry more, for the
// interpolation of the last).
struct SincKernel {
    const std::vector<double>& table;
    int zeroCrossings;
    int phases;
};

// `in` read at a fractional frame position through the kernel, its band
// narrowed to `band` (1: full band; less where the reading runs faster than
// the recording, so nothing folds back). Frames outside `in` count as
// silence. What resample() does for each output frame, for readers whose
// step changes from frame to frame.
double sincRead(const std::vector<double>& in, double pos, double band, const SincKernel& kernel);

}  // namespace snd
