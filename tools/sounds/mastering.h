// Final stages shared by one-shots and loops (DC removal, fades, loudness,
// 16-bit conversion) and the measurements the self-check repeats on the
// written files.
#pragma once

#include "dsp.h"

#include <vector>

namespace snd {

// Peak ceiling for every file: -1 dBFS is the limit, we leave a little room
// for dither and rounding.
constexpr double kCeilingDb = -1.3;
constexpr double kLimitDb = -1.0;

// Loudness all one-shots aim for: the loudest 100 ms of the sound, weighted
// like the ear (K-weighting), averaged over channels so that a mono file
// played to both speakers compares with a stereo one.
constexpr double kTargetLoudnessDb = -15.0;

double loudnessDb(const std::vector<Buf>& channels, double sr);

// Two-pole high-pass well below any instrument's fundamental: removes DC
// and subsonic drift without touching the surdo's 50 Hz.
void removeDc(Buf& b, double sr);

// Fade of the last n frames to exactly zero at the end: a raised cosine
// times an exponential that falls 26 dB over the fade, so that a file cut
// short while its instrument still rings ends as if the ring died away.
void fadeOut(Buf& b, size_t n);
void fadeIn(Buf& b, size_t n);

// Peak limiter for the first milliseconds of sharp strokes: 1.5 ms look-ahead, 30 ms release, gain smoothed so that no
// sample exceeds `ceiling`. Stick cracks carry little energy but tall peaks;
// without this they would make a tamborim or a slap far quieter than the
// drums beside it.
void limitPeaks(std::vector<Buf>& channels, double sr, double ceiling);

// Converts to interleaved 16-bit with triangular (TPDF) dither of +-1 LSB.
// The dither is shaped by `ditherGain(frame)` = the product of the file's fades,
// so faded ends land on exact zeros.
std::vector<int16_t> toPcm16(const std::vector<Buf>& channels, const Buf& ditherGain, Rng& rng);

}  // namespace snd
