# Reads the floors table (cmake/Floors.txt) and writes the manifest that the include check
# (cmake/CheckIncludes.cmake) reads. Usable in script mode: nothing here needs a target.

# Sets <prefix>_FOLDERS and, for each folder (as a C identifier <id>), <prefix>_<id>_WIDGETS,
# <prefix>_<id>_USES (the folders named on its line) and <prefix>_<id>_CLOSURE (those and
# everything they may use, the folder itself excluded).
macro(ksrapo_read_floors file prefix)
  set(${prefix}_FOLDERS "")
  file(STRINGS ${file} _floor_lines REGEX "^[^#]")
  foreach(_floor_line ${_floor_lines})
    string(REGEX REPLACE "[ \t]+" ";" _floor_fields "${_floor_line}")
    list(POP_FRONT _floor_fields _floor_folder _floor_widgets)
    if(NOT _floor_widgets MATCHES "^(yes|no)$")
      message(FATAL_ERROR "${file}: \"${_floor_line}\" needs yes or no in its second column")
    endif()
    list(REMOVE_ITEM _floor_fields "-")
    string(MAKE_C_IDENTIFIER "${_floor_folder}" _floor_id)
    list(APPEND ${prefix}_FOLDERS ${_floor_folder})
    set(${prefix}_${_floor_id}_WIDGETS ${_floor_widgets})
    set(${prefix}_${_floor_id}_USES ${_floor_fields})
  endforeach()
  # The closure, folder by folder; a folder that reaches itself is a loop of floors.
  foreach(_floor_folder ${${prefix}_FOLDERS})
    string(MAKE_C_IDENTIFIER "${_floor_folder}" _floor_id)
    set(_floor_todo ${${prefix}_${_floor_id}_USES})
    set(_floor_seen "")
    while(_floor_todo)
      list(POP_FRONT _floor_todo _floor_next)
      if(_floor_next STREQUAL _floor_folder)
        message(FATAL_ERROR "${file}: ${_floor_folder} reaches itself through a loop of floors")
      endif()
      if(NOT _floor_next IN_LIST ${prefix}_FOLDERS)
        message(FATAL_ERROR "${file}: ${_floor_folder} names ${_floor_next}, which has no line of its own")
      endif()
      if(NOT _floor_next IN_LIST _floor_seen)
        list(APPEND _floor_seen ${_floor_next})
        string(MAKE_C_IDENTIFIER "${_floor_next}" _floor_next_id)
        list(APPEND _floor_todo ${${prefix}_${_floor_next_id}_USES})
      endif()
    endwhile()
    set(${prefix}_${_floor_id}_CLOSURE ${_floor_seen})
  endforeach()
endmacro()

# The manifest of the include check: for every folder of the table, the folders its code may
# include from and whether it may use widgets; `widget_headers` names the Qt headers that only
# windows may include.
function(ksrapo_write_floors_manifest floors src widget_headers file)
  ksrapo_read_floors(${floors} _fl)
  set(_text "set(LAYER_SRC \"${src}\")\n")
  foreach(_folder ${_fl_FOLDERS})
    string(MAKE_C_IDENTIFIER "${_folder}" _id)
    set(_widgets OFF)
    if(_fl_${_id}_WIDGETS STREQUAL "yes")
      set(_widgets ON)
    endif()
    string(APPEND _text "set(LAYER_${_id}_ALLOWED \"${_folder};${_fl_${_id}_CLOSURE}\")\n"
                        "set(LAYER_${_id}_WIDGETS ${_widgets})\n")
  endforeach()
  string(APPEND _text "set(LAYER_FOLDERS \"${_fl_FOLDERS}\")\nset(LAYER_WIDGET_HEADERS \"${widget_headers}\")\n")
  file(WRITE ${file} "${_text}")
endfunction()
