# What `cmake --install` puts under the prefix for a door author: the kit's
# library and its in-memory twin for tests, the public headers under
# include/klinkum/ (the umbrella as <klinkum/door.h>), klinkum-door.pc and
# klinkum-door-testing.pc for pkg-config, the guide and the example door.
include(GNUInstallDirs)

install(TARGETS klinkum-door ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The kit's public headers: what <klinkum/door.h> and <klinkum/testing.h>
# reach, followed include by include, each under include/klinkum/<layer>/.
# The rest of the kit (its own state, the steps behind the call) stays
# internal.
set(KLINKUM_PUBLIC_HEADERS)
set(pending door/door_kit.h door/testing/test_call.h)
while(pending)
  list(POP_FRONT pending header)
  if(header IN_LIST KLINKUM_PUBLIC_HEADERS)
    continue()
  endif()
  list(APPEND KLINKUM_PUBLIC_HEADERS ${header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${header})
  file(STRINGS ${CMAKE_SOURCE_DIR}/${header} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND pending ${included})
  endforeach()
endwhile()
foreach(header IN LISTS KLINKUM_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  if(header STREQUAL door/door_kit.h)
    install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/klinkum RENAME door.h)
  elseif(header STREQUAL door/testing/test_call.h)
    install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/klinkum RENAME testing.h)
  else()
    install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/klinkum/${folder})
  endif()
endforeach()
install(CODE "set(KLINKUM_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/installed_includes.cmake)

# The kit on the in-memory platform, for a door's unit tests.
install(TARGETS klinkum-door-testing ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The library is static: what it needs of the system goes on a door's own
# link line (Winsock on Windows).
set(KLINKUM_DOOR_SYSTEM_LIBS "")
if(WIN32)
  set(KLINKUM_DOOR_SYSTEM_LIBS " -lws2_32")
endif()

# Written at install time, so that the prefix given to `cmake --install
# --prefix` is the one in the file.
install(CODE "
  set(KLINKUM_VERSION \"${KLINKUM_VERSION}\")
  set(KLINKUM_DOOR_SYSTEM_LIBS \"${KLINKUM_DOOR_SYSTEM_LIBS}\")
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/klinkum-door.pc.in ${CMAKE_BINARY_DIR}/klinkum-door.pc @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/klinkum-door-testing.pc.in ${CMAKE_BINARY_DIR}/klinkum-door-testing.pc @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/klinkum-door.pc ${CMAKE_BINARY_DIR}/klinkum-door-testing.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The guide for a door author and the example door (with its unit test)
# beside the kit.
install(FILES ${CMAKE_SOURCE_DIR}/doc/door-kit.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/hello-door DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
