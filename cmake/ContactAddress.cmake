# The author's contact address, the target of the "mailto:" link behind the credit in the
# window. Packagers set it with -DVARNOK_CONTACT_ADDRESS=name@host. The address goes into the
# program's source as a string and into a link that the desktop hands to a mail program, so
# only a plain name@host is taken: anything else could break the build, add a second
# recipient, a header or a query part to the link, or change what the mail program is given.
set(VARNOK_CONTACT_ADDRESS "suggestions@varnok.example.org" CACHE STRING
    "Contact e-mail address opened by the author credit: a plain name@host")

function(varnok_check_contact_address address)
  set(rule "a plain name@host: letters, digits and . _ + - in the name; letters, digits, - and . in the host")
  if(address STREQUAL "")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS is empty; it must be ${rule}")
  endif()
  # Printable ASCII only: no blank, no control character, nothing above code 126.
  if(NOT address MATCHES "^[!-~]+$")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}' holds a blank, a control character or a non-ASCII character; it must be ${rule}")
  endif()
  string(LENGTH "${address}" length)
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${address}" ${i} 1 c)
    if(NOT c MATCHES "^[A-Za-z0-9._+@-]$")
      message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}' holds the character '${c}', which has no place in ${rule}")
    endif()
  endforeach()
  if(NOT address MATCHES "^[^@]+@[^@]+$")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}' is not of the form name@host")
  endif()
  string(REGEX MATCH "^[^@]+" name "${address}")
  string(REGEX MATCH "[^@]+$" host "${address}")
  if(name MATCHES "^[.]|[.]$|[.][.]")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}': the name may not begin or end with a dot or hold two dots in a row")
  endif()
  if(host MATCHES "[_+]")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}': the host holds '_' or '+'; it must be ${rule}")
  endif()
  if(NOT host MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?([.][A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}': the host '${host}' is not a host name (labels of letters, digits and inner dashes, joined by single dots)")
  endif()
endfunction()
varnok_check_contact_address("${VARNOK_CONTACT_ADDRESS}")
