# Fails when an include climbs out of its folder with "..": a layer reaches
# another only through its include root. Run by the build (target
# layer_includes) with SOURCE_ROOT and STAMP set.
set(found)
foreach(layer platform dropfiles screen door game)
  file(GLOB_RECURSE files ${SOURCE_ROOT}/${layer}/*.h ${SOURCE_ROOT}/${layer}/*.cc)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_ROOT} ${file})
      list(APPEND found "${name}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "An include climbs out of its layer:\n  ${text}")
endif()
file(TOUCH ${STAMP})
