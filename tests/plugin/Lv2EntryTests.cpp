// The LV2 plug-in driven the way a host drives it: the built library loaded
// from its bundle, one block at a time. Its parameters are control input
// ports: what the bundle declares of them, that a port the host changes sets
// its parameter (and one it leaves alone does not undo a restore), and that
// the values go out through the ports only, never as patch:Set messages too.
//
// No JUCE here: the plug-in brings its own, and a second copy in the same
// process would only blur what is tested.

#include <gtest/gtest.h>

#include "lv2/atom/forge.h"
#include "lv2/atom/util.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/core/lv2.h"
#include "lv2/options/options.h"
#include "lv2/patch/patch.h"
#include "lv2/state/state.h"
#include "lv2/urid/urid.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string pluginUri = "urn:quendrel:ritmolux";

std::string bundleFile (const std::string& name)
{
    const std::string binary = RITMOLUX_LV2_BINARY;
    return binary.substr (0, binary.find_last_of ('/') + 1) + name;
}

std::string readFile (const std::string& path)
{
    std::ifstream file (path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/** One control input port as dsp.ttl declares it. */
struct DeclaredPort
{
    uint32_t index = 0;
    std::string name;
    float defaultValue = 0, minimum = 0, maximum = 0;
    bool toggled = false, integer = false;
};

/** The bundle's control input ports by symbol. */
std::map<std::string, DeclaredPort> declaredControlPorts (const std::string& ttl)
{
    std::map<std::string, DeclaredPort> result;
    const std::regex port (R"(a lv2:InputPort , lv2:ControlPort ;([^\]]*))");
    const auto field = [] (const std::string& block, const std::string& pattern)
    {
        std::smatch m;
        return std::regex_search (block, m, std::regex (pattern)) ? m[1].str() : std::string();
    };

    for (std::sregex_iterator it (ttl.begin(), ttl.end(), port), end; it != end; ++it)
    {
        const auto block = (*it)[1].str();
        DeclaredPort p;
        p.index = (uint32_t) std::stoul (field (block, R"(lv2:index (\d+) ;)"));
        p.name = field (block, R"re(lv2:name "([^"]*)" ;)re");
        p.defaultValue = std::stof (field (block, R"(lv2:default ([-+0-9.eE]+) ;)"));
        p.minimum = std::stof (field (block, R"(lv2:minimum ([-+0-9.eE]+) ;)"));
        p.maximum = std::stof (field (block, R"(lv2:maximum ([-+0-9.eE]+) ;)"));
        p.toggled = block.find ("lv2:toggled") != std::string::npos;
        p.integer = block.find ("lv2:integer") != std::string::npos;
        result[field (block, R"re(lv2:symbol "(\w+)" ;)re")] = p;
    }

    return result;
}

/** JUCE's MemoryBlock::toBase64Encoding read back: "<size>.<chars>", six bits
    a character, least significant first. */
std::string juceBase64Decode (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    const auto size = (size_t) std::stoul (text.substr (0, dot));
    std::string bytes (size, '\0');
    size_t bit = 0;

    for (auto c : text.substr (dot + 1))
    {
        const auto value = (unsigned) alphabet.find (c);

        for (int i = 0; i < 6; ++i, ++bit)
            if ((value >> i) & 1u && bit / 8 < size)
                bytes[bit / 8] = (char) (bytes[bit / 8] | (1 << (bit % 8)));
    }

    return bytes;
}

class UridMap
{
public:
    LV2_URID map (const std::string& uri)
    {
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri)
                                 { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

/** One map for every instance, as in a host: saved states name their
    properties by these numbers. */
UridMap& sharedUrids()
{
    static UridMap urids;
    return urids;
}

const LV2_Descriptor* loadDescriptor()
{
    // Loaded once and never unloaded: each test runs in a process of its own.
    static void* library = dlopen (RITMOLUX_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return nullptr;

    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    return entry != nullptr ? entry (0) : nullptr;
}

using Values = std::map<std::string, float>;

/** One plug-in instance and the little a host needs around it: a value for
    every control port, as a host keeps them. */
class Host
{
public:
    static constexpr uint32_t blockSize = 512;
    static constexpr uint32_t roomyOutput = 16384;

    Host (const LV2_Descriptor& descriptorIn, const std::map<std::string, DeclaredPort>& declared)
        : descriptor (descriptorIn)
    {
        const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };
        instance = descriptor.instantiate (&descriptor, 44100.0, bundleFile ("").c_str(), features);

        if (instance == nullptr)
            return;

        // Stereo out, then the event input and output, latency, free wheeling
        // and enabled, in the order the bundle's dsp.ttl numbers them; then
        // the parameters' ports, each at its default as a host starts them.
        descriptor.connect_port (instance, 0, left.data());
        descriptor.connect_port (instance, 1, right.data());
        descriptor.connect_port (instance, 2, input.data());
        descriptor.connect_port (instance, 3, output.data());
        descriptor.connect_port (instance, 4, &latency);
        descriptor.connect_port (instance, 5, &freeWheeling);
        descriptor.connect_port (instance, 6, &enabled);

        for (const auto& [symbol, port] : declared)
        {
            if (port.index <= 6)
                continue;

            ports[symbol] = port.defaultValue;
            descriptor.connect_port (instance, port.index, &ports[symbol]);
        }

        descriptor.activate (instance);
    }

    ~Host()
    {
        if (instance != nullptr)
        {
            descriptor.deactivate (instance);
            descriptor.cleanup (instance);
        }
    }

    bool isValid() const { return instance != nullptr; }

    /** The host's value of each parameter's port. */
    std::map<std::string, float> ports;

    /** One block; the result is how many patch:Set messages the output held. */
    int run()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        lv2_atom_forge_pop (&forge, &sequence);

        // The room the plug-in may write in, as hosts give it.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = roomyOutput;

        descriptor.run (instance, blockSize);

        EXPECT_EQ (out->atom.type, forge.Sequence);
        EXPECT_LE (sizeof (LV2_Atom) + out->atom.size, roomyOutput);

        int patchSets = 0;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (lv2_atom_forge_is_object_type (&forge, event->body.type)
                && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == urids.map (LV2_PATCH__Set))
                ++patchSets;
        }

        return patchSets;
    }

    using SavedState = std::map<LV2_URID, std::pair<std::vector<char>, LV2_URID>>;

    SavedState save()
    {
        SavedState saved;
        const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                               uint32_t type, uint32_t) -> LV2_State_Status
        {
            const auto* bytes = static_cast<const char*> (value);
            (*static_cast<SavedState*> (handle))[key] = { { bytes, bytes + size }, type };
            return LV2_STATE_SUCCESS;
        };

        EXPECT_EQ (stateInterface().save (instance, store, &saved, LV2_STATE_IS_POD, nullptr), LV2_STATE_SUCCESS);
        return saved;
    }

    void restore (SavedState& saved)
    {
        const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size,
                                  uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& state = *static_cast<SavedState*> (handle);
            const auto it = state.find (key);

            if (it == state.end())
                return nullptr;

            *size = it->second.first.size();
            *type = it->second.second;
            *flags = LV2_STATE_IS_POD;
            return it->second.first.data();
        };

        EXPECT_EQ (stateInterface().restore (instance, retrieve, &saved, 0, nullptr), LV2_STATE_SUCCESS);
    }

    /** The parameter values the plug-in itself holds: those in the engine
        state it saves. */
    Values heldValues()
    {
        const auto saved = save();
        const auto it = saved.find (urids.map (pluginUri + ":StateString"));

        if (it == saved.end())
        {
            ADD_FAILURE() << "the saved state has no StateString";
            return {};
        }

        const auto blob = juceBase64Decode (std::string (it->second.first.data()));
        Values values;
        const std::regex parameter (R"re(<PARAM id="(\w+)" value="([-+0-9.eE]+)"/>)re");

        for (std::sregex_iterator m (blob.begin(), blob.end(), parameter), end; m != end; ++m)
            values[(*m)[1]] = std::stof ((*m)[2]);

        return values;
    }

private:
    const LV2_State_Interface& stateInterface() const
    {
        return *static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
    }

    const LV2_Descriptor& descriptor;
    UridMap& urids = sharedUrids();
    int32_t maxBlock = (int32_t) blockSize;
    LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          urids.map (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Atom_Forge forge = [this] { LV2_Atom_Forge f; lv2_atom_forge_init (&f, &urids.feature); return f; }();

    LV2_Handle instance = nullptr;
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    std::vector<uint64_t> input = std::vector<uint64_t> (1024);
    std::vector<uint64_t> output = std::vector<uint64_t> (roomyOutput / sizeof (uint64_t));
    float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

class Lv2Entry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        descriptor = loadDescriptor();
        ASSERT_NE (descriptor, nullptr) << "cannot load " << RITMOLUX_LV2_BINARY << ": " << dlerror();
        ASSERT_EQ (descriptor->URI, pluginUri);
        ttl = readFile (bundleFile ("dsp.ttl"));
        declared = declaredControlPorts (ttl);
        ASSERT_FALSE (declared.empty());
    }

    std::unique_ptr<Host> startHost()
    {
        auto host = std::make_unique<Host> (*descriptor, declared);
        EXPECT_TRUE (host->isValid());
        return host;
    }

    /** The defaults, with some values changed. */
    Values defaultsWith (const Values& changes) const
    {
        Values result;

        for (const auto& [symbol, port] : declared)
            if (port.index > 6)
                result[symbol] = port.defaultValue;

        for (const auto& [symbol, value] : changes)
            result[symbol] = value;

        return result;
    }

    static void expectValues (const Values& held, const Values& expected)
    {
        ASSERT_EQ (held.size(), expected.size());

        for (const auto& [symbol, value] : expected)
        {
            ASSERT_EQ (held.count (symbol), 1u) << symbol << " is not in the state";
            EXPECT_NEAR (held.at (symbol), value, 1e-4f) << symbol;
        }
    }

    const LV2_Descriptor* descriptor = nullptr;
    std::string ttl;
    std::map<std::string, DeclaredPort> declared;
};
} // namespace

TEST_F (Lv2Entry, DeclaresEveryParameterAsAControlPortAndNoProperties)
{
    // JUCE's ports come first: its enabled port (6) is the last of them.
    ASSERT_EQ (declared.count ("enabled"), 1u);
    EXPECT_EQ (declared.at ("enabled").index, 6u);

    struct Case
    {
        std::string symbol, name;
        float defaultValue, minimum, maximum;
        bool toggled, integer;
    };

    const Case cases[] {
        { "level", "Master Vol",    0.75f,   0.0f,  1.5f,     false, false },
        { "high",  "HP Filter Amt", 50.0f,   50.0f, 22000.0f, false, false },
        { "vol1",  "vol 1",         0.8f,    0.0f,  1.0f,     false, false },
        { "ef3",   "T3Fx On",       0.0f,    0.0f,  1.0f,     true,  false },
        { "solo8", "solo 8",        0.0f,    0.0f,  1.0f,     true,  false },
        { "feel",  "Feel Amt",      100.0f,  0.0f,  150.0f,   false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.symbol);
        ASSERT_EQ (declared.count (c.symbol), 1u);
        const auto& port = declared.at (c.symbol);
        EXPECT_EQ (port.name, c.name);
        EXPECT_FLOAT_EQ (port.defaultValue, c.defaultValue);
        EXPECT_FLOAT_EQ (port.minimum, c.minimum);
        EXPECT_FLOAT_EQ (port.maximum, c.maximum);
        EXPECT_EQ (port.toggled, c.toggled);
        EXPECT_EQ (port.integer, c.integer);
    }

    // The parameters' ports follow JUCE's without a gap, in the parameters'
    // order: level first, feel last.
    std::vector<uint32_t> indices;

    for (const auto& [symbol, port] : declared)
        if (port.index > 6)
            indices.push_back (port.index);

    std::sort (indices.begin(), indices.end());
    ASSERT_EQ (indices.size(), 36u);

    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ (indices[i], 7 + i);

    EXPECT_EQ (declared.at ("level").index, 7u);
    EXPECT_EQ (declared.at ("feel").index, 42u);

    // One owner for each value: no property declarations beside the ports.
    EXPECT_EQ (ttl.find ("lv2:Parameter"), std::string::npos);
    EXPECT_EQ (ttl.find ("patch:writable"), std::string::npos);
    EXPECT_EQ (ttl.find ("patch:readable"), std::string::npos);
}

TEST_F (Lv2Entry, APortTheHostChangesSetsItsParameter)
{
    struct Case
    {
        std::string what;
        Values ports;      // what the host writes
        Values expected;   // what the plug-in holds after a block
    };

    const Case cases[] {
        { "numbers and a switch", { { "vol1", 0.4f }, { "level", 1.2f }, { "high", 5000.0f }, { "hpf", 1.0f } },
                                  { { "vol1", 0.4f }, { "level", 1.2f }, { "high", 5000.0f }, { "hpf", 1.0f } } },
        { "whole numbers", { { "feel", 37.0f } }, { { "feel", 37.0f } } },
        { "beyond the range: clipped", { { "vol2", 5.0f }, { "high", -3.0f } }, { { "vol2", 1.0f }, { "high", 50.0f } } },
        { "not a number: ignored", { { "vol3", std::numeric_limits<float>::quiet_NaN() } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto host = startHost();
        ASSERT_TRUE (host->isValid());
        host->run();

        for (const auto& [symbol, value] : c.ports)
            host->ports.at (symbol) = value;

        host->run();
        expectValues (host->heldValues(), defaultsWith (c.expected));
    }
}

TEST_F (Lv2Entry, PortsTheHostLeavesAloneDoNotUndoARestore)
{
    const Values changed { { "vol1", 0.4f }, { "vol7", 0.65f }, { "high", 5000.0f }, { "hpf", 1.0f } };

    Host::SavedState saved;
    {
        auto first = startHost();
        ASSERT_TRUE (first->isValid());

        for (const auto& [symbol, value] : changed)
            first->ports.at (symbol) = value;

        first->run();
        saved = first->save();
    }

    ASSERT_FALSE (saved.empty());

    // A host that restores the state alone, its ports still at the defaults
    // (as an older session without port values): the state's values stay.
    auto second = startHost();
    ASSERT_TRUE (second->isValid());
    second->run();
    second->restore (saved);
    second->run();
    second->run();
    expectValues (second->heldValues(), defaultsWith (changed));

    // A port the host changes afterwards takes over again.
    second->ports.at ("vol1") = 0.25f;
    second->run();
    auto expected = changed;
    expected["vol1"] = 0.25f;
    expectValues (second->heldValues(), defaultsWith (expected));
}

TEST_F (Lv2Entry, ValuesGoOutThroughThePortsOnlyNeverAsPatchSets)
{
    // JUCE's wrapper writes a patch:Set for every parameter the plug-in
    // changes itself, as a restore does for all of them, and for every
    // value the engine announces after it is prepared: none reaches the
    // host.
    auto source = startHost();
    ASSERT_TRUE (source->isValid());
    source->ports.at ("vol1") = 0.4f;
    source->run();
    auto saved = source->save();

    auto host = startHost();
    ASSERT_TRUE (host->isValid());
    EXPECT_EQ (host->run(), 0);
    host->restore (saved);
    EXPECT_EQ (host->run(), 0);
    host->ports.at ("vol2") = 0.3f;
    EXPECT_EQ (host->run(), 0);
    expectValues (host->heldValues(), defaultsWith ({ { "vol1", 0.4f }, { "vol2", 0.3f } }));
}
