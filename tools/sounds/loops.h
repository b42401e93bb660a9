// The "Muzenza 103" samba-reggae loop set: one two-bar groove at 103 BPM,
// rendered as six separate parts plus their mix.
#pragma once

#include "dsp.h"

#include <map>
#include <string>
#include <vector>

namespace snd {

constexpr double kLoopRate = 44100.0;
constexpr double kLoopBpm = 103.0;
constexpr size_t kLoopFrames = 205515;  // 8 beats at 103 BPM, rounded up
constexpr int kLoopSteps = 32;          // sixteenths in two bars of 4/4
constexpr double kStepFrames = kLoopRate * 60.0 / kLoopBpm / 4.0;  // 6422.33...

// The score of one player: 32 symbols, one per sixteenth.
struct LoopVoiceScore {
    std::string label;
    std::string steps;
};
struct LoopPartScore {
    std::string file;  // file stem, e.g. "muz4surdo"
    std::vector<LoopVoiceScore> voices;
};

// The parts in mixing order; the mix file "muz4full" holds them all.
std::vector<LoopPartScore> loopScores();

// Renders all seven loop files (interleaved stereo 16-bit), keyed by stem.
std::map<std::string, std::vector<int16_t>> renderLoops();

}  // namespace snd
