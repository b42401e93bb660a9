# Runs both resource generators into a scratch folder and checks that every
# file they write is byte-identical to the committed one in Images/.

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

foreach(tool IN ITEMS "${SOUNDS}" "${PICTURES}")
    execute_process(COMMAND "${tool}" "${OUT}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${tool} failed with ${rc}")
    endif()
endforeach()

file(GLOB generated RELATIVE "${OUT}" "${OUT}/*")
list(LENGTH generated count)
if(NOT count EQUAL 89)
    message(FATAL_ERROR "expected 70 sounds and 19 pictures, the generators wrote ${count} files")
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

message(STATUS "all ${count} generated files match Images/")
