# Runs "make_pictures --icons" into a scratch folder and checks that it writes
# exactly the application icons committed in packaging/windows/, byte for byte.

file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${PICTURES}" --icons "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PICTURES} --icons failed with ${rc}")
endif()

file(GLOB generated RELATIVE "${OUT}" "${OUT}/*")
file(GLOB committed RELATIVE "${ICONS}" "${ICONS}/*.png")
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "make_pictures --icons wrote [${generated}], packaging/windows holds [${committed}]")
endif()

foreach(name IN LISTS generated)
    file(SHA256 "${OUT}/${name}" made)
    file(SHA256 "${ICONS}/${name}" kept)
    if(NOT made STREQUAL kept)
        message(FATAL_ERROR "${name} differs from packaging/windows/${name}")
    endif()
endforeach()
