# Reads platforms.conf, the table of Linux platforms: quorvast_platform(NAME
# PREFIX) sets PREFIX_TRIPLE, PREFIX_DEBIAN and PREFIX_UNAME (a list) from
# NAME's row; quorvast_platform_of_processor(PROCESSOR PREFIX) the same for
# the row whose uname column names PROCESSOR (PREFIX_DEBIAN empty where
# none does).
set(QUORVAST_PLATFORMS_TABLE ${CMAKE_CURRENT_LIST_DIR}/../platforms.conf)

# The rows, and in QUORVAST_PLATFORM_COLUMNS the column names of the first.
function(quorvast_platform_rows out)
  file(STRINGS ${QUORVAST_PLATFORMS_TABLE} rows REGEX "^[a-z0-9]")
  list(POP_FRONT rows header)
  string(REGEX REPLACE " *[|] *" ";" header "${header}")
  set(QUORVAST_PLATFORM_COLUMNS "${header}" PARENT_SCOPE)
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# A row's columns by name, never by place: PREFIX_NAME, _TRIPLE, _DEBIAN, _UNAME.
macro(quorvast_platform_fields row prefix)
  string(REGEX REPLACE " *[|] *" ";" fields "${row}")
  foreach(column IN ITEMS name triple debian uname)
    list(FIND QUORVAST_PLATFORM_COLUMNS ${column} place)
    if(place EQUAL -1)
      message(FATAL_ERROR "platforms.conf has no column ${column}")
    endif()
    string(TOUPPER ${column} key)
    list(GET fields ${place} ${prefix}_${key})
  endforeach()
  string(REPLACE "," ";" ${prefix}_UNAME "${${prefix}_UNAME}")
endmacro()

function(quorvast_platform name prefix)
  quorvast_platform_rows(rows)
  foreach(row IN LISTS rows)
    quorvast_platform_fields("${row}" p)
    if(p_NAME STREQUAL name)
      foreach(field IN ITEMS TRIPLE DEBIAN UNAME)
        set(${prefix}_${field} "${p_${field}}" PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no platform '${name}' in platforms.conf")
endfunction()

function(quorvast_platform_of_processor processor prefix)
  quorvast_platform_rows(rows)
  set(${prefix}_DEBIAN "" PARENT_SCOPE)
  foreach(row IN LISTS rows)
    quorvast_platform_fields("${row}" p)
    if(processor IN_LIST p_UNAME)
      set(${prefix}_DEBIAN "${p_DEBIAN}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
