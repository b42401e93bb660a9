# Included by the top-level CMakeLists.txt, before any target is defined, when
# RITMOLUX_TSAN is on: everything in the build, JUCE's modules included, is
# compiled with ThreadSanitizer, so that a race inside JUCE code that our
# engine drives from two threads (synthesiser, keyboard state, parameter
# tree) is seen as well as one in our own code. scripts/tsan.sh configures
# such a build in build-tsan/ and runs the unit tests and the stress test.
#
# gcc 12 and clang 14 both work. Optimisation is kept low (it comes after the
# configuration's own -O2, so it wins) to keep stacks readable, and frame
# pointers make the reports' second stacks complete.

if(RITMOLUX_FUZZ)
    message(FATAL_ERROR "RITMOLUX_TSAN and RITMOLUX_FUZZ cannot be combined: ThreadSanitizer and AddressSanitizer exclude each other")
endif()

if(MSVC)
    message(FATAL_ERROR "RITMOLUX_TSAN needs gcc or clang")
endif()

set(RITMOLUX_TSAN_FLAGS -fsanitize=thread -g -O1 -fno-omit-frame-pointer)
add_compile_options(${RITMOLUX_TSAN_FLAGS})
add_link_options(-fsanitize=thread)
