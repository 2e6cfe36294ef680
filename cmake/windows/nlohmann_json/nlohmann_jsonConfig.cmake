# nlohmann/json for the Windows build: the header-only library of the build machine
# (Debian's nlohmann-json3-dev), seen through a folder that holds nothing but its headers, so
# that the build machine's other headers never shadow the target's.
set(nlohmann_json_VERSION 3.11)
set(_varnok_json_headers /usr/include/nlohmann)
if(NOT EXISTS ${_varnok_json_headers}/json.hpp)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "${_varnok_json_headers}/json.hpp is missing (scripts/deps.sh windows)")
  return()
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_varnok_json_root ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${_varnok_json_root})
  file(CREATE_LINK ${_varnok_json_headers} ${_varnok_json_root}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_varnok_json_root})
endif()
set(nlohmann_json_FOUND TRUE)
