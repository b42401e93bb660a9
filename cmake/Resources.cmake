# Embeds the files of Images/ into the program as read-only arrays: the 103
# listed below, and every further dynamic or take of a one-shot.
#
# JUCE's binary-data generator names each array after its file name alone, so
# every file is staged under the name resource_Images_<file> first: the code
# then refers to BinaryData::resource_Images_surdo_wav and
# BinaryData::resource_Images_surdo_wavSize, whatever platform builds it.

set(RITMOLUX_RESOURCE_FILES
    # pictures
    vexorback.png knobf.png knobb.png butup.png butdown.png ledoff.png ledon.png
    ledofon.png ledonon.png stopb.png stopbd.png playboff.png playboffd.png
    playbon.png playbond.png butof.png buton.png butonc.png butonb.png
    # fonts
    arcade.ttf orbitronmedium.ttf
    # one-shots and loops
    agocapo.wav agofun.wav agogo1.wav agogo2.wav agoixe.wav agomar.wav
    aguidavi1.wav aguidavi2.wav alfaia.wav apito.wav apito2.wav atabaq.wav
    bacalh.wav bdixexa.wav bdrum.wav berimbau1.wav berimbau2.wav berimbauchi.wav bongoh.wav bongohi.wav bongol.wav brush.wav
    caixa.wav cajon2.wav cajon3.wav caloop.wav campana.wav casc.wav castan.wav choc.wav clap2.wav
    claps.wav clave.wav cmar.wav congac.wav congao.wav cowguiro.wav crash.wav
    cuica1.wav cuica2.wav guiro.wav hh.wav hhbaiao.wav hhhigh.wav hhixexa.wav
    le.wav madeira.wav maraca.wav muz4bac.wav muz4caixa.wav muz4full.wav muz4hh.wav muz4rep.wav
    muz4surdo.wav muz4timb.wav openh.wav pancap.wav pandeiro1.wav
    pandeiro2.wav panhi.wav panlow.wav panlow2.wav prato.wav pratoc.wav reco.wav
    repique.wav rumpi.wav sdsamba.wav shaker.wav snare.wav surdo.wav surdob.wav surdobm.wav surdo3.wav surdo3m.wav
    tamborim.wav timbal.wav triang.wav triloop.wav trimut.wav zab1.wav zab2.wav)

set(RITMOLUX_IMAGES_DIR "${CMAKE_CURRENT_SOURCE_DIR}/Images" CACHE PATH "Folder holding the resource files to embed")

# A one-shot's strokes beyond its own file: <name>_<dynamic><take>.wav, the
# dynamic p (soft), m (medium) or f (hard), takes numbered from 1 (the file
# <name>.wav itself is the hard stroke's first take). The engine finds them
# by that name, so they are taken as they come.
file(GLOB _layer_files RELATIVE "${RITMOLUX_IMAGES_DIR}" CONFIGURE_DEPENDS
    "${RITMOLUX_IMAGES_DIR}/*_[pmf][1-9].wav")
list(SORT _layer_files)
list(APPEND RITMOLUX_RESOURCE_FILES ${_layer_files})

set(_staged)
set(_missing)
foreach(_file IN LISTS RITMOLUX_RESOURCE_FILES)
    set(_src "${RITMOLUX_IMAGES_DIR}/${_file}")
    if(EXISTS "${_src}")
        set(_dst "${CMAKE_CURRENT_BINARY_DIR}/resources/resource_Images_${_file}")
        configure_file("${_src}" "${_dst}" COPYONLY)
        list(APPEND _staged "${_dst}")
    else()
        list(APPEND _missing "${_file}")
    endif()
endforeach()

if(_missing)
    message(FATAL_ERROR "${RITMOLUX_IMAGES_DIR} lacks these resource files: ${_missing}")
endif()

# Everything below is linked through the target ritmolux_resources. Built
# statically (Windows), it is copied into every binary; shared, one library
# serves them all (see the end of this file).
if(RITMOLUX_SHARED_RESOURCES)
    set(_resources_target ritmolux_resource_sources)
else()
    set(_resources_target ritmolux_resources)
endif()

juce_add_binary_data(${_resources_target}
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${_staged})

set_target_properties(${_resources_target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# The skin pictures again at twice the resolution, drawn by the same generator
# ("make_pictures --2x Images/2x"): the editor draws them instead wherever a
# panel unit covers more than one screen pixel (its zoom, a host's scale, a
# high-resolution display). A set of their own, so that the set above stays
# exactly what it is.
set(RITMOLUX_PICTURES_2X
    vexorback knobf knobb butup butdown ledoff ledon ledofon ledonon stopb
    stopbd playboff playboffd playbon playbond butof buton butonc butonb)

set(_staged_2x)
foreach(_name IN LISTS RITMOLUX_PICTURES_2X)
    set(_src "${RITMOLUX_IMAGES_DIR}/2x/${_name}.png")
    if(NOT EXISTS "${_src}")
        message(FATAL_ERROR "${RITMOLUX_IMAGES_DIR}/2x lacks ${_name}.png")
    endif()
    set(_dst "${CMAKE_CURRENT_BINARY_DIR}/resources-2x/${_name}.png")
    configure_file("${_src}" "${_dst}" COPYONLY)
    list(APPEND _staged_2x "${_dst}")
endforeach()

if(RITMOLUX_SHARED_RESOURCES)
    set(_pictures_2x_target ritmolux_picture_2x_sources)
else()
    set(_pictures_2x_target ritmolux_pictures_2x)
endif()

juce_add_binary_data(${_pictures_2x_target}
    HEADER_NAME Pictures2x.h
    NAMESPACE Pictures2x
    SOURCES ${_staged_2x})

set_target_properties(${_pictures_2x_target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# ---- one shared library for every binary --------------------------------------------
# The program, ritmolux-render and both plug-ins hold the same resources; linked
# statically, an installation carries four copies of them. Shared, the arrays of
# both sets above live once in libritmolux-resources, which every binary finds
# through its run-time search path (ritmolux_find_shared_resources below).
#
# JUCE's generator only makes static libraries, so its two targets are kept
# for the sources they generate (never built themselves) and the library is
# compiled from those. The plug-ins are built with hidden visibility; the
# library keeps its symbols visible, or nothing could link to it.
if(RITMOLUX_SHARED_RESOURCES)
    set(_sources)
    set(_headers)
    foreach(_data_target IN ITEMS ${_resources_target} ${_pictures_2x_target})
        get_target_property(_data_sources ${_data_target} SOURCES)
        get_target_property(_data_headers ${_data_target} INTERFACE_INCLUDE_DIRECTORIES)
        list(APPEND _sources ${_data_sources})
        list(APPEND _headers ${_data_headers})
        set_target_properties(${_data_target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endforeach()

    add_library(ritmolux_resources SHARED ${_sources})
    target_include_directories(ritmolux_resources PUBLIC ${_headers})
    target_compile_definitions(ritmolux_resources INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
    set_target_properties(ritmolux_resources PROPERTIES
        OUTPUT_NAME ritmolux-resources
        C_VISIBILITY_PRESET default
        CXX_VISIBILITY_PRESET default
        VISIBILITY_INLINES_HIDDEN FALSE
        # Beside JUCE's artefacts of the same configuration, where the
        # run-time search paths of the build tree expect it.
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/Ritmolux_artefacts/$<CONFIG>/lib"
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/Ritmolux_artefacts/$<CONFIG>/lib")

    # The 2x set shares the library; its name stays for those that link it.
    add_library(ritmolux_pictures_2x INTERFACE)
    target_link_libraries(ritmolux_pictures_2x INTERFACE ritmolux_resources)
endif()

# The library's folder in an installation, below the prefix: private to us,
# since no other package links it, and out of the loader's own folders (a
# package need not run ldconfig for it). Where the platform has multiarch
# folders (Debian: lib/x86_64-linux-gnu), inside the architecture's one.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(RITMOLUX_RESOURCES_INSTALL_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/ritmolux")
else()
    set(RITMOLUX_RESOURCES_INSTALL_DIR "lib/ritmolux")
endif()

# ritmolux_find_shared_resources(TARGET INSTALL_DIR BUILD_PATH)
#
# Gives TARGET, a binary linked to the resources, its run-time search path to
# the shared library, relative to the binary's own folder ($ORIGIN, or
# @loader_path on macOS) wherever the layout is fixed:
#   INSTALL_DIR  the binary's folder in an installation, below the prefix
#                (bin, lib/lv2/Ritmolux.lv2 ...): the path from there comes
#                first, and it is the only one an installation keeps
#                (cmake/Packaging.cmake cuts the others off);
#   BUILD_PATH   the path from the binary's folder in the build tree to the
#                library's;
# and last the library's absolute build folder, which still holds when the
# binary is copied elsewhere (a plug-in bundle of the build copied to ~/.lv2).
# The binary is linked with these paths as they are (BUILD_WITH_INSTALL_RPATH),
# so that they do not depend on whether CMake installs the target itself.
function(ritmolux_find_shared_resources target install_dir build_path)
    if(NOT RITMOLUX_SHARED_RESOURCES)
        return()
    endif()
    if(APPLE)
        set(origin "@loader_path")
    else()
        set(origin "$ORIGIN")
    endif()
    file(RELATIVE_PATH installed "/prefix/${install_dir}" "/prefix/${RITMOLUX_RESOURCES_INSTALL_DIR}")
    set(paths "${origin}/${installed}" "${origin}/${build_path}" "$<TARGET_FILE_DIR:ritmolux_resources>")
    set_target_properties(${target} PROPERTIES
        BUILD_WITH_INSTALL_RPATH TRUE
        INSTALL_RPATH "${paths}"
        RITMOLUX_INSTALL_RUNPATH "${origin}/${installed}")
endfunction()
