/*
 * Builds an LV2 state folder from settings of the form id=value. Each id is matched to a parameter
 * and queued as a change at frame 0, and all the changes go to the effect in one run call over a
 * silent stereo block before lilv writes the folder. Returns 2 for an unknown id, 1 when saving
 * fails and 0 otherwise.
 */
#include "Lv2StateFolder.h"

#include "Lv2Host.h"

#include <cstdio>

namespace Tarnwhelm::Conformance
{
namespace
{
constexpr int blockSize = 512;

// Compares only the text after the last colon of each URI, so "gain" matches a URI ending in
// ":gain"; the first match wins, and -1 means none matched.
int indexOfParameter (const std::vector<Lv2Parameter>& parameters, const juce::String& id)
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].uri.fromLastOccurrenceOf (":", false, false) == id)
            return (int) i;

    return -1;
}
}

int saveLv2StateFolder (const ConformanceOptions& options)
{
    Lv2Host host (options.lv2Bundle, 48000.0, blockSize);
    std::vector<Lv2ParameterChange> changes;

    for (const auto& setting : options.settings)
    {
        const auto index = indexOfParameter (host.getParameters(), setting.upToFirstOccurrenceOf ("=", false, false));

        if (index < 0)
        {
            std::fprintf (stderr, "no parameter for '%s'\n", setting.toRawUTF8());
            return 2;
        }

        changes.push_back ({ 0, index, setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue() });
    }

    // The changes reach the effect as events of a run call, as a host's would.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    host.run (silence, blockSize, changes);

    // The folder is saved only after the run call, so the state it holds already reflects the
    // changes.
    if (! host.saveStateFolder (options.lv2StateFolder))
    {
        std::fprintf (stderr, "cannot save a state folder to %s\n", options.lv2StateFolder.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
}
