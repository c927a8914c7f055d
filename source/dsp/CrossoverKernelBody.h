#pragma once

#include "dsp/CrossoverFilters.h"

// The crossover's inner loop, compiled once by each kernel file for its own instruction set.
// Everything here has internal linkage, so the linker can never swap one file's build for the
// other's. Generic vectors keep the arithmetic lane by lane the same at either width; wide values
// pass by reference, as their calling convention would depend on the instruction set.
namespace Tarnwhelm
{
namespace
{
    using DoublePair = double __attribute__ ((vector_size (16)));
    using DoubleQuad = double __attribute__ ((vector_size (32)));
    using FloatQuad = float __attribute__ ((vector_size (16)));

    /** The first lanes of a LinkwitzRileyLanes in registers for a block. The sections are those
        of juce::dsp::LinkwitzRileyFilter<double>, operation for operation. */
    template <typename Lanes>
    class FilterRegisters
    {
    public:
        explicit FilterRegisters (const LinkwitzRileyLanes& filter) noexcept
        {
            load (g, filter.g);
            load (sqrt2Plus, filter.sqrt2Plus);
            load (h, filter.h);
            load (s1, filter.s1);
            load (s2, filter.s2);
            load (s3, filter.s3);
            load (s4, filter.s4);
        }

        void storeState (LinkwitzRileyLanes& filter) const noexcept
        {
            store (s1, filter.s1);
            store (s2, filter.s2);
            store (s3, filter.s3);
            store (s4, filter.s4);
        }

        /** Low-pass and high-pass outputs of the same input (they sum to a second-order allpass). */
        void lowHigh (const Lanes& input, Lanes& low, Lanes& high) noexcept
        {
            Lanes highOut, bandOut, lowOut;
            firstSection (input, highOut, bandOut, lowOut);
            secondSection (lowOut, low);
            high = lowOut - sqrt2 * bandOut + highOut - low;
        }

        /** The second-order allpass response alone. */
        void allpass (const Lanes& input, Lanes& output) noexcept
        {
            Lanes highOut, bandOut, lowOut;
            firstSection (input, highOut, bandOut, lowOut);
            output = lowOut - sqrt2 * bandOut + highOut;
        }

    private:
        static void load (Lanes& lanes, const LinkwitzRileyLanes::Values& values) noexcept
        {
            __builtin_memcpy (&lanes, values.data(), sizeof (lanes));
        }

        static void store (const Lanes& lanes, LinkwitzRileyLanes::Values& values) noexcept
        {
            __builtin_memcpy (values.data(), &lanes, sizeof (lanes));
        }

        void firstSection (const Lanes& input, Lanes& highOut, Lanes& bandOut, Lanes& lowOut) noexcept
        {
            highOut = (input - sqrt2Plus * s1 - s2) * h;
            bandOut = g * highOut + s1;
            s1 = g * highOut + bandOut;
            lowOut = g * bandOut + s2;
            s2 = g * bandOut + lowOut;
        }

        void secondSection (const Lanes& input, Lanes& lowOut) noexcept
        {
            const auto highOut = (input - sqrt2Plus * s3 - s4) * h;
            const auto bandOut = g * highOut + s3;
            s3 = g * highOut + bandOut;
            lowOut = g * bandOut + s4;
            s4 = g * bandOut + lowOut;
        }

        const Lanes sqrt2 = Lanes {} + __builtin_sqrt (2.0);
        Lanes g, sqrt2Plus, h;
        Lanes s1, s2, s3, s4;
    };

    // The middle split on (left, right), then the allpasses and the outer splits on
    // (lower left, lower right, upper left, upper right).
    template <bool stereo>
    void splitChannels (CrossoverFilters& filters, const float* left, const float* right,
                        float* const* bandLeft, float* const* bandRight, int numSamples) noexcept
    {
        FilterRegisters<DoublePair> middle (filters.middle);
        FilterRegisters<DoubleQuad> allpasses (filters.allpasses);
        FilterRegisters<DoubleQuad> outer (filters.outer);
        float* const left0 = bandLeft[0], * const left1 = bandLeft[1], * const left2 = bandLeft[2], * const left3 = bandLeft[3];
        float* const right0 = stereo ? bandRight[0] : nullptr, * const right1 = stereo ? bandRight[1] : nullptr;
        float* const right2 = stereo ? bandRight[2] : nullptr, * const right3 = stereo ? bandRight[3] : nullptr;

        for (int i = 0; i < numSamples; ++i)
        {
            const DoublePair input { (double) left[i], (double) (stereo ? right[i] : left[i]) };
            DoublePair lower, upper;
            middle.lowHigh (input, lower, upper);

            const DoubleQuad halves = __builtin_shufflevector (lower, upper, 0, 1, 2, 3);
            DoubleQuad shifted, low, high;
            allpasses.allpass (halves, shifted);
            outer.lowHigh (shifted, low, high);

            const auto lowBands = __builtin_convertvector (low, FloatQuad);
            const auto highBands = __builtin_convertvector (high, FloatQuad);
            left0[i] = lowBands[0];
            left1[i] = highBands[0];
            left2[i] = lowBands[2];
            left3[i] = highBands[2];

            if constexpr (stereo)
            {
                right0[i] = lowBands[1];
                right1[i] = highBands[1];
                right2[i] = lowBands[3];
                right3[i] = highBands[3];
            }
        }

        middle.storeState (filters.middle);
        allpasses.storeState (filters.allpasses);
        outer.storeState (filters.outer);
    }

    void splitBlock (CrossoverFilters& filters, const float* left, const float* right,
                     float* const* bandLeft, float* const* bandRight, int numSamples) noexcept
    {
        if (bandRight != nullptr)
            splitChannels<true> (filters, left, right, bandLeft, bandRight, numSamples);
        else
            splitChannels<false> (filters, left, right, bandLeft, bandRight, numSamples);
    }
}
}
