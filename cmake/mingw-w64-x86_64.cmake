# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the "posix"
# thread model, which std::thread and std::mutex need).
#
#   cmake -S . -B build-windows \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DRITMOLUX_WINDOWS_PREFIX=$PWD/build-windows/prefix
#
# RITMOLUX_WINDOWS_PREFIX is the folder holding the libraries Windows lacks
# (SoundTouch, libpng, libjpeg, GoogleTest), built for the target by
# scripts/build-windows.sh. The program is linked fully static, so
# Ritmolux.exe imports nothing but DLLs that every Windows has.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RITMOLUX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RITMOLUX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RITMOLUX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RITMOLUX_MINGW_TRIPLET}-windres)

# try_compile() projects load this file again in a scratch folder: hand the
# prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RITMOLUX_WINDOWS_PREFIX)

# No libgcc, libstdc++ or libwinpthread DLL beside the .exe, nor beside the
# VST3 plug-in (a module library: CMake links it with the MODULE flags), which
# a host loads from a folder of its own where no such DLL could be found.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Libraries and headers come from the MinGW sysroot and our prefix only,
# never from the build machine; programs (pkg-config, juceaide) from the
# build machine only.
set(CMAKE_FIND_ROOT_PATH /usr/${RITMOLUX_MINGW_TRIPLET} ${RITMOLUX_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# JUCE is the exception: its CMake package is the build machine's (module
# sources plus the juceaide code generator, a Linux program run at build
# time), so it is pointed at directly instead of searched in the sysroot.
if(NOT JUCE_DIR)
    file(GLOB _ritmolux_juce_configs
        /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake
        /usr/lib/cmake/JUCE-*/JUCEConfig.cmake
        /usr/local/lib/cmake/JUCE-*/JUCEConfig.cmake)
    if(_ritmolux_juce_configs)
        list(GET _ritmolux_juce_configs 0 _ritmolux_juce_config)
        get_filename_component(_ritmolux_juce_dir "${_ritmolux_juce_config}" DIRECTORY)
        set(JUCE_DIR "${_ritmolux_juce_dir}" CACHE PATH "JUCE's CMake package (build machine)")
    endif()
endif()

# pkg-config answers for the target: our prefix and the MinGW sysroot, and
# nothing from the build machine's /usr/lib.
set(ENV{PKG_CONFIG_LIBDIR} "${RITMOLUX_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${RITMOLUX_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# MinGW packages ship both libfoo.a and the DLL import library libfoo.dll.a,
# and CMake's Windows-GNU platform prefers the latter; the rules file below
# (read after the platform files) makes find_library() pick the archives.
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/mingw-static-libraries.cmake")

# CTest runs the cross-built test programs under Wine. Wine maps the build
# machine's / to drive Z:, which is how the tests find files given by
# absolute Unix paths.
find_program(RITMOLUX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(RITMOLUX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wine")
endif()
set(RITMOLUX_EMULATOR_PATH_PREFIX "Z:")
