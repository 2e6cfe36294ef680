# Configures the small project in contact_address_check once per address and checks that the
# build accepts or refuses it. A refusal must come from the address check itself, not from some
# other configure error, so its message has to name the setting.
#   cmake -DCHECK_SOURCE_DIR=... -DCHECK_WORK_DIR=... [-DCHECK_GENERATOR=...] -P check.cmake
cmake_minimum_required(VERSION 3.25)

string(ASCII 9 tab)
string(ASCII 1 soh)
string(ASCII 127 del)

# name | address | expected outcome
set(rows
  "plain address|suggestions@varnok.example.org|accept"
  "dots, plus and dash|first.last+dmflags@mail-1.example.org|accept"
  "blank|a b@example.org|refuse"
  "query part|x?subject=1@example.org|refuse"
  "fragment|a#b@example.org|refuse"
  "ampersand|a&b@example.org|refuse"
  "percent escape|a%20@example.org|refuse"
  "tab|a${tab}b@example.org|refuse"
  "control character 1|a${soh}b@example.org|refuse"
  "DEL|a${del}b@example.org|refuse"
  "non-ASCII letter|jürgen@example.org|refuse"
  "no at sign|suggestions.example.org|refuse"
  "two at signs|a@b@example.org|refuse"
  "quote|a\"b@example.org|refuse"
  "empty||refuse")

set(generator_args)
if(CHECK_GENERATOR)
  set(generator_args -G "${CHECK_GENERATOR}")
endif()

set(failures 0)
set(index 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 address)
  list(GET fields 2 expected)
  math(EXPR index "${index} + 1")
  set(work "${CHECK_WORK_DIR}/${index}")
  file(REMOVE_RECURSE "${work}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${generator_args} -S "${CHECK_SOURCE_DIR}" -B "${work}"
            "-DVARNOK_CONTACT_ADDRESS=${address}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    set(outcome accept)
  elseif(err MATCHES "VARNOK_CONTACT_ADDRESS")
    set(outcome refuse)
  else()
    set(outcome "fail for another reason")
  endif()
  if(outcome STREQUAL expected)
    message(STATUS "ok    ${name}: ${outcome}")
  else()
    message(STATUS "WRONG ${name}: expected ${expected}, got ${outcome}\n${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} contact address case(s) wrong")
endif()
