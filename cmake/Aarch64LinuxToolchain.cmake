# Cross-compiles for 64-bit ARM Linux with Debian's aarch64 GCC. The compiler brings its own C and
# C++ libraries; every other library comes from the arm64 Debian packages unpacked into the sysroot
# that scripts/build-arm64 passes as TARNWHELM_AARCH64_SYSROOT. Programs built here run under
# qemu-aarch64 with that sysroot as their root for shared libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TARNWHELM_AARCH64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TARNWHELM_AARCH64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TARNWHELM_AARCH64_TRIPLE}-g++)

if(NOT TARNWHELM_AARCH64_SYSROOT)
    set(TARNWHELM_AARCH64_SYSROOT "$ENV{TARNWHELM_AARCH64_SYSROOT}")
endif()
if(NOT IS_DIRECTORY "${TARNWHELM_AARCH64_SYSROOT}")
    message(FATAL_ERROR "TARNWHELM_AARCH64_SYSROOT must name the arm64 sysroot (scripts/build-arm64 makes it)")
endif()
# The compiler checks configure in their own projects, which see only the environment.
set(ENV{TARNWHELM_AARCH64_SYSROOT} "${TARNWHELM_AARCH64_SYSROOT}")
set(CMAKE_SYSROOT "${TARNWHELM_AARCH64_SYSROOT}")

# Libraries and headers from the sysroot; programs (pkg-config, the framework's juceaide) from the
# build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${CMAKE_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_SYSROOT}/usr/lib/${TARNWHELM_AARCH64_TRIPLE}/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig")

# The framework's CMake package, with its juceaide, belongs to the build machine and sits in that
# machine's library folder, outside the sysroot.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
                OUTPUT_VARIABLE TARNWHELM_BUILD_MULTIARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
set(JUCE_DIR "/usr/lib/${TARNWHELM_BUILD_MULTIARCH}/cmake/JUCE-7.0.5" CACHE PATH "The framework's CMake package")

# Built programs run through the emulator: the LV2 bundle's manifest generator after the link, and
# the test programs when ctest lists and runs them.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${CMAKE_SYSROOT}")
