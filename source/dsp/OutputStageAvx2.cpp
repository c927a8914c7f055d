#include "dsp/Float8.h"
#include "dsp/OutputStage.h"

namespace Tarnwhelm
{
// Everything here has internal linkage or works on eight lanes, so that no function built for
// AVX2 can stand in for one the four-lane path calls. Lanes 0 to 3 are the left channel, 4 to 7 the
// right, and each lane does the arithmetic of the four-lane path's lane.
namespace
{
    using Int8 = int __attribute__ ((vector_size (32)));
    using Double4 = OutputStage::Double4;

    /** Four lanes widened to doubles, lane by lane: GCC converts that in one instruction, where
        it splits __builtin_convertvector's in halves. */
    Double4 widen (Float4 v) noexcept  { return Double4 { v[0], v[1], v[2], v[3] }; }

    /** Both channels' four tone filters, stepped as ToneSection::Cascade::stepInside steps each. */
    struct ToneLanes
    {
        explicit ToneLanes (const ToneSection::Cascade& cascade) noexcept
            : filters { joinHalves (cascade.c.b0, cascade.c.b0), joinHalves (cascade.c.b1, cascade.c.b1),
                        joinHalves (cascade.c.b2, cascade.c.b2), joinHalves (cascade.c.a1, cascade.c.a1),
                        joinHalves (cascade.c.a2, cascade.c.a2) },
              s1 (joinHalves (cascade.states[0].s1, cascade.states[1].s1)),
              s2 (joinHalves (cascade.states[0].s2, cascade.states[1].s2)),
              output (joinHalves (cascade.states[0].output, cascade.states[1].output))
        {
        }

        void storeState (ToneSection::Cascade& cascade) const noexcept
        {
            for (size_t channel = 0; channel < 2; ++channel)
            {
                const auto half = [channel] (Float8 v) { return channel == 0 ? lowHalf (v) : highHalf (v); };
                cascade.states[channel] = { half (s1), half (s2), half (output) };
            }
        }

        /** input's lanes 0 and 4 go into the first filters; lanes 3 and 7 come out of the last. */
        [[gnu::always_inline]] Float8 step (Float8 input) noexcept
        {
            const auto x = __builtin_shufflevector (output, input, 8, 0, 1, 2, 12, 4, 5, 6);
            output = filters.step (x, s1, s2);
            return output;
        }

        ToneSection::FilterLanes<Float8> filters;
        Float8 s1, s2, output;
    };

    /** Tone over a group: sample k of each channel in, in turn; what comes out, the samples three
        steps earlier, in the group's layout. */
    [[gnu::always_inline]] inline Float8 toneOfGroup (ToneLanes& tone, Float8 wet) noexcept
    {
        const auto o0 = tone.step (wet);
        const auto o1 = tone.step (__builtin_shufflevector (wet, wet, 1, 1, 1, 1, 5, 5, 5, 5));
        const auto o2 = tone.step (__builtin_shufflevector (wet, wet, 2, 2, 2, 2, 6, 6, 6, 6));
        const auto o3 = tone.step (__builtin_shufflevector (wet, wet, 3, 3, 3, 3, 7, 7, 7, 7));
        const auto first = __builtin_shufflevector (o0, o1, 3, 11, 3, 11, 7, 15, 7, 15);
        const auto second = __builtin_shufflevector (o2, o3, 3, 11, 3, 11, 7, 15, 7, 15);
        return __builtin_shufflevector (first, second, 0, 1, 8, 9, 4, 5, 12, 13);
    }

    template <bool withTone>
    void runGroups (const OutputStage::Block& block, const OutputStage::SoundingMasks& soundingMasks, ToneSection::Cascade& filters,
                    OutputStage::Squares& bandSquares, int t, int end) noexcept
    {
        constexpr auto numBands = (size_t) OutputStage::numBands;
        std::array<Double4, numBands> squares;
        std::array<Int8, numBands> sounding;

        for (size_t k = 0; k < numBands; ++k)
        {
            squares[k] = __builtin_shufflevector (bandSquares[k].low, bandSquares[k].high, 0, 1, 2, 3);
            sounding[k] = __builtin_shufflevector (soundingMasks[k], soundingMasks[k], 0, 1, 2, 3, 0, 1, 2, 3);
        }

        ToneLanes tone (filters);
        const auto* const* dry = block.dry;
        auto* const* output = block.output;

        for (; t < end; t += 4)
        {
            Float8 wet {};

            for (size_t k = 0; k < numBands; ++k)
            {
                const auto samples = loadHalves (block.bands[k][0] + t, block.bands[k][1] + t);
                const auto left = widen (lowHalf (samples));
                const auto right = widen (highHalf (samples));
                squares[k] += left * left;
                squares[k] += right * right;
                wet += (Float8) ((Int8) samples & sounding[k]);
            }

            const auto out = withTone ? t - ToneSection::latency : t;
            const auto toned = withTone ? toneOfGroup (tone, wet) : wet;
            const auto mix = loadHalves (block.mix + out, block.mix + out);
            const auto gain = loadHalves (block.gain + out, block.gain + out);
            storeHalves (((1.0f - mix) * loadHalves (dry[0] + out, dry[1] + out) + mix * toned) * gain, output[0] + out, output[1] + out);
        }

        if (withTone)
            tone.storeState (filters);

        for (size_t k = 0; k < numBands; ++k)
            bandSquares[k] = { __builtin_shufflevector (squares[k], squares[k], 0, 1), __builtin_shufflevector (squares[k], squares[k], 2, 3) };
    }
}

void runOutputGroupsAvx2 (const OutputStage::Block& block, const OutputStage::SoundingMasks& soundingMasks, ToneSection::Cascade& filters,
                          OutputStage::Squares& squares, bool withTone, int t, int end) noexcept
{
    if (withTone)
        runGroups<true> (block, soundingMasks, filters, squares, t, end);
    else
        runGroups<false> (block, soundingMasks, filters, squares, t, end);
}
}
