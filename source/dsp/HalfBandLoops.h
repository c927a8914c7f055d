#pragma once

#include "dsp/HalfBandKernels.h"

namespace Tarnwhelm
{
/** The half-band kernels' loops for one vector type: each output of a run of `width`
    consecutive outputs takes one lane. Only the kernel files include this, each instantiating
    it with its own vector type, so that no loop built for one instruction set is shared with
    code built for another. Each output's terms are summed in one fixed order, whatever the
    width, so every width gives the same samples. */
template <typename Vec>
struct HalfBandLoops
{
    static constexpr auto numLanes = sizeof (Vec) / sizeof (float);
    static constexpr int width = (int) numLanes;

    static Vec load (const float* samples) noexcept
    {
        Vec v;
        __builtin_memcpy (&v, samples, sizeof (Vec));
        return v;
    }

    static void store (Vec v, float* samples) noexcept  { __builtin_memcpy (samples, &v, sizeof (Vec)); }

    /** Stores the first count lanes of each of values[0], values[1] in turn, count < width. */
    static void storeShort (const Vec (&values)[2], float* samples, int count) noexcept
    {
        float lanes[2 * numLanes];
        __builtin_memcpy (lanes, values, sizeof (lanes));
        __builtin_memcpy (samples, lanes, sizeof (float) * (unsigned) count);
    }

    /** Tap pair k weighs the k-th sample from either end of the window. Four running sums, so
        that each addition need not wait for the one before it. With fixedPairs above 0 the
        length is known when compiling, which unrolls the loop. */
    template <int fixedPairs>
    static Vec symmetricSums (const float* window, const float* coefficients, int numPairs) noexcept
    {
        const auto pairs = fixedPairs > 0 ? fixedPairs : numPairs;
        const auto last = 2 * pairs - 1;
        Vec sum0 {}, sum1 {}, sum2 {}, sum3 {};
        const auto addPair = [window, coefficients, last] (int k, Vec& sum)
        {
            sum += coefficients[k] * (load (window + k) + load (window + last - k));
        };

        int k = 0;

        for (; k + 4 <= pairs; k += 4)
        {
            addPair (k, sum0);
            addPair (k + 1, sum1);
            addPair (k + 2, sum2);
            addPair (k + 3, sum3);
        }

        for (; k < pairs; ++k)
            addPair (k, sum0);

        return (sum0 + sum1) + (sum2 + sum3);
    }

    static void interleave (Vec even, Vec odd, Vec (&pairs)[2]) noexcept
    {
        if constexpr (width == 4)
        {
            pairs[0] = __builtin_shufflevector (even, odd, 0, 4, 1, 5);
            pairs[1] = __builtin_shufflevector (even, odd, 2, 6, 3, 7);
        }
        else
        {
            static_assert (width == 8);
            pairs[0] = __builtin_shufflevector (even, odd, 0, 8, 1, 9, 2, 10, 3, 11);
            pairs[1] = __builtin_shufflevector (even, odd, 4, 12, 5, 13, 6, 14, 7, 15);
        }
    }

    template <int fixedPairs>
    static void upsampleWith (const float* window, const float* coefficients, int numPairs, float* output, int numInput) noexcept
    {
        const auto pairs = fixedPairs > 0 ? fixedPairs : numPairs;

        for (int i = 0; i < numInput; i += width)
        {
            Vec interleaved[2];
            interleave (symmetricSums<fixedPairs> (window + i, coefficients, pairs), load (window + i + pairs), interleaved);

            if (i + width <= numInput)
            {
                store (interleaved[0], output + 2 * i);
                store (interleaved[1], output + 2 * i + width);
            }
            else
            {
                storeShort (interleaved, output + 2 * i, 2 * (numInput - i));
            }
        }
    }

    template <int fixedPairs>
    static void downsampleWith (const float* evenWindow, const float* centres, const float* coefficients, int numPairs,
                                float* output, int numOutput) noexcept
    {
        for (int i = 0; i < numOutput; i += width)
        {
            const Vec result[2] { 0.5f * (symmetricSums<fixedPairs> (evenWindow + i, coefficients, numPairs) + load (centres + i)), Vec {} };

            if (i + width <= numOutput)
                store (result[0], output + i);
            else
                storeShort (result, output + i, numOutput - i);
        }
    }

    static void deinterleave (const float* input, float* even, float* odd, int numOutput) noexcept
    {
        int i = 0;

        for (; i + width <= numOutput; i += width)
        {
            const auto first = load (input + 2 * i);
            const auto second = load (input + 2 * i + width);

            if constexpr (width == 4)
            {
                store (__builtin_shufflevector (first, second, 0, 2, 4, 6), even + i);
                store (__builtin_shufflevector (first, second, 1, 3, 5, 7), odd + i);
            }
            else
            {
                store (__builtin_shufflevector (first, second, 0, 2, 4, 6, 8, 10, 12, 14), even + i);
                store (__builtin_shufflevector (first, second, 1, 3, 5, 7, 9, 11, 13, 15), odd + i);
            }
        }

        for (; i < numOutput; ++i)
        {
            even[i] = input[2 * i];
            odd[i] = input[2 * i + 1];
        }
    }

    // The oversampler's stages have 5, 7 and 24 tap pairs: those run unrolled.
    static void upsample (const float* window, const float* coefficients, int numPairs, float* output, int numInput) noexcept
    {
        switch (numPairs)
        {
            case 5:  upsampleWith<5> (window, coefficients, numPairs, output, numInput); break;
            case 7:  upsampleWith<7> (window, coefficients, numPairs, output, numInput); break;
            case 24: upsampleWith<24> (window, coefficients, numPairs, output, numInput); break;
            default: upsampleWith<0> (window, coefficients, numPairs, output, numInput); break;
        }
    }

    static void downsample (const float* evenWindow, const float* centres, const float* coefficients, int numPairs,
                            float* output, int numOutput) noexcept
    {
        switch (numPairs)
        {
            case 5:  downsampleWith<5> (evenWindow, centres, coefficients, numPairs, output, numOutput); break;
            case 7:  downsampleWith<7> (evenWindow, centres, coefficients, numPairs, output, numOutput); break;
            case 24: downsampleWith<24> (evenWindow, centres, coefficients, numPairs, output, numOutput); break;
            default: downsampleWith<0> (evenWindow, centres, coefficients, numPairs, output, numOutput); break;
        }
    }

    static constexpr HalfBandKernels kernels() noexcept  { return { upsample, downsample, deinterleave }; }
};
}
