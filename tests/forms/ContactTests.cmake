# The contact link on the real window against the desktop's real handler lookup and launch. One
# program, run once per kind of desktop, because the lookup is cached for the life of a process
# (see contact_qtest.cpp for the kinds).
varnok_add_qtest(forms_contact_qtest SOURCES contact_qtest.cpp LIBS varnok_forms
  ENVIRONMENT VARNOK_CONTACT_DESKTOP=mail)
# The expected link comes from the build setting itself, so that an address fixed in the code
# instead of the setting is caught.
target_compile_definitions(forms_contact_qtest PRIVATE VARNOK_CONTACT_ADDRESS="${VARNOK_CONTACT_ADDRESS}")
target_include_directories(forms_contact_qtest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

get_test_property(forms_contact_qtest ENVIRONMENT contact_environment)
list(FILTER contact_environment EXCLUDE REGEX "^VARNOK_CONTACT_DESKTOP=")
foreach(kind none missing failing)
  add_test(NAME forms_contact_qtest_${kind} COMMAND forms_contact_qtest)
  set_tests_properties(forms_contact_qtest_${kind} PROPERTIES TIMEOUT 600
    ENVIRONMENT "${contact_environment};VARNOK_CONTACT_DESKTOP=${kind}")
endforeach()

# The configure-time refusal of contact addresses that would break or extend the link.
add_test(NAME forms_contact_address_check
  COMMAND ${CMAKE_COMMAND}
    -DCHECK_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/contact_address_check
    -DCHECK_WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/contact_address_check
    -DCHECK_GENERATOR=${CMAKE_GENERATOR}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/contact_address_check/check.cmake)
set_tests_properties(forms_contact_address_check PROPERTIES TIMEOUT 300)
