#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Tarnwhelm::Conformance
{
/** What a host must see of one parameter. */
struct ExpectedParameter
{
    juce::String name;
    juce::String defaultText;
    /** Real-world distance between two neighbouring texts (0 for choices and switches). */
    float textPrecision;
};

/** The 34 parameters in host order. */
const std::vector<ExpectedParameter>& getExpectedParameters();
}
