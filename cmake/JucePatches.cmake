# The framework compiles from a patched copy of the installed modules in the build folder, so a
# framework fault is mended without touching the installed tree. Each cmake/juce-patches/*.patch is
# a minimal unified diff against the installed modules folder (a/<module>/..., b/<module>/...),
# applied in name order; configuring fails when one no longer applies exactly.
find_program(TARNWHELM_PATCH_PROGRAM patch REQUIRED)

file(GLOB TARNWHELM_JUCE_PATCHES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/juce-patches/*.patch")
list(SORT TARNWHELM_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARNWHELM_JUCE_PATCHES})

set(TARNWHELM_INSTALLED_JUCE_MODULES "${JUCE_MODULES_DIR}")
set(TARNWHELM_PATCHED_JUCE_MODULES "${CMAKE_BINARY_DIR}/juce-modules")

# The copy is made anew only when the installed tree's location or a patch changes.
function(tarnwhelm_patch_fingerprint output)
    set(fingerprint "${TARNWHELM_INSTALLED_JUCE_MODULES}")
    foreach(patch_file IN LISTS TARNWHELM_JUCE_PATCHES)
        file(SHA256 "${patch_file}" patch_hash)
        string(APPEND fingerprint "\n${patch_file} ${patch_hash}")
    endforeach()
    set(${output} "${fingerprint}" PARENT_SCOPE)
endfunction()

function(tarnwhelm_copy_patched_juce_modules)
    tarnwhelm_patch_fingerprint(fingerprint)
    set(stamp "${TARNWHELM_PATCHED_JUCE_MODULES}.stamp")

    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous_fingerprint)
        if(previous_fingerprint STREQUAL fingerprint)
            return()
        endif()
    endif()

    file(REMOVE_RECURSE "${TARNWHELM_PATCHED_JUCE_MODULES}" "${stamp}")
    file(COPY "${TARNWHELM_INSTALLED_JUCE_MODULES}/" DESTINATION "${TARNWHELM_PATCHED_JUCE_MODULES}")

    foreach(patch_file IN LISTS TARNWHELM_JUCE_PATCHES)
        execute_process(
            COMMAND "${TARNWHELM_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- -d "${TARNWHELM_PATCHED_JUCE_MODULES}" -i "${patch_file}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${TARNWHELM_PATCHED_JUCE_MODULES}")
            message(FATAL_ERROR "${patch_file} no longer applies to ${TARNWHELM_INSTALLED_JUCE_MODULES}:\n${patch_output}")
        endif()
    endforeach()

    # A fresh copy is newer than every object built from an earlier one, or a file that a dropped
    # patch left unchanged again would keep its old time and its objects would not rebuild.
    file(GLOB_RECURSE copied_files "${TARNWHELM_PATCHED_JUCE_MODULES}/*")
    file(TOUCH_NOCREATE ${copied_files})
    file(WRITE "${stamp}" "${fingerprint}")
endfunction()

# JUCE's module targets record the installed paths of their sources and include folders; every
# target that compiles framework code reads them from there, so they all move to the copy.
function(tarnwhelm_point_juce_targets_at_patched_copy)
    get_property(module_targets GLOBAL PROPERTY _juce_module_names)
    set(plugin_client_targets juce_audio_plugin_client_utils juce_vst3_headers juce_lilv_headers juce_ara_headers)
    foreach(kind IN ITEMS AU AUv3 AAX LV2 Standalone Unity VST VST3)
        list(APPEND plugin_client_targets juce_audio_plugin_client_${kind})
    endforeach()

    foreach(target IN LISTS module_targets plugin_client_targets)
        if(NOT TARGET ${target})
            continue()
        endif()
        foreach(property IN ITEMS INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_JUCE_MODULE_PATH
                                  INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
            get_target_property(value ${target} ${property})
            if(value)
                string(REPLACE "${TARNWHELM_INSTALLED_JUCE_MODULES}" "${TARNWHELM_PATCHED_JUCE_MODULES}" value "${value}")
                set_target_properties(${target} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
    endforeach()
endfunction()

tarnwhelm_copy_patched_juce_modules()
tarnwhelm_point_juce_targets_at_patched_copy()
