# The command-line splitter behind ParamCount and ParamStr: pure standard library, no Qt, so it
# is tested and fuzzed without a display. Included from this folder's CMakeLists.txt.
add_library(varnok_cmdline STATIC ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp)
target_include_directories(varnok_cmdline PUBLIC ${CMAKE_CURRENT_LIST_DIR})
