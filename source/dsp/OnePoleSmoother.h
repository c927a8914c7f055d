#pragma once

namespace Tarnwhelm
{
/** Exponential glide of a gain towards its target, used for the input and output gain. */
class OnePoleSmoother
{
public:
    OnePoleSmoother() noexcept;

    void setSampleRate (double newSampleRate) noexcept;
    void setTime (float newTimeMs) noexcept;

    float step (float target) noexcept  { current += coefficient * (target - current); return current; }

    /** One step per entry of ramp: ramp[i] is the gain for sample i. */
    void fillRamp (float target, float* ramp, int numSamples) noexcept;

    float current = 1.0f;

private:
    void updateCoefficient() noexcept;

    double sampleRate = 44100.0;
    float timeMs = 5.0f;
    float coefficient = 1.0f;
};
}
