/*
 * Draws a random normalised value for each host parameter. Switches, which are index 3 and the
 * last two of each six-parameter group from 7 to 30, are on with 8% probability, and all other
 * parameters are uniform in [0, 1).
 */
#include "RandomAutomation.h"

namespace Tarnwhelm::Conformance
{
namespace
{
constexpr float switchOnProbability = 0.08f;
}

bool RandomAutomation::isSwitch (int index)
{
    if (index == 3)
        return true;

    // Index 11 gives 4 and index 12 gives 5, so both are switches, while index 10 gives 3.
    const auto inGroup = (index - 7) % 6;
    return index >= 7 && index < 31 && (inGroup == 4 || inGroup == 5);
}

float RandomAutomation::nextValue (int index)
{
    if (isSwitch (index))
        return random.nextFloat() < switchOnProbability ? 1.0f : 0.0f;

    return random.nextFloat();
}

int RandomAutomation::automate (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    const auto count = juce::jmin (numParameters, parameters.size());

    for (int index = 0; index < count; ++index)
    {
        parameters[index]->setValue (nextValue (index));
    }

    return count;
}
}
