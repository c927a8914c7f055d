#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Tarnwhelm
{
/** The maker's pages the editor links to, and how they are opened. */
namespace WebPages
{
    inline constexpr const char* makerHomePage = "https://kelvadi.com";
    inline constexpr const char* accountDashboard = "https://kelvadi.com/dashboard";

    /** Opens a page; the default hands it to the system's browser. Tests replace it. */
    using Opener = std::function<void (const juce::URL&)>;

    inline Opener defaultOpener()
    {
        return [] (const juce::URL& page) { page.launchInDefaultBrowser(); };
    }
}
}
