/*
 * Redirects file descriptor 2 to a temporary file in the constructor and restores it in finish,
 * which the destructor also calls. A savedDescriptor of -1 means nothing is captured, so after a
 * failed open or an earlier finish, finish does nothing. The captured text is echoed to the real
 * stderr and returned.
 */
#include "StderrCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace Tarnwhelm::Conformance
{
StderrCapture::StderrCapture()
{
    // Flushing first keeps text written before the capture out of the file.
    std::cerr.flush();
    std::fflush (stderr);
    const auto target = ::open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    if (target < 0)
        return;

    savedDescriptor = ::dup (STDERR_FILENO);
    ::dup2 (target, STDERR_FILENO);
    ::close (target);
}

StderrCapture::~StderrCapture()
{
    finish();
}

juce::String StderrCapture::finish()
{
    if (savedDescriptor < 0)
        return {};

    std::cerr.flush();
    std::fflush (stderr);
    ::dup2 (savedDescriptor, STDERR_FILENO);
    ::close (savedDescriptor);
    savedDescriptor = -1;

    const auto text = file.getFile().loadFileAsString();
    std::cerr << text;
    return text;
}
}
