# Cross-building the 64-bit ARM Linux program (Debian's arm64: Raspberry Pi
# OS 64-bit, a Pi 3, 4, 5 or Zero 2) with Debian's cross toolchain
# (g++-aarch64-linux-gnu), run through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(OSPLOTM_TRIPLET aarch64-linux-gnu)
# The Debian architecture of the .deb, which names the tarball too.
set(OSPLOTM_DEBIAN_ARCHITECTURE arm64)
set(OSPLOTM_TARBALL_MACHINE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
