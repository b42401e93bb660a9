// The LV2 plug-in's entry points: JUCE's LV2 wrapper, with our parameters as
// control input ports.
//
// JUCE's wrapper makes parameters LV2 properties (patch:writable and
// patch:readable), whose values a host learns only from the patch:Set
// messages a plug-in writes in its event output while it runs. A host that
// reads values right after a restore therefore reads what it wrote last, and
// hosts that keep no property values between runs (Ardour 7) show 0. A
// control port has one value, which the host owns, saves and restores with
// the plug-in's state, and shows in its generic controls.
//
// So every parameter is a control input port here, after JUCE's own ports,
// and the port is the one owner of its value:
// - run() sets a parameter whose port the host has changed since the last
//   block, without allocating, locking or telling anyone but the engine.
// - The parameters are not declared as properties any more, and the
//   patch:Set messages JUCE writes for them are taken out of the output.
// - A change the plug-in makes itself (its editor, a state restored from its
//   own menu, a MIDI controller) reaches the host through the LV2 UI's write
//   function, as any LV2 UI's does: while our editor is open, every value
//   the plug-in changes is written to its port. Without an open editor
//   nothing can change a host's input port; the host's value then takes over
//   again the next time the host changes it.
// - A value the host changes reaches the open editor through port_event.
// - The host restores a session's port values itself; the state we save
//   holds the same values, so the two agree.
// JUCE's own latency output port (lv2:reportsLatency) carries the pitch
// corrector's latency.
//
// This file compiles JUCE's wrapper under other names for its exported
// functions and exports our own lv2_descriptor and lv2ui_descriptor, copies
// of JUCE's in which every call goes through an Lv2Instance of ours that
// holds JUCE's instance. The Turtle files JUCE writes after the build (its
// helper program calls the wrapper's turtle-recall extension) get our ports
// added in the same call. The build compiles this file instead of JUCE's
// juce_audio_plugin_client_LV2.cpp in the LV2 target (see CMakeLists.txt).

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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace
{

const LV2_Descriptor& juceDescriptor()
{
    return *juce::lv2_client::ritmoluxJuceLv2Descriptor (0);
}

//==============================================================================
/** Where our control ports begin: after the audio ports and JUCE's five
    others (events in and out, latency, free wheeling, enabled), the last of
    which is the enabled port. */
uint32_t firstControlPort (const juce::AudioProcessor& processor)
{
    const juce::lv2_client::PortIndices indices { processor.getTotalNumInputChannels(),
                                                  processor.getTotalNumOutputChannels() };
    return (uint32_t) indices.getPortIndexFor (juce::lv2_client::PortKind::enabledInput) + 1;
}

/** A parameter's plain value, as its port holds it, and back. */
float toPlain (const juce::AudioProcessorParameter& parameter, float normalised)
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return ranged->convertFrom0to1 (normalised);

    return normalised;
}

float toNormalised (const juce::AudioProcessorParameter& parameter, float plain)
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return ranged->convertTo0to1 (ranged->getNormalisableRange().getRange().clipValue (plain));

    return juce::jlimit (0.0f, 1.0f, plain);
}

/** Whether two plain values of a parameter are the same but for rounding
    (a value that goes through the parameter's 0 to 1 range and back may
    come back a float's step off). */
bool samePlain (const juce::AudioProcessorParameter& parameter, float a, float b)
{
    const auto span = std::abs (toPlain (parameter, 1.0f) - toPlain (parameter, 0.0f));
    return std::abs (a - b) <= 1.0e-6f * juce::jmax (1.0f, span);
}

/** The URI JUCE's wrapper names a parameter's property by; its patch:Set
    messages carry it. */
juce::String propertyUri (const juce::AudioProcessorParameter& parameter)
{
    return JucePlugin_LV2URI + juce::String (juce::lv2_client::uriSeparator)
         + juce::lv2_client::ParameterStorage::getIri (parameter);
}

//==============================================================================
/** One plug-in instance as the host sees it: JUCE's instance, and a control
    port for each parameter. Built and destroyed on the host's instantiation
    thread; run() is the host's audio thread and takes no lock, allocates
    nothing and never waits. */
class Lv2Instance
{
public:
    Lv2Instance (LV2_Handle juceInstanceIn, juce::AudioProcessor& processorIn, const LV2_URID_Map& map)
        : juceInstance (juceInstanceIn), processor (processorIn), firstPort (firstControlPort (processorIn))
    {
        const auto mapUri = [&map] (const char* uri) { return map.map (map.handle, uri); };
        atomObject = mapUri (LV2_ATOM__Object);
        atomBlank = mapUri (LV2_ATOM__Blank);
        atomSequence = mapUri (LV2_ATOM__Sequence);
        atomUrid = mapUri (LV2_ATOM__URID);
        patchSet = mapUri (LV2_PATCH__Set);
        patchProperty = mapUri (LV2_PATCH__property);

        const juce::lv2_client::PortIndices indices { processor.getTotalNumInputChannels(),
                                                      processor.getTotalNumOutputChannels() };
        outputPort = (uint32_t) indices.getPortIndexFor (juce::lv2_client::PortKind::seqOutput);

        // The order of JUCE's wrapper, which is the parameters' own order:
        // port firstPort + i belongs to the parameter of index i.
        const juce::LegacyAudioParametersWrapper legacyParameters { processor, false };

        for (auto* parameter : legacyParameters)
        {
            jassert ((size_t) parameter->getParameterIndex() == parameters.size());
            parameters.push_back (parameter);
            propertyUrids.push_back (mapUri (propertyUri (*parameter).toRawUTF8()));
        }

        std::sort (propertyUrids.begin(), propertyUrids.end());
        portData.resize (parameters.size(), nullptr);
        lastSeen = std::make_unique<std::atomic<float>[]> (parameters.size());

        // Until the host changes a port, the parameter keeps its value.
        for (size_t i = 0; i < parameters.size(); ++i)
            lastSeen[i] = toPlain (*parameters[i], parameters[i]->getValue());
    }

    LV2_Handle getJuceInstance() const noexcept { return juceInstance; }
    juce::AudioProcessor& getProcessor() const noexcept { return processor; }

    /** The parameter whose port this is, or nullptr. */
    juce::AudioProcessorParameter* parameterOfPort (uint32_t port) const noexcept
    {
        return isOurPort (port) ? parameters[port - firstPort] : nullptr;
    }

    uint32_t portOfParameter (int index) const noexcept { return firstPort + (uint32_t) index; }
    size_t getNumPorts() const noexcept { return parameters.size(); }

    /** The value run() last took from one of our ports (any thread). */
    float lastSeenValue (uint32_t port) const noexcept
    {
        jassert (isOurPort (port));
        return lastSeen[port - firstPort].load (std::memory_order_relaxed);
    }

    void connect (uint32_t port, void* data)
    {
        if (isOurPort (port))
        {
            portData[port - firstPort] = static_cast<const float*> (data);
            return;
        }

        if (port == outputPort)
            output = static_cast<LV2_Atom_Sequence*> (data);

        juceDescriptor().connect_port (juceInstance, port, data);
    }

    void run (uint32_t numFrames)
    {
        applyChangedPorts();
        juceDescriptor().run (juceInstance, numFrames);
        dropParameterMessages();
    }

private:
    bool isOurPort (uint32_t port) const noexcept { return port >= firstPort && port - firstPort < parameters.size(); }

    /** Each port the host changed since the last block sets its parameter.
        setValue() reaches the engine's own listeners (plain atomics) and
        nothing else: the value came from the host, so nothing tells the host
        back, and no lock of JUCE's listener lists is taken. */
    void applyChangedPorts() noexcept
    {
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            if (portData[i] == nullptr)
                continue;

            const auto value = *portData[i];

            if (value == lastSeen[i].load (std::memory_order_relaxed) || ! std::isfinite (value))
                continue;

            lastSeen[i].store (value, std::memory_order_relaxed);
            auto& parameter = *parameters[i];
            const auto normalised = toNormalised (parameter, value);

            if (normalised != parameter.getValue())
                parameter.setValue (normalised);
        }
    }

    bool isParameterMessage (const LV2_Atom_Event& event) const noexcept
    {
        if (event.body.type != atomObject && event.body.type != atomBlank)
            return false;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event.body);

        if (object->body.otype != patchSet)
            return false;

        const LV2_Atom* property = nullptr;
        lv2_atom_object_get (object, patchProperty, &property, 0);

        return property != nullptr && property->type == atomUrid
            && std::binary_search (propertyUrids.begin(), propertyUrids.end(),
                                   reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    }

    /** Takes JUCE's patch:Set messages for our parameters out of the block's
        output, in place: the ports say it all, and a host that knew the
        properties would otherwise hear a second owner. */
    void dropParameterMessages() noexcept
    {
        if (output == nullptr || output->atom.type != atomSequence)
            return;

        auto* const body = reinterpret_cast<uint8_t*> (&output->body);
        auto* const end = body + output->atom.size;
        auto* write = body + sizeof (LV2_Atom_Sequence_Body);

        for (auto* read = write; read + sizeof (LV2_Atom_Event) <= end;)
        {
            const auto& event = *reinterpret_cast<const LV2_Atom_Event*> (read);
            const auto size = (size_t) lv2_atom_pad_size ((uint32_t) sizeof (LV2_Atom_Event) + event.body.size);

            if (! isParameterMessage (event))
            {
                if (write != read)
                    std::memmove (write, read, size);

                write += size;
            }

            read += size;
        }

        output->atom.size = (uint32_t) (write - body);
    }

    LV2_Handle juceInstance;
    juce::AudioProcessor& processor;
    const uint32_t firstPort;
    uint32_t outputPort = 0;
    LV2_URID atomObject = 0, atomBlank = 0, atomSequence = 0, atomUrid = 0, patchSet = 0, patchProperty = 0;
    LV2_Atom_Sequence* output = nullptr;
    // Per parameter, in the parameters' order: the parameter, its port's
    // value and the value run() last took from that port.
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<const float*> portData;
    std::unique_ptr<std::atomic<float>[]> lastSeen;
    std::vector<LV2_URID> propertyUrids;   // sorted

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

    auto* processor = MultiOutSynth::takeBuiltOnThisThread();

    if (processor == nullptr)
    {
        // Without its processor an instance could not keep its ports.
        jassertfalse;
        juceDescriptor().cleanup (juceInstance);
        return nullptr;
    }

    // JUCE has already checked that the host maps URIs.
    const auto* map = juce::lv2_client::findMatchingFeatureData<const LV2_URID_Map*> (features, LV2_URID__map);
    return std::make_unique<Lv2Instance> (juceInstance, *processor, *map).release();
}

void cleanup (LV2_Handle handle)
{
    const std::unique_ptr<Lv2Instance> instance { &toInstance (handle) };
    juceDescriptor().cleanup (instance->getJuceInstance());
}

const LV2_State_Interface& juceStateInterface()
{
    return *static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                            uint32_t flags, const LV2_Feature* const* features)
{
    return juceStateInterface().save (toInstance (handle).getJuceInstance(), store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t flags, const LV2_Feature* const* features)
{
    return juceStateInterface().restore (toInstance (handle).getJuceInstance(), retrieve, state, flags, features);
}

//==============================================================================
/** Our parameters' ports in Turtle, for dsp.ttl: lv2:index, symbol (the
    parameter's ID), name, default, range, and toggled (switches) or integer
    (whole-number steps). */
juce::String describeControlPorts (juce::AudioProcessor& processor)
{
    juce::String text;
    auto index = firstControlPort (processor);
    const juce::LegacyAudioParametersWrapper legacyParameters { processor, false };

    for (auto* parameter : legacyParameters)
    {
        const auto symbol = juce::lv2_client::ParameterStorage::getIri (*parameter);
        // An LV2 symbol is a C identifier.
        jassert (symbol.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789")
                 && ! juce::CharacterFunctions::isDigit (symbol[0]));

        auto minimum = 0.0f, maximum = 1.0f, interval = 0.0f;

        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            minimum = range.start;
            maximum = range.end;
            interval = range.interval;
        }

        const auto isSwitch = parameter->isDiscrete() && parameter->getNumSteps() == 2
                           && minimum == 0.0f && maximum == 1.0f;
        const auto isWhole = ! isSwitch && interval == 1.0f
                          && minimum == std::floor (minimum) && maximum == std::floor (maximum);

        text << "\t] , [\n"
                "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                "\t\tlv2:index " << (int) index++ << " ;\n"
                "\t\tlv2:symbol \"" << symbol << "\" ;\n"
                "\t\tlv2:name \"" << parameter->getName (1024) << "\" ;\n"
                "\t\tlv2:default " << toPlain (*parameter, parameter->getDefaultValue()) << " ;\n"
                "\t\tlv2:minimum " << minimum << " ;\n"
                "\t\tlv2:maximum " << maximum << " ;\n";

        if (isSwitch)
            text << "\t\tlv2:portProperty lv2:toggled ;\n";
        else if (isWhole)
            text << "\t\tlv2:portProperty lv2:integer ;\n";
    }

    return text;
}

/** JUCE's dsp.ttl made ours: the parameters' property descriptions and their
    patch:writable and patch:readable lists out, our control ports in after
    JUCE's last port. Empty when JUCE's text is not as expected. */
juce::String withControlPorts (juce::String ttl, juce::AudioProcessor& processor)
{
    const juce::LegacyAudioParametersWrapper legacyParameters { processor, false };

    for (auto* parameter : legacyParameters)
    {
        const auto head = "plug:" + juce::lv2_client::ParameterStorage::getIri (*parameter) + "\n\ta lv2:Parameter ;";
        const auto start = ttl.indexOf (head);
        const auto end = ttl.indexOf (start, " .\n\n");

        if (start < 0 || end < 0)
            return {};

        ttl = ttl.replaceSection (start, end + 4 - start, {});
    }

    for (const auto* list : { "\tpatch:writable", "\tpatch:readable" })
    {
        const auto start = ttl.indexOf (list);
        const auto end = ttl.indexOf (start, " ;\n");

        if (start < 0 || end < 0)
            return {};

        ttl = ttl.replaceSection (start, end + 3 - start, {});
    }

    // JUCE's last port (enabled) closes the list of ports.
    const juce::String lastPortEnd = "\t] ;\n\topts:supportedOption";
    const auto at = ttl.lastIndexOf (lastPortEnd);

    if (at < 0 || ttl.contains ("lv2:Parameter") || ttl.contains ("patch:writable"))
        return {};

    return ttl.replaceSection (at, 0, describeControlPorts (processor));
}

/** JUCE's Turtle writer, then our ports in its dsp.ttl. Run by JUCE's helper
    program after the build, with the path of the library. */
int writeTurtle (const char* libraryPath)
{
    static const auto* juceRecall = static_cast<const juce::lv2_client::RecallFeature*> (
        juceDescriptor().extension_data (JUCE_TURTLE_RECALL_URI));

    if (const auto result = juceRecall->doRecall (libraryPath); result != 0)
        return result;

    const juce::ScopedJuceInitialiser_GUI scope;
    const auto processor = juce::lv2_client::LV2PluginInstance::createProcessorInstance();
    // Nobody picks this one up as an instance's.
    MultiOutSynth::takeBuiltOnThisThread();

    const juce::String path { juce::CharPointer_UTF8 { libraryPath } };
    const auto library = juce::File::isAbsolutePath (path) ? juce::File (path)
                                                           : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto dsp = library.getSiblingFile ("dsp.ttl");
    const auto ttl = withControlPorts (dsp.loadFileAsString(), *processor);

    if (ttl.isEmpty())
    {
        std::cerr << dsp.getFullPathName() << ": not the dsp.ttl this JUCE writes; no control ports added\n";
        return 1;
    }

    if (! dsp.replaceWithText (ttl))
    {
        std::cerr << "cannot write " << dsp.getFullPathName() << '\n';
        return 1;
    }

    return 0;
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface stateInterface { saveState, restoreState };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &stateInterface;

    if (std::strcmp (uri, JUCE_TURTLE_RECALL_URI) == 0)
    {
        static const auto recall = []
        {
            juce::lv2_client::RecallFeature feature;
            feature.doRecall = writeTurtle;
            return feature;
        }();

        return &recall;
    }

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
/** What our editor needs of the host besides JUCE's UI: the parameters the
    plug-in changes itself go to their ports through the host's write
    function (and a control's grab and release through ui:touch), and the
    values the host gives its ports reach the editor's controls. Lives on
    the host's UI thread, which is JUCE's message thread while a UI is open. */
class UiBridge : private juce::AudioProcessorListener,
                 private juce::AsyncUpdater
{
public:
    UiBridge (const Lv2Instance& pluginIn, LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn,
              const LV2UI_Touch* touchIn)
        : plugin (pluginIn), write (writeIn), controller (controllerIn), touch (touchIn),
          numPorts (pluginIn.getNumPorts()),
          pending (std::make_unique<std::atomic<bool>[]> (numPorts)),
          hostValues (numPorts, std::numeric_limits<float>::quiet_NaN())
    {
        plugin.getProcessor().addListener (this);
    }

    ~UiBridge() override
    {
        plugin.getProcessor().removeListener (this);
        cancelPendingUpdate();
    }

    /** The host tells the UI a port's value. */
    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto* parameter = plugin.parameterOfPort (port);

        if (parameter == nullptr || format != 0 || size != sizeof (float) || buffer == nullptr)
            return;

        const auto value = *static_cast<const float*> (buffer);
        const auto index = (size_t) parameter->getParameterIndex();
        hostValues[index] = value;

        if (value == plugin.lastSeenValue (port)
            && ! samePlain (*parameter, value, toPlain (*parameter, parameter->getValue())))
        {
            // The plug-in has taken this value already and moved on without
            // the host (a MIDI controller while no editor was open): the
            // host follows the plug-in. A host tells an opening UI every
            // value, so this is where such a host catches up.
            pending[index] = true;
            handleAsyncUpdate();
            return;
        }

        // A value the host has given the port: the editor's controls follow,
        // and run() sets the parameter itself with the next block. Not a
        // change of the plug-in's own, so nothing goes back.
        const juce::ScopedValueSetter<bool> fromHost (receivingFromHost, true);
        parameter->sendValueChangedMessageToListeners (toNormalised (*parameter, value));
    }

private:
    bool isOurs (int index) const noexcept { return juce::isPositiveAndBelow (index, (int) numPorts); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (receivingFromHost || ! isOurs (index))
            return;

        pending[(size_t) index] = true;

        // The editor's own changes arrive here on the UI thread; a restore
        // may come from another.
        if (juce::MessageManager::existsAndIsCurrentThread())
            handleAsyncUpdate();
        else
            triggerAsyncUpdate();
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { grab (index, true); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { grab (index, false); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void grab (int index, bool grabbed)
    {
        if (touch != nullptr && isOurs (index) && juce::MessageManager::existsAndIsCurrentThread())
            touch->touch (touch->handle, plugin.portOfParameter (index), grabbed);
    }

    /** Writes each pending parameter's value to its port, unless the host
        holds it already. */
    void handleAsyncUpdate() override
    {
        const auto& parameters = plugin.getProcessor().getParameters();

        for (size_t i = 0; i < numPorts; ++i)
        {
            if (! pending[i].exchange (false))
                continue;

            const auto* parameter = parameters[(int) i];
            auto value = toPlain (*parameter, parameter->getValue());

            if (samePlain (*parameter, value, hostValues[i]))
                continue;

            hostValues[i] = value;
            write (controller, plugin.portOfParameter ((int) i), sizeof (float), 0, &value);
        }
    }

    const Lv2Instance& plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    const size_t numPorts;
    std::unique_ptr<std::atomic<bool>[]> pending;   // per parameter: to be written
    std::vector<float> hostValues;                  // per port: what the host holds, as far as we know

    // Per thread: set while the host's value is passed on to the editor.
    static thread_local bool receivingFromHost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiBridge)
};

thread_local bool UiBridge::receivingFromHost = false;

/** Each open UI's bridge, by JUCE's UI handle (which stays the host's
    handle, so that JUCE's UI extensions get their own). UI thread only. */
std::map<LV2UI_Handle, std::unique_ptr<UiBridge>>& uiBridges()
{
    static std::map<LV2UI_Handle, std::unique_ptr<UiBridge>> bridges;
    return bridges;
}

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
    const Lv2Instance* plugin = nullptr;
    const LV2UI_Touch* touch = nullptr;

    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        copies.push_back (**feature);

        if (std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*feature)->data != nullptr)
        {
            plugin = &toInstance ((*feature)->data);
            copies.back().data = plugin->getJuceInstance();
        }
        else if (std::strcmp ((*feature)->URI, LV2_UI__touch) == 0)
        {
            touch = static_cast<const LV2UI_Touch*> ((*feature)->data);
        }
    }

    std::vector<const LV2_Feature*> list;

    for (const auto& copy : copies)
        list.push_back (&copy);

    list.push_back (nullptr);

    auto* ui = juceUiDescriptor().instantiate (descriptor, pluginUri, bundlePath, writeFunction,
                                               controller, widget, list.data());

    if (ui != nullptr && plugin != nullptr && writeFunction != nullptr)
        uiBridges()[ui] = std::make_unique<UiBridge> (*plugin, writeFunction, controller, touch);

    return ui;
}

void cleanupUi (LV2UI_Handle ui)
{
    uiBridges().erase (ui);
    juceUiDescriptor().cleanup (ui);
}

void portEvent (LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    const auto it = uiBridges().find (ui);

    if (it != uiBridges().end())
        it->second->portEvent (port, size, format, buffer);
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
        copy.cleanup = cleanupUi;
        copy.port_event = portEvent;
        return copy;
    }();

    return &uiDescriptor;
}

#endif
