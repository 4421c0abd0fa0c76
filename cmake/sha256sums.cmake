# Run by cpack after each package: SHA256SUMS beside the packages, over
# those of the three made so far, in `sha256sum -c` form. The package just
# made is still in cpack's own directory (CPACK_PACKAGE_FILES) then; it is
# copied beside the others afterwards.
set(sums "")
foreach(name IN LISTS CPACK_OSPLOTM_PACKAGES)
  set(file "${CPACK_PACKAGE_DIRECTORY}/${name}")
  foreach(made IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(made_name "${made}" NAME)
    if(made_name STREQUAL name)
      set(file "${made}")
    endif()
  endforeach()
  if(EXISTS "${file}")
    file(SHA256 "${file}" sum)
    string(APPEND sums "${sum}  ${name}\n")
  endif()
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}")
