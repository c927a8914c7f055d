#pragma once

#include "dsp/SpectrumAnalyser.h"

#include <cmath>

namespace Tarnwhelm::Testing
{
using AnalyserBlock = std::array<float, SpectrumAnalyser::frameSize>;

/** A cosine exactly on transform bin `bin` of a 2048-sample block (bin 0 is DC, bin 1024 alternates). */
inline AnalyserBlock binCosine (int bin, float amplitude)
{
    AnalyserBlock block {};

    for (size_t i = 0; i < block.size(); ++i)
        block[i] = amplitude * (float) std::cos (juce::MathConstants<double>::twoPi * bin * (double) i / (double) block.size());

    return block;
}

/** Publishes one analyser frame with the given input and output, the same on both sides. */
inline void publishFrame (SpectrumAnalyser& analyser, const AnalyserBlock& input, const AnalyserBlock& output, double sampleRate = 48000.0)
{
    analyser.prepare (sampleRate, SpectrumAnalyser::frameSize);
    analyser.captureInput (input.data(), input.data(), SpectrumAnalyser::frameSize);
    analyser.pushOutput (output.data(), output.data(), SpectrumAnalyser::frameSize);
}
}
