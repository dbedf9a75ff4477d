# Fails when program code outside the platform layer and the tools includes a Qt header.
file(GLOB_RECURSE sources
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
     ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/core/*.h
     ${SOURCE_DIR}/pointlayout/*.cpp ${SOURCE_DIR}/pointlayout/*.h
     ${SOURCE_DIR}/content/*.cpp ${SOURCE_DIR}/content/*.h
     ${SOURCE_DIR}/mainwindow/*.cpp ${SOURCE_DIR}/mainwindow/*.h
     ${SOURCE_DIR}/windows/*.cpp ${SOURCE_DIR}/windows/*.h
     ${SOURCE_DIR}/online/*.cpp ${SOURCE_DIR}/online/*.h
     ${SOURCE_DIR}/hostwrappers/*.cpp ${SOURCE_DIR}/hostwrappers/*.h)
set(offenders "")
foreach(f IN LISTS sources)
  file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]+/)")
  if(hits)
    list(APPEND offenders "${f}: ${hits}")
  endif()
endforeach()
if(offenders)
  message(FATAL_ERROR "Qt headers outside platform/ and tools/:\n${offenders}")
endif()
list(LENGTH sources n)
message(STATUS "${n} program files include no Qt header")
