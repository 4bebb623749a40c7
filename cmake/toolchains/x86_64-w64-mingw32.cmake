# 64-bit Windows with Debian's MinGW-w64 cross compiler (the POSIX thread
# model, for std::thread and std::mutex):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Nothing beside the program but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests run under wine where it is installed (Debian's `wine` starts
# 64-bit programs with wine64's loader).
find_program(KLINKUM_WINE_PROGRAM NAMES wine64 wine)
if(KLINKUM_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KLINKUM_WINE_PROGRAM})
endif()
