# Sanitizer builds (and the fuzzing build) apply to every target, JUCE's modules included, so that reports cover
# the whole call chain.
if(TARNWHELM_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TARNWHELM_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(TARNWHELM_SANITIZER STREQUAL "fuzzer")
    # libFuzzer with ASan and UBSan (clang only); only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT TARNWHELM_SANITIZER STREQUAL "")
    message(FATAL_ERROR "TARNWHELM_SANITIZER must be empty, 'address', 'thread' or 'fuzzer'")
endif()
