# What `cmake --install` puts under the prefix, and the Debian package CPack
# builds from the same rules (`cpack -G DEB` in the build tree).
include(GNUInstallDirs)

# The door's own version, as the status line shows it; the package carries it.
set(KLINKUM_VERSION 2.0)

install(TARGETS klinkum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's links reach the pages at the same place beside it.
file(GLOB KLINKUM_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.md)
install(FILES ${KLINKUM_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME klinkum)
set(CPACK_PACKAGE_VERSION ${KLINKUM_VERSION})
set(CPACK_PACKAGE_VENDOR "Klinkum")
set(CPACK_PACKAGE_CONTACT "Klinkum maintainers <klinkum@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "washer-throwing door game for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "Klinkum is a door game a BBS starts for one caller: 25 washer throws at\n"
    "a hole, the month's top ten and bulletins for the BBS to show. It reads\n"
    "the usual drop files (DOOR.SYS, DOOR32.SYS, DORINFOx.DEF, PCBOARD.SYS and\n"
    "others), talks to the caller over standard input and output, a serial\n"
    "device or a socket, and mirrors the call on the sysop's terminal.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A cross build packages for its target: Debian's name of the
# architecture the compiler's triplet builds for.
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  find_program(DPKG_ARCHITECTURE_PROGRAM dpkg-architecture REQUIRED)
  execute_process(
    COMMAND ${DPKG_ARCHITECTURE_PROGRAM} -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
# Library dependencies are read off the binary (dpkg-shlibdeps); for
# another architecture that needs its libraries installed as Debian's
# multiarch packages (scripts/deps.sh cross), whose symbol files say which
# versions the binary needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
