# The ladder check on small trees of its own: each case is one file and its include, and whether the
# check must refuse it. Run with -DCHECK=<CheckLadder.cmake> -DWORK_DIR=<scratch folder>.
set(cases
  "mainwindow/a.cpp|#include \"core/App.h\"|ok"
  "mainwindow/a.cpp|#include <platform/Window.h>|ok"
  "mainwindow/a.cpp|#include \"../content/ListItem.h\"|ok"
  "platform/cf/a.h|#include \"../Text.h\"|ok"
  "core/a.cpp|#include \"hostwrappers/CFString.h\"|ok"
  "core/a.cpp|#include <string>|ok"
  "core/a.cpp|#include \"mainwindow/Window1.h\"|refused"
  "core/a.cpp|#include <mainwindow/Window1.h>|refused"
  "content/a.cpp|#include \"../windows/AboutBox.h\"|refused"
  "content/sub/a.cpp|  #  include \"../../windows/AboutBox.h\"|refused"
  "hostwrappers/a.cpp|#include \"core/App.h\"|refused"
  "windows/a.cpp|#include <online/UpdateCheck.h>|refused")

set(wrong "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(WRITE "${WORK_DIR}/${file}" "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(result EQUAL 0)
    set(got ok)
  else()
    set(got refused)
    string(FIND "${out}" "${file}" named)
    if(named EQUAL -1)
      list(APPEND wrong "${file} ${line}: refused without naming the file")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND wrong "${file} ${line}: ${got}, expected ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
if(wrong)
  string(REPLACE ";" "\n" wrong "${wrong}")
  message(FATAL_ERROR "The ladder check got these wrong:\n${wrong}")
endif()
