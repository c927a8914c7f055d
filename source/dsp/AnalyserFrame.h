#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace Tarnwhelm
{
/** 2048 pairs of input and output samples: sample i of all four arrays belongs to the same moment. */
struct AnalyserFrame
{
    static constexpr int size = 2048;

    std::array<float, size> inputLeft {};
    std::array<float, size> inputRight {};
    std::array<float, size> outputLeft {};
    std::array<float, size> outputRight {};
    double sampleRate = 48000.0;
    juce::int64 sequence = 0;
};
}
