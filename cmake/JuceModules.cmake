# JUCE's modules compiled once into two static libraries. tarnwhelm_juce_dsp holds the non-GUI
# modules the signal path needs; tarnwhelm_juce holds the rest and builds on it. Our own code, the
# plug-in, the tests, the benchmark and the tools link one of them, so no JUCE source compiles twice.
include(cmake/JucePatches.cmake)

set(TARNWHELM_JUCE_DSP_MODULES juce_audio_basics juce_audio_formats juce_core juce_dsp)
set(TARNWHELM_JUCE_APP_MODULES
    juce_audio_devices juce_audio_processors juce_audio_utils juce_data_structures juce_events
    juce_graphics juce_gui_basics juce_gui_extra)

get_target_property(TARNWHELM_JUCE_MODULE_PATH juce::juce_core INTERFACE_JUCE_MODULE_PATH)

# A folder that exposes only the named modules' headers, so code given it as its include root
# cannot reach any other module.
function(tarnwhelm_module_include_root output_variable folder_name)
    set(root "${CMAKE_BINARY_DIR}/include-roots/${folder_name}")
    file(MAKE_DIRECTORY "${root}")
    foreach(module IN LISTS ARGN)
        file(CREATE_LINK "${TARNWHELM_JUCE_MODULE_PATH}/${module}" "${root}/${module}" SYMBOLIC)
    endforeach()
    set(${output_variable} "${root}" PARENT_SCOPE)
endfunction()

# JUCE's module targets carry the sources of every module they depend on. tarnwhelm_juce takes
# each of its modules' own sources and usage requirements, leaving the DSP modules to their library.
function(tarnwhelm_add_juce_modules target)
    foreach(module IN LISTS ARGN)
        get_target_property(sources juce::${module} INTERFACE_SOURCES)
        target_sources(${target} PRIVATE ${sources})

        foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS LINK_DIRECTORIES)
            get_target_property(values juce::${module} INTERFACE_${property})
            if(values)
                set_property(TARGET ${target} APPEND PROPERTY ${property} ${values})
            endif()
        endforeach()

        get_target_property(libraries juce::${module} INTERFACE_LINK_LIBRARIES)
        foreach(library IN LISTS libraries)
            string(REGEX REPLACE "^juce::" "" library_name "${library}")
            if(TARGET juce::${library_name})
                get_target_property(dependency_path juce::${library_name} INTERFACE_JUCE_MODULE_PATH)
                if(dependency_path)
                    continue()   # a module: compiled by its own entry in the list or by tarnwhelm_juce_dsp
                endif()
            endif()
            target_link_libraries(${target} PRIVATE ${library})
        endforeach()
    endforeach()
endfunction()

add_library(tarnwhelm_juce_dsp STATIC)
target_link_libraries(tarnwhelm_juce_dsp
    PRIVATE juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        Threads::Threads
        ${CMAKE_DL_LIBS})

add_library(tarnwhelm_juce STATIC)
tarnwhelm_add_juce_modules(tarnwhelm_juce ${TARNWHELM_JUCE_APP_MODULES})
target_link_libraries(tarnwhelm_juce PUBLIC tarnwhelm_juce_dsp juce::juce_vst3_headers)

# Debian's JUCE has its bundled zlib, image libraries and codecs removed and uses the system ones.
if(WIN32)
    # Static Windows builds of zlib, libpng and libjpeg, found below CMAKE_FIND_ROOT_PATH. No FLAC or
    # Ogg Vorbis, and web requests go through WinINet instead of curl.
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(tarnwhelm_juce PUBLIC PNG::PNG JPEG::JPEG)
    set(TARNWHELM_PLATFORM_DEFINITIONS JUCE_USE_CURL=0 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
else()
    pkg_check_modules(TARNWHELM_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
    pkg_check_modules(TARNWHELM_GUI_DEPS REQUIRED IMPORTED_TARGET freetype2 alsa)
    target_link_libraries(tarnwhelm_juce_dsp
        PUBLIC
            juce::pkgconfig_JUCE_CURL_LINUX_DEPS
            PkgConfig::TARNWHELM_CODECS)
    target_link_libraries(tarnwhelm_juce
        PUBLIC
            juce::juce_lilv_headers
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS
            PkgConfig::TARNWHELM_GUI_DEPS)
    set(TARNWHELM_PLATFORM_DEFINITIONS JUCE_USE_CURL=1)
endif()

# The configuration every translation unit that includes a JUCE header must agree on. A module's
# JUCE_MODULE_AVAILABLE_ flag is set only where its library is linked: the DSP modules' code does
# not depend on which other modules exist.
set(TARNWHELM_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_WEB_BROWSER=0
    ${TARNWHELM_PLATFORM_DEFINITIONS}
    JUCE_PLUGINHOST_VST3=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(module IN LISTS TARNWHELM_JUCE_DSP_MODULES)
    list(APPEND TARNWHELM_JUCE_DEFINITIONS JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(tarnwhelm_juce_dsp PUBLIC ${TARNWHELM_JUCE_DEFINITIONS})

foreach(module IN LISTS TARNWHELM_JUCE_APP_MODULES)
    target_compile_definitions(tarnwhelm_juce PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

tarnwhelm_module_include_root(TARNWHELM_JUCE_DSP_INCLUDE_ROOT juce-dsp ${TARNWHELM_JUCE_DSP_MODULES})
target_include_directories(tarnwhelm_juce_dsp INTERFACE "${TARNWHELM_JUCE_DSP_INCLUDE_ROOT}")
target_include_directories(tarnwhelm_juce PUBLIC "${TARNWHELM_JUCE_MODULE_PATH}")

# JUCE's FLAC codec left-shifts negative samples: defined behaviour in C++20 and with GCC and
# Clang, but flagged by UBSan's C++17 rule, so that one check is off for the framework's code.
if(TARNWHELM_SANITIZER STREQUAL "address" OR TARNWHELM_SANITIZER STREQUAL "fuzzer")
    target_compile_options(tarnwhelm_juce_dsp PRIVATE -fno-sanitize=shift-base)
    target_compile_options(tarnwhelm_juce PRIVATE -fno-sanitize=shift-base)
endif()
