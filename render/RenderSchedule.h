#pragma once

#include "RenderOptions.h"

#include <array>

/** A note-on at a sample position of the render. */
struct Strike
{
    juce::int64 sample = 0;
    juce::uint8 note = 0;
    juce::uint8 velocity = 0;
};

/** The strikes of a render in playing order, and what was left out. */
struct StrikeSchedule
{
    std::vector<Strike> strikes;
    size_t pastTheEnd = 0;          // hits at or after the end of the render, not played
    double firstPastTheEnd = 0.0;   // the earliest of them, in seconds
    size_t merged = 0;              // strikes of one note at one instant beyond what can sound
};

/** The engine's two voices per track cannot sound more than the last two
    strikes of a note at one instant: every earlier one is stolen before it
    plays a sample. More than this many of them are left out, which keeps a
    block's MIDI small whatever the hits file says. An even number is left
    out, so a LATCH toggle ends where it would have. */
constexpr int maxStrikesOfANoteAtOneInstant = 16;

/** Latched tracks first, at sample 0, then every hit, sorted once by time
    (keeping the given order at one instant). A hit's time is compared in
    floating point before it becomes a sample number, so no time, however
    large, overflows into a wrong position. */
StrikeSchedule scheduleStrikes (const RenderOptions& options, const std::array<int, 8>& noteOfTrack, juce::int64 totalSamples);

/** The number of samples the options ask for. */
juce::int64 totalSamplesOf (const RenderOptions& options);
