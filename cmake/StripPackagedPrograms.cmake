# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the files of the packages are staged and stripped:
# removes the compiler's version note (.comment) and the obsolete .note section from every
# program, as Debian's own packaging tools do, since neither is of any use in an installed
# program. CPACK_VARNOK_STRIP is the strip program of the build.

file(GLOB_RECURSE Staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(Programs ${Staged})
list(FILTER Programs INCLUDE REGEX "/bin/[^/]+$")
if(NOT Programs)
  message(FATAL_ERROR "no program staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS Programs)
  execute_process(COMMAND "${CPACK_VARNOK_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()
