# The package's copyright file (COPYRIGHT, machine-readable Debian format)
# must account for every embedded resource in IMAGES: each file there is
# matched by a "Files:" pattern more specific than the catch-all "*", and
# each licence kept in IMAGES/licenses (one per font or recording taken from
# elsewhere, named <file>.LICENSE.txt) has a stanza naming its file exactly.
# Every licence a stanza names is spelled out in a paragraph of its own.

file(STRINGS "${COPYRIGHT}" lines)
set(patterns)
set(in_files FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^Files:(.*)$")
        set(in_files TRUE)
        string(REGEX MATCHALL "[^ \t]+" words "${CMAKE_MATCH_1}")
        list(APPEND patterns ${words})
    elseif(in_files AND line MATCHES "^[ \t]+([^ \t].*)$")
        string(REGEX MATCHALL "[^ \t]+" words "${CMAKE_MATCH_1}")
        list(APPEND patterns ${words})
    else()
        set(in_files FALSE)
    endif()
endforeach()
list(REMOVE_ITEM patterns "*")

# A pattern of the format: "*" is any run of characters (also "/"), "?" one.
function(matches path out)
    foreach(pattern IN LISTS patterns)
        string(REGEX REPLACE "([][.+^$(){}|\\\\])" "\\\\\\1" regex "${pattern}")
        string(REPLACE "*" ".*" regex "${regex}")
        string(REPLACE "?" "." regex "${regex}")
        if(path MATCHES "^${regex}$")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

file(GLOB resources LIST_DIRECTORIES false RELATIVE "${IMAGES}" "${IMAGES}/*")
set(uncovered)
foreach(name IN LISTS resources)
    matches("Images/${name}" covered)
    if(NOT covered)
        list(APPEND uncovered "Images/${name}")
    endif()
endforeach()

file(GLOB licences RELATIVE "${IMAGES}/licenses" "${IMAGES}/licenses/*.LICENSE.txt")
set(unnamed)
foreach(licence IN LISTS licences)
    string(REGEX REPLACE "\\.LICENSE\\.txt$" "" subject "${licence}")
    list(FIND patterns "Images/${subject}" at)
    if(at EQUAL -1)
        list(APPEND unnamed "Images/${subject}")
    endif()
endforeach()

# Paragraphs are separated by blank lines; a stand-alone licence paragraph
# starts with its "License:" line, a files paragraph names one in its own.
file(READ "${COPYRIGHT}" text)
string(ASCII 1 separator)
string(REPLACE ";" "," text "${text}")
string(REGEX REPLACE "\n[ \t]*\n" "\n${separator}" text "${text}")
string(REPLACE "${separator}" ";" paragraphs "${text}")
set(used)
set(spelled_out)
foreach(paragraph IN LISTS paragraphs)
    if(paragraph MATCHES "^License: *([^\n]+)\n ")
        list(APPEND spelled_out "${CMAKE_MATCH_1}")
    elseif(paragraph MATCHES "^Files:" AND paragraph MATCHES "\nLicense: *([^\n]+)")
        list(APPEND used "${CMAKE_MATCH_1}")
    endif()
endforeach()
set(unexplained ${used})
list(REMOVE_ITEM unexplained ${spelled_out})

if(uncovered OR unnamed OR unexplained)
    message(FATAL_ERROR "${COPYRIGHT} is incomplete.\n"
        "Resources matched only by \"Files: *\": [${uncovered}]\n"
        "Resources with a licence in Images/licenses but no stanza of their own: [${unnamed}]\n"
        "Licences named but not spelled out in a paragraph of their own: [${unexplained}]")
endif()
list(LENGTH resources count)
message(STATUS "${count} resources covered")
