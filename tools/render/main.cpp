/*
 * Passes the arguments after the program name, decoded as UTF-8, to the render tool, tells it
 * whether standard error is a terminal, and exits with its result.
 */
#include "render/RenderTool.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    Tarnwhelm::RenderTool tool (std::cout, std::cerr, isatty (fileno (stderr)) != 0);
    return tool.run (arguments);
}
