# Tests of the command-line splitter. Included from this folder's CMakeLists.txt; the target
# links only the splitter and GoogleTest, so it needs no Qt and no display.
add_executable(commandline_test ${CMAKE_CURRENT_LIST_DIR}/commandline_test.cpp)
target_link_libraries(commandline_test PRIVATE varnok_cmdline GTest::gtest_main)
gtest_discover_tests(commandline_test)
