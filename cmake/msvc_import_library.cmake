# The import library of a 32-bit DLL for Microsoft's linker (and lld-link),
# made from the DLL's module definition with LLVM's dlltool.
#   cmake -DDLLTOOL=<llvm-dlltool> -DAR=<llvm-ar> -DLIB=<llvm-lib>
#         -DDEF=<module definition> -DDLL=<DLL name> -DOUT=<.lib> -DWORK=<folder>
#         -P msvc_import_library.cmake
#
# dlltool -k maps each stdcall name of the .def (set_speed@12) to the symbol
# _set_speed@12, imported by the undecorated name "set_speed". A name that
# the DLL exports with its decoration ("GetPortVal@12 == _GetPortVal@12")
# becomes a weak alias _GetPortVal@12 -> __GetPortVal@12; dlltool run
# without -k on "_GetPortVal@12" defines that symbol, imported by exactly
# "_GetPortVal@12". Those imports are added to the first library; the
# second one's descriptor members, which the first already holds, are not.
foreach(v DLLTOOL AR LIB DEF DLL OUT WORK)
  if(NOT ${v})
    message(FATAL_ERROR "msvc_import_library.cmake: -D${v}=... is missing")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    WORKING_DIRECTORY ${WORK})
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "${cmd} failed (${rc}):\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The exact names: what follows "==" in the .def.
file(STRINGS ${DEF} lines)
set(exact "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE ";.*$" "" line "${line}")
  if(line MATCHES "==[ \t]*([^ \t]+)")
    list(APPEND exact ${CMAKE_MATCH_1})
  endif()
endforeach()

run(${DLLTOOL} -m i386 -k -d ${DEF} -D ${DLL} -l ${WORK}/named.lib)
set(members "")
if(exact)
  list(JOIN exact "\n    " exact_lines)
  file(WRITE ${WORK}/exact.def "LIBRARY ${DLL}\nEXPORTS\n    ${exact_lines}\n")
  run(${DLLTOOL} -m i386 -d ${WORK}/exact.def -D ${DLL} -l ${WORK}/exact.lib)
  # Members all carry the DLL's name: take them out one by one by position.
  run(${AR} t ${WORK}/exact.lib)
  string(REGEX MATCHALL "[^\n]+" names "${run_output}")
  list(LENGTH names count)
  foreach(i RANGE 1 ${count})
    file(MAKE_DIRECTORY ${WORK}/m${i})
    list(GET names 0 name)
    execute_process(COMMAND ${AR} xN ${i} ${WORK}/exact.lib ${name}
      WORKING_DIRECTORY ${WORK}/m${i} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${AR}: cannot extract member ${i} of ${WORK}/exact.lib")
    endif()
    # A short import member starts with IMAGE_FILE_MACHINE_UNKNOWN (0) and 0xFFFF.
    file(READ ${WORK}/m${i}/${name} head LIMIT 4 HEX)
    if(head STREQUAL "0000ffff")
      file(RENAME ${WORK}/m${i}/${name} ${WORK}/exact${i}.obj)
      list(APPEND members ${WORK}/exact${i}.obj)
    endif()
  endforeach()
  list(LENGTH exact want)
  list(LENGTH members got)
  if(NOT got EQUAL want)
    message(FATAL_ERROR "${WORK}/exact.lib: ${got} import members for the ${want} names [${exact}]")
  endif()
endif()
run(${LIB} /machine:x86 /out:${OUT} ${WORK}/named.lib ${members})
