# The warnings our own code is held to, written once.
#
# JUCE's module sources compile inside the targets that use them (the
# plug-in's shared code, the console apps); they reach a target through its
# JUCE libraries' INTERFACE_SOURCES, not its own SOURCES. So the flags go on
# the target's own source files only, and JUCE's code keeps its own warnings.
set(RITMOLUX_WARNING_FLAGS -Wall -Wextra)

function(ritmolux_warnings target)
    if(MSVC)
        return()
    endif()

    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)

    foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE "${source}")
            set(source "${sourceDir}/${source}")
        endif()
        set_property(SOURCE "${source}" TARGET_DIRECTORY ${target}
            APPEND PROPERTY COMPILE_OPTIONS ${RITMOLUX_WARNING_FLAGS})
    endforeach()
endfunction()

# The resource generators' output is committed and must come out byte for
# byte: fused multiply-adds would change its last bits.
function(ritmolux_exact_float target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /fp:precise)
    else()
        target_compile_options(${target} PRIVATE -ffp-contract=off)
    endif()
endfunction()
