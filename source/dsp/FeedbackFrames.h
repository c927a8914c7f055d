#pragma once

#include "dsp/Float4.h"
#include "dsp/SaturationCurves.h"

#include <type_traits>

namespace Tarnwhelm
{
/** What a band's feedback loop keeps for its next sample: the curve's input w where the curve
    feeds its input back, else its output y divided by the curve's slope at zero, within
    ±limit. Lanes is a float or a vector of them; feedsBackInput is a bool, a mask of lanes, or
    std::true_type / std::false_type where every lane takes the same one, so that the memory
    waits only for the value it keeps. */
template <typename Lanes, typename FedBack, typename Compensation>
[[gnu::always_inline]] inline Lanes nextFeedbackMemory (Lanes w, Lanes y, FedBack feedsBackInput, Compensation compensation,
                                                         float limit) noexcept
{
    if constexpr (std::is_same_v<FedBack, std::true_type>)
        return clamp4 (w, limit);
    else if constexpr (std::is_same_v<FedBack, std::false_type>)
        return clamp4 (y / compensation, limit);
    else
        return clamp4 (feedsBackInput ? w : y / compensation, limit);
}

/** One sample of a band's steady feedback loop in every lane: w is x plus feedbackAmount times
    the memory, shape (w) is blended in by amount (a factor, or FullStrength), and the memory
    takes what the next sample feeds back. Returns the blended sample. */
template <typename Lanes, typename FeedbackAmount, typename Shape, typename Amount, typename FedBack, typename Compensation>
[[gnu::always_inline]] inline Lanes stepFeedbackLoop (Lanes x, Lanes& memory, FeedbackAmount feedbackAmount, Shape&& shape, Amount amount,
                                                       FedBack feedsBackInput, Compensation compensation, float limit) noexcept
{
    const auto w = x + feedbackAmount * memory;
    const auto y = blendCurve (w, shape (w), amount);
    memory = nextFeedbackMemory (w, y, feedsBackInput, compensation, limit);
    return y;
}

/** One step of a band's steady feedback loop over numFrames frames of samples that do not feed
    one another: frame f is load (f) through the loop with memory[f], handed to store (f, frame).
    Lanes is Float4 or a wider vector: every lane does the same arithmetic. */
template <int numFrames, typename Lanes, typename Shaper, typename Load, typename Store>
[[gnu::always_inline]] inline void runFeedbackFrames (const SteadyCurve& curve, const Shaper& shaper, float feedbackAmount, float limit,
                                                      Lanes* memory, Load&& load, Store&& store) noexcept
{
    const auto shape = [&shaper] (Lanes w) { return shaper.shape (w); };
    const auto runFrames = [&] (auto amount)
    {
        for (int f = 0; f < numFrames; ++f)
            store (f, stepFeedbackLoop (load (f), memory[f], feedbackAmount, shape, amount,
                                        std::bool_constant<Shaper::feedsBackInput> {}, curve.compensation, limit));
    };

    if (curve.amount == 1.0f)
        runFrames (FullStrength {});
    else
        runFrames (curve.amount);
}
}
