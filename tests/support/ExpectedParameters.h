#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Tarnwhelm::Testing
{
/** What the tests expect of one parameter, written out independently of the production layout. */
struct ExpectedParameter
{
    juce::String id;
    juce::String name;
    float minimum, maximum, interval, skew, defaultValue;
    juce::String defaultText;
    /** Real-world distance between two neighbouring texts (0 for choices and switches). */
    float textPrecision;
};

/** The 34 parameters in host order. */
const std::vector<ExpectedParameter>& getExpectedParameters();
}
