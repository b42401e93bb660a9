# The man page of ritmolux-render must describe the options the program
# takes: every long option that "RENDER --help" prints appears in PAGE (as
# groff writes it, "\-\-name"), and the page names no option the program
# does not know.

execute_process(COMMAND "${RENDER}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${RENDER} --help failed with ${rc}")
endif()
file(READ "${PAGE}" page)

string(REGEX MATCHALL "--[a-z][a-z-]*" in_help "${help}")
string(REGEX MATCHALL "\\\\-\\\\-[a-z][a-z\\\\-]*" in_page "${page}")
list(TRANSFORM in_page REPLACE "\\\\-" "-")
list(REMOVE_DUPLICATES in_help)
list(REMOVE_DUPLICATES in_page)

set(undocumented ${in_help})
list(REMOVE_ITEM undocumented ${in_page})
set(unknown ${in_page})
list(REMOVE_ITEM unknown ${in_help})
if(undocumented OR unknown)
    message(FATAL_ERROR "${PAGE} and --help disagree. Not in the page: [${undocumented}]; not in --help: [${unknown}]")
endif()
list(LENGTH in_help count)
message(STATUS "${count} options documented")
