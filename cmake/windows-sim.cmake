# The simulator's "KMC2615.dll": the same library objects on the virtual bus,
# in a folder of its own (<build>/sim), with the export table of KMC2615.def
# plus the simulator interface of sim/exports.def, and its import library
# libKMC2615.dll.a beside it. An application switches to the simulator by
# putting this DLL beside it. Included by the top-level CMakeLists.txt on
# WIN32; linked like the DLL on port instructions: exports from the .def
# alone, --kill-at, --disable-stdcall-fixup, -static.
include(${CMAKE_CURRENT_LIST_DIR}/exports.cmake)

set(KMC_SIM_DLL_DIR ${PROJECT_BINARY_DIR}/sim)
set(KMC_SIM_DEF ${PROJECT_BINARY_DIR}/KMC2615-sim.def)
set(KMC_SIM_IMPLIB ${KMC_SIM_DLL_DIR}/libKMC2615.dll.a)

kmc_def_exports(KMC_DLL_EXPORTS ${PROJECT_SOURCE_DIR}/include/KMC2615.def)
kmc_def_exports(KMC_DLL_SIM_EXPORTS ${PROJECT_SOURCE_DIR}/sim/exports.def)
set(def_text "LIBRARY KMC2615.dll\nEXPORTS\n")
foreach(line IN LISTS KMC_DLL_EXPORTS KMC_DLL_SIM_EXPORTS)
  string(APPEND def_text "    ${line}\n")
endforeach()
file(CONFIGURE OUTPUT ${KMC_SIM_DEF} CONTENT "${def_text}" @ONLY)

# A module rather than a shared library, because ld's own import library
# would map the stdcall names without their @N; the one clients link is made
# by dlltool below.
add_library(kmc2615sim_dll MODULE
  $<TARGET_OBJECTS:kmc2615_objects> $<TARGET_OBJECTS:kmc2615_sim_objects> ${KMC_SIM_DEF})
set_target_properties(kmc2615sim_dll PROPERTIES
  OUTPUT_NAME KMC2615
  PREFIX ""
  SUFFIX ".dll"
  LIBRARY_OUTPUT_DIRECTORY ${KMC_SIM_DLL_DIR}
  LINK_DEPENDS ${KMC_SIM_DEF})
target_link_options(kmc2615sim_dll PRIVATE
  -static -Wl,--kill-at -Wl,--disable-stdcall-fixup)

if(CMAKE_DLLTOOL)
  set(KMC_SIM_DLLTOOL ${CMAKE_DLLTOOL})
else()
  find_program(KMC_SIM_DLLTOOL NAMES i686-w64-mingw32-dlltool dlltool REQUIRED)
endif()
add_custom_command(OUTPUT ${KMC_SIM_IMPLIB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KMC_SIM_DLL_DIR}
  COMMAND ${KMC_SIM_DLLTOOL} -k -d ${KMC_SIM_DEF} -D KMC2615.dll -l ${KMC_SIM_IMPLIB}
  DEPENDS ${KMC_SIM_DEF}
  COMMENT "Import library of the simulator's KMC2615.dll"
  VERBATIM)
add_custom_target(kmc2615sim_implib ALL DEPENDS ${KMC_SIM_IMPLIB})

# What a client of the simulator DLL links: the headers and the import
# library only.
add_library(kmc2615sim_dll_import INTERFACE)
target_include_directories(kmc2615sim_dll_import INTERFACE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(kmc2615sim_dll_import INTERFACE ${KMC_SIM_IMPLIB})
add_dependencies(kmc2615sim_dll_import kmc2615sim_implib kmc2615sim_dll)
