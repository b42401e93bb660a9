/*
 * Holds the plugin's parameters twice: as atomic copies the audio thread reads, and as parameters
 * in a juce::AudioProcessorValueTreeState. The constructor sets each atomic to its starting value.
 * createAllParameters then adds one tree parameter per atomic, uses that value as its default and
 * registers a listener tied to it, so it must run after construction and before any control is
 * attached. attachControls binds editor sliders and buttons to the parameters by id,
 * detachControls drops those bindings, and getNumAttachments reports how many are live.
 */
#include "PluginParameters.h"

// The macro defines three static strings per parameter: the id the tree looks the parameter up by,
// a translated display name, and an empty label.
#define RITMOLUX_PARAMETER_TEXTS(key, id, name) \
    const juce::String PluginParameters::key##_Id (id); \
    const juce::String PluginParameters::key##_Name (TRANS (name)); \
    const juce::String PluginParameters::key##_Label;

// Keys and ids do not always match (rev uses "reverb" while isRev uses "rev"), so lookups must go
// through these constants, never the key names.
RITMOLUX_PARAMETER_TEXTS (level, "level",  "Master Vol")
RITMOLUX_PARAMETER_TEXTS (high,  "high",   "HP Filter Amt")
RITMOLUX_PARAMETER_TEXTS (notch, "notch",  "LP Filter Amt")
RITMOLUX_PARAMETER_TEXTS (rev,   "reverb", "Reverb Amt")
RITMOLUX_PARAMETER_TEXTS (eff3,  "ef3",    "T3Fx On")
RITMOLUX_PARAMETER_TEXTS (eff4,  "ef4",    "T4Fx On")
RITMOLUX_PARAMETER_TEXTS (eff5,  "ef5",    "T5Fx On")
RITMOLUX_PARAMETER_TEXTS (eff6,  "ef6",    "T6Fx On")
RITMOLUX_PARAMETER_TEXTS (isHi,  "hpf",    "HPF On")
RITMOLUX_PARAMETER_TEXTS (isNo,  "lpf",    "LPF On")
RITMOLUX_PARAMETER_TEXTS (isRev, "rev",    "Rev On")
RITMOLUX_PARAMETER_TEXTS (vol1,  "vol1",   "vol 1")
RITMOLUX_PARAMETER_TEXTS (vol2,  "vol2",   "vol 2")
RITMOLUX_PARAMETER_TEXTS (vol3,  "vol3",   "vol 3")
RITMOLUX_PARAMETER_TEXTS (vol4,  "vol4",   "vol 4")
RITMOLUX_PARAMETER_TEXTS (vol5,  "vol5",   "vol 5")
RITMOLUX_PARAMETER_TEXTS (vol6,  "vol6",   "vol 6")
RITMOLUX_PARAMETER_TEXTS (vol7,  "vol7",   "vol 7")
RITMOLUX_PARAMETER_TEXTS (vol8,  "vol8",   "vol 8")

#undef RITMOLUX_PARAMETER_TEXTS

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the audio thread must read the parameter copies without a lock");

namespace
{
    // Starting value for every per-track volume, and so each vol parameter's default.
    constexpr float initialVolume = 0.8f;
}

//==============================================================================
PluginParameters::PluginParameters (juce::AudioProcessorValueTreeState& state)
    : treeState (state),
      levelListener (level, 1.0f), highListener (high, 1.0f), notchListener (notch, 1.0f), revListener (rev, 1.0f),
      eff3Listener (eff3), eff4Listener (eff4), eff5Listener (eff5), eff6Listener (eff6),
      isHiListener (isHi), isNoListener (isNo), isRevListener (isRev),
      volListeners { { FloatListener (vol[0], 1.0f), FloatListener (vol[1], 1.0f),
                       FloatListener (vol[2], 1.0f), FloatListener (vol[3], 1.0f),
                       FloatListener (vol[4], 1.0f), FloatListener (vol[5], 1.0f),
                       FloatListener (vol[6], 1.0f), FloatListener (vol[7], 1.0f) } }
{
    // The atomics are set here rather than in createAllParameters because that method reads them
    // back as the parameter defaults.
    for (auto& v : vol)
        v.store (initialVolume);

    // Switches start off and level at 0.75. High at 50 sits on the bottom of its 50 to 22000
    // range, and rev at 0.15 is the middle of 0 to 0.3.
    isHi = false;
    isNo = false;
    isRev = false;
    level = 0.75f;
    high = 50.0f;
    notch = 2000.0f;
    rev = 0.15f;
    eff3 = false;
    eff4 = false;
    eff5 = false;
    eff6 = false;
}

// The editor detaches before it goes, and the tree is destroyed right after
// us, so there is nothing to unregister here.
PluginParameters::~PluginParameters() = default;

//==============================================================================
juce::String PluginParameters::numberToText (float value)
{
    // Formats with juce::String's float conversion; the length argument the tree passes is dropped
    // by the calling lambda.
    return juce::String (value);
}

float PluginParameters::textToNumber (const juce::String& text)
{
    // Only a leading number is read, so "12 Hz" gives 12 and "abc" gives 0.
    return text.getFloatValue();
}

juce::String PluginParameters::switchToText (float value)
{
    // Any value below 0.5 reads as off, so 0.49 is off and 0.5 is on.
    return value < 0.5f ? "off" : "on";
}

float PluginParameters::textToSwitch (const juce::String& text)
{
    // Only the exact, case-sensitive text "on" turns a switch on; "On", "1" or "yes" all give 0.
    return text == "on" ? 1.0f : 0.0f;
}

//==============================================================================
void PluginParameters::createAllParameters()
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Listener = juce::AudioProcessorValueTreeState::Listener;

    // Adds a number parameter with the given range and default, then registers the listener so the
    // tree reports each change of this id to it.
    auto addNumber = [this] (const juce::String& id, const juce::String& name, const juce::String& label,
                             juce::NormalisableRange<float> range, float defaultValue, Listener& listener)
    {
        // The static text functions are wrapped in lambdas to fit the signatures the attributes
        // expect.
        auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                              .withLabel (label)
                              .withStringFromValueFunction ([] (float v, int) { return numberToText (v); })
                              .withValueFromStringFunction ([] (const juce::String& t) { return textToNumber (t); });

        // The ParameterID carries version hint 1, and the tree takes ownership of the new
        // parameter.
        treeState.createAndAddParameter (std::make_unique<Parameter> (juce::ParameterID (id, 1), name, range,
                                                                      defaultValue, attributes));
        // The listener is passed by address and is a member of this object, so it lives as long as
        // the registration does.
        treeState.addParameterListener (id, &listener);
    };

    // Switches are discrete, automatable, non-meta parameters on the range 0 to 1.
    auto addSwitch = [this] (const juce::String& id, const juce::String& name, const juce::String& label,
                             bool defaultValue, Listener& listener)
    {
        auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                              .withLabel (label)
                              .withStringFromValueFunction ([] (float v, int) { return switchToText (v); })
                              .withValueFromStringFunction ([] (const juce::String& t) { return textToSwitch (t); })
                              .withMeta (false)
                              .withAutomatable (true)
                              .withDiscrete (true);

        // An interval of 1 snaps every value to 0 or 1, and the bool default becomes 1.0 or 0.0.
        treeState.createAndAddParameter (std::make_unique<Parameter> (juce::ParameterID (id, 1), name,
                                                                      juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f),
                                                                      defaultValue ? 1.0f : 0.0f, attributes));
        treeState.addParameterListener (id, &listener);
    };

    // Each default comes from the atomic set in the constructor, so level starts at 0.75 within 0
    // to 1.5.
    addNumber (level_Id, level_Name, level_Label, { 0.0f, 1.5f }, level.load(), levelListener);
    addNumber (high_Id, high_Name, high_Label, { 50.0f, 22000.0f }, high.load(), highListener);
    addNumber (notch_Id, notch_Name, notch_Label, { 10.0f, 10000.0f }, notch.load(), notchListener);
    addNumber (rev_Id, rev_Name, rev_Label, { 0.0f, 0.3f }, rev.load(), revListener);
    addSwitch (eff3_Id, eff3_Name, eff3_Label, eff3.load(), eff3Listener);
    addSwitch (eff4_Id, eff4_Name, eff4_Label, eff4.load(), eff4Listener);
    addSwitch (eff5_Id, eff5_Name, eff5_Label, eff5.load(), eff5Listener);
    addSwitch (eff6_Id, eff6_Name, eff6_Label, eff6.load(), eff6Listener);
    addSwitch (isHi_Id, isHi_Name, isHi_Label, isHi.load(), isHiListener);
    addSwitch (isNo_Id, isNo_Name, isNo_Label, isNo.load(), isNoListener);
    addSwitch (isRev_Id, isRev_Name, isRev_Label, isRev.load(), isRevListener);

    // These pointer tables run in the same order as vol and volListeners. For example, i = 2 uses
    // vol3_Id, vol[2] and volListeners[2].
    const juce::String* volIds[]   = { &vol1_Id, &vol2_Id, &vol3_Id, &vol4_Id, &vol5_Id, &vol6_Id, &vol7_Id, &vol8_Id };
    const juce::String* volNames[] = { &vol1_Name, &vol2_Name, &vol3_Name, &vol4_Name,
                                       &vol5_Name, &vol6_Name, &vol7_Name, &vol8_Name };
    const juce::String* volLabels[] = { &vol1_Label, &vol2_Label, &vol3_Label, &vol4_Label,
                                        &vol5_Label, &vol6_Label, &vol7_Label, &vol8_Label };

    // Each fader gets a range of 0 to 1 in steps of 0.01 and starts at 0.8. The loop is bounded by
    // vol.size(), while the tables hold eight entries.
    for (size_t i = 0; i < vol.size(); ++i)
        addNumber (*volIds[i], *volNames[i], *volLabels[i], { 0.0f, 1.0f, 0.01f }, vol[i].load(), volListeners[i]);
}

//==============================================================================
void PluginParameters::attachControls (juce::Slider& levelSlider, juce::Slider& highSlider, juce::Slider& notchSlider,
                                       juce::Slider& reverbAmount,
                                       juce::TextButton& ef3, juce::TextButton& ef4, juce::TextButton& ef5,
                                       juce::TextButton& ef6,
                                       juce::ImageButton& hpf, juce::ImageButton& lpf, juce::ImageButton& revSwitch,
                                       juce::Slider& vol1, juce::Slider& vol2, juce::Slider& vol3, juce::Slider& vol4,
                                       juce::Slider& vol5, juce::Slider& vol6, juce::Slider& vol7, juce::Slider& vol8)
{
    // Clearing first makes each old attachment let go of its control before a new one binds. Plain
    // reassignment would build the new attachment while the old one still held the parameter.
    detachControls();

    // Attachments find parameters by id, so createAllParameters must have run first, and the
    // controls must outlive the attachments until detachControls.
    levelAttachment = std::make_unique<SliderAttachment> (treeState, level_Id, levelSlider);
    highAttachment  = std::make_unique<SliderAttachment> (treeState, high_Id, highSlider);
    notchAttachment = std::make_unique<SliderAttachment> (treeState, notch_Id, notchSlider);
    revAttachment   = std::make_unique<SliderAttachment> (treeState, rev_Id, reverbAmount);
    eff3Attachment  = std::make_unique<ButtonAttachment> (treeState, eff3_Id, ef3);
    eff4Attachment  = std::make_unique<ButtonAttachment> (treeState, eff4_Id, ef4);
    eff5Attachment  = std::make_unique<ButtonAttachment> (treeState, eff5_Id, ef5);
    eff6Attachment  = std::make_unique<ButtonAttachment> (treeState, eff6_Id, ef6);
    isHiAttachment  = std::make_unique<ButtonAttachment> (treeState, isHi_Id, hpf);
    isNoAttachment  = std::make_unique<ButtonAttachment> (treeState, isNo_Id, lpf);
    isRevAttachment = std::make_unique<ButtonAttachment> (treeState, isRev_Id, revSwitch);

    // Uses the same index pairing as createAllParameters: faders[i] goes with vol(i+1)_Id.
    juce::Slider* faders[] = { &vol1, &vol2, &vol3, &vol4, &vol5, &vol6, &vol7, &vol8 };
    const juce::String* volIds[] = { &vol1_Id, &vol2_Id, &vol3_Id, &vol4_Id, &vol5_Id, &vol6_Id, &vol7_Id, &vol8_Id };

    for (size_t i = 0; i < volAttachments.size(); ++i)
        volAttachments[i] = std::make_unique<SliderAttachment> (treeState, *volIds[i], *faders[i]);
}

// Resetting an empty pointer does nothing, so calling this twice, or before attachControls,
// changes nothing.
void PluginParameters::detachControls()
{
    levelAttachment.reset();
    highAttachment.reset();
    notchAttachment.reset();
    revAttachment.reset();
    eff3Attachment.reset();
    eff4Attachment.reset();
    eff5Attachment.reset();
    eff6Attachment.reset();
    isHiAttachment.reset();
    isNoAttachment.reset();
    isRevAttachment.reset();

    for (auto& a : volAttachments)
        a.reset();
}

// Counts the attachments currently held: zero after detachControls, and eleven plus one per volume
// fader after attachControls.
int PluginParameters::getNumAttachments() const noexcept
{
    int n = 0;

    // Slider and button attachments have different types, so they are cast to const void* to share
    // one initializer list.
    for (auto* a : { (const void*) levelAttachment.get(), (const void*) highAttachment.get(),
                     (const void*) notchAttachment.get(), (const void*) revAttachment.get(),
                     (const void*) eff3Attachment.get(), (const void*) eff4Attachment.get(),
                     (const void*) eff5Attachment.get(), (const void*) eff6Attachment.get(),
                     (const void*) isHiAttachment.get(), (const void*) isNoAttachment.get(),
                     (const void*) isRevAttachment.get() })
        n += a != nullptr ? 1 : 0;

    for (auto& a : volAttachments)
        n += a != nullptr ? 1 : 0;

    return n;
}
