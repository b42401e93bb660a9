// The "Muzenza 103" samba-reggae loop set: one two-bar groove at 103 BPM,
// rendered as six separate parts plus their mix.
#pragma once

#include "dsp.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace snd {

constexpr double kLoopRate = 44100.0;
constexpr double kLoopBpm = 103.0;
constexpr size_t kLoopFrames = 205515;  // 8 beats at 103 BPM, rounded up
constexpr int kLoopSteps = 32;          // sixteenths in two bars of 4/4
constexpr double kStepFrames = kLoopRate * 60.0 / kLoopBpm / 4.0;  // 6422.33...

// Ghost strokes sound this far below the part's accents.
constexpr double kGhostBelowAccentDb = 8.0;

// Every stroke also moves by up to this much at random (a player's spread).
constexpr double kLoopJitterMs = 0.4;

// The score of one player: 32 symbols, one per sixteenth, and where the
// player sits against the grid. Offsets are in ms, positive = late.
struct LoopVoiceScore {
    std::string label;
    std::string steps;
    double pocketMs = 0;                // the same for every stroke: the part's pocket
    std::array<double, 4> liltMs{};     // added by the stroke's place in its beat
    // Where step k is played, before the random spread.
    double offsetMs(int k) const { return pocketMs + liltMs[static_cast<size_t>(k % 4)]; }
};
struct LoopPartScore {
    std::string file;  // file stem, e.g. "muz4surdo"
    std::vector<LoopVoiceScore> voices;
};

// The parts in mixing order; the mix file "muz4full" holds them all.
std::vector<LoopPartScore> loopScores();

// Renders all seven loop files (interleaved stereo 16-bit), keyed by stem.
class Recordings;
std::map<std::string, std::vector<int16_t>> renderLoops(const Recordings& rec);

}  // namespace snd
