# kaz for aarch64, 64-bit ARM little-endian (Debian's g++-aarch64-linux-gnu),
# run under qemu-aarch64-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KAZ_CROSS_TRIPLE aarch64-linux-gnu)
set(KAZ_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
