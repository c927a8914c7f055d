#pragma once

#include <array>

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

inline constexpr std::array<float, numCrossovers> defaultCrossovers { crossoverRanges[0].defaultHz, crossoverRanges[1].defaultHz,
                                                                       crossoverRanges[2].defaultHz };
}
