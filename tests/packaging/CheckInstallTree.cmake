# Installs the build tree BUILD into the scratch folder OUT (as DESTDIR, with
# the package's prefix /usr) and checks that exactly the files of LIST are
# installed. scripts/package.sh compares the Debian package with the same
# list, so this keeps the package's contents in view without a Release build.
#
# With SHARED_RESOURCES on, the list's resources library is the one every
# installed binary must load: each one's search path is checked to lead
# there, relative to the binary, and nowhere else (no build folder), and no
# binary may carry a copy of the resources itself.

file(REMOVE_RECURSE "${OUT}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${OUT}"
            "${CMAKE_COMMAND}" --install "${BUILD}" --prefix /usr --config "${CONFIG}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${errors}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${OUT}" "${OUT}/*")
list(TRANSFORM installed PREPEND "/")

file(STRINGS "${LIST}" expected REGEX "^/")
set(library ${expected})
list(FILTER library INCLUDE REGEX "/libritmolux-resources\\.so$")
if(NOT SHARED_RESOURCES)
    list(REMOVE_ITEM expected ${library})
endif()
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(unexpected ${installed})
list(REMOVE_ITEM unexpected ${expected})
if(missing OR unexpected)
    list(JOIN missing "\n  " missing)
    list(JOIN unexpected "\n  " unexpected)
    message(FATAL_ERROR "The installed files differ from ${LIST}.\nMissing:\n  ${missing}\nNot listed:\n  ${unexpected}")
endif()

if(SHARED_RESOURCES)
    list(LENGTH library count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${LIST} must list libritmolux-resources.so once")
    endif()
    # The resources are read-only data: a binary holding a copy of them
    # would have at least as much of it as the library.
    function(read_only_bytes file out)
        execute_process(COMMAND size -A "${file}" OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0 OR NOT sections MATCHES "\n\\.rodata +([0-9]+)")
            message(FATAL_ERROR "size cannot read the read-only data of ${file}")
        endif()
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    endfunction()
    read_only_bytes("${OUT}${library}" resource_bytes)

    set(binaries)
    foreach(file IN LISTS installed)
        if(file MATCHES "^/usr/bin/|\\.so$" AND NOT file STREQUAL library)
            list(APPEND binaries "${file}")
        endif()
    endforeach()
    foreach(binary IN LISTS binaries)
        execute_process(COMMAND readelf --dynamic "${OUT}${binary}"
            OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "readelf cannot read ${binary}")
        endif()
        if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libritmolux-resources\\.so\\]")
            message(FATAL_ERROR "${binary} does not load libritmolux-resources.so")
        endif()
        if(NOT dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*\\[([^]\n]*)\\]")
            message(FATAL_ERROR "${binary} has no search path for the resources")
        endif()
        set(search "${CMAKE_MATCH_2}")
        if(NOT search MATCHES "^\\$ORIGIN/[^:]*$")
            message(FATAL_ERROR "${binary} searches ${search}: one folder relative to \$ORIGIN expected")
        endif()
        get_filename_component(origin "${binary}" DIRECTORY)
        string(REPLACE "$ORIGIN" "${origin}" found "${search}/libritmolux-resources.so")
        get_filename_component(found "${found}" ABSOLUTE)
        if(NOT found STREQUAL library)
            message(FATAL_ERROR "${binary} searches ${search}, which leads to ${found}, not ${library}")
        endif()
        read_only_bytes("${OUT}${binary}" bytes)
        if(NOT bytes LESS resource_bytes)
            message(FATAL_ERROR "${binary} has ${bytes} bytes of read-only data, the resources' library "
                "${resource_bytes}: it carries its own copy of the resources")
        endif()
    endforeach()
    list(LENGTH binaries count)
    if(count LESS 4)
        message(FATAL_ERROR "Only ${count} binaries installed: ${binaries}")
    endif()
endif()

# The debug binaries are large; keep the scratch copy only when it failed.
file(REMOVE_RECURSE "${OUT}")
