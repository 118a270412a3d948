# A small C library that the tests or benchmarks preload into the built programs
# (LD_PRELOAD), built without sanitizers (it stands in front of the C library's own calls). Each
# of the given targets that exists gets it built first and its path as the definition `define`.
# C is enabled here, in the including folder's scope (not inside the function).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  enable_language(C)
endif()

function(ksrapo_preload_library name source define)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  add_library(${name} SHARED ${source})
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  target_compile_options(${name} PRIVATE -fno-sanitize=all)
  target_link_options(${name} PRIVATE -fno-sanitize=all)
  foreach(_t ${ARGN})
    if(TARGET ${_t})
      add_dependencies(${_t} ${name})
      target_compile_definitions(${_t} PRIVATE ${define}="$<TARGET_FILE:${name}>")
    endif()
  endforeach()
endfunction()
