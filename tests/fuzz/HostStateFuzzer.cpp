#include "processor/TarnwhelmProcessor.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the host state restore, then saves and restores the result again.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Tarnwhelm::TarnwhelmProcessor processor;
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}
