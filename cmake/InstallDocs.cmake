# Manual pages, and the files that a Debian package carries in /usr/share/doc/<package>.
# Manual pages are compressed with gzip -9n, as Debian installs them; -n leaves the name and
# time stamp out of the header, so that two builds of the same page give the same bytes.
#
#   varnok_install_man_page(<page source> COMPONENT <component>)
#   varnok_install_package_docs(<package> COMPONENT <component>)
#
# The package's version comes from the top entry of packaging/debian/changelog, which must be
# for this project's version. The packaging lives in the project's own tree, so the version
# has no Debian revision and the package is native: its changelog is installed as changelog.gz.
# Should a revision ever be added ("1.0.0-2"), VARNOK_DEBIAN_RELEASE holds it and the file is
# installed as changelog.Debian.gz, as Debian names it for such packages.

find_program(VARNOK_GZIP gzip REQUIRED)

set(VARNOK_DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${VARNOK_DEBIAN_CHANGELOG} ChangelogTop LIMIT_COUNT 1)
if(NOT ChangelogTop MATCHES "^[a-z0-9.+-]+ \\(([0-9][A-Za-z0-9.+~]*)(-([A-Za-z0-9.+~]+))?\\) ")
  message(FATAL_ERROR "${VARNOK_DEBIAN_CHANGELOG}: the first line is not 'package (version) ...'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${VARNOK_DEBIAN_CHANGELOG}: the top entry is for ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}; add an entry for this version")
endif()
set(VARNOK_DEBIAN_RELEASE "${CMAKE_MATCH_3}")
if(VARNOK_DEBIAN_RELEASE)
  set(VARNOK_CHANGELOG_NAME changelog.Debian.gz)
else()
  set(VARNOK_CHANGELOG_NAME changelog.gz)
endif()

# Compresses source into the build folder and gives the compressed file's path in out_var.
function(varnok_gzip source out_var)
  get_filename_component(name ${source} NAME)
  set(folder ${CMAKE_BINARY_DIR}/compressed)
  set(output ${folder}/${name}.gz)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
                     COMMAND ${VARNOK_GZIP} -9 -n -f ${folder}/${name}
                     DEPENDS ${source}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  string(MAKE_C_IDENTIFIER ${name} target)
  add_custom_target(compress_${target} ALL DEPENDS ${output})
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()

function(varnok_install_man_page source)
  cmake_parse_arguments(PAGE "" "COMPONENT" "" ${ARGN})
  if(NOT source MATCHES "\\.([1-9])$")
    message(FATAL_ERROR "varnok_install_man_page: ${source} does not end in a section number")
  endif()
  set(section ${CMAKE_MATCH_1})
  varnok_gzip(${source} compressed)
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${PAGE_COMPONENT})
endfunction()

# The copyright file and the changelog belong to the package only, so a plain
# `cmake --install` leaves them out.
function(varnok_install_package_docs package)
  cmake_parse_arguments(DOCS "" "COMPONENT" "" ${ARGN})
  if(NOT TARGET compress_changelog)
    varnok_gzip(${VARNOK_DEBIAN_CHANGELOG} changelog)
    set_property(GLOBAL PROPERTY VARNOK_COMPRESSED_CHANGELOG ${changelog})
  endif()
  get_property(changelog GLOBAL PROPERTY VARNOK_COMPRESSED_CHANGELOG)
  set(folder ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${folder}
          COMPONENT ${DOCS_COMPONENT} EXCLUDE_FROM_ALL)
  install(FILES ${changelog} DESTINATION ${folder} RENAME ${VARNOK_CHANGELOG_NAME}
          COMPONENT ${DOCS_COMPONENT} EXCLUDE_FROM_ALL)
endfunction()
