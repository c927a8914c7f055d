/*
 * Checks outside bytes for well-formed UTF-8, and lets XML reach the parser only when it passes
 * that check and holds no processing instruction after its leading declaration.
 */
#include "shared/UntrustedText.h"

#include <cstring>
#include <limits>

namespace Tarnwhelm
{
bool isWellFormedUtf8 (const char* bytes, size_t numBytes)
{
    // The framework's checker takes an int length, so larger byte counts are clamped to the int
    // maximum.
    const auto limit = (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max());
    return bytes != nullptr && juce::CharPointer_UTF8::isValidString (bytes, limit);
}

bool isWellFormedUtf8 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return isWellFormedUtf8 (bytes, std::strlen (bytes));
}

std::unique_ptr<juce::XmlElement> parseExternalXml (const juce::String& text)
{
    if (! isWellFormedUtf8 (text))
        return nullptr;

    // Text ends at its first zero byte; the reader could otherwise carry on past one.
    const juce::String document (juce::CharPointer_UTF8 (text.toRawUTF8()));
    const auto start = document.trimStart();
    // Only the leading declaration is skipped: "<?xml version='1.0'?><a/>" passes, while
    // "<a><?p?></a>" is refused.
    const auto body = start.startsWith ("<?") ? start.fromFirstOccurrenceOf ("?>", false, false) : start;

    if (body.contains ("<?"))
        return nullptr;

    return juce::parseXML (document);
}
}
