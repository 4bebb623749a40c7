# The Debian packages, built by CPack from the install rules (`cpack -G DEB`
# in the build tree): klinkum, the game, from the rules of the component
# game, and libklinkum-door-dev, the door kit, from those of kit.
set(KLINKUM_DEBIAN ${CMAKE_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${KLINKUM_DEBIAN})

# Each package's copyright and changelog. A native package's changelog is
# changelog.gz, compressed without a time stamp.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/cmake/debian/changelog ${CMAKE_SOURCE_DIR}/cmake/debian/copyright.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE -DOUTPUT=${KLINKUM_DEBIAN}/copyright
          -P ${CMAKE_SOURCE_DIR}/cmake/debian/copyright.cmake
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
  OUTPUT_FILE ${KLINKUM_DEBIAN}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${KLINKUM_DEBIAN}/copyright ${KLINKUM_DEBIAN}/changelog.gz
  DESTINATION ${KLINKUM_GAME_DOCDIR} COMPONENT game)
install(FILES ${KLINKUM_DEBIAN}/copyright ${KLINKUM_DEBIAN}/changelog.gz
  DESTINATION ${KLINKUM_KIT_DOCDIR} COMPONENT kit)

# A stripped install (the packages') keeps the kit's libraries' symbols and
# drops their debugging information, 9 tenths of their size.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/*.a\")
    foreach(archive IN LISTS archives)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment --enable-deterministic-archives \${archive}
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()" COMPONENT kit)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game kit)
set(CPACK_PACKAGE_NAME klinkum)
set(CPACK_PACKAGE_VERSION ${KLINKUM_VERSION})
set(CPACK_PACKAGE_VENDOR "Klinkum")
set(CPACK_PACKAGE_CONTACT "Klinkum maintainers <klinkum@example.org>")
set(CPACK_DEBIAN_PACKAGE_SOURCE klinkum)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME klinkum)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "washer-throwing door game for bulletin-board systems\n"
    "Klinkum is a door game a BBS starts for one caller: 25 washer throws at\n"
    "a hole, the month's top ten and bulletins for the BBS to show. It reads\n"
    "the usual drop files (DOOR.SYS, DOOR32.SYS, DORINFOx.DEF, PCBOARD.SYS and\n"
    "others), talks to the caller over standard input and output, a serial\n"
    "device or a socket, and mirrors the call on the sysop's terminal.")

set(CPACK_DEBIAN_KIT_PACKAGE_NAME libklinkum-door-dev)
set(CPACK_DEBIAN_KIT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_KIT_DESCRIPTION
    "door kit for bulletin-board systems (development files)\n"
    "The Klinkum door kit is what a BBS door needs besides its own game: it\n"
    "reads the drop file the BBS wrote, talks to the caller over standard\n"
    "input and output, a serial device or a socket, mirrors the call on the\n"
    "sysop's terminal with a status line, keeps the caller's time and hands\n"
    "the drop file back.\n"
    "\n"
    "This package holds the static library, its headers, the pkg-config file\n"
    "klinkum-door, the guide for a door author and an example door.")
foreach(component GAME KIT)
  string(REPLACE ";" "" CPACK_COMPONENT_${component}_DESCRIPTION "${CPACK_COMPONENT_${component}_DESCRIPTION}")
endforeach()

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
