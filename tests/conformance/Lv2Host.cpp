/*
 * Hosts a single LV2 plug-in instance through lilv for the conformance checks. The constructor
 * loads one bundle into a private world, reads its patch:writable parameters, instantiates with
 * URID map, options and bounded-block-length features, connects ports and activates. Each run
 * forges patch:Set events, plus a patch:Get when one was requested, into the input atom buffer,
 * then processes the caller's audio and parses patch:Set events from the output atom buffer into
 * announcedValues, which takeAnnouncedValues hands out and clears. State passes through the state
 * extension as an in-memory list of properties keyed by URI strings, translated by map and unmap.
 */
#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace Tarnwhelm::Conformance
{
namespace
{
// Both atom buffers are held as uint64_t, which gives the 8-byte alignment atoms need. 65536 bytes
// make 8192 words each.
constexpr size_t atomBufferBytes = 64 * 1024;

// Takes ownership of node and frees it. Integer literals are converted, and a null or non-numeric
// node gives fallback.
float floatOf (LilvNode* node, float fallback)
{
    const auto value = node != nullptr && lilv_node_is_float (node) ? lilv_node_as_float (node)
                     : node != nullptr && lilv_node_is_int (node) ? (float) lilv_node_as_int (node)
                     : fallback;
    lilv_node_free (node);
    return value;
}

juce::String uriOf (LilvNode* node)
{
    // A null node or a literal gives an empty string. Either way the node is freed.
    const juce::String uri = node != nullptr && lilv_node_is_uri (node) ? lilv_node_as_uri (node) : "";
    lilv_node_free (node);
    return uri;
}

// Hosts keep a plug-in's library loaded while they run, however many instances come and go;
// this one does too, which also keeps the code at one address for sanitizer reports.
void keepLibraryLoaded (const LilvPlugin* plugin)
{
    // Static, so only the first plug-in found in the process has its library opened. Every later
    // call returns early.
    static juce::DynamicLibrary library;

    if (library.getNativeHandle() != nullptr)
        return;

    if (char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr))
    {
        library.open (path);
        lilv_free (path);
    }
}
}

// Owns the lilv world, the instance and every buffer the ports point at, so nothing may be
// reallocated between connectPorts and the last run call.
struct Lv2Host::Impl
{
    Impl (const juce::File& bundle, double sampleRate, int maximumBlockSize);
    ~Impl();

    LV2_URID map (const char* uri);
    juce::String unmap (LV2_URID urid) const;
    const LV2_State_Interface* getStateInterface() const;
    void findPlugin (const juce::File& bundle);
    void readParameters();
    void instantiate (double sampleRate);
    void connectPorts();
    void writeEvents (const std::vector<Lv2ParameterChange>& changes);
    void forgeValue (LV2_Atom_Forge& forge, const Lv2Parameter& parameter, float value);
    std::optional<float> valueOf (const LV2_Atom& atom, const Lv2Parameter& parameter);
    void readAnnouncedValues();
    std::vector<Lv2ScalePoint> readScalePoints (const LilvNode* parameter);

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    // uris and uriNames form a two-way URID table: URID n is uriNames[n - 1].
    std::map<std::string, LV2_URID> uris;
    std::vector<std::string> uriNames;
    LV2_URID_Map urMap { this, [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<Impl*> (handle)->map (uri); } };
    // options points at this field, so it must stay in place for as long as the instance lives.
    int32_t maxBlock;
    // optionsFeature.data points into this vector's storage, so the vector must not grow after
    // instantiate.
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urMap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<Lv2Parameter> parameters;
    // Parallel to parameters: entry i is the URID of parameter i's URI.
    std::vector<LV2_URID> parameterUrids;
    std::vector<uint32_t> audioIn, audioOut;
    std::vector<uint64_t> atomIn = std::vector<uint64_t> (atomBufferBytes / 8), atomOut = std::vector<uint64_t> (atomBufferBytes / 8);
    // One float per port, indexed by port number. Only control inputs are connected to their
    // entries.
    std::vector<float> controlValues;
    /** The port designated lv2:enabled, the host's bypass (-1 without one). */
    int enabledPort = -1;
    juce::AudioBuffer<float> output;
    // Every control output port is connected to this one float. It starts at -1, so it shows
    // whether the effect ever wrote it.
    float latency = -1.0f;
    AudioThreadTally audioThread;
    bool valuesRequested = false;
    // Parallel to parameters. An entry stays empty until the effect announces that parameter.
    std::vector<std::optional<float>> announcedValues;
};

Lv2Host::Impl::Impl (const juce::File& bundle, double sampleRate, int maximumBlockSize)
    : maxBlock (maximumBlockSize), output (2, maximumBlockSize)
{
    // Each step needs the one before it: parameters and instantiation need the plug-in, port
    // connection needs the instance, and activation comes after every port is connected.
    findPlugin (bundle);

    if (plugin == nullptr)
        return;

    readParameters();
    instantiate (sampleRate);

    if (instance != nullptr)
    {
        connectPorts();
        lilv_instance_activate (instance);
    }
}

Lv2Host::Impl::~Impl()
{
    if (instance != nullptr)
    {
        // Deactivation comes before free, and the world goes last because the plug-in and nodes
        // belong to it.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    lilv_world_free (world);
}

LV2_URID Lv2Host::Impl::map (const char* uri)
{
    // A new URI gets the next number from 1, since 0 means no URID in LV2. The first URI maps to
    // 1, the next new one to 2, and a repeat returns its existing number.
    const auto [position, added] = uris.emplace (uri, (LV2_URID) uris.size() + 1);

    if (added)
        uriNames.push_back (uri);

    return position->second;
}

juce::String Lv2Host::Impl::unmap (LV2_URID urid) const
{
    // 0 and numbers never handed out give an empty string.
    return urid >= 1 && urid <= uriNames.size() ? juce::String (uriNames[urid - 1]) : juce::String();
}

const LV2_State_Interface* Lv2Host::Impl::getStateInterface() const
{
    return instance != nullptr ? static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface))
                               : nullptr;
}

void Lv2Host::Impl::findPlugin (const juce::File& bundle)
{
    // lilv wants the bundle as a folder URI, with its trailing slash.
    const auto folderUri = juce::URL (bundle).toString (false).trimCharactersAtEnd ("/") + "/";
    auto* bundleUri = lilv_new_uri (world, folderUri.toRawUTF8());
    lilv_world_load_bundle (world, bundleUri);
    lilv_node_free (bundleUri);
    const auto* plugins = lilv_world_get_all_plugins (world);

    // Only a bundle with exactly one plug-in is accepted. Otherwise plugin stays null and the
    // constructor stops.
    if (lilv_plugins_size (plugins) == 1)
    {
        plugin = lilv_plugins_get (plugins, lilv_plugins_begin (plugins));
        keepLibraryLoaded (plugin);
    }
}

void Lv2Host::Impl::readParameters()
{
    auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    auto* minimum = lilv_new_uri (world, LV2_CORE__minimum);
    auto* maximum = lilv_new_uri (world, LV2_CORE__maximum);
    auto* defaultValue = lilv_new_uri (world, LV2_CORE__default);
    auto* range = lilv_new_uri (world, LILV_NS_RDFS "range");
    auto* unit = lilv_new_uri (world, LV2_UNITS__unit);
    // Collects each URI the plug-in lists as patch:writable. Properties it lacks get defaults:
    // minimum 0, maximum 1, default equal to the minimum, empty label, range and unit.
    auto* nodes = lilv_plugin_get_value (plugin, writable);

    LILV_FOREACH (nodes, i, nodes)
    {
        const auto* node = lilv_nodes_get (nodes, i);
        auto* labelNode = lilv_world_get (world, node, label, nullptr);
        Lv2Parameter parameter { lilv_node_as_uri (node), labelNode != nullptr ? lilv_node_as_string (labelNode) : "" };
        lilv_node_free (labelNode);
        parameter.minimum = floatOf (lilv_world_get (world, node, minimum, nullptr), 0.0f);
        parameter.maximum = floatOf (lilv_world_get (world, node, maximum, nullptr), 1.0f);
        parameter.defaultValue = floatOf (lilv_world_get (world, node, defaultValue, nullptr), parameter.minimum);
        parameter.scalePoints = readScalePoints (node);
        parameter.range = uriOf (lilv_world_get (world, node, range, nullptr));
        parameter.unit = uriOf (lilv_world_get (world, node, unit, nullptr));
        // Mapping here keeps parameterUrids in the same order as parameters.
        parameterUrids.push_back (map (parameter.uri.toRawUTF8()));
        parameters.push_back (parameter);
    }

    lilv_nodes_free (nodes);
    // Gives one empty announcement slot per parameter before any run.
    announcedValues.resize (parameters.size());

    for (auto* node : { writable, label, minimum, maximum, defaultValue, range, unit })
        lilv_node_free (node);
}

std::vector<Lv2ScalePoint> Lv2Host::Impl::readScalePoints (const LilvNode* parameter)
{
    auto* scalePoint = lilv_new_uri (world, LV2_CORE__scalePoint);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    auto* value = lilv_new_uri (world, LILV_NS_RDF "value");
    auto* points = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);
    std::vector<Lv2ScalePoint> result;

    LILV_FOREACH (nodes, i, points)
    {
        const auto* point = lilv_nodes_get (points, i);
        auto* labelNode = lilv_world_get (world, point, label, nullptr);
        // A point without rdf:value gets -1.
        result.push_back ({ floatOf (lilv_world_get (world, point, value, nullptr), -1.0f),
                            labelNode != nullptr ? lilv_node_as_string (labelNode) : "" });
        lilv_node_free (labelNode);
    }

    lilv_nodes_free (points);

    for (auto* node : { scalePoint, label, value })
        lilv_node_free (node);

    // Sorted ascending by value, whatever order lilv returns them in, so callers can compare
    // points against a list in index order.
    std::sort (result.begin(), result.end(), [] (const auto& a, const auto& b) { return a.value < b.value; });
    return result;
}

void Lv2Host::Impl::instantiate (double sampleRate)
{
    // The options list ends with a zeroed entry. maxBlockLength goes out as an atom:Int that
    // points at maxBlock.
    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlock },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    optionsFeature.data = options.data();
    // The feature array is null-terminated. boundedFeature carries no data, only its URI.
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    instance = lilv_plugin_instantiate (plugin, sampleRate, features);
}

void Lv2Host::Impl::connectPorts()
{
    auto* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    auto* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    auto* enabled = lilv_new_uri (world, LV2_CORE_PREFIX "enabled");
    auto* designationPredicate = lilv_new_uri (world, LV2_CORE__designation);
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    controlValues.assign (numPorts, 0.0f);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto isInput = lilv_port_is_a (plugin, port, inputClass);

        // Audio ports are only recorded here. run connects them on every call, to the caller's
        // buffer and to the output buffer.
        if (lilv_port_is_a (plugin, port, audioClass))
            (isInput ? audioIn : audioOut).push_back (index);
        else if (lilv_port_is_a (plugin, port, atomClass))
            lilv_instance_connect_port (instance, index, isInput ? atomIn.data() : atomOut.data());
        else if (isInput)
            lilv_instance_connect_port (instance, index, &controlValues[index]);
        else
            lilv_instance_connect_port (instance, index, &latency);

        // Any port designated lv2:enabled becomes enabledPort, and a later one would replace an
        // earlier one.
        auto* designation = lilv_port_get (plugin, port, designationPredicate);

        if (designation != nullptr && lilv_node_equals (designation, enabled))
            enabledPort = (int) index;

        // Every control input starts at 0, not at its declared default. Only the enabled port
        // starts at 1, because enabledPort was just set for it.
        controlValues[index] = enabledPort == (int) index ? 1.0f : 0.0f;
        lilv_node_free (designation);
    }

    for (auto* node : { audioClass, atomClass, inputClass, enabled, designationPredicate })
        lilv_node_free (node);
}

void Lv2Host::Impl::writeEvents (const std::vector<Lv2ParameterChange>& changes)
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urMap);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomBufferBytes);
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means frame times. change.frame must not decrease from one event to the next.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    const auto set = map (LV2_PATCH__Set), property = map (LV2_PATCH__property), value = map (LV2_PATCH__value);

    // The request flag is consumed here, so one requestValues call sends exactly one patch:Get, at
    // frame 0, ahead of any changes.
    if (std::exchange (valuesRequested, false))
    {
        LV2_Atom_Forge_Frame get;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &get, 0, map (LV2_PATCH__Get));
        lv2_atom_forge_pop (&forge, &get);
    }

    for (const auto& change : changes)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, change.frame);
        lv2_atom_forge_object (&forge, &object, 0, set);
        lv2_atom_forge_key (&forge, property);
        lv2_atom_forge_urid (&forge, parameterUrids[(size_t) change.parameter]);
        lv2_atom_forge_key (&forge, value);
        forgeValue (forge, parameters[(size_t) change.parameter], change.value);
        lv2_atom_forge_pop (&forge, &object);
    }

    lv2_atom_forge_pop (&forge, &sequence);

    // An output atom port gets its free capacity as size with type atom:Chunk. If the effect
    // writes nothing, the type stays Chunk and readAnnouncedValues ignores the buffer.
    auto* outputSequence = reinterpret_cast<LV2_Atom*> (atomOut.data());
    outputSequence->size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));
    outputSequence->type = map (LV2_ATOM__Chunk);
}

// As hosts do, a value goes as the type of the parameter's range: a switch or whole number as such.
void Lv2Host::Impl::forgeValue (LV2_Atom_Forge& forge, const Lv2Parameter& parameter, float value)
{
    // Switches are sent as true from 0.5 upward. Whole numbers are rounded, so 2.6 goes as 3 and
    // 2.4 as 2.
    if (parameter.range == LV2_ATOM__Bool)
        lv2_atom_forge_bool (&forge, value >= 0.5f);
    else if (parameter.range == LV2_ATOM__Int)
        lv2_atom_forge_int (&forge, juce::roundToInt (value));
    else
        lv2_atom_forge_float (&forge, value);
}

std::optional<float> Lv2Host::Impl::valueOf (const LV2_Atom& atom, const Lv2Parameter& parameter)
{
    // An announced value whose atom type differs from the parameter's declared range counts as no
    // value.
    if (atom.type != map (parameter.range.toRawUTF8()))
        return {};

    if (atom.type == map (LV2_ATOM__Float))
        return reinterpret_cast<const LV2_Atom_Float&> (atom).body;

    // An atom:Bool body is a 32-bit integer just like an atom:Int body, so one read serves both.
    if (atom.type == map (LV2_ATOM__Int) || atom.type == map (LV2_ATOM__Bool))
        return (float) reinterpret_cast<const LV2_Atom_Int&> (atom).body;

    return {};
}

void Lv2Host::Impl::readAnnouncedValues()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());

    if (sequence->atom.type != map (LV2_ATOM__Sequence))
        return;

    const auto set = map (LV2_PATCH__Set), property = map (LV2_PATCH__property), value = map (LV2_PATCH__value);
    const auto urid = map (LV2_ATOM__URID);

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        // Only patch:Set objects are read. Other events in the output sequence are skipped.
        if (event->body.type != map (LV2_ATOM__Object) || object->body.otype != set)
            continue;

        const LV2_Atom* propertyAtom = nullptr;
        const LV2_Atom* valueAtom = nullptr;
        lv2_atom_object_get (object, property, &propertyAtom, value, &valueAtom, 0);

        if (propertyAtom == nullptr || propertyAtom->type != urid || valueAtom == nullptr)
            continue;

        // Properties that are not among this host's parameters are ignored.
        const auto position = std::find (parameterUrids.begin(), parameterUrids.end(), reinterpret_cast<const LV2_Atom_URID*> (propertyAtom)->body);

        if (position != parameterUrids.end())
        {
            const auto index = (size_t) (position - parameterUrids.begin());
            // A later event for the same parameter overwrites an earlier one. Values persist
            // across run calls until takeAnnouncedValues clears them.
            announcedValues[index] = valueOf (*valueAtom, parameters[index]);
        }
    }
}

Lv2Host::Lv2Host (const juce::File& bundle, double sampleRate, int maximumBlockSize)
    : impl (std::make_unique<Impl> (bundle, sampleRate, maximumBlockSize))
{
}

Lv2Host::~Lv2Host() = default;

bool Lv2Host::isLoaded() const noexcept
{
    // run indexes audioIn and audioOut at 0 and 1, so a host counts as loaded only with exactly
    // two of each.
    return impl->instance != nullptr && impl->audioIn.size() == 2 && impl->audioOut.size() == 2;
}

juce::String Lv2Host::getPluginUri() const
{
    return impl->plugin != nullptr ? lilv_node_as_uri (lilv_plugin_get_uri (impl->plugin)) : "";
}

juce::String Lv2Host::getName() const
{
    if (impl->plugin == nullptr)
        return {};

    auto* name = lilv_plugin_get_name (impl->plugin);
    const juce::String text (lilv_node_as_string (name));
    lilv_node_free (name);
    return text;
}

int Lv2Host::countPorts (const char* portClass, bool input) const
{
    if (impl->plugin == nullptr)
        return 0;

    auto* classNode = lilv_new_uri (impl->world, portClass);
    auto* directionNode = lilv_new_uri (impl->world, input ? LILV_URI_INPUT_PORT : LILV_URI_OUTPUT_PORT);
    const auto count = (int) lilv_plugin_get_num_ports_of_class (impl->plugin, classNode, directionNode, nullptr);
    lilv_node_free (classNode);
    lilv_node_free (directionNode);
    return count;
}

const std::vector<Lv2Parameter>& Lv2Host::getParameters() const noexcept
{
    return impl->parameters;
}

float Lv2Host::getReportedLatency() const noexcept
{
    return impl->latency;
}

Lv2State Lv2Host::saveState()
{
    struct Store
    {
        Impl& host;
        Lv2State state;
    } store { *impl, {} };

    // Keys and types are stored as URI strings rather than URIDs, because each instance numbers
    // URIs differently and states from two instances must compare equal.
    const auto storeProperty = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags)
    {
        auto& context = *static_cast<Store*> (handle);
        context.state.push_back ({ context.host.unmap (key), context.host.unmap (type), juce::MemoryBlock (value, size), flags });
        return LV2_STATE_SUCCESS;
    };

    // Without a state interface the saved state is empty.
    if (const auto* state = impl->getStateInterface())
        state->save (impl->instance->lv2_handle, storeProperty, &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);

    return store.state;
}

bool Lv2Host::saveStateFolder (const juce::File& folder)
{
    if (impl->instance == nullptr)
        return false;

    // Returns a null pointer for URIDs this host never handed out.
    LV2_URID_Unmap unmap { impl.get(), [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& names = static_cast<Impl*> (handle)->uriNames;
        return urid >= 1 && urid <= names.size() ? names[urid - 1].c_str() : nullptr;
    } };
    const auto path = folder.getFullPathName();
    // The folder serves as scratch, copy and link directory at once, and the state is written to
    // it as state.ttl.
    auto* state = lilv_state_new_from_instance (impl->plugin, impl->instance, &impl->urMap, nullptr, path.toRawUTF8(),
                                                path.toRawUTF8(), path.toRawUTF8(), nullptr, nullptr,
                                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);

    if (state == nullptr)
        return false;

    const auto status = lilv_state_save (impl->world, &impl->urMap, &unmap, state, nullptr, path.toRawUTF8(), "state.ttl");
    lilv_state_free (state);
    // True only when lilv reports status 0 for the save.
    return status == 0;
}

int Lv2Host::restoreState (const Lv2State& state)
{
    struct Retrieve
    {
        Impl& host;
        const Lv2State& state;
    } retrieve { *impl, state };

    // Type URIs are mapped back into this instance's URIDs. The first property with a matching key
    // wins, and a missing key gives nullptr. Data pointers refer into state and stay valid only
    // during the restore call.
    const auto retrieveProperty = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
    {
        auto& context = *static_cast<Retrieve*> (handle);
        const auto keyUri = context.host.unmap (key);

        for (const auto& property : context.state)
        {
            if (property.key == keyUri)
            {
                *size = property.value.getSize();
                *type = context.host.map (property.type.toRawUTF8());
                *flags = property.flags;
                return property.value.getData();
            }
        }

        return nullptr;
    };

    const auto* stateInterface = impl->getStateInterface();
    // The restore status comes back as an int. Without a state interface, the result is
    // LV2_STATE_ERR_UNKNOWN.
    return stateInterface != nullptr ? (int) stateInterface->restore (impl->instance->lv2_handle, retrieveProperty, &retrieve, 0, nullptr)
                                     : (int) LV2_STATE_ERR_UNKNOWN;
}

void Lv2Host::run (juce::AudioBuffer<float>& buffer, int numSamples, const std::vector<Lv2ParameterChange>& changes)
{
    // Events must be in the input atom buffer before run, since the effect reads them during that
    // call.
    impl->writeEvents (changes);

    for (size_t channel = 0; channel < 2; ++channel)
    {
        lilv_instance_connect_port (impl->instance, impl->audioIn[channel], buffer.getWritePointer ((int) channel));
        // Output goes to a separate maxBlock-sized buffer, so numSamples must not exceed the
        // maximum block size given at construction.
        lilv_instance_connect_port (impl->instance, impl->audioOut[channel], impl->output.getWritePointer ((int) channel));
    }

    impl->audioThread.count ([this, numSamples] { lilv_instance_run (impl->instance, (uint32_t) numSamples); });
    // Announcements are parsed right after run, while the output atom buffer still holds them. The
    // next writeEvents resets it.
    impl->readAnnouncedValues();

    // The caller's buffer ends up holding the effect's output.
    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, impl->output, channel, 0, numSamples);
}

bool Lv2Host::setEnabled (bool shouldBeEnabled) noexcept
{
    if (impl->enabledPort < 0)
        return false;

    // The port value is read during the next run call, so the change takes effect from then on.
    impl->controlValues[(size_t) impl->enabledPort] = shouldBeEnabled ? 1.0f : 0.0f;
    return true;
}

void Lv2Host::requestValues() noexcept
{
    impl->valuesRequested = true;
}

std::vector<std::optional<float>> Lv2Host::takeAnnouncedValues()
{
    // Returns the slots as they stood and resets all of them to empty, so a later read shows only
    // what later runs announce.
    auto values = impl->announcedValues;
    std::fill (impl->announcedValues.begin(), impl->announcedValues.end(), std::nullopt);
    return values;
}

const AudioThreadTally& Lv2Host::getAudioThreadTally() const noexcept
{
    return impl->audioThread;
}
}
