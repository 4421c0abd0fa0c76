# What a user gets: each host's install rules, the Windows program's version
# resource and, with OSPLOTM_RELEASE (the release preset), the release: the
# programs optimised, stripped and free of build paths, and CPack's packages
# with SHA256SUMS beside them: for each Linux machine (x86-64, and the
# Raspberry Pi's arm64 and armhf, cross-built) a .deb and a tarball, and
# the Windows zip. A .deb's program uses the shared libraries its Depends
# name; a tarball's is the same code linked static, for any distribution of
# its machine. Included from the top-level CMakeLists.txt after the
# program's targets.

option(OSPLOTM_RELEASE
       "Build the release packages: on Linux the Windows and ARM programs too, cross-built beside it"
       OFF)
# The Debian architecture of the .deb and the machine the tarball is named
# for: the build machine's, or the one a cross toolchain file sets.
if(NOT OSPLOTM_DEBIAN_ARCHITECTURE)
  set(OSPLOTM_DEBIAN_ARCHITECTURE amd64)
endif()
if(NOT OSPLOTM_TARBALL_MACHINE)
  set(OSPLOTM_TARBALL_MACHINE ${CMAKE_SYSTEM_PROCESSOR})
endif()
# How the tarball's program is linked static: as a position-independent
# program where the C library has the start-up code for one (x86-64,
# arm64), so that it is still loaded at a random address.
if(NOT OSPLOTM_STATIC_LINK)
  set(OSPLOTM_STATIC_LINK -static-pie)
endif()
set(OSPLOTM_MAINTAINER "the osplotm authors <osplotm@example.org>"
    CACHE STRING "The Debian package's maintainer")

string(SUBSTRING "${OSPLOTM_VERSION_DATE}" 0 4 osplotm_year)
set(OSPLOTM_COPYRIGHT "Copyright (c) ${osplotm_year} the osplotm authors")
set(OSPLOTM_SUMMARY "split a multi-screen Wildcat display file into one file per screen")
set(package_dir ${PROJECT_BINARY_DIR}/package)

if(OSPLOTM_RELEASE)
  # The same bytes from every checkout and build directory: no build paths
  # in the objects (the build directory's map comes last, as it lies inside
  # the sources and the last matching map wins), and no time stamp in the
  # Windows program's header.
  foreach(target osplotm_lib osplotm)
    target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                                             -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  endforeach()
  target_link_options(osplotm PRIVATE -s)
  if(WIN32)
    target_link_options(osplotm PRIVATE -Wl,--no-insert-timestamp)
  else()
    # Debian's hardening, as its packages are built: the stack protector,
    # the checked string functions, a position-independent program and its
    # relocations made read-only before it starts.
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    foreach(target osplotm_lib osplotm)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      target_compile_options(${target} PRIVATE -fstack-protector-strong -U_FORTIFY_SOURCE
                                               -D_FORTIFY_SOURCE=2)
    endforeach()
    target_link_options(osplotm PRIVATE -Wl,-z,relro,-z,now)
    # No compiler's name and version in the program: -fno-ident for its own
    # objects, and the C library's start-up objects' .comment removed after
    # the link (-s keeps it).
    target_compile_options(osplotm_lib PRIVATE -fno-ident)
    target_compile_options(osplotm PRIVATE -fno-ident)
    add_custom_command(TARGET osplotm POST_BUILD
                       COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:osplotm>
                       VERBATIM)

    # The tarball's program: the same library and main, linked static
    # (build/release/static/osplotm). It needs no interpreter and no shared
    # library, so it runs on distributions older than the C library it was
    # built with, down to the kernel that C library was built for. It asks
    # the C library for nothing that a static program must load at run time
    # (no user or host lookup, no locale, no character-set conversion).
    add_executable(osplotm_static src/main.cc)
    target_link_libraries(osplotm_static PRIVATE osplotm_lib)
    set_target_properties(osplotm_static PROPERTIES OUTPUT_NAME osplotm
                          RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/static)
    target_compile_options(osplotm_static PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                                                  -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
    target_link_options(osplotm_static PRIVATE ${OSPLOTM_STATIC_LINK} -s -Wl,-z,relro,-z,now)
    # Hardened, and without a compiler's name, as the other program.
    target_compile_options(osplotm_static PRIVATE -fstack-protector-strong -U_FORTIFY_SOURCE
                                                  -D_FORTIFY_SOURCE=2 -fno-ident)
    add_custom_command(TARGET osplotm_static POST_BUILD
                       COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                               $<TARGET_FILE:osplotm_static>
                       VERBATIM)
  endif()
endif()

# Directories made by an install get the same modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # Product, version, description and copyright, for Explorer's Details.
  enable_language(RC)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/osplotm.rc.in ${package_dir}/osplotm.rc @ONLY)
  target_sources(osplotm PRIVATE ${package_dir}/osplotm.rc)

  # Windows keeps a program and its papers in one directory: osplotm.exe
  # with README.txt (the Windows manual, packaging/README.txt) and
  # LICENSE.txt in CR LF, for Notepad, beside it, the sample configuration
  # and display file, and the event batch file. No manual page: Windows has
  # no man.
  foreach(pair packaging/README.txt:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 name)
    list(GET pair 1 txt_name)
    file(READ ${PROJECT_SOURCE_DIR}/${name} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${package_dir}/${txt_name} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name})
  endforeach()
  install(TARGETS osplotm RUNTIME DESTINATION .)
  install(FILES ${package_dir}/README.txt ${package_dir}/LICENSE.txt
                ${PROJECT_SOURCE_DIR}/examples/OSPLOTM.CFG ${PROJECT_SOURCE_DIR}/examples/GRAPHS.BBS
                ${PROJECT_SOURCE_DIR}/examples/EVENT.BAT
          DESTINATION .)
  return()
endif()

# `cmake --install <dir>` installs the program and its manual page
# (`--strip`: the program without its symbols).
install(TARGETS osplotm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/docs/osplotm.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT manual)

if(NOT OSPLOTM_RELEASE)
  return()
endif()

# The tarball's program, linked static.
install(TARGETS osplotm_static RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tarball
        EXCLUDE_FROM_ALL)

# The papers of each package, installed only when CPack asks for them.
set(linux_examples ${PROJECT_SOURCE_DIR}/examples/OSPLOTM.CFG
                   ${PROJECT_SOURCE_DIR}/examples/GRAPHS.BBS
                   ${PROJECT_SOURCE_DIR}/examples/osplotm.service
                   ${PROJECT_SOURCE_DIR}/examples/osplotm.timer)
# The tarball: README and LICENSE as they are.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES ${linux_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT tarball EXCLUDE_FROM_ALL)

# The .deb as Debian's policy has it: the manual page, the README and the
# changelog compressed with gzip -9n (no name, no time), the copyright in
# the machine-readable format, the licence's text from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${package_dir}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: osplotm\n"
     "\n"
     "Files: *\n"
     "Copyright: ${osplotm_year} the osplotm authors\n"
     "License: Expat\n"
     " ${licence}\n")
set(gzipped "")
foreach(source ${PROJECT_BINARY_DIR}/docs/osplotm.1 ${PROJECT_SOURCE_DIR}/README.md
               ${PROJECT_SOURCE_DIR}/packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${package_dir}/${name}.gz
                     COMMAND gzip -9n -c ${source} > ${package_dir}/${name}.gz
                     DEPENDS ${source} VERBATIM)
  list(APPEND gzipped ${package_dir}/${name}.gz)
endforeach()
add_custom_target(debian_papers ALL DEPENDS ${gzipped})
install(FILES ${package_dir}/osplotm.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${package_dir}/copyright ${package_dir}/README.md.gz ${package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${linux_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_OSPLOTM_TARBALL osplotm-${PROJECT_VERSION}-linux-${OSPLOTM_TARBALL_MACHINE})
set(CPACK_OSPLOTM_DEB osplotm_${PROJECT_VERSION}_${OSPLOTM_DEBIAN_ARCHITECTURE}.deb)
set(CPACK_OSPLOTM_ZIP osplotm-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_OSPLOTM_PACKAGES ${CPACK_OSPLOTM_DEB} ${CPACK_OSPLOTM_TARBALL}.tar.gz)

# The Windows program, cross-built with MinGW-w64 in build/<preset>/windows,
# and the ARM Linux packages, cross-built with Debian's cross toolchains in
# build/<preset>/arm64 and armhf, whose own CPack makes their .deb and
# tarball, copied beside this build's packages; on every build (each
# build decides what is out of date). A cross build of the release is one
# of these parts and makes no other.
if(NOT CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(part_arguments -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                     -DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}
                     -DBUILD_TESTING=OFF
                     -DOSPLOTM_BENCHMARKS=OFF
                     -DOSPLOTM_RELEASE=ON
                     -DOSPLOTM_MAINTAINER=${OSPLOTM_MAINTAINER})
  ExternalProject_Add(windows_release
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/windows
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
               ${part_arguments}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE)
  set(arm_packages "")
  foreach(part arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf)
    string(REPLACE ":" ";" part ${part})
    list(GET part 0 architecture)
    list(GET part 1 triplet)
    set(deb osplotm_${PROJECT_VERSION}_${architecture}.deb)
    set(tarball osplotm-${PROJECT_VERSION}-linux-${architecture}.tar.gz)
    set(part_dir ${PROJECT_BINARY_DIR}/${architecture})
    ExternalProject_Add(${architecture}_release
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${part_dir}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${triplet}.cmake
                 ${part_arguments}
      INSTALL_COMMAND ${CMAKE_CPACK_COMMAND} -G DEB
              COMMAND ${CMAKE_CPACK_COMMAND} -G TGZ
              COMMAND ${CMAKE_COMMAND} -E copy ${part_dir}/${deb} ${part_dir}/${tarball}
                                              ${PROJECT_BINARY_DIR}
      BUILD_ALWAYS TRUE)
    list(APPEND CPACK_OSPLOTM_PACKAGES ${deb} ${tarball})
  endforeach()
  list(APPEND CPACK_OSPLOTM_PACKAGES ${CPACK_OSPLOTM_ZIP}.zip)
endif()

# CPack: which build and which parts go in each package is chosen per
# generator in cpack-generators.cmake; SHA256SUMS follows every package.
set(CPACK_PACKAGE_NAME osplotm)
set(CPACK_PACKAGE_VENDOR "the osplotm authors")
set(CPACK_PACKAGE_CONTACT "${OSPLOTM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${OSPLOTM_SUMMARY}")
if(CMAKE_CROSSCOMPILING)
  set(CPACK_GENERATOR DEB TGZ)
else()
  set(CPACK_GENERATOR DEB TGZ ZIP)
endif()
set(CPACK_OSPLOTM_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_OSPLOTM_LINUX_BUILD ${PROJECT_BINARY_DIR})
set(CPACK_OSPLOTM_WINDOWS_BUILD ${PROJECT_BINARY_DIR}/windows)
set(CPACK_OSPLOTM_VERSION_DATE ${OSPLOTM_VERSION_DATE})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-generators.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/sha256sums.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${OSPLOTM_DEBIAN_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The synopsis is the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "osplotm (Ostraplot Multi-File) is a utility for a Wildcat bulletin-board
system. It takes one display file that holds several graph screens one after
another and splits it into one display file per screen, OSPLOT1.BBS,
OSPLOT2.BBS and so on, for the board to show one at a time, while it shows
an animated status panel on the terminal. Run it from cron or a systemd
timer in the directory of its configuration, OSPLOTM.CFG.")
include(CPack)
