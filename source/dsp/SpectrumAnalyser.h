#pragma once

#include "dsp/AnalyserFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace Tarnwhelm
{
/** Collects input/output sample pairs into frames for the spectrum display and hands complete
    frames from the audio thread to the message thread through a lock-free triple buffer. */
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int frameSize = AnalyserFrame::size;
    static constexpr int numBins = frameSize / 2 + 1;

    /** Level of each transform bin in dB, bin k at k * sampleRate / frameSize Hz. */
    using SpectrumDb = std::array<float, numBins>;

    SpectrumAnalyser();

    // Audio thread.
    void prepare (double newSampleRate, int blockSize);
    void captureInput (const float* left, const float* right, int numSamples) noexcept;
    void pushOutput (const float* left, const float* right, int numSamples) noexcept;

    // Message thread.
    /** Takes the newest published frame if there is one the reader has not taken yet. */
    bool takeNewestFrame() noexcept;

    /** The frame the reader holds; it stays unchanged until the next successful take. */
    const AnalyserFrame& readerFrame() const noexcept  { return frames[(size_t) readIndex]; }

    /** Power spectrum of one stereo block, both channels summed, in dB: a full-scale sine on a
        bin frequency in both channels reads 0 dB; non-finite samples count as silence. */
    SpectrumDb computeSpectrumDb (const std::array<float, frameSize>& left,
                                  const std::array<float, frameSize>& right) noexcept;

    juce::dsp::FFT fft { fftOrder };
    std::array<float, frameSize> window {};
    std::array<float, 2 * frameSize> fftBuffer {};
    float windowGain = 1.0f;

private:
    static constexpr int freshFrameFlag = 4;
    static constexpr int indexMask = 3;

    void addChannelPower (const std::array<float, frameSize>& samples, SpectrumDb& power) noexcept;
    void copyCapture (int channel, const float* source) noexcept;
    static void copyRun (const float* source, float* destination, int length) noexcept;
    void restartFrame() noexcept;
    void publishFrame() noexcept;

    std::array<AnalyserFrame, 3> frames {};
    std::atomic<int> sharedIndex { 1 };
    int writeIndex = 0;
    int readIndex = 2;
    juce::AudioBuffer<float> captureBuffer { 2, frameSize };
    int writePosition = 0;
    int capturedSamples = 0;
    int captureOffset = 0;
    int captureCount = 0;
    double sampleRate = 48000.0;
    juce::int64 frameCounter = 0;
};
}
