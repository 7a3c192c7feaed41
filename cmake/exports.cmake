# The export table as data: the names listed in a module definition file.
#   kmc_def_exports(<var> <file>)  the EXPORTS lines of <file>, as written
#                                  (decorated names, "a@N == _a@N" aliases)
#   kmc_plain_name(<var> <line>)   the C name of one such line ("a")
# A change of the file reconfigures the build.

function(kmc_def_exports var file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  set(out "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^(LIBRARY|EXPORTS)( |$)")
      continue()
    endif()
    list(APPEND out "${line}")
  endforeach()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

function(kmc_plain_name var line)
  string(REGEX REPLACE "[ \t].*$" "" name "${line}")
  string(REGEX REPLACE "@[0-9]+$" "" name "${name}")
  set(${var} "${name}" PARENT_SCOPE)
endfunction()
