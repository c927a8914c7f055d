/*
 * Builds, once, the table of all 34 parameters that tests check the processor against, in host
 * order: the four global controls, the three crossovers, six controls for each of four bands, then
 * tilt, body and air. The table is built on the first call to getExpectedParameters and kept for
 * the rest of the run, so callers share one vector.
 */
#include "support/ExpectedParameters.h"

namespace Tarnwhelm::Testing
{
namespace
{
    std::vector<ExpectedParameter> buildExpectedParameters()
    {
        // Fields follow ExpectedParameter's order. For example, crossover3's default text "5.0
        // kHz" shows one decimal of kilohertz, so neighbouring texts are 100 Hz apart and
        // textPrecision is 100.
        std::vector<ExpectedParameter> expected {
            { "inputGain", "Input Gain", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "0.0 dB", 0.1f },
            { "outputGain", "Output Gain", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "0.0 dB", 0.1f },
            { "mix", "Mix", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, "100%", 0.01f },
            { "bypass", "Bypass", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "Off", 0.0f },
            { "crossover1", "Crossover 1", 20.0f, 2000.0f, 1.0f, 0.3f, 200.0f, "200 Hz", 1.0f },
            { "crossover2", "Crossover 2", 200.0f, 8000.0f, 1.0f, 0.3f, 1000.0f, "1000 Hz", 1.0f },
            { "crossover3", "Crossover 3", 1000.0f, 20000.0f, 1.0f, 0.3f, 5000.0f, "5.0 kHz", 100.0f },
        };

        // Band IDs count from 0 and names from 1: band 0 gives "band0_drive" and "Band 1 Drive".
        for (int band = 0; band < 4; ++band)
        {
            const auto id = "band" + juce::String (band);
            const auto name = "Band " + juce::String (band + 1);
            expected.push_back ({ id + "_drive", name + " Drive", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, "0%", 0.01f });
            // Type is a choice from 0 to 5 in steps of 1, so its textPrecision is 0 like the
            // on/off switches.
            expected.push_back ({ id + "_type", name + " Type", 0.0f, 5.0f, 1.0f, 1.0f, 0.0f, "Tape", 0.0f });
            expected.push_back ({ id + "_output", name + " Output", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "0.0 dB", 0.1f });
            expected.push_back ({ id + "_feedback", name + " Feedback", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, "0%", 0.01f });
            expected.push_back ({ id + "_solo", name + " Solo", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "Off", 0.0f });
            expected.push_back ({ id + "_mute", name + " Mute", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "Off", 0.0f });
        }

        expected.push_back ({ "tilt", "Tilt", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, "0%", 0.01f });
        expected.push_back ({ "body", "Body", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "50%", 0.01f });
        expected.push_back ({ "air", "Air", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "50%", 0.01f });
        return expected;
    }
}

const std::vector<ExpectedParameter>& getExpectedParameters()
{
    // A function-local static is built on the first call, and C++ makes that first build
    // thread-safe; the returned reference stays valid until the program ends.
    static const auto expected = buildExpectedParameters();
    return expected;
}
}
