/*
 * Holds each icon as a compile-time char array paired with a byte length for
 * Drawable::createFromImageData. The inline constexpr definitions let every file that includes
 * this header share one definition of each array. The SVG markup is plain text that is parsed at
 * run time, so editing a path changes the icon without touching any other code. Each icon's white
 * stroke colour is what IconButton replaces to make its grey, accent and bright versions, so a new
 * icon must draw in white to be recoloured.
 */
#pragma once

#include <cstddef>

namespace Tarnwhelm
{
/** The preset bar's icons as SVG texts: white round-capped 2-px strokes on a 32 x 32 view box,
    recoloured by IconButton. Each text's size (without the terminating zero) goes with it. */
namespace Icons
{
    // Page with a folded corner.
    inline constexpr char document[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
        "  <path d=\"M10 4 L10 28 L24 28 L24 10 L18 4 Z\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "  <path d=\"M18 4 L18 10 L24 10\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "</svg>";
    // sizeof on a char array counts the terminating zero, so 1 is subtracted to give the length of
    // the markup alone. Every Size constant follows this same pattern for its own array.
    inline constexpr size_t documentSize = sizeof (document) - 1;

    // Arrow down into a tray.
    inline constexpr char download[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
        "  <path d=\"M16 6 L16 20\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\"/>\n"
        "  <path d=\"M11 16 L16 21 L21 16\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "  <path d=\"M7 24 L7 26 L25 26 L25 24\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "</svg>";
    inline constexpr size_t downloadSize = sizeof (download) - 1;

    // Arrow curving round to the right.
    inline constexpr char redo[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
        "  <path d=\"M20 7 L26 13 L20 19\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "  <path d=\"M26 13 L14 13 C7 13 7 26 16 26\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\"/>\n"
        "</svg>";
    inline constexpr size_t redoSize = sizeof (redo) - 1;

    // Left chevron.
    inline constexpr char chevronLeft[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
        "  <path d=\"M20 6 L10 16 L20 26\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "</svg>";
    inline constexpr size_t chevronLeftSize = sizeof (chevronLeft) - 1;

    // Arrow up out of a tray.
    inline constexpr char upload[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
        "  <path d=\"M16 20 L16 6\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\"/>\n"
        "  <path d=\"M11 10 L16 5 L21 10\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "  <path d=\"M7 24 L7 26 L25 26 L25 24\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "</svg>";
    inline constexpr size_t uploadSize = sizeof (upload) - 1;

    // Arrow curving round to the left.
    inline constexpr char undo[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
        "  <path d=\"M12 7 L6 13 L12 19\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "  <path d=\"M6 13 L18 13 C25 13 25 26 16 26\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\"/>\n"
        "</svg>";
    inline constexpr size_t undoSize = sizeof (undo) - 1;

    // Right chevron.
    inline constexpr char chevronRight[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">\n"
        "  <path d=\"M12 6 L22 16 L12 26\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "</svg>";
    inline constexpr size_t chevronRightSize = sizeof (chevronRight) - 1;
}
}
