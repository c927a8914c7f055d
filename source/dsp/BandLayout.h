#pragma once

#include <array>
#include <cstddef>

namespace Tarnwhelm::BandLayout
{
/** Four bands, LOW to HIGH, split at three crossovers. */
inline constexpr int numBands = 4;
inline constexpr int numCrossovers = numBands - 1;

/** Where a crossover may be set and where it starts. */
struct CrossoverRange
{
    float minimumHz, maximumHz, defaultHz;
};

inline constexpr std::array<CrossoverRange, numCrossovers> crossoverRanges { {
    { 20.0f, 2000.0f, 200.0f },
    { 200.0f, 8000.0f, 1000.0f },
    { 1000.0f, 20000.0f, 5000.0f },
} };

// A table with fewer rows than crossovers would fill the rest with zeros without a word.
static_assert (crossoverRanges.back().maximumHz > 0.0f,
               "crossoverRanges needs a row for each of BandLayout::numCrossovers: the band count changed without it");

inline constexpr std::array<float, numCrossovers> defaultCrossovers = []
{
    std::array<float, numCrossovers> defaults {};

    for (std::size_t i = 0; i < defaults.size(); ++i)
        defaults[i] = crossoverRanges[i].defaultHz;

    return defaults;
}();
}
