# Included by the top-level CMakeLists.txt, before any target is defined, when
# RITMOLUX_FUZZ is on: everything in the build (JUCE's modules too, since the
# XML parser and ValueTree are what a saved state reaches) is compiled with
# coverage for libFuzzer and with the address and undefined-behaviour
# sanitizers. Undefined behaviour aborts, so the fuzzer counts it as a crash.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RITMOLUX_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()

set(RITMOLUX_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${RITMOLUX_SANITIZERS} -fsanitize=fuzzer-no-link)
add_link_options(${RITMOLUX_SANITIZERS})

# Assertions go through juce::Logger, where the fuzz target turns them into
# crashes.
add_compile_definitions(JUCE_LOG_ASSERTIONS=1)

# Every reload a restore triggers decodes the recordings again: under the
# sanitizers the loop set takes about a second. No input reaches the audio
# data, so the fuzz build embeds one short recording under every WAV name;
# pictures and fonts are the real ones.
if(DEFINED RITMOLUX_IMAGES_DIR)
    set(_fuzz_images_source "${RITMOLUX_IMAGES_DIR}")
else()
    set(_fuzz_images_source "${CMAKE_CURRENT_SOURCE_DIR}/Images")
endif()

set(_fuzz_images "${CMAKE_CURRENT_BINARY_DIR}/fuzz-images")
file(GLOB _fuzz_resources RELATIVE "${_fuzz_images_source}" "${_fuzz_images_source}/*.png" "${_fuzz_images_source}/*.ttf" "${_fuzz_images_source}/*.wav")

foreach(_file IN LISTS _fuzz_resources)
    if(_file MATCHES "\\.wav$")
        configure_file("${_fuzz_images_source}/cmar.wav" "${_fuzz_images}/${_file}" COPYONLY)
    else()
        configure_file("${_fuzz_images_source}/${_file}" "${_fuzz_images}/${_file}" COPYONLY)
    endif()
endforeach()

file(GLOB _fuzz_pictures_2x RELATIVE "${_fuzz_images_source}/2x" "${_fuzz_images_source}/2x/*.png")
foreach(_file IN LISTS _fuzz_pictures_2x)
    configure_file("${_fuzz_images_source}/2x/${_file}" "${_fuzz_images}/2x/${_file}" COPYONLY)
endforeach()

set(RITMOLUX_IMAGES_DIR "${_fuzz_images}")
