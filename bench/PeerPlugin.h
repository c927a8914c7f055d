#pragma once

#include <map>
#include <memory>
#include <string>

namespace Tarnwhelm
{
/** An LV2 plug-in from the system's bundles, run through lilv with stereo audio. */
class PeerPlugin
{
public:
    /** Loads the plug-in; controls keep their defaults except those named in settings. */
    PeerPlugin (const std::string& uri, const std::map<std::string, float>& settings, double sampleRate, int blockSize);
    ~PeerPlugin();

    bool isLoaded() const noexcept;
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
}
