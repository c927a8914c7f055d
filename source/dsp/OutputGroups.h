#pragma once

#include "dsp/Float4.h"
#include "dsp/OutputBlock.h"
#include "dsp/ToneSection.h"

#include <array>
#include <type_traits>

// The output stage's inner loop, written once over its lane type; each kernel file builds it
// for its own instruction set. Everything here has internal linkage, so the linker can never
// swap one file's build for another's.
namespace Tarnwhelm
{
namespace
{
    /** Four lanes widened to doubles, lane by lane: GCC converts that in one instruction, where
        it splits __builtin_convertvector's in halves. */
    [[gnu::always_inline]] inline Double4 widen (Float4 v) noexcept  { return Double4 { v[0], v[1], v[2], v[3] }; }

    /** The four tone filters of each channel a register holds, one per half: lane s of a half
        steps filter s on the sample filter s - 1 gave out one step before. */
    template <typename Lanes>
    struct ToneLanes
    {
        using Layout = LaneLayout<Lanes>;

        ToneLanes() = default;

        ToneLanes (const ToneSection::Cascade& cascade, int firstChannel) noexcept
        {
            const auto inEveryHalf = [] (Float4 v)
            {
                const Float4 halves[] { v, v };
                return Layout::ofHalves (halves);
            };

            const auto ofChannels = [&cascade, firstChannel] (Float4 ToneSection::State::* value)
            {
                std::array<Float4, 2> halves {};

                for (int h = 0; h < Layout::halves; ++h)
                    halves[(size_t) h] = cascade.states[(size_t) (firstChannel + h)].*value;

                return Layout::ofHalves (halves.data());
            };

            const auto& c = cascade.c;
            filters = { inEveryHalf (c.b0), inEveryHalf (c.b1), inEveryHalf (c.b2), inEveryHalf (c.a1), inEveryHalf (c.a2) };
            s1 = ofChannels (&ToneSection::State::s1);
            s2 = ofChannels (&ToneSection::State::s2);
            output = ofChannels (&ToneSection::State::output);
        }

        void storeState (ToneSection::Cascade& cascade, int firstChannel) const noexcept
        {
            for (int h = 0; h < Layout::halves; ++h)
                cascade.states[(size_t) (firstChannel + h)] = { Layout::half (s1, h), Layout::half (s2, h), Layout::half (output, h) };
        }

        /** Lane 0 of each half of input goes into the first filter; the last lane of each half
            comes out of the last. */
        [[gnu::always_inline]] Lanes step (Lanes input) noexcept
        {
            output = filters.step (Layout::shiftIn (output, input), s1, s2);
            return output;
        }

        /** A group through tone: sample k of each half in, in turn; what comes out, the samples
            three steps earlier, in the group's layout. */
        [[gnu::always_inline]] Lanes group (Lanes wet) noexcept
        {
            const auto first = step (wet);
            const auto second = step (Layout::template spread<1> (wet));
            const auto third = step (Layout::template spread<2> (wet));
            const auto fourth = step (Layout::template spread<3> (wet));
            return Layout::lastLanes (first, second, third, fourth);
        }

        ToneSection::FilterLanes<Lanes> filters;
        Lanes s1, s2, output;
    };

    /** Groups of four samples from t to end (a multiple of four further), every one with a
        sample of the block in every tone filter (or tone neutral). A register holds four
        samples of one channel per half; numRegisters of them hold all channels. */
    template <typename Lanes, int numRegisters, bool withTone>
    void runOutputGroupsIn (const OutputBlock& block, ToneSection::Cascade& filters, OutputSquares& bandSquares, int t, int end) noexcept
    {
        using Layout = LaneLayout<Lanes>;
        using Mask = LaneMask<Lanes>;
        constexpr auto numBands = (size_t) OutputBlock::numBands;
        using Streams = std::array<const float*, (size_t) Layout::halves>;

        const auto channelsOf = [] (auto* const* channels, int r)
        {
            std::array<std::remove_cv_t<std::remove_pointer_t<decltype (channels)>>, (size_t) Layout::halves> streams {};

            for (int h = 0; h < Layout::halves; ++h)
                streams[(size_t) h] = channels[r * Layout::halves + h];

            return streams;
        };

        std::array<std::array<Streams, (size_t) numRegisters>, numBands> bands;
        std::array<Mask, numBands> sounding;
        std::array<Streams, (size_t) numRegisters> dry;
        std::array<std::array<float*, (size_t) Layout::halves>, (size_t) numRegisters> output;
        std::array<ToneLanes<Lanes>, (size_t) numRegisters> tone;
        auto squares = bandSquares;
        Streams mix, gain;
        mix.fill (block.mix);
        gain.fill (block.gain);

        for (size_t k = 0; k < numBands; ++k)
        {
            for (int r = 0; r < numRegisters; ++r)
                bands[k][(size_t) r] = channelsOf (block.bands[k], r);

            sounding[k] = block.sounding[k] ? Lanes {} == Lanes {} : Mask {};
        }

        for (int r = 0; r < numRegisters; ++r)
        {
            dry[(size_t) r] = channelsOf (block.dry, r);
            output[(size_t) r] = channelsOf (block.output, r);
            tone[(size_t) r] = ToneLanes<Lanes> (filters, r * Layout::halves);
        }

        for (; t < end; t += 4)
        {
            // The sum starts from +0 and so is never -0: a silenced band adds +0 and leaves it as
            // it is, as if the band were left out.
            for (size_t r = 0; r < (size_t) numRegisters; ++r)
            {
                Lanes wet {};

                for (size_t k = 0; k < numBands; ++k)
                {
                    const auto samples = Layout::load (bands[k][r].data(), t);

                    for (int h = 0; h < Layout::halves; ++h)
                    {
                        const auto wide = widen (Layout::half (samples, h));
                        squares[k] += wide * wide;
                    }

                    wet += (Lanes) ((Mask) samples & sounding[k]);
                }

                const auto out = withTone ? t - ToneSection::latency : t;
                const auto toned = withTone ? tone[r].group (wet) : wet;
                Layout::store (mixOutput (Layout::load (dry[r].data(), out), toned, Layout::load (mix.data(), out), Layout::load (gain.data(), out)),
                               output[r].data(), out);
            }
        }

        if constexpr (withTone)
            for (int r = 0; r < numRegisters; ++r)
                tone[(size_t) r].storeState (filters, r * Layout::halves);

        bandSquares = squares;
    }

    /** The groups of a block whose channels fill one register (numRegisters 1) or one each. */
    template <typename Lanes, int numRegisters>
    void runOutputGroupsOf (const OutputBlock& block, ToneSection::Cascade& filters, OutputSquares& squares, bool withTone, int t, int end) noexcept
    {
        if (withTone)
            runOutputGroupsIn<Lanes, numRegisters, true> (block, filters, squares, t, end);
        else
            runOutputGroupsIn<Lanes, numRegisters, false> (block, filters, squares, t, end);
    }
}
}
