/*
 * Loads an LV2 plug-in by URI through lilv, creates an instance that is offered only the URID map
 * feature, connects every port once, and activates it. On each process call it rebinds only the
 * first two audio inputs and outputs to the caller's buffers. Impl owns the lilv world, the
 * instance and the control and scratch storage the ports point into. process needs isLoaded to be
 * true, because it reads the first two entries of audioIn and audioOut. Without lilv support, the
 * same interface compiles to stubs that print a notice and never load.
 */
#include "PeerPlugin.h"

#include <cstdio>

#if TARNWHELM_BENCH_PEERS
 #include <lilv/lilv.h>
 #include <lv2/urid/urid.h>

 #include <cmath>
 #include <vector>

namespace Tarnwhelm
{
struct PeerPlugin::Impl
{
    LilvWorld* world = lilv_world_new();
    LilvInstance* instance = nullptr;
    std::map<std::string, LV2_URID> uris;
    // The handle is the Impl itself, so its address must stay fixed while the plug-in holds the
    // feature; it lives behind a unique_ptr, so it never moves.
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
                       {
                           // Each new URI gets the next number, counted from 1. emplace keeps an
                           // existing entry, so a repeated URI returns its first id: "a" maps to
                           // 1, "b" to 2, and "a" again to 1.
                           auto& table = static_cast<Impl*> (handle)->uris;
                           return table.emplace (uri, (LV2_URID) table.size() + 1).first->second;
                       } };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    // Indexed by port index, with one slot for every port, so the addresses connected below stay
    // valid.
    std::vector<float> controls;
    std::vector<std::vector<float>> scratch;
    std::vector<uint32_t> audioIn, audioOut;
};

PeerPlugin::PeerPlugin (const std::string& uri, const std::map<std::string, float>& settings, double sampleRate, int blockSize)
    : impl (std::make_unique<Impl>())
{
    auto* world = impl->world;
    lilv_world_load_all (world);
    auto* uriNode = lilv_new_uri (world, uri.c_str());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);

    if (plugin == nullptr)
    {
        std::printf ("peer %s: not installed\n", uri.c_str());
        return;
    }

    // The feature list lilv takes ends with a null pointer.
    const LV2_Feature* features[] = { &impl->mapFeature, nullptr };
    impl->instance = lilv_plugin_instantiate (plugin, sampleRate, features);

    if (impl->instance == nullptr)
        return;

    auto* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    auto* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    auto* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    impl->controls.assign (numPorts, 0.0f);
    // Each port gets a buffer of one block. Audio ports use theirs only until process rebinds the
    // stereo pair; other non-control ports keep theirs for good.
    impl->scratch.assign (numPorts, std::vector<float> ((size_t) blockSize));
    std::vector<float> minimum (numPorts), maximum (numPorts), defaults (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
    // Each name an input control port takes is erased from this copy, so whatever is left after
    // the loop matched no port and is reported.
    auto unused = settings;

    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        const auto isInput = lilv_port_is_a (plugin, port, inputClass);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            (isInput ? impl->audioIn : impl->audioOut).push_back (i);
            lilv_instance_connect_port (impl->instance, i, impl->scratch[i].data());
            continue;
        }

        // lilv reports a port without a declared default as NaN; such a port starts at 0.
        impl->controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];

        // Only input ports take a setting. An output control port with a matching symbol keeps its
        // default, and its name is reported as unmatched.
        if (const auto setting = settings.find (symbol); setting != settings.end() && isInput)
        {
            impl->controls[i] = setting->second;
            unused.erase (symbol);
        }

        const auto isControl = lilv_port_is_a (plugin, port, controlClass);
        lilv_instance_connect_port (impl->instance, i, isControl ? (void*) &impl->controls[i] : (void*) impl->scratch[i].data());
    }

    for (const auto& [symbol, value] : unused)
        std::printf ("peer %s: no control port \"%s\"\n", uri.c_str(), symbol.c_str());

    lilv_node_free (audioClass);
    lilv_node_free (inputClass);
    lilv_node_free (controlClass);
    // Activation comes only after every port is connected.
    lilv_instance_activate (impl->instance);
}

PeerPlugin::~PeerPlugin()
{
    // instance is null when the plug-in is not installed or fails to instantiate; the world is
    // freed in both cases.
    if (impl->instance != nullptr)
    {
        lilv_instance_deactivate (impl->instance);
        lilv_instance_free (impl->instance);
    }

    lilv_world_free (impl->world);
}

bool PeerPlugin::isLoaded() const noexcept
{
    // The plug-in counts as loaded only with at least stereo audio in and out.
    return impl->instance != nullptr && impl->audioIn.size() >= 2 && impl->audioOut.size() >= 2;
}

void PeerPlugin::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    // The ports are rebound on every call because the caller's buffers can differ between calls;
    // connecting takes a non-const pointer, hence the cast.
    lilv_instance_connect_port (impl->instance, impl->audioIn[0], const_cast<float*> (inLeft));
    lilv_instance_connect_port (impl->instance, impl->audioIn[1], const_cast<float*> (inRight));
    lilv_instance_connect_port (impl->instance, impl->audioOut[0], outLeft);
    lilv_instance_connect_port (impl->instance, impl->audioOut[1], outRight);
    lilv_instance_run (impl->instance, (uint32_t) numSamples);
}
}
#else
namespace Tarnwhelm
{
struct PeerPlugin::Impl {};

PeerPlugin::PeerPlugin (const std::string& uri, const std::map<std::string, float>&, double, int)
{
    std::printf ("peer %s: built without lilv\n", uri.c_str());
}

PeerPlugin::~PeerPlugin() = default;
bool PeerPlugin::isLoaded() const noexcept  { return false; }
void PeerPlugin::process (const float*, const float*, float*, float*, int) {}
}
#endif
