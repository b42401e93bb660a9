// The 142 sample files: name, exact format and size, what each one is, and
// how to render it.
#pragma once

#include "wav.h"

#include <string>
#include <vector>

namespace snd {

struct SoundEntry {
    std::string name;  // file stem: "surdo" -> surdo.wav
    uint32_t bytes;    // exact file size the program embeds
    WavFormat fmt;
    bool loop;         // part of the 103 BPM loop set
    std::string what;  // what the sound is (iXML note, report)
    bool wide = false; // hats, cymbals, shakers: a wide, decorrelated image
};

const std::vector<SoundEntry>& soundTable();

// Renders a one-shot to interleaved 16-bit (loops come from renderLoops()).
class Recordings;
std::vector<int16_t> renderOneShot(const SoundEntry& s, const Recordings& rec);

// The iXML payload for a file with that layout, exactly fmt.extraBytes long.
// `sources`: the recordings the sound layers (Recordings::takeUsed()), which
// name the bank they come from.
std::string ixmlFor(const SoundEntry& s, const std::vector<std::string>& sources);

}  // namespace snd
