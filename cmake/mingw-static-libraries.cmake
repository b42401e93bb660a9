# Read through CMAKE_USER_MAKE_RULES_OVERRIDE by mingw-w64-x86_64.cmake, after
# CMake's Windows-GNU platform settings: find_library() takes static archives
# only, so nothing we link pulls in a MinGW DLL (zlib1.dll, for instance).
set(CMAKE_FIND_LIBRARY_SUFFIXES ".a")
