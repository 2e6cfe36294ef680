# Debian package of the program: `cpack -G DEB` in the build folder. The library
# dependencies are read from the built executables by dpkg-shlibdeps (package dpkg-dev), so
# the package asks for exactly the Qt and C++ runtime libraries it links.

# Values reach CPack as written, so quotes in the description need no second escaping.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnok-dmflags)
set(CPACK_PACKAGE_VENDOR "Varnok developers")
set(CPACK_PACKAGE_CONTACT "Varnok developers <packages@varnok.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds the dmflags value of a game server from named rules")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://varnok.example.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws with DejaVu Sans Condensed (without it the desktop substitutes another face),
# and opens the mail link through GIO, which it loads only when the link is clicked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra, libglib2.0-0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The summary above is the synopsis line; CPack indents each line of this long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The server of a multiplayer game reads the console variable dmflags, whose
bits switch game rules on and off. varnok-dmflags shows twelve of those rules
as named check boxes and keeps the number, the ticked rules and the console
command \"set dmflags N\" in step, ready to copy into the server console or a
server configuration file. dmflags does the same on the command line.")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/build-[^/]*/" "__pycache__")

include(CPack)
