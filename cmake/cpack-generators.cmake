# Read by cpack once per generator: which build and which of its install
# components each package holds, and the time stamps of every package.

# Every time stamp in the packages is the commit's time (or the
# SOURCE_DATE_EPOCH given), so that two builds of one commit give the same
# bytes; a zip keeps local time, here UTC.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_OSPLOTM_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR commit_time STREQUAL "")
    # Sources without their history: the version's day.
    execute_process(COMMAND date -u -d "${CPACK_OSPLOTM_VERSION_DATE}" +%s
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
set(ENV{TZ} UTC0)

set(linux "${CPACK_OSPLOTM_LINUX_BUILD};osplotm")
if(CPACK_GENERATOR STREQUAL "DEB")
  # /usr/bin/osplotm, the manual page and /usr/share/doc/osplotm.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${linux};program;/;${linux};debian;/")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # bin/ (the program linked static), share/man/ and share/doc/osplotm/
  # under one directory, to unpack into a prefix such as /usr/local.
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_OSPLOTM_TARBALL}")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${linux};manual;/;${linux};tarball;/")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # One directory holding what the Windows build installs.
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_OSPLOTM_ZIP}")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_OSPLOTM_WINDOWS_BUILD};osplotm;ALL;/")
endif()
