/*
 * Gives the plug-in wrapper a new processor for each instance it asks for.
 */
#include "processor/TarnwhelmProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Tarnwhelm::TarnwhelmProcessor();
}
