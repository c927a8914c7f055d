#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Tarnwhelm
{
/** The finite number a text from outside spells, or nothing.

    Surrounding spaces aside, only digits, signs, a point and exponent letters are allowed, and at
    least one digit: the framework's reader would take "." or "" as 0 and "1x" as 1. */
std::optional<double> parseFiniteNumber (const juce::String& text);
}
