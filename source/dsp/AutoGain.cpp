#include "dsp/AutoGain.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
void AutoGain::prepare (double sampleRate) noexcept
{
    inputMeter.prepare (sampleRate);
    outputMeter.prepare (sampleRate);
    fade.setLength ((int) std::floor (0.005 * sampleRate));
    fade.jumpTo (false);
    enabled = false;
    correctionDb = 0.0;
    maxStepDbPerSample = maxGlideDbPerSecond / sampleRate;
}

// What the meters hold from before it was off would compare two stretches of other material.
void AutoGain::setEnabled (bool on) noexcept
{
    if (on && ! isActive())
    {
        inputMeter.reset();
        outputMeter.reset();
    }

    enabled = on;
}

void AutoGain::setInstructionSet (InstructionSet set) noexcept
{
    inputMeter.setInstructionSet (set);
    outputMeter.setInstructionSet (set);
}

void AutoGain::measure (const float* const* input, const float* const* mixed, int numChannels, int numSamples) noexcept
{
    LoudnessMeter::processTogether (inputMeter, input, outputMeter, mixed, numChannels, numSamples);
}

// The current value where the window is too short, the input too quiet (over the window, or
// now: a window that a pause is emptying compares less and less of the material) or the output
// silent.
double AutoGain::steeredTargetDb() const noexcept
{
    if (! inputMeter.isReady() || ! outputMeter.isReady())
        return correctionDb;

    const auto input = inputMeter.getLoudness();
    const auto output = outputMeter.getLoudness();

    if (input < quietInputLufs || inputMeter.getNewestLoudness() < quietInputLufs || output < silentOutputLufs)
        return correctionDb;

    return std::clamp (input - output, -maxCorrectionDb, maxCorrectionDb);
}

// The block's correction moves in a straight line of gain, at most the glide's step per sample.
void AutoGain::fillCorrectionRamp (float* ramp, int numSamples) noexcept
{
    const auto maxStep = maxStepDbPerSample * numSamples;
    const auto startGain = std::pow (10.0, correctionDb / 20.0);
    correctionDb += std::clamp (steeredTargetDb() - correctionDb, -maxStep, maxStep);
    const auto endGain = std::pow (10.0, correctionDb / 20.0);

    fade.fillRamp (enabled, ramp, numSamples);

    // The gain moves by a hundredth of a decibel or so in a block: a straight line in single
    // precision follows it closely, and the loop runs in vector registers.
    const auto start = (float) startGain;
    const auto step = (float) ((endGain - startGain) / (double) numSamples);

    for (int i = 0; i < numSamples; ++i)
        ramp[i] = 1.0f + ramp[i] * ((start + step * (float) (i + 1)) - 1.0f);
}
}
