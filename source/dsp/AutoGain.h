#pragma once

#include "dsp/LinearFade.h"
#include "dsp/LoudnessMeter.h"

namespace Tarnwhelm
{
/** Keeps the output as loud as the input: a correction gain, steered by the difference between
    the loudness of the input as it arrives and of the mixed output before the correction, both
    over the last three seconds. The correction glides slowly, so it follows the material rather
    than its notes, and holds where there is nothing to compare. Switching it on or off glides
    the applied correction from or to 0 dB. */
class AutoGain
{
public:
    static constexpr double maxCorrectionDb = 24.0;
    static constexpr double maxGlideDbPerSecond = 6.0;
    /** Below this, the input counts as silence and the correction holds. */
    static constexpr double quietInputLufs = -50.0;
    /** The absolute gate of loudness measurement: an output below it has nothing to match. */
    static constexpr double silentOutputLufs = -70.0;

    /** The kernels the meters run on. */
    void setInstructionSet (InstructionSet set) noexcept;

    /** Forgets both measurements and starts the correction at 0 dB, switched off. */
    void prepare (double sampleRate) noexcept;

    /** On or off; the correction glides in or out over the next few milliseconds. Switching it
        on after it was fully off starts both measurements afresh. */
    void setEnabled (bool on) noexcept;

    /** True while a correction is applied, fully or gliding in or out. */
    bool isActive() const noexcept  { return fade.isActive (enabled); }

    /** Measures a block: the input as it arrived, before anything the effect did to it, and
        the normal mixed output, before the correction and the output gain. */
    void measure (const float* const* input, const float* const* mixed, int numChannels, int numSamples) noexcept;

    /** Steers the correction for the next numSamples and writes the gain to apply at each
        sample, the on/off glide included. */
    void fillCorrectionRamp (float* ramp, int numSamples) noexcept;

    /** The correction steered to, in dB, whether or not it is applied. */
    double getCorrectionDb() const noexcept  { return correctionDb; }

private:
    double steeredTargetDb() const noexcept;

    LoudnessMeter inputMeter, outputMeter;
    LinearFade fade;
    double correctionDb = 0.0;
    double maxStepDbPerSample = 0.0;
    bool enabled = false;
};
}
