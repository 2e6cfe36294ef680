# Configures the small project in contact_address_check once per address and checks that the
# build accepts or refuses it. A refusal must come from the address check itself, not from some
# other configure error, so its message has to name the setting.
#   cmake -DCHECK_SOURCE_DIR=... -DCHECK_WORK_DIR=... [-DCHECK_GENERATOR=...] -P check.cmake
cmake_minimum_required(VERSION 3.25)

string(ASCII 9 tab)
string(ASCII 1 soh)
string(ASCII 127 del)

# name | address | expected outcome. CMake reads ; [ ] inside a list, so those characters are
# written as {semicolon} {lbracket} {rbracket} and put back when a row is taken apart.
set(rows
  "plain address|suggestions@varnok.example.org|accept"
  "dots, plus, dash and underscore|first.last+dm_flags@mail-1.example.org|accept"
  "host without a dot|root@localhost|accept"
  "blank|a b@example.org|refuse"
  "query part|x?subject=1@example.org|refuse"
  "fragment|a#b@example.org|refuse"
  "ampersand|a&b@example.org|refuse"
  "percent escape|a%20@example.org|refuse"
  "semicolon|a{semicolon}b@example.org|refuse"
  "comma, a second recipient|a,b@example.org|refuse"
  "angle brackets|<a>@example.org|refuse"
  "parentheses, a comment|a(b)@example.org|refuse"
  "square brackets, an address literal|a@{lbracket}127.0.0.1{rbracket}|refuse"
  "colon|a@example.org:25|refuse"
  "backslash|a\\b@example.org|refuse"
  "apostrophe|o'neil@example.org|refuse"
  "dollar|a$b@example.org|refuse"
  "exclamation mark|a!b@example.org|refuse"
  "equals sign|a=b@example.org|refuse"
  "slash|a/b@example.org|refuse"
  "backtick|a`b@example.org|refuse"
  "tab|a${tab}b@example.org|refuse"
  "control character 1|a${soh}b@example.org|refuse"
  "DEL|a${del}b@example.org|refuse"
  "non-ASCII letter|jürgen@example.org|refuse"
  "no at sign|suggestions.example.org|refuse"
  "two at signs|a@b@example.org|refuse"
  "quote|a\"b@example.org|refuse"
  "name begins with a dot|.a@example.org|refuse"
  "two dots in the name|a..b@example.org|refuse"
  "host label begins with a dash|a@-example.org|refuse"
  "empty host label|a@example..org|refuse"
  "host ends with a dot|a@example.org.|refuse"
  "underscore in the host|a@ex_ample.org|refuse"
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
  string(REPLACE "{semicolon}" ";" address "${address}")
  string(REPLACE "{lbracket}" "[" address "${address}")
  string(REPLACE "{rbracket}" "]" address "${address}")
  math(EXPR index "${index} + 1")
  set(work "${CHECK_WORK_DIR}/${index}")
  file(REMOVE_RECURSE "${work}")
  # The address reaches the configure run through an initial cache file, as a bracket argument,
  # so that no character of it is read by the command line or by CMake's list rules.
  file(WRITE "${work}.cache.cmake" "set(VARNOK_CONTACT_ADDRESS [==[${address}]==] CACHE STRING \"\")\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${generator_args} -C "${work}.cache.cmake" -S "${CHECK_SOURCE_DIR}" -B "${work}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${work}" "${work}.cache.cmake")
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
