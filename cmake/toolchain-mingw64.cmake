# Cross-compiles for 64-bit Windows with mingw-w64 (the posix thread model, which std::thread
# needs) and runs the results with wine. The runtime is linked statically, so the programs need
# none of the compiler's DLLs next to them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZAVRO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZAVRO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZAVRO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZAVRO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZAVRO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ZAVRO_WINE NAMES wine wine64)
if(ZAVRO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZAVRO_WINE})
endif()
