#include "RenderSchedule.h"

#include <algorithm>
#include <cmath>

juce::int64 totalSamplesOf (const RenderOptions& options)
{
    // At most an hour at 384 kHz: far inside an int64.
    return (juce::int64) std::llround (options.seconds * options.sampleRate);
}

namespace
{
    /** Leaves out, within each run of strikes on one sample, all but the
        last maxStrikesOfANoteAtOneInstant (or one more, to leave out an even
        number) of each note. Returns how many were left out. */
    size_t mergeStrikesAtOneInstant (std::vector<Strike>& strikes)
    {
        size_t kept = 0, merged = 0;

        for (size_t runStart = 0; runStart < strikes.size();)
        {
            auto runEnd = runStart;
            std::array<size_t, 128> count {};

            while (runEnd < strikes.size() && strikes[runEnd].sample == strikes[runStart].sample)
                ++count[strikes[runEnd++].note];

            std::array<size_t, 128> toLeaveOut {};

            for (size_t note = 0; note < count.size(); ++note)
            {
                if (count[note] > (size_t) maxStrikesOfANoteAtOneInstant)
                {
                    toLeaveOut[note] = count[note] - (size_t) maxStrikesOfANoteAtOneInstant;
                    toLeaveOut[note] -= toLeaveOut[note] % 2;
                }
            }

            for (auto i = runStart; i < runEnd; ++i)
            {
                auto& leaveOut = toLeaveOut[strikes[i].note];

                if (leaveOut > 0)
                {
                    --leaveOut;
                    ++merged;
                }
                else
                {
                    strikes[kept++] = strikes[i];
                }
            }

            runStart = runEnd;
        }

        strikes.resize (kept);
        return merged;
    }
}

StrikeSchedule scheduleStrikes (const RenderOptions& options, const std::array<int, 8>& noteOfTrack, juce::int64 totalSamples)
{
    StrikeSchedule schedule;
    schedule.strikes.reserve (options.latched.size() + options.hits.size());

    for (auto track : options.latched)
        schedule.strikes.push_back ({ 0, (juce::uint8) noteOfTrack[(size_t) track - 1], 100 });

    for (auto& hit : options.hits)
    {
        const auto position = hit.seconds * options.sampleRate;

        // Anything that would round to the end or past it does not sound.
        if (! (position < (double) totalSamples - 0.5))
        {
            if (schedule.pastTheEnd++ == 0 || hit.seconds < schedule.firstPastTheEnd)
                schedule.firstPastTheEnd = hit.seconds;

            continue;
        }

        schedule.strikes.push_back ({ (juce::int64) std::llround (position),
                                      (juce::uint8) noteOfTrack[(size_t) hit.track - 1],
                                      (juce::uint8) hit.velocity });
    }

    // Hits files are usually in time order already; sorting is then one pass.
    if (! std::is_sorted (schedule.strikes.begin(), schedule.strikes.end(),
                          [] (const Strike& a, const Strike& b) { return a.sample < b.sample; }))
        std::stable_sort (schedule.strikes.begin(), schedule.strikes.end(),
                          [] (const Strike& a, const Strike& b) { return a.sample < b.sample; });

    schedule.merged = mergeStrikesAtOneInstant (schedule.strikes);
    return schedule;
}
