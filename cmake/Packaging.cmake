# Installation and the Debian package of the Linux build (scripts/package.sh).
#
# The install rules only say where the built programs go; they add nothing
# to what "cmake --build" compiles, so the everyday debug build and the tests
# are the same with or without them. The package itself is made from a
# Release build by CPack's DEB generator.
#
# Layout: /usr/bin/ritmolux (the standalone program) and ritmolux-render,
# the plug-in bundles in the system-wide folders hosts search
# (/usr/lib/lv2, /usr/lib/vst3), the library of embedded resources that all
# four load in a private folder (/usr/lib/x86_64-linux-gnu/ritmolux), and the
# desktop files under /usr/share.

set(RITMOLUX_APP_ID "com.quendrel.ritmolux")
set(_linux "${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux")
set(_doc "share/doc/ritmolux")

# JUCE names the standalone after the product ("Ritmolux"); commands are lower case.
install(PROGRAMS "$<TARGET_FILE:Ritmolux_Standalone>" DESTINATION bin RENAME ritmolux)
install(TARGETS ritmolux-render RUNTIME DESTINATION bin)
# Plug-in bundles: whole folders, as the JUCE wrappers built them. The
# system folders are the same on every distribution, with no multiarch part.
foreach(format lv2 vst3)
    string(TOUPPER "${format}" target_suffix)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Ritmolux_${target_suffix},JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "lib/${format}" USE_SOURCE_PERMISSIONS)
endforeach()

# The resources' library: read, never run (0644, as Debian's policy wants for
# shared libraries), and private, so unversioned and without a development link.
if(RITMOLUX_SHARED_RESOURCES)
    install(TARGETS ritmolux_resources
        LIBRARY DESTINATION "${RITMOLUX_RESOURCES_INSTALL_DIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

install(FILES "${_linux}/${RITMOLUX_APP_ID}.desktop" DESTINATION share/applications)
# AppStream wants its screenshots on the web. The project has no address of
# its own yet: the default lies in the reserved ".example" domain, so it is
# plainly not live; a release build passes the real one.
set(RITMOLUX_WEB_ADDRESS "https://quendrel.example/ritmolux" CACHE STRING
    "Web address under which the project's docs/ folder is published (AppStream screenshots)")
configure_file("${_linux}/${RITMOLUX_APP_ID}.metainfo.xml.in"
    "${CMAKE_CURRENT_BINARY_DIR}/${RITMOLUX_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${RITMOLUX_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(DIRECTORY "${_linux}/icons/hicolor" DESTINATION share/icons)
install(FILES "${_linux}/copyright" "${CMAKE_CURRENT_SOURCE_DIR}/README.md" DESTINATION "${_doc}")

# Binaries installed as programs or folders are not stripped by
# "cmake --install --strip" (only install(TARGETS) ones are), so do it here.
# Man pages go in compressed, as Debian's policy asks (gzip -n: no name or
# time stamp in the header, so the package is reproducible).
install(CODE "set(_ritmolux_strip \"${CMAKE_STRIP}\")")
install(CODE [[
    set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB _modules "${_root}/lib/lv2/Ritmolux.lv2/*.so" "${_root}/lib/vst3/Ritmolux.vst3/Contents/*/*.so")
        execute_process(COMMAND "${_ritmolux_strip}" --strip-unneeded "${_root}/bin/ritmolux" ${_modules}
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
]])
# Each binary comes with a search path for the resources' library that holds
# in the build tree too (ritmolux_find_shared_resources in
# cmake/Resources.cmake). Installed, it keeps only the first, $ORIGIN-relative
# part, which leads to the installed library wherever the prefix is: no path of
# the build machine in the package. That part is where the path starts, so
# it fits in the place of the whole, and CMake rewrites it in place.
if(RITMOLUX_SHARED_RESOURCES)
    foreach(entry
            "bin/ritmolux:Ritmolux_Standalone"
            "bin/ritmolux-render:ritmolux-render"
            "lib/lv2/Ritmolux.lv2/*.so:Ritmolux_LV2"
            "lib/vst3/Ritmolux.vst3/Contents/*/*.so:Ritmolux_VST3")
        string(REPLACE ":" ";" entry "${entry}")
        list(GET entry 0 files)
        list(GET entry 1 target)
        install(CODE "
            file(GLOB _files \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${files}\")
            if(NOT _files)
                message(FATAL_ERROR \"No ${files} installed to set its search path\")
            endif()
            foreach(_file IN LISTS _files)
                file(RPATH_SET FILE \"\${_file}\"
                    NEW_RPATH \"$<TARGET_PROPERTY:${target},RITMOLUX_INSTALL_RUNPATH>\")
            endforeach()")
    endforeach()
endif()

# The same for the changelog, which Debian keeps compressed too.
foreach(entry "ritmolux.1:share/man/man1" "ritmolux-render.1:share/man/man1" "changelog:${_doc}")
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 folder)
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")
        message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${name}.gz\")
        execute_process(COMMAND gzip -9nc \"${_linux}/${name}\"
            OUTPUT_FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${name}.gz\"
            COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

# ---- the Debian package ---------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ritmolux)
set(CPACK_PACKAGE_VENDOR "Quendrel")
# Like the web address below: no real address yet, so a reserved ".example" one.
set(RITMOLUX_PACKAGE_MAINTAINER "Quendrel <packages@quendrel.example>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${RITMOLUX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "percussion loop player for samba and Latin-American styles")
# CPack puts the summary first and indents the rest itself ("." for the
# empty line between paragraphs).
set(CPACK_PACKAGE_DESCRIPTION "Ritmolux plays eight percussion tracks (surdo, tamborim, agogo, cuica ...)
from a one-shot kit or a set of loops, triggered from the on-screen
keyboard, the computer keyboard or MIDI, with LOOP and LATCH modes, an
eight-track mixer, tempo steps with the pitch kept, and high-pass, low-pass
and reverb on four tracks.

This package holds the standalone program (ALSA or JACK), the LV2 and VST3
plug-ins, which follow the host's tempo, and ritmolux-render, which writes a
groove to a WAV file without an audio device. The four share one copy of the
built-in sounds and pictures, a private library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the binaries link are found by dpkg-shlibdeps. JUCE opens the X11
# libraries at run time with dlopen, so they are named here, and so is a font:
# the panel's plain captions use the desktop's sans-serif face.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxinerama1, libxrandr2, libxcursor1, libxrender1, fonts-dejavu-core | fonts-liberation2 | fonts-freefont-ttf")
# JACK is opened with dlopen too, only when the user picks it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
