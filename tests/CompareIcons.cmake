# Runs "make_pictures MODE" (--icons or --hicolor) into a scratch folder and
# checks that it writes exactly the files committed in ICONS, byte for byte,
# folders included.

file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${PICTURES}" ${MODE} "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PICTURES} ${MODE} failed with ${rc}")
endif()

file(GLOB_RECURSE generated RELATIVE "${OUT}" "${OUT}/*")
file(GLOB_RECURSE committed RELATIVE "${ICONS}" "${ICONS}/*.png" "${ICONS}/*.svg")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "make_pictures ${MODE} wrote [${generated}], ${ICONS} holds [${committed}]")
endif()

foreach(name IN LISTS generated)
    file(SHA256 "${OUT}/${name}" made)
    file(SHA256 "${ICONS}/${name}" kept)
    if(NOT made STREQUAL kept)
        message(FATAL_ERROR "${name} differs from ${ICONS}/${name}")
    endif()
endforeach()
