#include "presets/PresetManager.h"
#include "processor/TarnwhelmProcessor.h"

#include <cstddef>
#include <cstdint>

// Writes each input to a preset file and loads it as a user preset.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Tarnwhelm::TarnwhelmProcessor processor;
    static Tarnwhelm::PresetManager presets (processor.parameters);
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("tarnwhelm-fuzz-" + juce::String (juce::Process::getCurrentProcessId()) + ".tarnwhelm");

    file.replaceWithData (data, size);
    presets.loadPresetFile (file);
    return 0;
}
