// Real recordings under the synthesis: drum notes of a General MIDI bank
// (FluidR3, MIT licence, from Debian's fluid-soundfont-gm), played back at
// our sample rate and pitch. Which notes each one-shot takes is listed in
// Images/licenses/.
#pragma once

#include "dsp.h"
#include "sf2.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace snd {

// Where Debian installs the bank; --sf2 FILE overrides it.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
// The second bank, for its marching drumline (snare, tuned basses, tenors,
// crash cymbals; CC0): where Debian's musescore-general-soundfont-lossless
// installs it; --musescore FILE overrides it.
constexpr const char* kDefaultDrumlineBank = "/usr/share/sounds/sf2/MuseScore_General_Full.sf2";

// Drum kits of the bank (bank 128, by program): the standard kit holds most
// of what we take; the brush kit has a drummer's wire brushes on its snare.
constexpr int kStandardKit = 0;
constexpr int kBrushKit = 40;

class Recordings {
public:
    // Loads both banks; throws (with the path and the package that installs
    // it) if a file is missing or unreadable.
    Recordings(const std::string& sf2Path, const std::string& drumlinePath);

    struct Stereo {
        Buf left, right;
    };
    // A drum kit's (bank 128, program `kit`) recording of GM `key`, moved
    // by `semitones` from the pitch the kit plays it at, resampled to `sr`,
    // exactly n frames (silence after its end). Stereo recordings keep their
    // two channels; a mono one gives two equal channels.
    Stereo drum(int key, double sr, size_t n, double semitones = 0, int kit = kStandardKit) const;

    // One recording of the drumline bank by its sample name (they are mono),
    // moved by `semitones` from its own pitch, resampled to `sr`, exactly n
    // frames. Only the sample itself: the bank's zones map one stroke per
    // velocity range, and a drum's other recorded strokes serve as the
    // other takes.
    Buf drumline(const std::string& sample, double sr, size_t n, double semitones = 0) const;

    // The recordings taken since the last call, as "key N (sample names)"
    // ("brush kit key N (...)" for the brush kit's) and, after those,
    // "drumline sample NAME" for the drumline bank's, and forgets them: the
    // generator asks after each file, to say in the file and in the credits
    // what it holds.
    std::vector<std::string> takeUsed() const;

private:
    SoundFont sf_;
    SoundFont drumline_;
    // Bookkeeping only (the generator is single-threaded); never changes
    // what a recording sounds like.
    // Keyed by (kit, key), so the standard kit's keys come first.
    mutable std::map<std::pair<int, int>, std::string> used_;
    mutable std::set<std::string> usedDrumline_;
};

}  // namespace snd
