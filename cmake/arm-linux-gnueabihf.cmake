# Cross-building the 32-bit ARM Linux program (Debian's armhf: Raspberry Pi
# OS 32-bit on a Pi 2, 3, 4, 5 or Zero 2) with Debian's cross toolchain
# (g++-arm-linux-gnueabihf), run through qemu-user.
#
# Debian's armhf is ARMv7-A with VFPv3-D16 and the hard-float ABI, Thumb-2
# code; the flags below are that toolchain's own defaults, written out. The
# first Pi and the Pi Zero (ARMv6, BCM2835) cannot run it: the code uses
# ARMv7 instructions, and so do the C and C++ run-times that this
# toolchain's libraries were built with, whatever -march the program gets.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(OSPLOTM_TRIPLET arm-linux-gnueabihf)
set(OSPLOTM_DEBIAN_ARCHITECTURE armhf)
set(OSPLOTM_TARBALL_MACHINE armhf)
# The C library of armhf has no start-up code for a static
# position-independent program: the tarball's is linked static at a fixed
# address.
set(OSPLOTM_STATIC_LINK -static)
#
# The C library's 64-bit file offsets, inode numbers and time: with the
# 32-bit ones a directory on a file system of large inode numbers cannot be
# listed (EOVERFLOW), nor a file of 2 GiB or more measured, and the clock
# fails in January 2038.
set(CMAKE_CXX_FLAGS_INIT
    "-march=armv7-a+fp -mfpu=vfpv3-d16 -mfloat-abi=hard -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
