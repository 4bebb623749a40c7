# What the Linux cross toolchains share: Debian's <triplet>-gcc and -g++,
# the target's libraries from its own tree only, and the programs run
# through qemu's user-mode emulator (tests, test discovery). The target's
# runtime libraries come from Debian's multiarch packages (scripts/deps.sh
# cross), which is where the emulator's dynamic loader finds them.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${KLINKUM_TARGET_TRIPLET})
set(CMAKE_C_COMPILER ${KLINKUM_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KLINKUM_TARGET_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${KLINKUM_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(KLINKUM_QEMU_PROGRAM ${KLINKUM_QEMU})
if(KLINKUM_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KLINKUM_QEMU_PROGRAM})
endif()
