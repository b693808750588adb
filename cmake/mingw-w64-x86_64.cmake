# The 64-bit Windows console program, cross-built with MinGW-w64; its tests run under Wine.
# usage: cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(wine /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Debian's wine64 comes without its preloader, and then now and then fails to start ("failed to
# map the shared user data"), about once in 3,000 runs, where address randomisation puts the
# program where Wine must put its own data: the cases run it with randomisation off.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR setarch x86_64 -R)
endif()
