# 64-bit ARM Linux (arm64 boards) with Debian's cross compiler:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(KLINKUM_TARGET_TRIPLET aarch64-linux-gnu)
set(KLINKUM_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
