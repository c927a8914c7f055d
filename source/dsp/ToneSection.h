#pragma once

#include "dsp/Float4.h"

#include <array>

namespace Tarnwhelm
{
/** Tilt, body and air on the wet sum. Skipped entirely while all three are neutral.

    Four second-order filters in a row (low shelf, high shelf, body peak, air shelf), each in the
    transposed direct form II of juce::dsp::IIR::Filter with the same arithmetic step for step.
    One register lane per filter: lane s works on the sample that left filter s - 1 one step
    earlier, so the four filters of a channel run in one instruction stream. Whoever runs a
    block steps the filters sample by sample, so that other work can run in the same loop. */
class ToneSection
{
public:
    /** Second-order filters side by side, one per lane, normalised by a0: Lanes holds one
        coefficient of each. */
    template <typename Lanes>
    struct FilterLanes
    {
        Lanes b0, b1, b2, a1, a2;

        /** One step of every filter in the transposed direct form II, as juce::dsp::IIR::Filter
            computes it: x in, the output returned, s1 and s2 the filters' state. */
        [[gnu::always_inline]] Lanes step (Lanes x, Lanes& s1, Lanes& s2) const noexcept
        {
            const auto output = (b0 * x) + s1;
            s1 = (b1 * x) - (a1 * output) + s2;
            s2 = (b2 * x) - (a2 * output);
            return output;
        }
    };

    /** The coefficients of the four filters, lane s for filter s. */
    using Coefficients = FilterLanes<Float4>;

    /** The two state values of each of the four filters of one channel, and what each gave out last. */
    struct State
    {
        Float4 s1 {}, s2 {};
        Float4 output {};
    };

    static constexpr int numStages = 4;

    /** Steps from a sample going into the first filter to its leaving the last. */
    static constexpr int latency = numStages - 1;

    /** The filters of both channels through one block, held by whoever runs the block, so that
        they can stay in registers. */
    class Cascade
    {
    public:
        /** Step t of a block of numSamples for one channel: feeds input (sample t, or zero from
            step numSamples on) into the first filter and returns what sample t - latency gives
            out of the last. In the first and last steps of a block, the filters without a
            sample of this block keep their state. */
        [[gnu::always_inline]] float step (int channel, float input, int t, int numSamples) noexcept
        {
            return isInside (t, numSamples) ? stepInside (channel, input) : stepFilters<true> (states[(size_t) channel], input, t, numSamples);
        }

        /** Whether every filter has a sample of the block at step t. */
        static bool isInside (int t, int numSamples) noexcept  { return t >= latency && t < numSamples; }

        /** step where isInside holds. */
        [[gnu::always_inline]] float stepInside (int channel, float input) noexcept
        {
            return stepFilters<false> (states[(size_t) channel], input, 0, 0);
        }

        /** The coefficients and the state, for kernels that step both channels in one register. */
        Coefficients c {};
        std::array<State, 2> states {};

    private:
        template <bool onlyActiveStages>
        [[gnu::always_inline]] float stepFilters (State& state, float input, int t, int numSamples) const noexcept
        {
            const Float4 x { input, state.output[0], state.output[1], state.output[2] };
            auto s1 = state.s1, s2 = state.s2;
            const auto output = c.step (x, s1, s2);

            if constexpr (onlyActiveStages)
            {
                // Filter s has a sample of this block at step t when 0 <= t - s < numSamples.
                const Int4 stage { 0, 1, 2, 3 };
                const auto active = (stage <= t) & (stage > t - numSamples);
                s1 = active ? s1 : state.s1;
                s2 = active ? s2 : state.s2;
            }

            state.s1 = s1;
            state.s2 = s2;
            state.output = output;
            return output[latency];
        }
    };

    void prepare (double newSampleRate);
    void reset() noexcept;

    /** Stores new values; returning to the neutral setting clears the filters' state. */
    void setValues (float newTilt, float newBody, float newAir) noexcept;

    /** Hands the filters to a block that runs them; false while neutral, when the block passes
        unfiltered and nothing is handed over. */
    bool startBlock (Cascade& cascade) noexcept;

    /** Takes back the filters' state after the block. */
    void endBlock (const Cascade& cascade) noexcept;

    /** Recomputes the coefficients; the filters' state stays and nothing is allocated. */
    void updateCoefficients() noexcept;

    bool isNeutral() const noexcept  { return tilt == 0.0f && body == 0.5f && air == 0.5f; }

    /** True when silence in gives silence out: neutral, or not run since the last reset. */
    bool isQuiet() const noexcept  { return isNeutral() || ! processedSinceReset; }

private:
    void setStage (int stage, const std::array<float, 6>& design) noexcept;

    Coefficients coefficients {};
    std::array<State, 2> states {};
    double sampleRate = 44100.0;
    float tilt = 0.0f;
    float body = 0.5f;
    float air = 0.5f;
    bool coefficientsDirty = true;
    bool processedSinceReset = false;
};
}
