// The LV2 plug-in driven the way a host drives it: the built library loaded
// from its bundle, one block at a time, with messages on its event ports.
// What it answers when a host asks for parameter values (patch:Get), and
// that what it answers after a restore is the restored state.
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

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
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

/** Each parameter the bundle's dsp.ttl declares, with its lv2:default. */
std::map<std::string, float> declaredDefaults()
{
    std::ifstream file (bundleFile ("dsp.ttl"));
    std::stringstream text;
    text << file.rdbuf();
    const auto ttl = text.str();

    std::map<std::string, float> result;
    const std::regex parameter (R"(plug:(\w+)\s+a lv2:Parameter ;[\s\S]*?lv2:default ([-+0-9.eE]+) ;)");

    for (std::sregex_iterator it (ttl.begin(), ttl.end(), parameter), end; it != end; ++it)
        result[(*it)[1]] = std::stof ((*it)[2]);

    return result;
}

class UridMap
{
public:
    LV2_URID map (const std::string& uri)
    {
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    std::string unmap (LV2_URID urid) const
    {
        for (const auto& [uri, id] : ids)
            if (id == urid)
                return uri;

        return {};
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

/** One plug-in instance and the little a host needs around it. */
class Host
{
public:
    static constexpr uint32_t blockSize = 512;
    static constexpr uint32_t roomyOutput = 16384;

    explicit Host (const LV2_Descriptor& descriptorIn) : descriptor (descriptorIn)
    {
        const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };
        instance = descriptor.instantiate (&descriptor, 44100.0, bundleFile ("").c_str(), features);

        if (instance == nullptr)
            return;

        // Stereo out, then the event input and output, latency, free wheeling
        // and enabled, in the order the bundle's dsp.ttl numbers them.
        descriptor.connect_port (instance, 0, left.data());
        descriptor.connect_port (instance, 1, right.data());
        descriptor.connect_port (instance, 2, input.data());
        descriptor.connect_port (instance, 3, output.data());
        descriptor.connect_port (instance, 4, &latency);
        descriptor.connect_port (instance, 5, &freeWheeling);
        descriptor.connect_port (instance, 6, &enabled);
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

    /** One block: writeInput puts events into the input sequence; the
        result is every patch:Set in the output, in order. */
    std::vector<std::pair<std::string, float>> run (const std::function<void (LV2_Atom_Forge&)>& writeInput = {},
                                                    uint32_t outputCapacity = roomyOutput)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        if (writeInput)
            writeInput (forge);

        lv2_atom_forge_pop (&forge, &sequence);

        // The room the plug-in may write in, as hosts give it.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = outputCapacity;

        descriptor.run (instance, blockSize);

        EXPECT_EQ (out->atom.type, forge.Sequence);
        EXPECT_LE (sizeof (LV2_Atom) + out->atom.size, outputCapacity);

        std::vector<std::pair<std::string, float>> told;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (! lv2_atom_forge_is_object_type (&forge, event->body.type))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != urids.map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property,
                                 urids.map (LV2_PATCH__value), &value, 0);

            EXPECT_TRUE (property != nullptr && property->type == forge.URID);
            EXPECT_TRUE (value != nullptr && value->type == forge.Float);

            if (property != nullptr && value != nullptr)
                told.emplace_back (shortName (reinterpret_cast<const LV2_Atom_URID*> (property)->body),
                                   reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        }

        return told;
    }

    /** A host's request for one parameter's value, or (empty name) for all. */
    std::function<void (LV2_Atom_Forge&)> get (const std::string& name = {})
    {
        return [this, name] (LV2_Atom_Forge& f)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&f, 0);
            lv2_atom_forge_object (&f, &object, 0, urids.map (LV2_PATCH__Get));

            if (! name.empty())
            {
                lv2_atom_forge_key (&f, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&f, parameterUrid (name));
            }

            lv2_atom_forge_pop (&f, &object);
        };
    }

    /** A host setting parameters, as a generic UI or automation does. */
    std::function<void (LV2_Atom_Forge&)> set (const Values& values)
    {
        return [this, values] (LV2_Atom_Forge& f)
        {
            for (const auto& [name, value] : values)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&f, 0);
                lv2_atom_forge_object (&f, &object, 0, urids.map (LV2_PATCH__Set));
                lv2_atom_forge_key (&f, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&f, parameterUrid (name));
                lv2_atom_forge_key (&f, urids.map (LV2_PATCH__value));
                lv2_atom_forge_float (&f, value);
                lv2_atom_forge_pop (&f, &object);
            }
        };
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

private:
    LV2_URID parameterUrid (const std::string& name) { return urids.map (pluginUri + ":" + name); }

    std::string shortName (LV2_URID urid) const
    {
        const auto uri = urids.unmap (urid);
        return uri.rfind (pluginUri + ":", 0) == 0 ? uri.substr (pluginUri.size() + 1) : uri;
    }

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
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

Values lastValues (const std::vector<std::pair<std::string, float>>& told)
{
    Values result;

    for (const auto& [name, value] : told)
        result[name] = value;

    return result;
}

class Lv2Entry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        descriptor = loadDescriptor();
        ASSERT_NE (descriptor, nullptr) << "cannot load " << RITMOLUX_LV2_BINARY << ": " << dlerror();
        ASSERT_EQ (descriptor->URI, pluginUri);
        defaults = declaredDefaults();
        ASSERT_FALSE (defaults.empty());
    }

    /** A running instance whose announcements after instantiation have been
        read, so that whatever it tells from here on was asked for. */
    std::unique_ptr<Host> startHost()
    {
        auto host = std::make_unique<Host> (*descriptor);
        EXPECT_TRUE (host->isValid());

        if (host->isValid())
        {
            host->run();
            EXPECT_TRUE (host->run().empty());
        }

        return host;
    }

    Values expectedWith (const Values& changes) const
    {
        auto result = defaults;

        for (const auto& [name, value] : changes)
            result[name] = value;

        return result;
    }

    static void expectValues (const Values& told, const Values& expected)
    {
        ASSERT_EQ (told.size(), expected.size());

        for (const auto& [name, value] : expected)
        {
            ASSERT_EQ (told.count (name), 1u) << name << " was not told";
            EXPECT_NEAR (told.at (name), value, 1e-4f) << name;
        }
    }

    const LV2_Descriptor* descriptor = nullptr;
    Values defaults;
};
} // namespace

TEST_F (Lv2Entry, AnswersARequestWithTheValuesAskedFor)
{
    const Values hostSet { { "vol1", 0.4f }, { "level", 1.2f } };

    struct Case
    {
        std::string property;   // empty: every parameter
        std::set<std::string> answered;
    };

    std::set<std::string> all;

    for (const auto& [name, value] : defaults)
        all.insert (name);

    const Case cases[] {
        { "", all },
        { "vol1", { "vol1" } },
        { "vol2", { "vol2" } },
        { "nosuchparameter", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("patch:Get for '" + c.property + "'");
        auto host = startHost();
        ASSERT_TRUE (host->isValid());

        host->run (host->set (hostSet));
        ASSERT_TRUE (host->run().empty());

        const auto told = host->run (host->get (c.property));
        EXPECT_EQ (told.size(), c.answered.size());

        Values expected;

        for (const auto& name : c.answered)
            expected[name] = expectedWith (hostSet).at (name);

        expectValues (lastValues (told), expected);

        // Answered once; nothing more until asked again.
        EXPECT_TRUE (host->run().empty());
    }
}

TEST_F (Lv2Entry, AnswersThatDoNotFitFollowInTheNextBlocks)
{
    auto host = startHost();
    ASSERT_TRUE (host->isValid());

    // The sequence header and room for three answers of 72 bytes each.
    constexpr uint32_t smallOutput = 16 + 3 * 72 + 8;

    std::vector<std::pair<std::string, float>> told = host->run (host->get(), smallOutput);
    int blocks = 1;

    while (told.size() < defaults.size() && blocks < 40)
    {
        const auto more = host->run ({}, smallOutput);
        EXPECT_LE (more.size(), 3u);
        told.insert (told.end(), more.begin(), more.end());
        ++blocks;
    }

    EXPECT_GT (blocks, 1);
    EXPECT_EQ (told.size(), defaults.size()) << "every parameter told once";
    expectValues (lastValues (told), defaults);
    EXPECT_TRUE (host->run().empty());
}

TEST_F (Lv2Entry, TellsRestoredValuesWhenAsked)
{
    const Values changed { { "vol1", 0.4f }, { "vol7", 0.65f }, { "high", 5000.0f }, { "hpf", 1.0f } };

    Host::SavedState saved;
    {
        auto first = startHost();
        ASSERT_TRUE (first->isValid());
        first->run (first->set (changed));
        saved = first->save();
    }

    ASSERT_FALSE (saved.empty());

    auto second = startHost();
    ASSERT_TRUE (second->isValid());
    second->restore (saved);

    // The block after the restore tells the restored values unasked (hosts
    // that read it need no request); a request later tells them again.
    expectValues (lastValues (second->run()), expectedWith (changed));
    expectValues (lastValues (second->run (second->get())), expectedWith (changed));
}
