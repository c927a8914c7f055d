#pragma once

#include "dsp/BandLayout.h"
#include "dsp/LinkwitzRileyLanes.h"

namespace Tarnwhelm
{
static_assert (BandLayout::numBands == 4,
               "the split's filters and kernels are laid out for four bands at three crossovers: BandLayout::numBands changed without them");

/** The five filters of the band split, laid out in lanes so that filters that run side by side
    share instructions. The split at crossover 2 gives a lower and an upper half; the allpasses
    give each half the phase shift of the other half's crossover; the outer crossovers split the
    halves into the four bands. */
struct CrossoverFilters
{
    // Lanes: left, right (lanes 2 and 3 are not used).
    LinkwitzRileyLanes middle;

    // Lanes: lower left and right through the allpass at crossover 3, upper left and right
    // through the allpass at crossover 1.
    LinkwitzRileyLanes allpasses;

    // Lanes: lower left and right at crossover 1, upper left and right at crossover 3.
    LinkwitzRileyLanes outer;
};
}
