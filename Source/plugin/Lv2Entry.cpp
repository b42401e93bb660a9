// The LV2 plug-in's entry points: JUCE's LV2 wrapper, plus answers to a
// host's requests for parameter values.
//
// JUCE's wrapper makes our parameters LV2 properties (patch:writable and
// patch:readable), which a host learns only from the patch:Set messages a
// plug-in writes to its event output. JUCE writes one for a parameter only
// when its value changes (the engine announces all of them once after it is
// prepared and after each restore), and it ignores patch:Get, the message a
// host sends to ask for values. A host that asks later (jalv does after it
// loads a preset into a running plug-in) or missed the blocks with the
// announcement therefore never learns the values of parameters nobody moved
// and shows 0 for them, although we play the real values.
//
// This file compiles JUCE's wrapper under other names for its two exported
// functions and exports our own lv2_descriptor and lv2ui_descriptor. Ours
// hand out copies of JUCE's descriptors in which every call goes through an
// Lv2Instance of ours that holds JUCE's instance: its run() reads each
// patch:Get in the block's input and, after JUCE has processed the block,
// appends a patch:Set with the current value of each parameter asked for (no
// patch:property: all of them) to the same block's output. The host's handle
// is our Lv2Instance, so the state interface and the UI's instance-access
// feature are given JUCE's own instance before JUCE sees them.
//
// The build compiles this file instead of JUCE's juce_audio_plugin_client_LV2.cpp
// in the LV2 target (see CMakeLists.txt).

#if JucePlugin_Build_LV2

// The same settings JUCE's wrapper begins with; they must be in force before
// the first JUCE header, since every header is read only once.
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_CORE_INCLUDE_OBJC_HELPERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_processors/format_types/juce_LV2Common.h>

// The LV2 headers are in (and their declarations keep their names): only
// JUCE's two definitions below are renamed.
#define lv2_descriptor ritmoluxJuceLv2Descriptor
#define lv2ui_descriptor ritmoluxJuceLv2UiDescriptor
#include <juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp>
#undef lv2_descriptor
#undef lv2ui_descriptor

#include "engine/MultiOutSynth.h"

#include <memory>
#include <vector>

namespace
{

const LV2_Descriptor& juceDescriptor()
{
    return *juce::lv2_client::ritmoluxJuceLv2Descriptor (0);
}

//==============================================================================
/** One plug-in instance as the host sees it: JUCE's instance, and what it
    takes to answer the host's patch:Get messages. Built and destroyed on the
    host's instantiation thread; run() is the host's audio thread and takes
    no lock, allocates nothing and never waits. */
class Lv2Instance
{
public:
    Lv2Instance (LV2_Handle juceInstanceIn, juce::AudioProcessor* processor, const LV2_URID_Map& map)
        : juceInstance (juceInstanceIn)
    {
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));

        const auto mapUri = [&map] (const char* uri) { return map.map (map.handle, uri); };
        patchGet = mapUri (LV2_PATCH__Get);
        patchSet = mapUri (LV2_PATCH__Set);
        patchProperty = mapUri (LV2_PATCH__property);
        patchValue = mapUri (LV2_PATCH__value);

        // Without its processor an instance still plays; it only cannot answer.
        jassert (processor != nullptr);

        if (processor == nullptr)
            return;

        // The same port numbers, parameter order and parameter URIs as JUCE's
        // wrapper, from JUCE's own helpers.
        const juce::lv2_client::PortIndices indices { processor->getTotalNumInputChannels(),
                                                      processor->getTotalNumOutputChannels() };
        inputPort = (uint32_t) indices.getPortIndexFor (juce::lv2_client::PortKind::seqInput);
        outputPort = (uint32_t) indices.getPortIndexFor (juce::lv2_client::PortKind::seqOutput);

        const juce::LegacyAudioParametersWrapper legacyParameters { *processor, false };

        for (auto* parameter : legacyParameters)
        {
            const auto uri = JucePlugin_LV2URI + juce::String (juce::lv2_client::uriSeparator)
                           + juce::lv2_client::ParameterStorage::getIri (*parameter);
            parameters.push_back ({ parameter, mapUri (uri.toRawUTF8()), false });
        }
    }

    LV2_Handle getJuceInstance() const noexcept { return juceInstance; }

    void connect (uint32_t port, void* data)
    {
        if (port == inputPort)
            input = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == outputPort)
            output = static_cast<LV2_Atom_Sequence*> (data);

        juceDescriptor().connect_port (juceInstance, port, data);
    }

    void run (uint32_t numFrames)
    {
        readRequests();

        // The host gives the room it has in atom.size before each block;
        // JUCE replaces it with what it wrote.
        const auto capacity = output != nullptr ? output->atom.size : 0;

        juceDescriptor().run (juceInstance, numFrames);

        if (anyAnswerPending)
            writeAnswers (capacity);
    }

private:
    struct Parameter
    {
        juce::AudioProcessorParameter* parameter;
        LV2_URID urid;
        bool answerPending;
    };

    void readRequests() noexcept
    {
        if (input == nullptr || input->atom.type != forge.Sequence)
            return;

        for (const auto* event : juce::lv2_shared::SequenceIterator { juce::lv2_shared::SequenceWithSize { input } })
        {
            if (! lv2_atom_forge_is_object_type (&forge, event->body.type))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != patchGet)
                continue;

            const LV2_Atom* property = nullptr;
            lv2_atom_object_get (object, patchProperty, &property, 0);

            for (auto& p : parameters)
            {
                // No property asks for every value.
                if (property == nullptr
                    || (property->type == forge.URID
                        && reinterpret_cast<const LV2_Atom_URID*> (property)->body == p.urid))
                {
                    p.answerPending = true;
                    anyAnswerPending = true;
                }
            }
        }
    }

    /** Appends a patch:Set for each parameter asked for to the sequence JUCE
        has written, at the time of its last event so that the sequence stays
        in time order. What does not fit waits for the next block. */
    void writeAnswers (uint32_t capacity) noexcept
    {
        if (output == nullptr || output->atom.type != forge.Sequence)
            return;

        int64_t time = 0;

        for (const auto* event : juce::lv2_shared::SequenceIterator { juce::lv2_shared::SequenceWithSize { output } })
            time = juce::jmax (time, event->time.frames);

        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (output), capacity);
        forge.offset = lv2_atom_pad_size ((uint32_t) sizeof (LV2_Atom) + output->atom.size);

        // Writes made in this frame grow the sequence's size.
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_push (&forge, &sequence, reinterpret_cast<LV2_Atom_Forge_Ref> (output));

        anyAnswerPending = false;

        for (auto& p : parameters)
        {
            if (! p.answerPending)
                continue;

            // The plain value, as JUCE sends it when a value changes.
            const auto value = [&p]
            {
                if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p.parameter))
                    return ranged->convertFrom0to1 (ranged->getValue());

                return p.parameter->getValue();
            }();

            const auto sizeBefore = output->atom.size;
            LV2_Atom_Forge_Frame object;

            const auto written = lv2_atom_forge_frame_time (&forge, time) != 0
                              && lv2_atom_forge_object (&forge, &object, 0, patchSet) != 0
                              && lv2_atom_forge_key (&forge, patchProperty) != 0
                              && lv2_atom_forge_urid (&forge, p.urid) != 0
                              && lv2_atom_forge_key (&forge, patchValue) != 0
                              && lv2_atom_forge_float (&forge, value) != 0;

            if (! written)
            {
                // The buffer is full: drop the partial event and keep this
                // and the remaining answers for the next block.
                output->atom.size = sizeBefore;
                anyAnswerPending = true;
                return;
            }

            lv2_atom_forge_pop (&forge, &object);
            p.answerPending = false;
        }

        lv2_atom_forge_pop (&forge, &sequence);
    }

    LV2_Handle juceInstance;
    LV2_Atom_Forge forge {};
    LV2_URID patchGet = 0, patchSet = 0, patchProperty = 0, patchValue = 0;
    uint32_t inputPort = LV2UI_INVALID_PORT_INDEX, outputPort = LV2UI_INVALID_PORT_INDEX;
    const LV2_Atom_Sequence* input = nullptr;
    LV2_Atom_Sequence* output = nullptr;
    std::vector<Parameter> parameters;
    bool anyAnswerPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2Instance)
};

Lv2Instance& toInstance (LV2_Handle handle) { return *static_cast<Lv2Instance*> (handle); }

//==============================================================================
LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate,
                        const char* bundlePath, const LV2_Feature* const* features)
{
    // Only a processor built by this call may be picked up below.
    MultiOutSynth::takeBuiltOnThisThread();

    auto* juceInstance = juceDescriptor().instantiate (descriptor, sampleRate, bundlePath, features);

    if (juceInstance == nullptr)
        return nullptr;

    // JUCE has already checked that the host maps URIs.
    const auto* map = juce::lv2_client::findMatchingFeatureData<const LV2_URID_Map*> (features, LV2_URID__map);
    return std::make_unique<Lv2Instance> (juceInstance, MultiOutSynth::takeBuiltOnThisThread(), *map).release();
}

void cleanup (LV2_Handle handle)
{
    const std::unique_ptr<Lv2Instance> instance { &toInstance (handle) };
    juceDescriptor().cleanup (instance->getJuceInstance());
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                            uint32_t flags, const LV2_Feature* const* features)
{
    const auto* juceState = static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
    return juceState->save (toInstance (handle).getJuceInstance(), store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t flags, const LV2_Feature* const* features)
{
    const auto* juceState = static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
    return juceState->restore (toInstance (handle).getJuceInstance(), retrieve, state, flags, features);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface stateInterface { saveState, restoreState };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &stateInterface;

    // Everything else JUCE offers (the Turtle writer its build helper calls)
    // takes no instance.
    return juceDescriptor().extension_data (uri);
}

const LV2_Descriptor descriptor
{
    JucePlugin_LV2URI,
    instantiate,
    [] (LV2_Handle handle, uint32_t port, void* data) { toInstance (handle).connect (port, data); },
    [] (LV2_Handle handle) { juceDescriptor().activate (toInstance (handle).getJuceInstance()); },
    [] (LV2_Handle handle, uint32_t numFrames) { toInstance (handle).run (numFrames); },
    [] (LV2_Handle handle) { juceDescriptor().deactivate (toInstance (handle).getJuceInstance()); },
    cleanup,
    extensionData
};

//==============================================================================
const LV2UI_Descriptor& juceUiDescriptor()
{
    return *juce::lv2_client::ritmoluxJuceLv2UiDescriptor (0);
}

LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function writeFunction, LV2UI_Controller controller,
                            LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    // JUCE's editor reads the plug-in instance the host gives it as its own:
    // the same features, with JUCE's instance in place of ours.
    std::vector<LV2_Feature> copies;

    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        copies.push_back (**feature);

        if (std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*feature)->data != nullptr)
            copies.back().data = toInstance ((*feature)->data).getJuceInstance();
    }

    std::vector<const LV2_Feature*> list;

    for (const auto& copy : copies)
        list.push_back (&copy);

    list.push_back (nullptr);

    return juceUiDescriptor().instantiate (descriptor, pluginUri, bundlePath, writeFunction,
                                           controller, widget, list.data());
}

} // namespace

//==============================================================================
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor uiDescriptor = []
    {
        auto copy = juceUiDescriptor();
        copy.instantiate = instantiateUi;
        return copy;
    }();

    return &uiDescriptor;
}

#endif
