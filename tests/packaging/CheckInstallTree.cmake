# Installs the build tree BUILD into the scratch folder OUT (as DESTDIR, with
# the package's prefix /usr) and checks that exactly the files of LIST are
# installed. scripts/package.sh compares the Debian package with the same
# list, so this keeps the package's contents in view without a Release build.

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
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(unexpected ${installed})
list(REMOVE_ITEM unexpected ${expected})
if(missing OR unexpected)
    list(JOIN missing "\n  " missing)
    list(JOIN unexpected "\n  " unexpected)
    message(FATAL_ERROR "The installed files differ from ${LIST}.\nMissing:\n  ${missing}\nNot listed:\n  ${unexpected}")
endif()

# The debug binaries are large; keep the scratch copy only when it failed.
file(REMOVE_RECURSE "${OUT}")
