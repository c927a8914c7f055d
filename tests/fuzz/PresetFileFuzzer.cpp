#include "presets/PresetManager.h"
#include "processor/TarnwhelmProcessor.h"

#include <cstddef>
#include <cstdint>

// Writes each input to a preset file and loads it as a user preset.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Tarnwhelm::TarnwhelmProcessor processor;
    static Tarnwhelm::PresetManager presets (processor);
    static const juce::TemporaryFile file (".tarnwhelm");

    file.getFile().replaceWithData (data, size);
    presets.loadPresetFile (file.getFile());
    return 0;
}
