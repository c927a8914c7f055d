#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Tarnwhelm
{
/** True when the bytes, up to numBytes or the first zero byte, are well-formed UTF-8.

    The framework's text, XML and JSON readers step over a multi-byte character without looking
    for the end of the text, so a malformed sequence at the end makes them read past it. Text
    from outside that the framework does not decode itself (host state, network answers) is
    checked before it reaches them; files are read as Windows-1252 when they are not UTF-8. */
bool isWellFormedUtf8 (const char* bytes, size_t numBytes);

/** The same for the bytes a string holds. */
bool isWellFormedUtf8 (const juce::String& text);

/** Parses XML that came from outside (a host's state block, a preset file), or returns nullptr.

    The text ends at its first zero byte. Besides malformed UTF-8, text with a processing instruction ("<?") after its leading XML
    declaration is refused unread: the framework's reader can loop forever on one inside an
    element, and the effect never writes one. */
std::unique_ptr<juce::XmlElement> parseExternalXml (const juce::String& text);
}
