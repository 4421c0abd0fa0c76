# What the Linux cross builds share (included by aarch64-linux-gnu.cmake and
# arm-linux-gnueabihf.cmake, which set OSPLOTM_TRIPLET first): Debian's
# cross compiler of that triplet, its libraries and Debian's multiarch
# packages of the target (libgtest-dev:arm64, libvterm-dev:arm64, ...) in
# /usr/lib/<triplet>, which the compiler searches on its own, and qemu-user
# to run what is built, with the cross C library in /usr/<triplet>.
set(CMAKE_C_COMPILER ${OSPLOTM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${OSPLOTM_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${OSPLOTM_TRIPLET})

# Programs are the build machine's; libraries, headers and packages the
# target's, from the cross sysroot or the multiarch directories.
set(CMAKE_FIND_ROOT_PATH /usr/${OSPLOTM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${OSPLOTM_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# Tests run the programs through qemu-user (Debian's qemu-user or
# qemu-user-static); no binfmt registration is needed. A program finds its
# dynamic loader and libraries where a Debian system of the target has them,
# in Debian's multiarch packages of the target (libc6:arm64,
# libstdc++6:arm64, ...), not in /usr/<triplet>: once libc6:arm64 is there,
# the loader of /usr/<triplet> would find that C library first, of another
# build than its own, and a child process hangs after fork.
string(REGEX REPLACE "^(aarch64|arm).*" "\\1" qemu_cpu ${OSPLOTM_TRIPLET})
find_program(OSPLOTM_QEMU NAMES qemu-${qemu_cpu} qemu-${qemu_cpu}-static
             DOC "qemu-user for the cross build's programs" NO_CMAKE_FIND_ROOT_PATH)
if(OSPLOTM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OSPLOTM_QEMU} -L /)
endif()
