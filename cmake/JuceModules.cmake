# JUCE's modules compiled once into one static library. Our own code, the plug-in, the tests,
# the benchmark and the tools all link it, so no JUCE source compiles twice.
include(cmake/JucePatches.cmake)

add_library(tarnwhelm_juce STATIC)

target_link_libraries(tarnwhelm_juce
    PRIVATE
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_core
        juce::juce_data_structures
        juce::juce_dsp
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_vst3_headers
        Threads::Threads
        ${CMAKE_DL_LIBS})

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
    target_link_libraries(tarnwhelm_juce
        PUBLIC
            juce::juce_lilv_headers
            juce::pkgconfig_JUCE_CURL_LINUX_DEPS
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS
            PkgConfig::TARNWHELM_CODECS
            PkgConfig::TARNWHELM_GUI_DEPS)
    set(TARNWHELM_PLATFORM_DEFINITIONS JUCE_USE_CURL=1)
endif()

# The configuration every translation unit that includes a JUCE header must agree on.
set(TARNWHELM_JUCE_MODULES
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
    juce_core juce_data_structures juce_dsp juce_events juce_graphics juce_gui_basics juce_gui_extra)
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
foreach(module IN LISTS TARNWHELM_JUCE_MODULES)
    list(APPEND TARNWHELM_JUCE_DEFINITIONS JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

target_compile_definitions(tarnwhelm_juce PUBLIC ${TARNWHELM_JUCE_DEFINITIONS})
get_target_property(TARNWHELM_JUCE_MODULE_PATH juce::juce_core INTERFACE_JUCE_MODULE_PATH)
target_include_directories(tarnwhelm_juce PUBLIC "${TARNWHELM_JUCE_MODULE_PATH}")

# JUCE's FLAC codec left-shifts negative samples: defined behaviour in C++20 and with GCC and
# Clang, but flagged by UBSan's C++17 rule, so that one check is off for the framework's code.
if(TARNWHELM_SANITIZER STREQUAL "address" OR TARNWHELM_SANITIZER STREQUAL "fuzzer")
    target_compile_options(tarnwhelm_juce PRIVATE -fno-sanitize=shift-base)
endif()
