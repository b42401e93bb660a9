// Synthesis building blocks shared by the instruments: modal voices (drum
// heads, bells, bars), shaped noise bursts, resonator banks driven by
// clicks or recorded scrapes, and the small room that gives stereo files
// their image.
#pragma once

#include "dsp.h"

#include <vector>

namespace snd {

// One vibration mode: frequency as a ratio of the voice's fundamental, its
// initial amplitude and its 60 dB decay time in seconds.
struct Mode {
    double ratio;
    double amp;
    double t60;
};

// A set of decaying sinusoids sharing one pitch trajectory. Used for drum
// heads (with the struck-head pitch glide) as well as bells, bars and shells
// (glide 0).
struct Modal {
    double f0 = 100;
    std::vector<Mode> modes;
    // A hard hit stretches the head and raises its pitch; the pitch falls
    // back as the motion decays: f(t) = f * (1 + glide * e^(-t / glideTau)).
    double glide = 0;
    double glideTau = 0.04;
    double attack = 0.0005;  // s: contact time of stick, hand or mallet
    // No real head or bell is perfectly symmetric: each mode is a pair of
    // close frequencies that beat slowly. 0 disables the pair.
    double split = 0.0;
    double splitAmp = 0.35;
    double jitter = 0.0;     // random relative detune per mode (round robin)
    // Slow pitch bend (pressing the head with a finger, cuica-like): reaches
    // f * (1 + bend) with time constant bendTau after bendDelay seconds.
    double bend = 0;
    double bendTau = 0.05;
    double bendDelay = 0;
};
void addModal(Buf& out, double sr, double startSec, const Modal& m, double gain, Rng& rng);

// A noise burst: raised-cosine attack, exponential decay to -60 dB at t60,
// peak level `gain` after filtering,
// shaped by a filter chain that is applied after the envelope so resonant
// filters ring like the body they stand for.
struct Burst {
    double gain = 1;
    double attack = 0.0003;
    double t60 = 0.02;
    std::vector<Filt> filters;
    double start = 0;  // s
};
void addBurst(Buf& out, double sr, const Burst& b, Rng& rng);

// Parallel bank of two-pole resonators. An impulse of height 1 gives each
// resonator a decaying sinusoid of amplitude `gain`.
struct Res {
    double f;
    double t60;
    double gain;
};
Buf resonate(const Buf& excitation, double sr, const std::vector<Res>& bank);

// Adds a short click (impulse plus a little contact noise) to an excitation
// signal at time t seconds. Used to build scraper and jingle excitations.
void addClick(Buf& exc, double sr, double t, double amp, double noiseMs, Rng& rng);

// ---- room and stereo image --------------------------------------------------
struct Room {
    double pan = 0;        // -1 left .. +1 right (constant power, small ITD)
    double erDb = -17;     // early reflections, energy relative to direct
    double lateDb = -22;   // diffuse tail, energy relative to direct
    double rt60 = 0.35;
    double size = 1.0;     // scales reflection delays
    double damping = 6500; // Hz, absorption of the walls
    uint64_t seed = 1;
};
// Renders mono into L/R of the same length (callers pad the input when they
// want the tail).
void renderRoom(const Buf& mono, double sr, const Room& room, Buf& left, Buf& right);

// A close stereo pair hears different mixes of an instrument's high modes
// and noise: one microphone is nearer one edge of a cymbal or one side of a
// shaker. Adds, above `fromHz`, a decorrelated copy of the pair's mid signal
// (through a chain of short random all-passes, which keeps its spectrum and
// envelope but scrambles its phases) to the left and subtracts it from the
// right. `width` is its level relative to the mid: ~0.2 leaves a drum nearly
// centred; 0.6-0.8 gives the wide, shimmering image of hats and shakers.
void widen(Buf& left, Buf& right, double sr, double width, double fromHz, uint64_t seed);

}  // namespace snd
