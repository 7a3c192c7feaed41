# The KMC2615 kit for CMake projects on Windows. With the kit's folder in
# CMAKE_PREFIX_PATH (or kmc2615_DIR set to this folder), find_package(kmc2615)
# gives two imported targets:
#   kmc2615::kmc2615  bin/KMC2615.dll, driving the cards in the machine
#   kmc2615::sim      sim/KMC2615.dll, the simulated card, whose import
#                     library also resolves the simulator's functions
# Both DLLs are named KMC2615.dll: an application links one of them and finds
# it beside its .exe, for example by copying $<TARGET_FILE:kmc2615::sim> there.
# Microsoft's linker gets KMC2615.lib, MinGW libKMC2615.dll.a.
get_filename_component(_kmc2615_kit "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(MSVC)
  set(_kmc2615_implib KMC2615.lib)
else()
  set(_kmc2615_implib libKMC2615.dll.a)
endif()
foreach(_kmc2615_target kmc2615 sim)
  if(TARGET kmc2615::${_kmc2615_target})
    continue()
  endif()
  if(_kmc2615_target STREQUAL "sim")
    set(_kmc2615_dll ${_kmc2615_kit}/sim/KMC2615.dll)
    set(_kmc2615_lib ${_kmc2615_kit}/sim/${_kmc2615_implib})
  else()
    set(_kmc2615_dll ${_kmc2615_kit}/bin/KMC2615.dll)
    set(_kmc2615_lib ${_kmc2615_kit}/lib/${_kmc2615_implib})
  endif()
  add_library(kmc2615::${_kmc2615_target} SHARED IMPORTED)
  set_target_properties(kmc2615::${_kmc2615_target} PROPERTIES
    IMPORTED_LOCATION ${_kmc2615_dll}
    IMPORTED_IMPLIB ${_kmc2615_lib}
    INTERFACE_INCLUDE_DIRECTORIES ${_kmc2615_kit}/include)
endforeach()
unset(_kmc2615_kit)
unset(_kmc2615_implib)
unset(_kmc2615_target)
unset(_kmc2615_dll)
unset(_kmc2615_lib)
