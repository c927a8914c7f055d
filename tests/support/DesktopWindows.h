#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tarnwhelm::Testing
{
namespace Detail
{
    // Like JUCE's own handler for stand-alone apps: log nothing, carry on. Without one, Xlib's
    // default handler ends the process on the first harmless error of a bare X server (one
    // without a window manager, as under xvfb-run).
    inline int ignoreXError (void*, void*)  { return 0; }
}

/** True when windows can be put on a desktop. The test program is no stand-alone JUCE app, so
    JUCE leaves X errors to Xlib's fatal default; this installs a forgiving handler first. */
inline bool prepareDesktopWindows()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

   #if JUCE_LINUX
    static juce::DynamicLibrary x11;

    if (x11.getNativeHandle() == nullptr && ! x11.open ("libX11.so.6"))
        return false;

    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* setErrorHandler = reinterpret_cast<SetErrorHandler> (x11.getFunction ("XSetErrorHandler")))
        setErrorHandler (Detail::ignoreXError);
   #endif

    return true;
}
}
