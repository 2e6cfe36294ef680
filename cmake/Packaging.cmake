# Debian packages of the programs: `cpack -G DEB` in the build folder writes one package per
# install component. dmflags (component "cli") holds the command-line program and its manual
# page and needs only the C and C++ runtime, so a server without a desktop installs it alone;
# varnok-dmflags (component "window") holds the window with its desktop entry, icons, metainfo
# and manual page, and depends on dmflags. The library dependencies are read from the built
# executables by dpkg-shlibdeps (package dpkg-dev), so each package asks for exactly the
# libraries it links.

# Values reach CPack as written, so quotes in the descriptions need no second escaping.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnok-dmflags)
set(CPACK_PACKAGE_VENDOR "Varnok developers")
set(CPACK_PACKAGE_CONTACT "Varnok developers <packages@varnok.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://varnok.example.org/")
# Each package's first description line is its own synopsis. CPack would otherwise put the
# project's one-line description in front of every package's text, so that it became the
# synopsis of both and pushed each package's own down into the long description; an empty
# summary (which CPack takes as set) keeps it out.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_VARNOK_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripPackagedPrograms.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL "")
if(TARGET dmflags)
  list(APPEND CPACK_COMPONENTS_ALL cli)
endif()
if(TARGET varnok-dmflags)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SOURCE varnok-dmflags)
# Empty for a native package; see cmake/InstallDocs.cmake.
set(CPACK_DEBIAN_PACKAGE_RELEASE "${VARNOK_DEBIAN_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME dmflags)
# The first line is the synopsis; CPack indents each further line of the long description.
set(CPACK_DEBIAN_CLI_DESCRIPTION "print the dmflags console command for named game rules
The server of a multiplayer game reads the console variable dmflags, whose
bits switch game rules on and off. dmflags reads a value in decimal or
hexadecimal, switches twelve of those rules on and off by name, and prints the
console command \"set dmflags N\" with the rules it sets, as text or JSON, for
one value or for every line of its input. It needs no display, so it works
over SSH, in scripts and on a server without a desktop. The window
varnok-dmflags does the same on a desktop.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME varnok-dmflags)
# The window draws with DejaVu Sans Condensed (without it the desktop substitutes another face),
# and opens the mail link through GIO, which it loads only when the link is clicked.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "fonts-dejavu-extra, libglib2.0-0")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "build the dmflags value of a game server from named rules
The server of a multiplayer game reads the console variable dmflags, whose
bits switch game rules on and off. varnok-dmflags shows twelve of those rules
as named check boxes and keeps the number, the ticked rules and the console
command \"set dmflags N\" in step, ready to copy into the server console or a
server configuration file. The command-line program dmflags, which this
package depends on, does the same without a display.")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/build-[^/]*/" "__pycache__")

include(CPack)
# The window's package needs the command-line program's: a desktop user gets both.
if(TARGET dmflags AND TARGET varnok-dmflags)
  cpack_add_component(cli DISPLAY_NAME "dmflags")
  cpack_add_component(window DISPLAY_NAME "varnok-dmflags" DEPENDS cli)
endif()
