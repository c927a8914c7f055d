# Sanitizer builds apply to every target, JUCE's modules included, so that reports cover
# the whole call chain.
if(TARNWHELM_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TARNWHELM_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TARNWHELM_SANITIZER STREQUAL "")
    message(FATAL_ERROR "TARNWHELM_SANITIZER must be empty, 'address' or 'thread'")
endif()
