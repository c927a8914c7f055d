# Run at build time: writes OUTPUT, a header defining TARNWHELM_BUILD_IDENTIFIER as the first eight
# hexadecimal characters of the checked-out commit, or eight zeros outside a git checkout. The file
# is rewritten only when its text changes, so an unchanged commit recompiles nothing.
find_package(Git QUIET)
set(identifier "00000000")

if(GIT_FOUND)
    execute_process(
        COMMAND "${GIT_EXECUTABLE}" rev-parse --verify HEAD
        WORKING_DIRECTORY "${SOURCE_DIR}"
        OUTPUT_VARIABLE commit
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_result
        ERROR_QUIET)

    if(git_result EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
        string(SUBSTRING "${commit}" 0 8 identifier)
    endif()
endif()

set(text "#pragma once\n\n#define TARNWHELM_BUILD_IDENTIFIER \"${identifier}\"\n")

if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" existing)
endif()

if(NOT existing STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
