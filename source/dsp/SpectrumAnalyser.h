#pragma once

namespace Tarnwhelm
{
/** Collects input/output sample pairs into frames for the spectrum display. */
class SpectrumAnalyser
{
public:
    void prepare (double sampleRate, int blockSize);
    void captureInput (const float* left, const float* right, int numSamples);
    void pushOutput (const float* left, const float* right, int numSamples);
};
}
