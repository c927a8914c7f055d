#pragma once

#include "processor/TarnwhelmProcessor.h"

namespace Tarnwhelm::Testing
{
/** Sets a parameter to a real-world value as a host would: one complete gesture. */
inline void setParameter (TarnwhelmProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

/** A parameter's current real-world value. */
inline float getParameter (const TarnwhelmProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
}
