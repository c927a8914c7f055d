/*
 * Builds, once, the list of parameter names, default texts and text precisions that a host must
 * show, in host order.
 */
#include "ExpectedParameters.h"

namespace Tarnwhelm::Conformance
{
namespace
{
std::vector<ExpectedParameter> buildExpectedParameters()
{
    // Seven global parameters come first, then six for each of four bands, then three tone
    // parameters: 7 + 24 + 3 = 34 entries.
    std::vector<ExpectedParameter> expected {
        { "Input Gain", "0.0 dB", 0.1f }, { "Output Gain", "0.0 dB", 0.1f }, { "Mix", "100%", 0.01f },
        { "Bypass", "Off", 0.0f }, { "Crossover 1", "200 Hz", 1.0f }, { "Crossover 2", "1000 Hz", 1.0f },
        { "Crossover 3", "5.0 kHz", 100.0f } };

    for (int band = 1; band <= 4; ++band)
    {
        const auto prefix = "Band " + juce::String (band);
        expected.push_back ({ prefix + " Drive", "0%", 0.01f });
        expected.push_back ({ prefix + " Type", "Tape", 0.0f });
        expected.push_back ({ prefix + " Output", "0.0 dB", 0.1f });
        expected.push_back ({ prefix + " Feedback", "0%", 0.01f });
        expected.push_back ({ prefix + " Solo", "Off", 0.0f });
        expected.push_back ({ prefix + " Mute", "Off", 0.0f });
    }

    expected.push_back ({ "Tilt", "0%", 0.01f });
    expected.push_back ({ "Body", "50%", 0.01f });
    expected.push_back ({ "Air", "50%", 0.01f });
    return expected;
}
}

const std::vector<ExpectedParameter>& getExpectedParameters()
{
    // A function-local static, so the list is built on the first call and shared by every later
    // one.
    static const auto expected = buildExpectedParameters();
    return expected;
}
}
