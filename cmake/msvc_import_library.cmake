# The import library of a 32-bit DLL for Microsoft's linker (and lld-link),
# made from the DLL's module definition with LLVM's tools.
#   cmake -DDLLTOOL=<llvm-dlltool> -DAR=<llvm-ar> -DLIB=<llvm-lib> -DMC=<llvm-mc>
#         -DDEF=<module definition> -DDLL=<DLL name> -DOUT=<.lib> -DWORK=<folder>
#         -P msvc_import_library.cmake
#
# dlltool -k maps each stdcall name of the .def (set_speed@12) to the symbol
# _set_speed@12, imported by the undecorated name "set_speed". A name that
# the DLL exports with its decoration ("GetPortVal@12 == _GetPortVal@12")
# needs the symbol _GetPortVal@12 imported by exactly "_GetPortVal@12":
# dlltool without -k imports "_GetPortVal@12" by that name as the symbol
# __GetPortVal@12, and an object of weak aliases, marked safe for /safeseh,
# points _GetPortVal@12 (and its __imp_ pointer) there. dlltool's own aliases
# ("==" with -k) lack that mark, so lld-link /safeseh refuses them.
foreach(v DLLTOOL AR LIB MC DEF DLL OUT WORK)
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

# The .def without its "==" lines, and the names on both sides of them.
file(STRINGS ${DEF} lines)
set(named "LIBRARY ${DLL}\nEXPORTS\n")
set(aliases "")
set(exact "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE ";.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line MATCHES "^([^ \t]+)[ \t]*==[ \t]*([^ \t]+)$")
    list(APPEND aliases "_${CMAKE_MATCH_1}" "_${CMAKE_MATCH_2}")
    list(APPEND exact ${CMAKE_MATCH_2})
  elseif(NOT line STREQUAL "" AND NOT line MATCHES "^(LIBRARY|EXPORTS)( |$)")
    string(APPEND named "    ${line}\n")
  endif()
endforeach()
file(WRITE ${WORK}/named.def "${named}")
run(${DLLTOOL} -m i386 -k -d ${WORK}/named.def -D ${DLL} -l ${WORK}/named.lib)

set(members "")
if(exact)
  list(JOIN exact "\n    " exact_lines)
  file(WRITE ${WORK}/exact.def "LIBRARY ${DLL}\nEXPORTS\n    ${exact_lines}\n")
  run(${DLLTOOL} -m i386 -d ${WORK}/exact.def -D ${DLL} -l ${WORK}/exact.lib)
  # Members all carry the DLL's name: take them out one by one by position,
  # and keep the import members (machine 0, then 0xFFFF), not the
  # descriptors that named.lib already holds.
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

  set(asm "\t.def \"@feat.00\"\n\t.scl 3\n\t.type 0\n\t.endef\n")
  string(APPEND asm "\t.globl \"@feat.00\"\n\t.set \"@feat.00\", 1\n")
  list(LENGTH aliases n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET aliases ${i} from)
    list(GET aliases ${j} to)
    foreach(prefix "" "__imp_")
      string(APPEND asm "\t.weak \"${prefix}${from}\"\n\t.set \"${prefix}${from}\", \"${prefix}${to}\"\n")
    endforeach()
  endforeach()
  file(WRITE ${WORK}/aliases.s "${asm}")
  run(${MC} -filetype=obj -triple=i686-pc-windows-msvc ${WORK}/aliases.s -o ${WORK}/aliases.obj)
  list(APPEND members ${WORK}/aliases.obj)
endif()
run(${LIB} /machine:x86 /out:${OUT} ${WORK}/named.lib ${members})
