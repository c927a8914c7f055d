/*
 * Computes the signal path one sample at a time. Input gain is followed by a four-band
 * Linkwitz-Riley split, per-band saturation with feedback, DC blocking and gain, an optional
 * four-filter tone chain, the dry/wet mix and output gain. prepare sets the smoothing and DC
 * coefficients, filter states, ramp lengths and tone filters, and the code relies on it running
 * before process; setCrossovers and setTone retune afterwards. Each process call takes the public
 * parameters as smoother targets, except that the first call snaps every smoother to them. Band
 * memories and DC-blocker histories persist across calls.
 */
#include "ReferenceEngine.h"

#include "dsp/SaturationCurves.h"

namespace Tarnwhelm::Testing
{
void ReferenceEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // This gives a 5 ms one-pole time constant; at 48 kHz it is 1 - exp(-1/240) ≈ 0.00416 per
    // sample.
    gainCoefficient = 1.0f - std::exp (-1.0f / (0.005f * (float) sampleRate));
    // At 48 kHz this is 1 - 31.415928/48000 ≈ 0.999345.
    dcCoefficient = 1.0f - 31.415928f / (float) sampleRate;

    // Filters 3 and 4 act as allpasses. The lower half passes one tuned to the top crossover and
    // the upper half one tuned to the bottom crossover, so all four bands carry matching phase
    // shifts before being summed.
    filters[3].setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    filters[4].setType (juce::dsp::LinkwitzRileyFilterType::allpass);

    for (auto& filter : filters)
        filter.prepare ({ sampleRate, 4096, 2 });

    setCrossovers ({ 200.0f, 1000.0f, 5000.0f });

    // Ramps last 10 ms, rounded down: 480 samples at 48 kHz and 441 at 44.1 kHz.
    const auto rampLength = (int) std::floor (0.01 * sampleRate);
    mixSmoother.reset (rampLength);

    for (auto& band : bandState)
        for (auto* smoother : { &band.drive, &band.feedback, &band.gain })
            smoother->reset (rampLength);

    for (auto& channel : toneFilters)
        for (auto& filter : channel)
        {
            // Unity coefficients give each filter an object that updateToneCoefficients can
            // overwrite in place; the filter's pointer takes ownership of it.
            filter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
            filter.prepare ({ sampleRate, 4096, 1 });
        }

    updateToneCoefficients();
}

void ReferenceEngine::setCrossovers (const std::array<float, 3>& f)
{
    // Cutoffs below 1 Hz, negatives included, become 1 Hz, and cutoffs above 0.49 × fs are capped;
    // 30000 Hz at 48 kHz becomes 23520 Hz.
    const auto limit = [this] (float hz) { return hz < 1.0f ? 1.0 : std::min ((double) hz, 0.49 * sampleRate); };
    filters[0].setCutoffFrequency (limit (f[0]));
    filters[1].setCutoffFrequency (limit (f[1]));
    filters[2].setCutoffFrequency (limit (f[2]));
    filters[3].setCutoffFrequency (limit (f[2]));
    filters[4].setCutoffFrequency (limit (f[0]));
}

void ReferenceEngine::setTone (float tilt, float body, float air)
{
    tone = { tilt, body, air };
    updateToneCoefficients();
}

void ReferenceEngine::updateToneCoefficients()
{
    using C = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto dB = [] (float decibels) { return std::pow (10.0f, decibels / 20.0f); };
    // Tilt cuts below 200 Hz and boosts above 2 kHz by 6 × tilt dB. Body and air are centred on
    // 0.5, so values from 0 to 1 give -6 to +6 dB; body 1, for example, gives +6 dB at 300 Hz.
    const std::array<std::array<float, 6>, 4> designs {
        C::makeLowShelf (sampleRate, 200.0f, 0.7071f, dB (-6.0f * tone[0])),
        C::makeHighShelf (sampleRate, 2000.0f, 0.7071f, dB (6.0f * tone[0])),
        C::makePeakFilter (sampleRate, 300.0f, 1.0f, dB (12.0f * (tone[1] - 0.5f))),
        C::makeHighShelf (sampleRate, 8000.0f, 0.7071f, dB (12.0f * (tone[2] - 0.5f)))
    };

    for (auto& channel : toneFilters)
        for (size_t i = 0; i < 4; ++i)
            *channel[i].coefficients = designs[i];
}

float ReferenceEngine::onePole (float& current, float target) const
{
    current = current + gainCoefficient * (target - current);
    return current;
}

float ReferenceEngine::dcBlock (std::array<float, 2>& in, std::array<float, 2>& out, int channel, float x) const
{
    // This is the first-order DC blocker y = R·y₋₁ + x - x₋₁, with its history per channel in the
    // arrays passed in.
    const auto y = dcCoefficient * out[(size_t) channel] + (x - in[(size_t) channel]);
    in[(size_t) channel] = x;
    out[(size_t) channel] = y;
    return y;
}

float ReferenceEngine::processBandSample (Band& band, const BandParameters& p, int channel, float x, float h, float m, float g, float v)
{
    auto& memory = band.memory[(size_t) channel];
    const auto w = x + m * memory;
    const auto y = saturate (p.type, w, h);
    // The digital type feeds back the pre-curve sum w; every other type feeds back the output
    // divided by v, the curve's slope at zero. Either value is clamped to ±4 so the feedback loop
    // stays bounded.
    memory = juce::jlimit (-4.0f, 4.0f, p.type == (int) SaturationType::digital ? w : y / v);
    const auto z = dcBlock (band.dcIn, band.dcOut, channel, y);
    return juce::jlimit (-4.0f, 4.0f, z * g);
}

void ReferenceEngine::process (juce::AudioBuffer<float>& buffer)
{
    const auto dB = [] (float decibels) { return std::pow (10.0f, decibels / 20.0f); };

    // Snapping on the first call means the first block starts at the set values instead of ramping
    // up from defaults.
    if (! started)
    {
        inputGain = dB (inputGainDb);
        outputGain = dB (outputGainDb);
        mixSmoother.setCurrentAndTargetValue (mix);

        for (size_t k = 0; k < 4; ++k)
        {
            bandState[k].drive.setCurrentAndTargetValue (bands[k].drive);
            bandState[k].feedback.setCurrentAndTargetValue (bands[k].feedback);
            bandState[k].gain.setCurrentAndTargetValue (dB (bands[k].outputDb));
        }

        started = true;
    }

    mixSmoother.setTargetValue (mix);

    for (size_t k = 0; k < 4; ++k)
    {
        bandState[k].drive.setTargetValue (bands[k].drive);
        bandState[k].feedback.setTargetValue (bands[k].feedback);
        bandState[k].gain.setTargetValue (dB (bands[k].outputDb));
    }

    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    // Exact comparison with the defaults; at neutral, the tone chain is skipped entirely.
    const auto neutralTone = tone[0] == 0.0f && tone[1] == 0.5f && tone[2] == 0.5f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto inGain = onePole (inputGain, dB (inputGainDb));
        const auto mixAmount = mixSmoother.getNextValue();
        const auto outGain = onePole (outputGain, dB (outputGainDb));
        std::array<float, 4> h {}, m {}, g {}, v {};

        for (size_t k = 0; k < 4; ++k)
        {
            h[k] = bandState[k].drive.getNextValue();
            // Feedback is scaled by 0.8 before it is added to the band input.
            m[k] = 0.8f * bandState[k].feedback.getNextValue();
            g[k] = bandState[k].gain.getNextValue();
            // The slope is recomputed from the smoothed drive on every sample, so it tracks drive
            // ramps.
            v[k] = curveGain (bands[k].type, h[k]);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            // Only the first two channels are processed; any further channels are left untouched.
            const auto x = (double) (buffer.getSample (c, i) * inGain);
            double lower, upper, b0, b1, b2, b3;
            // Filter 1 splits at the middle crossover. The lower half then passes the allpass and
            // is split at the bottom crossover into b0 and b1, and the upper half passes the other
            // allpass and is split at the top crossover into b2 and b3.
            filters[1].processSample (c, x, lower, upper);
            filters[0].processSample (c, filters[3].processSample (c, lower), b0, b1);
            filters[2].processSample (c, filters[4].processSample (c, upper), b2, b3);
            const std::array<float, 4> split { (float) b0, (float) b1, (float) b2, (float) b3 };

            // Dry is the recombined split, DC-blocked, added in a fixed order.
            const auto dry = dcBlock (dryIn, dryOut, c, ((split[0] + split[1]) + split[2]) + split[3]);
            auto wet = 0.0f;

            for (size_t k = 0; k < 4; ++k)
                wet += processBandSample (bandState[k], bands[k], c, split[k], h[k], m[k], g[k], v[k]);

            if (! neutralTone)
                for (auto& filter : toneFilters[(size_t) c])
                    wet = filter.processSample (wet);

            buffer.setSample (c, i, ((1.0f - mixAmount) * dry + mixAmount * wet) * outGain);
        }
    }
}
}
