# The author's contact address, the target of the "mailto:" link behind the credit in the
# window. Packagers set it with -DVARNOK_CONTACT_ADDRESS=name@host. The link carries no query
# part, so an address that could smuggle one in (or break the link) is refused here.
set(VARNOK_CONTACT_ADDRESS "suggestions@varnok.example.org" CACHE STRING
    "Contact e-mail address opened by the author credit (plain ASCII, no blanks, ?, #, & or %)")

function(varnok_check_contact_address address)
  if(address STREQUAL "")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS is empty")
  endif()
  # Printable ASCII only: no blank, no control character, nothing above code 126.
  if(NOT address MATCHES "^[!-~]+$")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}' holds a blank, a control character or a non-ASCII character")
  endif()
  if(address MATCHES "[?#&%]")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}' holds one of ? # & %, which would add a query part or an escape to the mail link")
  endif()
  if(NOT address MATCHES "^[^@]+@[^@]+$")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}' is not of the form name@host")
  endif()
  if(address MATCHES "[\"\\\\]")
    message(FATAL_ERROR "VARNOK_CONTACT_ADDRESS '${address}' holds a quote or a backslash")
  endif()
endfunction()
varnok_check_contact_address("${VARNOK_CONTACT_ADDRESS}")
