# Run at install time, after the kit's headers are in place: in the tree
# they include each other by layer ("door/call.h"); installed, they say
# <klinkum/door/call.h>, so a door needs only the prefix's include folder.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KLINKUM_INCLUDEDIR}/klinkum")
file(GLOB_RECURSE headers "${root}/*.h")
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  string(REGEX REPLACE "#include \"((platform|dropfiles|screen|door)/[^\"]+)\"" "#include <klinkum/\\1>"
         text "${text}")
  file(WRITE "${header}" "${text}")
endforeach()
