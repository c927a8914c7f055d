/*
 * Builds a .vstpreset file around the effect's component state, and saves one from a freshly
 * hosted instance's default state with a chosen oversampling factor. saveVst3PresetFile validates
 * the class ID, loads the bundle, unwraps the hosted state, sets the oversampling and frames the
 * result with makeVst3PresetFile.
 */
#include "Vst3PresetFile.h"

#include "FactoryPresetStates.h"
#include "Vst3Host.h"

#include <cstdio>

namespace Tarnwhelm::Conformance
{
namespace
{
// Magic, version, 32-byte class ID and the 64-bit chunk-list offset: 48 bytes, which is also where
// the component state begins.
constexpr int headerSize = 4 + 4 + 32 + 8;
constexpr int presetFormatVersion = 1;
}

juce::MemoryBlock makeVst3PresetFile (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    juce::MemoryOutputStream file;
    file.write ("VST3", 4);
    file.writeInt (presetFormatVersion);
    // Writes exactly 32 bytes of the ID, so the caller must pass 32 characters; saveVst3PresetFile
    // enforces this.
    file.write (classId.toRawUTF8(), 32);
    // The chunk list follows the state directly: with a 100-byte state it starts at 148, and its
    // single Comp entry points back to offset 48 with size 100.
    file.writeInt64 (headerSize + (juce::int64) componentState.getSize());
    file.write (componentState.getData(), componentState.getSize());
    file.write ("List", 4);
    file.writeInt (1);
    file.write ("Comp", 4);
    file.writeInt64 (headerSize);
    file.writeInt64 ((juce::int64) componentState.getSize());
    return file.getMemoryBlock();
}

int saveVst3PresetFile (const ConformanceOptions& options)
{
    // Exit code 2 means a malformed argument, 1 a load or save failure, 0 success.
    if (options.vst3ClassId.length() != 32 || ! options.vst3ClassId.containsOnly ("0123456789ABCDEFabcdef"))
    {
        std::fprintf (stderr, "--class-id takes the effect's class ID as 32 hex digits\n");
        return 2;
    }

    Vst3Host host (options.vst3Bundle);
    auto instance = host.isLoaded() ? host.createInstance (48000.0, 512) : nullptr;

    if (instance == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", options.vst3Bundle.getFullPathName().toRawUTF8(), host.getError().toRawUTF8());
        return 1;
    }

    juce::MemoryBlock hostedState;
    instance->getStateInformation (hostedState);
    // The oversampling choice is written into the effect's own state before the file framing is
    // added.
    const auto componentState = withOversampling (unwrapHostedVst3State (hostedState), options.oversampling);
    const auto preset = makeVst3PresetFile (options.vst3ClassId.toUpperCase(), componentState);

    // An empty component state counts as a save failure, and then no file is written.
    if (componentState.isEmpty() || ! options.vst3PresetFile.replaceWithData (preset.getData(), preset.getSize()))
    {
        std::fprintf (stderr, "cannot save a preset to %s\n", options.vst3PresetFile.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
}
