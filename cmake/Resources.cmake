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

juce_add_binary_data(ritmolux_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${_staged})

set_target_properties(ritmolux_resources PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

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

juce_add_binary_data(ritmolux_pictures_2x
    HEADER_NAME Pictures2x.h
    NAMESPACE Pictures2x
    SOURCES ${_staged_2x})

set_target_properties(ritmolux_pictures_2x PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
