# What `cmake --install` puts under the prefix for a sysop; the package
# klinkum is built from the same rules (cmake/package.cmake).
# On Debian, libraries go in the multiarch folder under any prefix, where
# pkg-config, a cross build's too, looks for them (a tree configured with
# the former default "lib" moves over).
if(NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version AND
   (NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR "$CACHE{CMAKE_INSTALL_LIBDIR}" STREQUAL "lib"))
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries" FORCE)
endif()
include(GNUInstallDirs)

# The door's own version, as the status line shows it; the package carries it.
set(KLINKUM_VERSION 2.0)

# A game's place, /usr/games or /usr/local/games.
install(TARGETS klinkum RUNTIME DESTINATION games)

# Debian wants manual pages compressed, without a time stamp in the header.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(KLINKUM_MANPAGE ${CMAKE_BINARY_DIR}/klinkum.6.gz)
add_custom_command(
  OUTPUT ${KLINKUM_MANPAGE}
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/doc/klinkum.6 > ${KLINKUM_MANPAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/klinkum.6
  VERBATIM)
add_custom_target(klinkum_manpage ALL DEPENDS ${KLINKUM_MANPAGE})
install(FILES ${KLINKUM_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

file(GLOB KLINKUM_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/examples/*)
install(FILES ${KLINKUM_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's links reach the pages at the same place beside it.
file(GLOB KLINKUM_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.md)
install(FILES ${KLINKUM_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
