#include "dsp/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
SpectrumAnalyser::SpectrumAnalyser()
{
    float sum = 0.0f;

    for (int i = 0; i < frameSize; ++i)
    {
        window[(size_t) i] = 0.5f * (1.0f - std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (frameSize - 1)));
        sum += window[(size_t) i];
    }

    windowGain = 2.0f / sum;
    captureBuffer.clear();
}

void SpectrumAnalyser::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    captureBuffer.setSize (2, std::max (blockSize, frameSize), false, false, true);
    restartFrame();
}

void SpectrumAnalyser::restartFrame() noexcept
{
    writePosition = 0;
    capturedSamples = 0;
    captureOffset = 0;
    captureCount = 0;
}

void SpectrumAnalyser::captureInput (const float* left, const float* right, int numSamples) noexcept
{
    capturedSamples = std::max (numSamples, 0);
    captureCount = std::min (captureBuffer.getNumSamples(), capturedSamples);
    captureOffset = capturedSamples - captureCount;

    // A block longer than the capture buffer keeps only its newest samples, in a fresh frame.
    if (captureOffset > 0)
        writePosition = 0;

    copyCapture (0, left);
    copyCapture (1, right != nullptr ? right : left);
}

// The samples that fit into the frame being filled go straight into it (only the writer touches
// that frame); the rest wait in the capture buffer, at their index in the capture, for the next frame.
void SpectrumAnalyser::copyCapture (int channel, const float* source) noexcept
{
    if (captureCount < 1)
        return;

    auto& frame = frames[(size_t) writeIndex];
    auto* frameInput = (channel == 0 ? frame.inputLeft : frame.inputRight).data() + writePosition;
    const auto numInFrame = std::min (captureCount, frameSize - writePosition);
    const auto* first = source != nullptr ? source + captureOffset : nullptr;
    copyRun (first, frameInput, numInFrame);

    if (captureCount > numInFrame)
        copyRun (first != nullptr ? first + numInFrame : nullptr, captureBuffer.getWritePointer (channel) + numInFrame,
                 captureCount - numInFrame);
}

void SpectrumAnalyser::pushOutput (const float* left, const float* right, int numSamples) noexcept
{
    if (numSamples != capturedSamples || captureCount < 1)
    {
        restartFrame();
        return;
    }

    // In runs up to the end of the frame being filled, each copied as a whole. The first run's
    // input is in the frame already; later runs take theirs from the capture buffer.
    for (int j = 0; j < captureCount;)
    {
        auto& frame = frames[(size_t) writeIndex];
        const auto p = (size_t) writePosition;
        const auto length = std::min (captureCount - j, frameSize - writePosition);

        if (j > 0)
        {
            copyRun (captureBuffer.getReadPointer (0) + j, frame.inputLeft.data() + p, length);
            copyRun (captureBuffer.getReadPointer (1) + j, frame.inputRight.data() + p, length);
        }

        copyRun (left != nullptr ? left + captureOffset + j : nullptr, frame.outputLeft.data() + p, length);
        copyRun (right != nullptr ? right + captureOffset + j : nullptr, frame.outputRight.data() + p, length);
        j += length;
        writePosition += length;

        if (writePosition == frameSize)
            publishFrame();
    }

    captureCount = 0;
}

void SpectrumAnalyser::copyRun (const float* source, float* destination, int length) noexcept
{
    if (source != nullptr)
        std::copy (source, source + length, destination);
    else
        std::fill (destination, destination + length, 0.0f);
}

void SpectrumAnalyser::publishFrame() noexcept
{
    auto& frame = frames[(size_t) writeIndex];
    frame.sampleRate = sampleRate;
    frame.sequence = ++frameCounter;
    writeIndex = sharedIndex.exchange (writeIndex | freshFrameFlag) & indexMask;
    writePosition = 0;
}

bool SpectrumAnalyser::takeNewestFrame() noexcept
{
    if ((sharedIndex.load() & freshFrameFlag) == 0)
        return false;

    readIndex = sharedIndex.exchange (readIndex) & indexMask;
    return true;
}

SpectrumAnalyser::SpectrumDb SpectrumAnalyser::computeSpectrumDb (const std::array<float, frameSize>& left,
                                                                  const std::array<float, frameSize>& right) noexcept
{
    SpectrumDb levels {};
    addChannelPower (left, levels);
    addChannelPower (right, levels);

    for (auto& value : levels)
        value = std::isfinite (value) ? 10.0f * std::log10 (std::max (value, 1.0e-10f)) : -100.0f;

    return levels;
}

void SpectrumAnalyser::addChannelPower (const std::array<float, frameSize>& samples, SpectrumDb& power) noexcept
{
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);

    for (size_t i = 0; i < (size_t) frameSize; ++i)
        fftBuffer[i] = std::isfinite (samples[i]) ? samples[i] * window[i] : 0.0f;

    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), true);

    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        // DC and Nyquist have no mirror image in the negative frequencies.
        const auto edgeFactor = (k == 0 || k == (size_t) numBins - 1) ? 0.5f : 1.0f;
        const auto magnitude = fftBuffer[k] * windowGain * edgeFactor;
        power[k] += 0.5f * magnitude * magnitude;
    }
}
}
