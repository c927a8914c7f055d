/*
 * Reads a finite double from outside text, refusing stray characters, text without digits and
 * values such as "1e999" that read as infinite.
 */
#include "shared/NumberText.h"

#include <cmath>

namespace Tarnwhelm
{
std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (! trimmed.containsOnly ("+-0123456789.eE") || ! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto number = trimmed.getDoubleValue();

    if (! std::isfinite (number))
        return std::nullopt;

    return number;
}
}
