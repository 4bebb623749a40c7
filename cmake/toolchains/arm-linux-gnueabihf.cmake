# 32-bit ARM Linux with hardware floating point (armhf boards) with
# Debian's cross compiler:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(KLINKUM_TARGET_TRIPLET arm-linux-gnueabihf)
set(KLINKUM_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
