# Runs both resource generators into a scratch folder and checks that every
# file they write is byte-identical to the committed one in Images/; then the
# pictures at twice the resolution against Images/2x/.

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

# The sounds take recordings from the General MIDI bank SOUNDFONT and the
# drumline bank DRUMLINE.
execute_process(COMMAND "${SOUNDS}" --sf2 "${SOUNDFONT}" --musescore "${DRUMLINE}" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SOUNDS} --sf2 ${SOUNDFONT} --musescore ${DRUMLINE} failed with ${rc}")
endif()
execute_process(COMMAND "${PICTURES}" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PICTURES} failed with ${rc}")
endif()

file(GLOB generated RELATIVE "${OUT}" "${OUT}/*")
list(LENGTH generated count)
if(NOT count EQUAL 161)
    message(FATAL_ERROR "expected 142 sounds (82 and the further dynamics and takes of 12 of them) and 19 pictures, the generators wrote ${count} files")
endif()

set(mismatches)
foreach(name IN LISTS generated)
    if(NOT EXISTS "${IMAGES}/${name}")
        list(APPEND mismatches "${name} (not committed)")
    else()
        file(SHA256 "${OUT}/${name}" made)
        file(SHA256 "${IMAGES}/${name}" committed)
        if(NOT made STREQUAL committed)
            list(APPEND mismatches "${name}")
        endif()
    endif()
endforeach()

if(mismatches)
    message(FATAL_ERROR "regenerated files differ from Images/: ${mismatches}")
endif()

# The twice-resolution pictures: exactly the files of Images/2x/, byte for byte.
set(OUT2X "${OUT}-2x")
file(REMOVE_RECURSE "${OUT2X}")
execute_process(COMMAND "${PICTURES}" --2x "${OUT2X}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PICTURES} --2x failed with ${rc}")
endif()

file(GLOB generated2x RELATIVE "${OUT2X}" "${OUT2X}/*")
file(GLOB committed2x RELATIVE "${IMAGES}/2x" "${IMAGES}/2x/*")
if(NOT generated2x STREQUAL committed2x)
    message(FATAL_ERROR "make_pictures --2x wrote [${generated2x}], Images/2x holds [${committed2x}]")
endif()

foreach(name IN LISTS generated2x)
    file(SHA256 "${OUT2X}/${name}" made)
    file(SHA256 "${IMAGES}/2x/${name}" committed)
    if(NOT made STREQUAL committed)
        list(APPEND mismatches "2x/${name}")
    endif()
endforeach()

if(mismatches)
    message(FATAL_ERROR "regenerated files differ from Images/2x/: ${mismatches}")
endif()

list(LENGTH generated2x count2x)
message(STATUS "all ${count} generated files match Images/, all ${count2x} of Images/2x/ too")
