// MIDI control: program changes and assigned controllers, taken on the audio
// thread and acted on by the message thread.

#include "engine/MidiControl.h"
#include "state/SavedStateChecks.h"

#include <algorithm>

namespace
{
    constexpr juce::uint8 controllerStatus = 0xb0;
    constexpr juce::uint8 programStatus = 0xc0;

    // The tempo controller's value that changes nothing; each step above or
    // below it is one BPM up or down.
    constexpr int tempoCentre = 64;

    using Kind = MidiControl::Kind;
    constexpr auto none = MidiControl::none;
}

const std::array<MidiControl::Target, MidiControl::numTargets> MidiControl::targets { {
    { "vol1",  Kind::volume, 0, 20 },  { "vol2",  Kind::volume, 1, 21 },
    { "vol3",  Kind::volume, 2, 22 },  { "vol4",  Kind::volume, 3, 23 },
    { "vol5",  Kind::volume, 4, 24 },  { "vol6",  Kind::volume, 5, 25 },
    { "vol7",  Kind::volume, 6, 26 },  { "vol8",  Kind::volume, 7, 27 },
    { "level", Kind::level,  0, 28 },
    { "tempo", Kind::tempo,  0, 29 },
    { "mute1", Kind::mute,   0, 102 }, { "mute2", Kind::mute,   1, 103 },
    { "mute3", Kind::mute,   2, 104 }, { "mute4", Kind::mute,   3, 105 },
    { "mute5", Kind::mute,   4, 106 }, { "mute6", Kind::mute,   5, 107 },
    { "mute7", Kind::mute,   6, 108 }, { "mute8", Kind::mute,   7, 109 },
    { "solo1", Kind::solo,   0, 110 }, { "solo2", Kind::solo,   1, 111 },
    { "solo3", Kind::solo,   2, 112 }, { "solo4", Kind::solo,   3, 113 },
    { "solo5", Kind::solo,   4, 114 }, { "solo6", Kind::solo,   5, 115 },
    { "solo7", Kind::solo,   6, 116 }, { "solo8", Kind::solo,   7, 117 },
    { "feel",  Kind::feel,   0, MidiControl::none },
} };

static_assert (std::atomic<int>::is_always_lock_free, "the audio thread must write the controllers' values without a lock");

int MidiControl::findTarget (const juce::String& id) noexcept
{
    for (size_t i = 0; i < targets.size(); ++i)
        if (id == targets[i].id)
            return (int) i;

    return none;
}

MidiControl::Assignments MidiControl::defaultAssignments() noexcept
{
    Assignments defaults {};

    for (size_t i = 0; i < targets.size(); ++i)
        defaults[i] = targets[i].defaultController;

    return defaults;
}

juce::String MidiControl::toText (const Assignments& assigned)
{
    juce::StringArray pairs;

    for (size_t i = 0; i < targets.size(); ++i)
        if (assigned[i] != none)
            pairs.add (juce::String (targets[i].id) + ":" + juce::String (assigned[i]));

    return pairs.joinIntoString (" ");
}

MidiControl::Assignments MidiControl::fromText (const juce::String& text)
{
    Assignments assigned;
    assigned.fill (none);

    for (const auto& pair : juce::StringArray::fromTokens (text, " \t\r\n", ""))
    {
        const auto target = findTarget (pair.upToFirstOccurrenceOf (":", false, false));
        const auto controller = SavedStateChecks::parseInteger (pair.fromFirstOccurrenceOf (":", false, false));

        if (target == none || ! pair.containsChar (':') || ! controller.has_value()
            || ! juce::isPositiveAndBelow (*controller, (juce::int64) numControllers))
            continue;

        // One controller moves one thing: a later name takes it over.
        for (auto& other : assigned)
            if (other == (int) *controller)
                other = none;

        assigned[(size_t) target] = (int) *controller;
    }

    return assigned;
}

//==============================================================================
MidiControl::MidiControl() noexcept
{
    for (auto& value : values)
        value.store (none);

    setAssignments (defaultAssignments());
}

int MidiControl::controllerOf (int target) const noexcept
{
    return juce::isPositiveAndBelow (target, numTargets) ? assignments[(size_t) target] : none;
}

void MidiControl::assign (int target, int controller) noexcept
{
    if (! juce::isPositiveAndBelow (target, numTargets))
        return;

    if (! juce::isPositiveAndBelow (controller, numControllers))
        controller = none;

    for (auto& other : assignments)
        if (other == controller)
            other = none;

    assignments[(size_t) target] = controller;
    publish();
}

void MidiControl::setAssignments (const Assignments& newAssignments) noexcept
{
    assignments.fill (none);

    // Through assign(), so that no controller ends up with two targets.
    for (size_t i = 0; i < newAssignments.size(); ++i)
        if (newAssignments[i] != none)
            assign ((int) i, newAssignments[i]);

    publish();
}

void MidiControl::publish() noexcept
{
    // Entry by entry: a block that reads the table meanwhile sees each
    // controller's old target or its new one, and either is harmless.
    for (int controller = 0; controller < numControllers; ++controller)
    {
        int target = none;

        for (size_t i = 0; i < assignments.size(); ++i)
            if (assignments[i] == controller)
                target = (int) i;

        targetOf[(size_t) controller].store (target);
    }
}

void MidiControl::learn (int target) noexcept
{
    learnt.store (none);
    learning.store (juce::isPositiveAndBelow (target, numTargets) ? target : none);
}

void MidiControl::stopLearning() noexcept
{
    learning.store (none);
    learnt.store (none);
}

//==============================================================================
bool MidiControl::take (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 2)
        return false;

    const auto status = (juce::uint8) (data[0] & 0xf0);

    // Any channel: a performer's pedalboard and a DAW's track rarely agree
    // on one.
    if (status == programStatus)
    {
        if (data[1] < numPrograms)
            program.store (data[1] + 1);

        // Nothing the tracks play answers to a program change either way.
        return true;
    }

    if (status != controllerStatus || numBytes < 3 || data[1] >= numControllers)
        return false;

    const auto controller = (int) data[1];
    const auto value = (int) (data[2] & 0x7f);

    if (learning.load() != none)
    {
        learnt.store (controller);
        return true;
    }

    const auto target = targetOf[(size_t) controller].load();

    if (target == none)
        return false;

    if (targets[(size_t) target].kind == Kind::tempo)
        tempoSteps.fetch_add (value - tempoCentre);
    else
        values[(size_t) target].store (value);

    return true;
}

//==============================================================================
int MidiControl::takeProgram() noexcept
{
    return program.exchange (0);
}

int MidiControl::takeValue (int target) noexcept
{
    return juce::isPositiveAndBelow (target, numTargets) ? values[(size_t) target].exchange (none) : none;
}

int MidiControl::takeTempoSteps() noexcept
{
    return tempoSteps.exchange (0);
}

bool MidiControl::hasPending() const noexcept
{
    if (program.load() != 0 || tempoSteps.load() != 0 || learnt.load() != none)
        return true;

    return std::any_of (values.begin(), values.end(), [] (const auto& value) { return value.load() != none; });
}

bool MidiControl::completeLearning() noexcept
{
    const auto target = learning.load();

    if (target == none)
        return false;

    const auto controller = learnt.exchange (none);

    if (controller == none)
        return false;

    learning.store (none);
    const auto changed = controllerOf (target) != controller;
    assign (target, controller);
    return changed;
}
