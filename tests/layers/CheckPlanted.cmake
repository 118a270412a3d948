# Runs the include check on the small house beside this file, where includes are planted
# upwards and sideways in every spelling, and fails unless each of them, and only they, is
# named. Run by ctest as
#   cmake -DSOURCE=<project> -DWORK=<folder to write in> -P tests/layers/CheckPlanted.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/Floors.cmake)
set(_here ${SOURCE}/tests/layers)
ksrapo_write_floors_manifest(${_here}/Floors.txt ${_here}/src "QWidget;QLabel" ${WORK}/planted_layers.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/planted_layers.cmake -P ${SOURCE}/cmake/CheckIncludes.cmake
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
string(APPEND _out "${_err}")
set(_expected
  "slip/Planted.cpp: \"shell/Window.h\" is in shell/, which slip/ may not use"
  "slip/Planted.cpp: <shell/Window.h> is in shell/, which slip/ may not use"
  "slip/Planted.cpp: \"../shell/Window.h\" is in shell/, which slip/ may not use"
  "slip/Planted.cpp: <QWidget> is a window header, and slip/ does not use widgets"
  "slip/Planted.cpp: <QtWidgets/QLabel> is a window header, and slip/ does not use widgets"
  "exchange/Sideways.cpp: <products/Register.h> is in products/, which exchange/ may not use"
  "exchange/Sideways.cpp: \"products/Register.h\" is in products/, which exchange/ may not use")
set(_missing "")
foreach(_line ${_expected})
  string(FIND "${_out}" "${_line}" _at)
  if(_at EQUAL -1)
    list(APPEND _missing "${_line}")
  endif()
endforeach()
list(LENGTH _expected _n)
if(_result EQUAL 0 OR _missing OR NOT _out MATCHES "${_n} include\\(s\\) cross the layers")
  string(REPLACE ";" "\n  " _missing "${_missing}")
  message(FATAL_ERROR "the include check let planted includes through (exit ${_result}); not named:\n  ${_missing}\n"
                      "its output:\n${_out}")
endif()
message(STATUS "all ${_n} planted includes named, nothing else")
