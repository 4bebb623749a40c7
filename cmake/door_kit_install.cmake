# What `cmake --install` puts under the prefix for a door author: the kit's
# library, its headers under include/klinkum/ (the umbrella as
# <klinkum/door.h>) and klinkum-door.pc for pkg-config.
include(GNUInstallDirs)

install(TARGETS klinkum-door ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The kit's headers, each layer's under include/klinkum/<layer>/. The kit's
# own state (the accessors of the caller record, the door's values and the
# local screen's cells) and the test helpers stay behind.
foreach(layer platform dropfiles screen door)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${layer}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/klinkum/${layer}
    FILES_MATCHING PATTERN "*.h"
    PATTERN "fake" EXCLUDE PATTERN "testdata" EXCLUDE PATTERN "fuzz_corpus" EXCLUDE
    PATTERN "*_posix.h" EXCLUDE PATTERN "*_testing.h" EXCLUDE PATTERN "*_fuzzing.h" EXCLUDE
    PATTERN "*_test_*.h" EXCLUDE PATTERN "door_globals.h" EXCLUDE PATTERN "caller_global.h" EXCLUDE
    PATTERN "local_screen.h" EXCLUDE PATTERN "*_samples.h" EXCLUDE PATTERN "kit_reset.h" EXCLUDE)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/door/door_kit.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/klinkum RENAME door.h)
install(CODE "set(KLINKUM_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/installed_includes.cmake)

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
")
install(FILES ${CMAKE_BINARY_DIR}/klinkum-door.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The guide for a door author and the example door it builds, beside the kit.
install(FILES ${CMAKE_SOURCE_DIR}/doc/door-kit.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/hello-door DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
