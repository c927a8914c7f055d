# JUCE's modules compiled once into one static library. Our own code, the plug-in, the tests,
# the benchmark and the tools all link it, so no JUCE source compiles twice.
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
        juce::juce_lilv_headers
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        Threads::Threads
        ${CMAKE_DL_LIBS})

# Debian's JUCE uses the system codecs instead of its bundled copies.
pkg_check_modules(TARNWHELM_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
target_link_libraries(tarnwhelm_juce PUBLIC PkgConfig::TARNWHELM_CODECS)

# The configuration every translation unit that includes a JUCE header must agree on.
set(TARNWHELM_JUCE_MODULES
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
    juce_core juce_data_structures juce_dsp juce_events juce_graphics juce_gui_basics juce_gui_extra)
set(TARNWHELM_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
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
pkg_check_modules(TARNWHELM_GUI_DEPS REQUIRED IMPORTED_TARGET freetype2 alsa)
target_link_libraries(tarnwhelm_juce PUBLIC PkgConfig::TARNWHELM_GUI_DEPS)
