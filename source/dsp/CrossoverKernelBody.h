#pragma once

#include "dsp/CrossoverFilters.h"
#include "dsp/CrossoverKernel.h"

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

        /** The first second-order section: its high-pass, band-pass and low-pass outputs. */
        void firstSection (const Lanes& input, Lanes& highOut, Lanes& bandOut, Lanes& lowOut) noexcept
        {
            highOut = (input - sqrt2Plus * s1 - s2) * h;
            bandOut = g * highOut + s1;
            s1 = g * highOut + bandOut;
            lowOut = g * bandOut + s2;
            s2 = g * bandOut + lowOut;
        }

        /** The second section, on the first one's low-pass output: the fourth-order low-pass. */
        void secondSection (const Lanes& input, Lanes& lowOut) noexcept
        {
            const auto highOut = (input - sqrt2Plus * s3 - s4) * h;
            const auto bandOut = g * highOut + s3;
            s3 = g * highOut + bandOut;
            lowOut = g * bandOut + s4;
            s4 = g * bandOut + lowOut;
        }

        /** The first section's second-order allpass response. Minus the fourth-order low-pass it
            gives the high-pass. */
        void allpass (const Lanes& highOut, const Lanes& bandOut, const Lanes& lowOut, Lanes& output) const noexcept
        {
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

        const Lanes sqrt2 = Lanes {} + __builtin_sqrt (2.0);
        Lanes g, sqrt2Plus, h;
        Lanes s1, s2, s3, s4;
    };

    /** The split of one sample runs through five sections in turn: the middle crossover's two
        on (left, right), then on (lower left, lower right, upper left, upper right) the allpasses
        and the outer crossovers' two. Each step takes every section one sample further, each a
        sample behind the one before it, so that no section of a step waits on another one. */
    template <bool stereo>
    class SplitPipeline
    {
    public:
        static constexpr int lag = 4;

        SplitPipeline (const CrossoverFilters& filters, const float* leftIn, const float* rightIn,
                       float* const* bandLeft, float* const* bandRight, const CrossoverKernel::DryPath* dryPath = nullptr) noexcept
            : middle (filters.middle), allpasses (filters.allpasses), outer (filters.outer),
              left (leftIn), right (rightIn), dry (dryPath),
              left0 (bandLeft[0]), left1 (bandLeft[1]), left2 (bandLeft[2]), left3 (bandLeft[3]),
              right0 (stereo ? bandRight[0] : nullptr), right1 (stereo ? bandRight[1] : nullptr),
              right2 (stereo ? bandRight[2] : nullptr), right3 (stereo ? bandRight[3] : nullptr)
        {
        }

        void storeState (CrossoverFilters& filters) const noexcept
        {
            middle.storeState (filters.middle);
            allpasses.storeState (filters.allpasses);
            outer.storeState (filters.outer);
        }

        /** Takes input sample k in and band sample k - lag out; with wholeStep false, only the
            sections whose sample lies inside the block run. */
        template <bool wholeStep>
        void step (int k, int numSamples) noexcept
        {
            const auto inBlock = [numSamples] (int index) { return wholeStep || (index >= 0 && index < numSamples); };

            if (inBlock (k - lag))
                finishOuter (k - lag);

            if (inBlock (k - 3))
                startOuter();

            if (inBlock (k - 2))
                shiftPhases();

            if (inBlock (k - 1))
                finishMiddle();

            if (inBlock (k))
                startMiddle (k);
        }

    private:
        void startMiddle (int index) noexcept
        {
            const DoublePair input { (double) left[index], (double) (stereo ? right[index] : left[index]) };
            DoublePair highOut, bandOut;
            middle.firstSection (input, highOut, bandOut, middleLowOut);
            middle.allpass (highOut, bandOut, middleLowOut, middleAllpass);
        }

        void finishMiddle() noexcept
        {
            DoublePair lower;
            middle.secondSection (middleLowOut, lower);
            const auto upper = middleAllpass - lower;
            halves = __builtin_shufflevector (lower, upper, 0, 1, 2, 3);
        }

        void shiftPhases() noexcept
        {
            DoubleQuad highOut, bandOut, lowOut;
            allpasses.firstSection (halves, highOut, bandOut, lowOut);
            allpasses.allpass (highOut, bandOut, lowOut, shifted);
        }

        void startOuter() noexcept
        {
            DoubleQuad highOut, bandOut;
            outer.firstSection (shifted, highOut, bandOut, outerLowOut);
            outer.allpass (highOut, bandOut, outerLowOut, outerAllpass);
        }

        void finishOuter (int index) noexcept
        {
            DoubleQuad low;
            outer.secondSection (outerLowOut, low);
            const auto high = outerAllpass - low;

            const auto lowBands = __builtin_convertvector (low, FloatQuad);
            const auto highBands = __builtin_convertvector (high, FloatQuad);
            // Channel c's bands, lowest first, are lanes c and c + 2 of the low and high outputs.
            // Negative zero adds nothing, not even to a negative zero: the first band is as if copied.
            const auto dryOfChannel = [&] (int c)
            {
                const auto sum = (((-0.0f + lowBands[c]) + highBands[c]) + lowBands[c + 2]) + highBands[c + 2];
                return dry->blocker.process (c, sum);
            };

            left0[index] = lowBands[0];
            left1[index] = highBands[0];
            left2[index] = lowBands[2];
            left3[index] = highBands[2];

            if (dry != nullptr)
                dry->left[index] = dryOfChannel (0);

            if constexpr (stereo)
            {
                right0[index] = lowBands[1];
                right1[index] = highBands[1];
                right2[index] = lowBands[3];
                right3[index] = highBands[3];

                if (dry != nullptr)
                    dry->right[index] = dryOfChannel (1);
            }
        }

        FilterRegisters<DoublePair> middle;
        FilterRegisters<DoubleQuad> allpasses, outer;
        DoublePair middleLowOut {}, middleAllpass {};
        DoubleQuad halves {}, shifted {}, outerLowOut {}, outerAllpass {};
        const float* const left;
        const float* const right;
        const CrossoverKernel::DryPath* const dry;
        float* const left0, * const left1, * const left2, * const left3;
        float* const right0, * const right1, * const right2, * const right3;
    };

    template <bool stereo>
    void splitChannels (CrossoverFilters& filters, const float* left, const float* right,
                        float* const* bandLeft, float* const* bandRight, int numSamples) noexcept
    {
        SplitPipeline<stereo> pipeline (filters, left, right, bandLeft, bandRight);
        constexpr auto lag = SplitPipeline<stereo>::lag;
        const auto end = numSamples + lag;
        auto k = 0;

        for (; k < lag && k < end; ++k)
            pipeline.template step<false> (k, numSamples);

        for (; k < numSamples; ++k)
            pipeline.template step<true> (k, numSamples);

        for (; k < end; ++k)
            pipeline.template step<false> (k, numSamples);

        pipeline.storeState (filters);
    }

    /** Takes a pipeline one step at a time through a block, from input sample 0 to the last
        band sample out. */
    template <bool stereo>
    struct PipelineStepper
    {
        static constexpr auto lag = SplitPipeline<stereo>::lag;

        SplitPipeline<stereo>& pipeline;
        const int numSamples;
        int k = 0;

        bool isDone() const noexcept  { return k >= numSamples + lag; }

        void step() noexcept
        {
            if (k >= lag && k < numSamples)
                pipeline.template step<true> (k, numSamples);
            else
                pipeline.template step<false> (k, numSamples);

            ++k;
        }

        void stepIfAnyLeft() noexcept
        {
            if (! isDone())
                step();
        }
    };

    /** A block's split alongside another stage: splits samplesAhead samples (all, if fewer),
        hands runAlongside the stepper, whose stepIfAnyLeft splits the next sample each time it
        is called, and splits what it leaves. */
    template <bool stereo, typename RunAlongside>
    [[gnu::always_inline]] inline void splitAlongside (const CrossoverKernel::SplitAlongside& split, int samplesAhead, RunAlongside&& runAlongside) noexcept
    {
        SplitPipeline<stereo> pipeline (split.filters, split.left, split.right, split.bandLeft.data(), split.bandRight.data(), &split.dry);
        PipelineStepper<stereo> stepper { pipeline, split.numSamples };

        while (! stepper.isDone() && stepper.k < samplesAhead + stepper.lag)
            stepper.step();

        runAlongside (stepper);

        while (! stepper.isDone())
            stepper.step();

        pipeline.storeState (split.filters);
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
