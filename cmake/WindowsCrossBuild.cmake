# Read by CMakeLists.txt before the plug-in targets are made, when Windows
# binaries are built on another system (scripts/build-windows.sh).
#
# JUCE ends the VST3 bundle's build by marking the bundle folder and its
# desktop.ini as system files with Windows' "attrib +s", which is how
# Explorer learns to show the bundle's icon. Off Windows there is no attrib,
# and the attribute could not be kept on a Linux file system anyway; the
# installer sets it on the installed bundle (packaging/windows/ritmolux.nsi).
# An imported executable of that name turns JUCE's command into a no-op:
# CMake runs an imported target's file in place of the bare name.
if(NOT TARGET attrib)
    find_program(RITMOLUX_TRUE_COMMAND true NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    add_executable(attrib IMPORTED GLOBAL)
    set_target_properties(attrib PROPERTIES IMPORTED_LOCATION "${RITMOLUX_TRUE_COMMAND}")
endif()
