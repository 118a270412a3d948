# The architecture page quotes the floors table as the link guard and the include check read it:
# fails when cmake/Floors.txt changed and doc/architecture.md was not changed with it. Run as
#   cmake -DSOURCE=<project> -P tests/layers/CheckDocTable.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE}/cmake/Floors.txt _table)
string(FIND "${_table}" "# folder" _at)
string(SUBSTRING "${_table}" ${_at} -1 _table)
file(READ ${SOURCE}/doc/architecture.md _doc)
string(FIND "${_doc}" "${_table}" _found)
if(_found EQUAL -1)
  message(FATAL_ERROR "doc/architecture.md does not quote cmake/Floors.txt from its \"# folder\" line on")
endif()
