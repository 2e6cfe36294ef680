# The form-description reader, tested against a registry of plain test components, so these
# tests need neither Qt nor a display. The registry is a library of its own because the fuzz
# target uses the same one.
if(NOT TARGET varnok_test_registry)
  add_library(varnok_test_registry STATIC ${CMAKE_CURRENT_LIST_DIR}/../support/TestRegistry.cpp)
  target_include_directories(varnok_test_registry PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_link_libraries(varnok_test_registry PUBLIC varnok_controls_core)
endif()

add_executable(formreader_test ${CMAKE_CURRENT_LIST_DIR}/formreader_test.cpp)
target_link_libraries(formreader_test PRIVATE varnok_test_registry varnok_controls_core GTest::gtest_main)
gtest_discover_tests(formreader_test)
