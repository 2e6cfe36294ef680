# GoogleTest for the Windows build, compiled for the target from the sources that Debian's
# libgtest-dev installs, and named as find_package(GTest) names it.
set(VARNOK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, compiled for the target")
if(NOT EXISTS ${VARNOK_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are missing in ${VARNOK_GTEST_SOURCE_DIR} (scripts/deps.sh windows)")
endif()
if(NOT TARGET gtest_main)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VARNOK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own build names its targets GTest::gtest and GTest::gtest_main already.
endif()

# Under the emulator each start of a program costs Wine's start-up, so a test program is one
# test, which runs all its cases, instead of one test per case found by listing them.
function(varnok_gtest_program target)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600 LABELS windows)
endfunction()
