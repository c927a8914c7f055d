#include "update/UpdateChecker.h"

#include <cstddef>
#include <cstdint>

// Reads each input as the update service's answer body.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto answer = Tarnwhelm::UpdateChecker::evaluateAnswer (juce::MemoryBlock (data, size), "1.0.5");

    if (answer.status != Tarnwhelm::UpdateChecker::failed)
        Tarnwhelm::UpdateChecker::parseVersion (answer.version);

    return 0;
}
