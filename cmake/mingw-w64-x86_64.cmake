# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix thread model,
# package g++-mingw-w64-x86-64-posix). Programs built here run under Wine for
# the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MURO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MURO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MURO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MURO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MURO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine's 64-bit loader itself, not the wrapper script, which asks for wine32;
# the tests start it through a script that runs a silent failed start once
# more (see there).
find_program(MURO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MURO_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/win32/wine_once_more.sh ${MURO_WINE64})
endif()
