#pragma once

#include "dsp/DcBlocker.h"
#include "dsp/FeedbackFrames.h"
#include "dsp/Float4.h"
#include "dsp/PackedFeedbackLoops.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace Tarnwhelm
{
/** The packed loops' lanes first to first + size - 1 in one register of Lanes (Float4 or
    wider), with their constants and the curves that shape any of them, taken once per block.
    Every lane does exactly the arithmetic of its band's own loop. */
template <typename Lanes>
struct PackedFeedbackLanes
{
    static constexpr int size = (int) (sizeof (Lanes) / sizeof (float));
    using Mask = LaneMask<Lanes>;

    struct Curve
    {
        SteadyCurve curve;
        Mask lanes {};
    };

    PackedFeedbackLanes() = default;

    PackedFeedbackLanes (const PackedFeedbackLoops& loops, int first) noexcept
        : feedbackAmount (lanesOf (loops.feedbackAmount, first)),
          amount (lanesOf (loops.amount, first)),
          compensation (lanesOf (loops.compensation, first)),
          inputFedBack (maskOf (loops.inputFedBack, first)),
          blockerR (lanesOf (loops.blockerR, first)),
          gain (lanesOf (loops.gain, first))
    {
        for (int k = 0; k < loops.numCurves; ++k)
        {
            const auto& curve = loops.curves[(size_t) k];
            const auto lanes = maskOf (curve.lanes, first);
            const auto usedHere = std::any_of (curve.lanes.begin() + first, curve.lanes.begin() + first + size, [] (bool used) { return used; });

            if (usedHere)
                curves[(size_t) numCurves++] = { curve.curve, lanes };

            passing &= ~lanes;
        }
    }

    static Lanes lanesOf (const PackedFeedbackLoops::LaneValues& values, int first) noexcept
    {
        Lanes v;
        std::memcpy (&v, values.data() + first, sizeof (v));
        return v;
    }

    static Mask maskOf (const PackedFeedbackLoops::LaneFlags& flags, int first) noexcept
    {
        Mask mask {};

        for (int k = 0; k < size; ++k)
            mask[k] = flags[(size_t) (first + k)] ? -1 : 0;

        return mask;
    }

    /** One sample of every lane: returns the shaped sample and leaves in memory what the next
        one feeds back. A lane of no curve (passing) keeps w, blended by its amount like the
        band would be. atFullStrength: every curve's amount is one; fedBack: which lanes feed back
        their curve's input. */
    template <bool atFullStrength, PackedFeedbackLoops::FedBackInput fedBack>
    [[gnu::always_inline]] Lanes step (Lanes x, Lanes& memory, float limit) const noexcept
    {
        // At full strength the factor is left out as the band's own loop does: exact for an
        // amount of one, and for a lane passing through too, where shaped - w is +0 or NaN.
        if constexpr (atFullStrength)
            return stepFeedbackLoop (x, memory, feedbackAmount, shapeAll(), FullStrength {}, fedBackLanes<fedBack>(), compensation, limit);
        else
            return stepFeedbackLoop (x, memory, feedbackAmount, shapeAll(), amount, fedBackLanes<fedBack>(), compensation, limit);
    }

    /** Every lane through its band's curve; a lane of no curve (passing) keeps w. The curves'
        lanes do not overlap, so their values join by OR; the first curve, whose chain is the
        longest, joins last, in one choice of lanes after its result. */
    [[gnu::always_inline]] auto shapeAll() const noexcept
    {
        return [this] (Lanes w) [[gnu::always_inline]]
        {
            const auto shapeOf = [w] (const Curve& curve)
            {
                return curve.curve.visit ([w] (const auto& shaper) { return (Mask) shaper.shape (w); });
            };

            const auto first = numCurves > 0 ? shapeOf (curves[0]) : Mask {};
            auto others = (Mask) w & passing;

            for (int k = 1; k < numCurves; ++k)
                others |= shapeOf (curves[(size_t) k]) & curves[(size_t) k].lanes;

            return (Lanes) (numCurves > 0 ? (curves[0].lanes ? first : others) : others);
        };
    }

    // A choice between w and y would wait for both: when all lanes take the same one, the
    // memory of a loop that feeds back its input waits for w alone.
    template <PackedFeedbackLoops::FedBackInput fedBack>
    [[gnu::always_inline]] auto fedBackLanes() const noexcept
    {
        using FedBackInput = PackedFeedbackLoops::FedBackInput;

        if constexpr (fedBack == FedBackInput::all)
            return std::true_type {};
        else if constexpr (fedBack == FedBackInput::none)
            return std::false_type {};
        else
            return inputFedBack;
    }

    /** The bands' last stage: the DC blocker, the output gain, the ±limit clamp and the peak. */
    [[gnu::always_inline]] Lanes finish (Lanes y, Lanes& x1, Lanes& y1, Lanes& peak, float limit) const noexcept
    {
        const auto out = clamp4 (blockDcStep (y, blockerR, x1, y1) * gain, limit);
        peak = max4 (peak, abs4 (out));
        return out;
    }

    Lanes feedbackAmount {}, amount {}, compensation {};
    Mask inputFedBack {};
    Mask passing = ~Mask {};
    Lanes blockerR {}, gain {};
    std::array<Curve, PackedFeedbackLoops::maxCurves> curves;
    int numCurves = 0;
};

/** The packed bands in numRegisters registers of Lanes through a block, a group of up to four
    samples at a time. Register r holds the streams from r times its lane count on (stream
    2b + c is channel c of band b), four per half of four lanes: row k of a register is sample
    k of its streams, a stream without a band reads zeros and is never written. Constants and
    state are local copies, so that no store to a sample can alias them. */
template <typename Lanes, int numRegisters>
class PackedBandRegisters
{
public:
    using Stepper = PackedFeedbackLanes<Lanes>;
    using Layout = LaneLayout<Lanes>;
    using FedBackInput = PackedFeedbackLoops::FedBackInput;
    static_assert (Stepper::size <= PackedFeedbackLoops::maxLanesPerRegister);

    PackedBandRegisters (const PackedFeedbackLoops& loops, int numChannels, float limitOfBands) noexcept : limit (limitOfBands)
    {
        PackedFeedbackLoops::Streams streams {};

        for (int b = 0; b < loops.numBands; ++b)
            for (int c = 0; c < numChannels; ++c)
                streams[(size_t) (2 * b + c)] = loops.channels[(size_t) b][c];

        for (int r = 0; r < numRegisters; ++r)
        {
            const auto first = r * Stepper::size;

            for (int k = 0; k < 4; ++k)
                for (int h = 0; h < Layout::halves; ++h)
                    rowStreams[(size_t) r][(size_t) k][(size_t) h] = streams[(size_t) (first + 4 * h + k)];

            steppers[(size_t) r] = Stepper (loops, first);
            states[(size_t) r] = { Stepper::lanesOf (loops.memory, first), Stepper::lanesOf (loops.blockerX1, first),
                                   Stepper::lanesOf (loops.blockerY1, first), Stepper::lanesOf (loops.peak, first) };
        }
    }

    /** Reads count (up to four) samples of every stream from at. */
    [[gnu::always_inline]] void load (int at, int count) noexcept
    {
        for (int r = 0; r < numRegisters; ++r)
        {
            auto& row = rows[(size_t) r];

            for (size_t k = 0; k < 4; ++k)
                row[k] = Layout::loadOrZero (rowStreams[(size_t) r][k].data(), at, count);

            Layout::transpose (row[0], row[1], row[2], row[3]);
        }
    }

    /** Sample s of the group through the loops (when withLoops) and the finish, register after
        register, so that their latencies overlap. */
    template <bool withLoops, bool atFullStrength, FedBackInput fedBack>
    [[gnu::always_inline]] void step (int s) noexcept
    {
        for (int r = 0; r < numRegisters; ++r)
        {
            const auto& stepper = steppers[(size_t) r];
            auto& state = states[(size_t) r];
            auto& sample = rows[(size_t) r][(size_t) s];

            if constexpr (withLoops)
                sample = stepper.template step<atFullStrength, fedBack> (sample, state.memory, limit);

            sample = stepper.finish (sample, state.blockerX1, state.blockerY1, state.peak, limit);
        }
    }

    /** Writes the group back: count samples of every stream at at. */
    [[gnu::always_inline]] void store (int at, int count) noexcept
    {
        for (int r = 0; r < numRegisters; ++r)
        {
            auto& row = rows[(size_t) r];
            Layout::transpose (row[0], row[1], row[2], row[3]);

            for (size_t k = 0; k < 4; ++k)
                Layout::storeIfAny (row[k], rowStreams[(size_t) r][k].data(), at, count);
        }
    }

    /** Hands the memories, the blockers' state and the peaks back. */
    void storeState (PackedFeedbackLoops& loops) const noexcept
    {
        for (int r = 0; r < numRegisters; ++r)
        {
            const auto first = (size_t) (r * Stepper::size);
            const auto& state = states[(size_t) r];
            std::memcpy (loops.memory.data() + first, &state.memory, sizeof (Lanes));
            std::memcpy (loops.blockerX1.data() + first, &state.blockerX1, sizeof (Lanes));
            std::memcpy (loops.blockerY1.data() + first, &state.blockerY1, sizeof (Lanes));
            std::memcpy (loops.peak.data() + first, &state.peak, sizeof (Lanes));
        }
    }

private:
    struct State
    {
        Lanes memory, blockerX1, blockerY1, peak;
    };

    std::array<std::array<std::array<float*, (size_t) Layout::halves>, 4>, (size_t) numRegisters> rowStreams {};
    std::array<Stepper, (size_t) numRegisters> steppers;
    std::array<State, (size_t) numRegisters> states;
    std::array<std::array<Lanes, 4>, (size_t) numRegisters> rows;
    float limit;
};

/** Calls function with the loops' variant as compile-time constants: whether every curve is at
    full strength, and which lanes feed back their curve's input. */
template <typename Function>
[[gnu::always_inline]] inline void withLoopVariant (const PackedFeedbackLoops& loops, Function&& function)
{
    using FedBackInput = PackedFeedbackLoops::FedBackInput;

    const auto withFedBackInput = [&loops, &function] (auto atFullStrength) [[gnu::always_inline]]
    {
        switch (loops.fedBackInput())
        {
            case FedBackInput::all:  function (atFullStrength, std::integral_constant<FedBackInput, FedBackInput::all> {}); break;
            case FedBackInput::none: function (atFullStrength, std::integral_constant<FedBackInput, FedBackInput::none> {}); break;
            case FedBackInput::some: function (atFullStrength, std::integral_constant<FedBackInput, FedBackInput::some> {}); break;
        }
    };

    if (loops.curvesAtFullStrength)
        withFedBackInput (std::true_type {});
    else
        withFedBackInput (std::false_type {});
}

/** What runs beside the packed loops: nothing. */
struct NoNeighbours
{
    void afterSample() noexcept {}
    void afterGroup (int) noexcept {}
};

/** Runs the packed bands from start to end in numRegisters registers: their loops (withLoops)
    and their finish. neighbours.afterSample() runs once per sample, after the loops' steps of
    that sample; neighbours.afterGroup (end) once per group, after its samples are stored. */
template <typename Lanes, int numRegisters, bool withLoops, typename Neighbours = NoNeighbours>
void runPackedRegisters (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end, Neighbours neighbours = {}) noexcept
{
    PackedBandRegisters<Lanes, numRegisters> registers (loops, numChannels, limit);

    const auto runGroup = [&] (auto atFullStrength, auto fedBack, int at, int count) [[gnu::always_inline]]
    {
        registers.load (at, count);

        for (int s = 0; s < count; ++s)
        {
            registers.template step<withLoops, atFullStrength, fedBack> (s);

            neighbours.afterSample();
        }

        registers.store (at, count);

        neighbours.afterGroup (at + count);
    };

    // Whole groups with their length known when compiling, so that their loads and stores are
    // single moves; then what is left.
    const auto runGroups = [&runGroup, start, end] (auto atFullStrength, auto fedBack) [[gnu::always_inline]]
    {
        constexpr auto group = PackedFeedbackLoops::samplesPerGroup;
        auto at = start;

        for (; at + group <= end; at += group)
            runGroup (atFullStrength, fedBack, at, group);

        if (at < end)
            runGroup (atFullStrength, fedBack, at, end - at);
    };

    if constexpr (withLoops)
        withLoopVariant (loops, runGroups);
    else
        runGroups (std::true_type {}, std::integral_constant<PackedFeedbackLoops::FedBackInput, PackedFeedbackLoops::FedBackInput::none> {});

    registers.storeState (loops);
}

/** The packed bands in as many registers as they take. */
template <typename Lanes, bool withLoops, typename Neighbours = NoNeighbours>
void runPackedBands (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end, Neighbours neighbours = {}) noexcept
{
    constexpr int lanesPerRegister = PackedFeedbackLanes<Lanes>::size;
    constexpr int numRegisters = (PackedFeedbackLoops::numLanes + lanesPerRegister - 1) / lanesPerRegister;

    if (numRegisters > 1 && 2 * loops.numBands <= lanesPerRegister)
        runPackedRegisters<Lanes, 1, withLoops> (loops, numChannels, limit, start, end, neighbours);
    else
        runPackedRegisters<Lanes, numRegisters, withLoops> (loops, numChannels, limit, start, end, neighbours);
}
}
