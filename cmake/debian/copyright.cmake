# Writes Debian's machine-readable copyright file from LICENSE, so the two
# never disagree: the holders from its "Copyright" line, the text after it.
#   cmake -DLICENSE=... -DOUTPUT=... -P copyright.cmake
file(STRINGS ${LICENSE} lines)
set(body "")
set(holders "")
foreach(line IN LISTS lines)
  if(holders STREQUAL "")
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
      set(holders "${CMAKE_MATCH_1}")
    endif()
  elseif(line STREQUAL "")
    string(APPEND body " .\n")
  else()
    string(APPEND body " ${line}\n")
  endif()
endforeach()
if(holders STREQUAL "")
  message(FATAL_ERROR "${LICENSE} has no Copyright line")
endif()
# The first paragraph of the text is the line after the blank one.
string(REGEX REPLACE "^ \\.\n" "" body "${body}")
file(WRITE ${OUTPUT}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Klinkum

Files: *
Copyright: ${holders}
License: Expat
${body}")
