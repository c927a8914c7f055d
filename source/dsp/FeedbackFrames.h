#pragma once

#include "dsp/Float4.h"
#include "dsp/SaturationCurves.h"

namespace Tarnwhelm
{
/** One step of a band's steady feedback loop over numFrames frames of samples that do not feed
    one another: frame f is load (f) plus feedbackAmount times memory[f], shaped and blended, then
    handed to store (f, frame); memory[f] keeps what the next step feeds back. Lanes is Float4 or
    a wider vector: every lane does the same arithmetic. */
template <int numFrames, typename Lanes, typename Shaper, typename Load, typename Store>
[[gnu::always_inline]] inline void runFeedbackFrames (const SteadyCurve& curve, const Shaper& shaper, float feedbackAmount, float limit,
                                                      Lanes* memory, Load&& load, Store&& store) noexcept
{
    const auto runFrames = [&] (auto blend)
    {
        for (int f = 0; f < numFrames; ++f)
        {
            const auto w = load (f) + feedbackAmount * memory[f];
            const auto y = blend (w, shaper.shape (w));
            memory[f] = clamp4 (Shaper::feedsBackInput ? w : y / curve.compensation, limit);
            store (f, y);
        }
    };

    // At full strength the blend's factor is one, which is exact to leave out; it shortens the
    // loop's chain of dependent steps.
    if (curve.amount == 1.0f)
        runFrames ([] (Lanes w, Lanes shaped) { return w + (shaped - w); });
    else
        runFrames ([&curve] (Lanes w, Lanes shaped) { return curve.blend (w, shaped); });
}
}
